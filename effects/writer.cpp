// SPDX-License-Identifier: Zlib
// effects/writer.cpp - writes an EffectDefinition back as an effect file: keys in the key table's
// order, only those that differ from their defaults, numbers as plain decimals with the fewest
// digits that read back exactly, one key a line. What it writes parses back to the same definition
// (so an editor can save what it shows).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "effects/format.h"
#include "effects/keys.h"

// The fewest significant digits that read back as this float (the shortest form), spelt out as a
// person writes a number: 1400 and 0.35, never 1.4e+03.
std::string EffectNumberText(float value) {
    if (value == 0.0f) return "0";                  // -0 too: nobody writes it
    char scientific[32];
    // With no precision given, to_chars picks the shortest digits that read back as the same
    // float. It writes no terminating null, so the string is built from the returned end pointer.
    char* end = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    std::string text(scientific, end);
    std::string sign = text[0] == '-' ? "-" : "";
    size_t exponentAt = text.find('e');
    // atoi takes the exponent's sign and leading zeros: 1400 is "1.4e+03", so point is 4; 0.35 is
    // "3.5e-01", so point is 0.
    int point = std::atoi(text.c_str() + exponentAt + 1) + 1;   // digits before the decimal point
    std::string digits = text.substr(sign.size(), exponentAt - sign.size());
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // The value is below one, so -point zeros stand between the decimal point and the first digit:
    // 0.035 has digits "35" and point -1, which gives "0." + "0" + "35".
    if (point <= 0) return sign + "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    // A whole number, padded with zeros up to the point: 1400 has digits "14" and point 4, so two
    // zeros follow. When the counts are equal, as for 35, nothing is added.
    if (static_cast<size_t>(point) >= digits.size()) return sign + digits + std::string(point - digits.size(), '0');
    // Here the point falls inside the digits, so neither side is empty: 12.5 has digits "125" and
    // point 2.
    return sign + digits.substr(0, point) + "." + digits.substr(point);
}

namespace {

// A fixed value as a number, a range as [low, high].
std::string RangeText(const EffectRange& range) {
    // Equal ends collapse to a bare number; the comparison is exact, so ends that differ in the
    // last bit still give a pair.
    if (range.low == range.high) return EffectNumberText(range.low);
    return "[" + EffectNumberText(range.low) + ", " + EffectNumberText(range.high) + "]";
}

// "#rrggbb", channels clamped and rounded to bytes.
std::string ColourText(const EffectColour& colour) {
    // Clamping comes before rounding so that each channel fits two hex digits. lround takes halves
    // away from zero: 0.5 becomes 127.5, then 128, written as 80.
    auto channel = [](float value) { return static_cast<int>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); };
    char text[16];
    std::snprintf(text, sizeof text, "\"#%02x%02x%02x\"", channel(colour.red), channel(colour.green), channel(colour.blue));
    return text;
}

// The easing's word, quoted.
std::string EaseText(EffectEase ease) {
    // Indexed by the enumerator's value, so the words must stand in the enum's order, and a new
    // easing needs its word here or the lookup runs past the end.
    static const char* names[] = {"linear", "in", "out", "inOut", "step"};
    return std::string("\"") + names[static_cast<int>(ease)] + "\"";
}

// Keys at the times a bare list would give them, all linear, can be written as that bare list.
template <class Key>
bool EvenlySpread(const std::vector<Key>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        // Key i of n belongs at i / (n - 1): three keys at 0, 0.5 and 1. A lone key belongs at 0
        // and is handled apart, as the division would be 0 / 0.
        float at = keys.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(keys.size() - 1);
        // The times are compared exactly, so a key that is off by one rounding step sends the
        // whole list to the long form.
        if (keys[i].at != at || keys[i].ease != EffectEase::Linear) return false;
    }
    return true;
}

// Writes a curve in the shortest of three forms: a bare value, a list of values, or a list of
// objects with their times. valueText turns one key's value into JSON, which lets number and
// colour curves share this code.
template <class Key, class ValueText>
std::string CurveText(const std::vector<Key>& keys, ValueText valueText) {
    // A single key loses its brackets when it is linear and at time 0; at time 0.5 with value 2 it
    // becomes [{"at": 0.5, "value": 2}].
    if (keys.size() == 1 && EvenlySpread(keys)) return valueText(keys[0].value);
    // Decided once for the whole list: one uneven or eased key makes every key an object, so the
    // two forms are not mixed.
    bool even = EvenlySpread(keys);
    std::string text = "[";
    for (size_t i = 0; i < keys.size(); ++i) {
        text += i == 0 ? "" : ", ";
        if (even) text += valueText(keys[i].value);
        else {
            text += "{\"at\": " + EffectNumberText(keys[i].at) + ", \"value\": " + valueText(keys[i].value);
            // Linear goes unwritten, so a key object without "ease" has to be read as linear.
            if (keys[i].ease != EffectEase::Linear) text += ", \"ease\": " + EaseText(keys[i].ease);
            text += "}";
        }
    }
    return text + "]";
}

// Exact comparisons: a default is left out only when it is exactly the default.
bool Same(const EffectRange& a, const EffectRange& b) { return a.low == b.low && a.high == b.high; }
bool Same(const EffectColour& a, const EffectColour& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
// Compares keyed lists by time, easing and value; the inner Same is the overload for the key's
// value type, such as the colour one above.
template <class Key>
bool Same(const std::vector<Key>& a, const std::vector<Key>& b) {
    // Checked first, so that the loop can index b by a's positions.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].at != b[i].at || a[i].ease != b[i].ease || !Same(a[i].value, b[i].value)) return false;
    return true;
}

// A JSON string: quotes and backslashes escaped, control characters as \u00XX.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Adds just the backslash; the character itself follows in the else branch below.
        if (c == '"' || c == '\\') quoted += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else quoted += c;
    }
    return quoted + "\"";
}

// One emitter key's JSON value, or "" when it holds its default.
std::string EmitterValue(const std::string& name, const EmitterDefinition& e) {
    // A default-constructed emitter supplies the defaults for most comparisons below; being
    // static, it is built once.
    static const EmitterDefinition plain;
    auto number = [](float value, float byDefault) { return value == byDefault ? std::string() : EffectNumberText(value); };
    auto range = [](const EffectRange& value, const EffectRange& byDefault) { return Same(value, byDefault) ? "" : RangeText(value); };
    auto flag = [](bool value) { return value ? std::string("true") : std::string(); };
    // held is the value the curve has when the key is absent. No keys, or one linear key at time 0
    // with that value, count as the default and are not written.
    auto curve = [](const std::vector<CurveKey>& keys, float held) {
        if (keys.empty() || (keys.size() == 1 && keys[0].value == held && EvenlySpread(keys))) return std::string();
        return CurveText(keys, [](float value) { return EffectNumberText(value); });
    };
    // Emitters are counted from 0 in memory and from 1 in the file: {0, 2} is written as [1, 3],
    // {0} as a bare 1, and an empty list leaves the key out.
    auto emitterNumbers = [](const std::vector<int>& indices) {
        if (indices.size() == 1) return std::to_string(indices[0] + 1);
        std::string text;
        for (size_t i = 0; i < indices.size(); ++i) text += (i == 0 ? "[" : ", ") + std::to_string(indices[i] + 1);
        return indices.empty() ? text : text + "]";
    };
    // picked indexes the key's words in the key table, so the enum must follow their order. The
    // found entry is dereferenced at once, so key has to name an emitter key of that table.
    auto choice = [](const char* key, int picked) {   // the first word is the default
        return picked == 0 ? std::string() : "\"" + EffectKeyChoices(*FindEffectKey(EffectKeyPlace::Emitter, key))[picked] + "\"";
    };
    if (name == "name") return e.name.empty() ? "" : Quoted(e.name);
    if (name == "image") return e.image.empty() ? "" : Quoted(e.image);
    if (name == "frames") return e.frames == 1 ? "" : std::to_string(e.frames);
    if (name == "frameRate") return number(e.frameRate, plain.frameRate);
    if (name == "randomFrame") return flag(e.randomFrame);
    if (name == "blend") return e.additive ? "\"add\"" : "";
    if (name == "burst") return e.burst == 0 ? "" : std::to_string(e.burst);
    if (name == "rate") return number(e.rate, plain.rate);
    if (name == "delay") return number(e.delay, plain.delay);
    // A negative time stands for the key being absent; 0 is a real value and is written.
    if (name == "emitFor") return e.emitTime < 0 ? "" : EffectNumberText(e.emitTime);
    if (name == "maxParticles") return e.maxParticles == plain.maxParticles ? "" : std::to_string(e.maxParticles);
    if (name == "lifetime") return RangeText(e.lifetime);   // required, so always written
    if (name == "shape") {
        // Must keep the order of EmitterShape, whose value is the index.
        static const char* shapes[] = {"point", "rectangle", "ellipse", "ring", "line", "edge"};
        return e.shape == EmitterShape::Point ? "" : std::string("\"") + shapes[static_cast<int>(e.shape)] + "\"";
    }
    if (name == "shapeWidth") return number(e.shapeWidth, plain.shapeWidth);
    if (name == "shapeHeight") return number(e.shapeHeight, plain.shapeHeight);
    if (name == "shapeAngle") return number(e.shapeAngle, plain.shapeAngle);
    if (name == "space") return e.worldSpace ? "\"world\"" : "";
    if (name == "speed") return range(e.speed, plain.speed);
    if (name == "speedCurve") return curve(e.speedCurve, 1.0f);
    if (name == "direction") return range(e.direction, plain.direction);
    if (name == "radius") return range(e.radius, plain.radius);
    if (name == "gravity") return number(e.gravity, plain.gravity);
    if (name == "accelerationX") return number(e.accelerationX, plain.accelerationX);
    if (name == "accelerationY") return number(e.accelerationY, plain.accelerationY);
    if (name == "radialAcceleration") return range(e.radialAcceleration, plain.radialAcceleration);
    if (name == "tangentialAcceleration") return range(e.tangentialAcceleration, plain.tangentialAcceleration);
    if (name == "drag") return number(e.drag, plain.drag);
    if (name == "turbulence") return number(e.turbulence, plain.turbulence);
    if (name == "turbulenceScale") return number(e.turbulenceScale, plain.turbulenceScale);
    if (name == "turbulenceSpeed") return number(e.turbulenceSpeed, plain.turbulenceSpeed);
    if (name == "ground") return choice("ground", static_cast<int>(e.ground));
    if (name == "groundX") return number(e.groundX, plain.groundX);
    if (name == "groundY") return number(e.groundY, plain.groundY);
    if (name == "groundWidth") return number(e.groundWidth, plain.groundWidth);
    if (name == "groundHeight") return number(e.groundHeight, plain.groundHeight);
    if (name == "groundHit") return choice("groundHit", e.groundBounce ? 1 : 0);
    if (name == "bounce") return number(e.bounce, plain.bounce);
    if (name == "startSize") return range(e.startSize, plain.startSize);
    // Goes by the flag, not by the value: an end size that was given is written even when it
    // equals the default.
    if (name == "endSize") return e.endSizeGiven ? RangeText(e.endSize) : "";
    if (name == "sizeCurve") return curve(e.sizeCurve, 1.0f);
    if (name == "angle") return range(e.angle, plain.angle);
    if (name == "spin") return range(e.spin, plain.spin);
    if (name == "align") return flag(e.align);
    if (name == "stretch") return number(e.stretch, plain.stretch);
    if (name == "colour") return Same(e.colour, plain.colour) ? "" : CurveText(e.colour, ColourText);
    if (name == "alpha") return curve(e.alpha, 1.0f);
    // Unlike a curve, a palette of one colour keeps its brackets.
    if (name == "palette") {
        if (e.palette.empty()) return "";
        std::string text = "[";
        for (size_t i = 0; i < e.palette.size(); ++i) text += (i == 0 ? "" : ", ") + ColourText(e.palette[i]);
        return text + "]";
    }
    if (name == "hueVariation") return number(e.hueVariation, plain.hueVariation);
    if (name == "brightnessVariation") return number(e.brightnessVariation, plain.brightnessVariation);
    if (name == "onBirth") return emitterNumbers(e.onBirth);
    if (name == "onDeath") return emitterNumbers(e.onDeath);
    // A key in the table without a branch above ends here and is silently skipped by Members, so a
    // new emitter key needs its line in this function too.
    return "";
}

// Lines of "name": value for every key at the place whose value() is not "".
template <class Value>
std::string Members(EffectKeyPlace place, const std::string& indent, Value value) {
    std::string text;
    for (const EffectKey& key : effectKeys) {
        // One table holds the keys of both places, effect and emitter; its order becomes the order
        // in the file.
        if (key.place != place) continue;
        std::string written = value(std::string(key.name));
        // The comma goes in front of each member after the first one written, so skipped keys
        // leave no stray comma and the last line has none.
        if (!written.empty()) text += (text.empty() ? "" : ",\n") + indent + "\"" + key.name + "\": " + written;
    }
    return text;
}

}  // namespace

// Two-space indents, one key a line: a file a person can still edit by hand.
std::string WriteEffectDefinition(const EffectDefinition& definition) {
    static const EffectDefinition plain;
    std::string emitters = "[\n";
    for (size_t i = 0; i < definition.emitters.size(); ++i) {
        const EmitterDefinition& emitter = definition.emitters[i];
        // The lambda ties EmitterValue to this emitter; Members calls it before returning, so
        // capturing by reference is enough.
        emitters += "    {\n" + Members(EffectKeyPlace::Emitter, "      ", [&](const std::string& name) {
            return EmitterValue(name, emitter);
        }) + "\n    }" + (i + 1 < definition.emitters.size() ? ",\n" : "\n");
    }
    emitters += "  ]";
    // The return type is spelt out because the branches return both std::string and string
    // literals.
    return "{\n" + Members(EffectKeyPlace::Effect, "  ", [&](const std::string& name) -> std::string {
        // Written even at its default, like an emitter's lifetime.
        if (name == "duration") return EffectNumberText(definition.duration);
        if (name == "loop") return definition.loop ? "true" : "";
        // Depends on seeded, not on the number, so a seed of 0 is kept.
        if (name == "seed") return definition.seeded ? std::to_string(definition.seed) : "";
        if (name == "warmup") return definition.warmup == plain.warmup ? "" : EffectNumberText(definition.warmup);
        if (name == "timeScale") return definition.timeScale == plain.timeScale ? "" : EffectNumberText(definition.timeScale);
        // Built above, before Members runs, and put in where the table places the key; with no
        // emitters it is still an empty list, so the key is present.
        if (name == "emitters") return emitters;
        return "";
    }) + "\n}\n";
}
