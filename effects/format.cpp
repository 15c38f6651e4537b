// SPDX-License-Identifier: Zlib
// effects/format.cpp - reads an effect file's JSON (nlohmann-json) into an EffectDefinition,
// checking every key, type and range against the key table (effects/keys.h), so that the runtime
// never sees a value it cannot play. Unknown keys are faults too: a misspelt key would otherwise be
// ignored without a word, so the fault names the nearest known key.
#include "effects/format.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include "effects/keys.h"

using nlohmann::json;

namespace {

struct FormatFault {
    std::string what;                       // one line, without the file name
};

[[noreturn]] void Fail(const std::string& what) { throw FormatFault{what}; }

// A number as a fault line shows it: a whole one whole (a seed's 4294967295 too), others short.
std::string Shown(double value) {
    constexpr double mostShownWhole = 1e15;
    char text[32];
    bool whole = value == std::floor(value) && std::fabs(value) < mostShownWhole;
    std::snprintf(text, sizeof text, whole ? "%.0f" : "%g", value);
    return text;
}

// What a value is, in the words of a fault line.
const char* TypeName(const json& value) {
    return value.is_number() ? "a number" : value.is_string() ? "a string" : value.is_boolean() ? "true/false"
         : value.is_array() ? "a list" : value.is_object() ? "an object" : "null";
}

// A key of the file as a fault line quotes it: a long one cut short, never inside a UTF-8 character.
std::string Quoted(const std::string& key) {
    constexpr size_t mostQuoted = 64;
    if (key.size() <= mostQuoted) return key;
    size_t cut = mostQuoted;
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
    return key.substr(0, cut) + "... (" + std::to_string(key.size()) + " bytes)";
}

// The fault of an unknown key, with the nearest known one when there is one.
std::string UnknownKey(const std::string& key, const std::string& nearest) {
    return "unknown key '" + Quoted(key) + "'" + (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)");
}

// Fails on the first key the table does not know at that place.
void RefuseUnknownKeys(const json& object, EffectKeyPlace place, const std::string& where) {
    for (const auto& [key, value] : object.items())
        if (FindEffectKey(place, key) == nullptr) Fail(where + UnknownKey(key, ClosestEffectKey(place, key)));
}

// A finite number within [low, high].
float Number(const json& value, const std::string& name, double low, double high) {
    if (!value.is_number()) Fail(name + " should be a number, not " + TypeName(value));
    double number = value.get<double>();
    if (!std::isfinite(number) || number < low || number > high)
        Fail(name + " is " + Shown(number) + ", outside " + Shown(low) + ".." + Shown(high));
    return static_cast<float>(number);
}

// A whole number within [low, high]; a double, so that a seed's full 32 bits fit.
double Whole(const json& value, const std::string& name, double low, double high) {
    if (!value.is_number()) Fail(name + " should be a number, not " + TypeName(value));
    double number = value.get<double>();
    if (!std::isfinite(number) || number < low || number > high)
        Fail(name + " is " + Shown(number) + ", outside " + Shown(low) + ".." + Shown(high));
    if (number != std::floor(number)) Fail(name + " should be a whole number, not " + Shown(number));
    return number;
}

// true or false.
bool Flag(const json& value, const std::string& name) {
    if (!value.is_boolean()) Fail(name + " should be true or false, not " + std::string(TypeName(value)));
    return value.get<bool>();
}

// The place of the word among the key's choices.
int Choice(const json& value, const EffectKey& key, const std::string& name) {
    std::vector<std::string> words = EffectKeyChoices(key);
    for (size_t i = 0; value.is_string() && i < words.size(); ++i)
        if (value.get_ref<const std::string&>() == words[i]) return static_cast<int>(i);
    std::string listed;
    for (size_t i = 0; i < words.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + ("\"" + words[i] + "\"");
    Fail(name + " should be " + listed);
}

// A number for a fixed value, or [low, high] for an even draw between them.
EffectRange Range(const json& value, const std::string& name, double low, double high) {
    if (value.is_number()) {
        float fixed = Number(value, name, low, high);
        return {fixed, fixed};
    }
    if (!value.is_array() || value.size() != 2)
        Fail(name + " should be a number or a list of two numbers [low, high], not " + TypeName(value));
    EffectRange range = {Number(value[0], name + "[0]", low, high), Number(value[1], name + "[1]", low, high)};
    if (range.low > range.high) Fail(name + " runs backwards: " + Shown(range.low) + " > " + Shown(range.high));
    return range;
}

// "#RRGGBB".
EffectColour Colour(const json& value, const std::string& name) {
    if (!value.is_string()) Fail(name + " should be a colour string \"#RRGGBB\", not " + TypeName(value));
    const std::string& text = value.get_ref<const std::string&>();
    unsigned channels[3];
    bool wellFormed = text.size() == 7 && text[0] == '#';
    for (size_t i = 1; wellFormed && i < 7; ++i) wellFormed = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
    if (!wellFormed) Fail(name + " should be a colour \"#RRGGBB\"");
    for (int i = 0; i < 3; ++i) channels[i] = std::stoul(text.substr(1 + 2 * i, 2), nullptr, 16);
    return {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f};
}

// One colour, or a list of 1 to effectMostKeys colours.
std::vector<EffectColour> Colours(const json& value, const std::string& name) {
    if (!value.is_array()) return {Colour(value, name)};
    if (value.empty() || value.size() > effectMostKeys)
        Fail(name + " should list 1 to " + std::to_string(effectMostKeys) + " colours, not " + std::to_string(value.size()));
    std::vector<EffectColour> colours;
    for (size_t i = 0; i < value.size(); ++i) colours.push_back(Colour(value[i], name + "[" + std::to_string(i) + "]"));
    return colours;
}

// Keys over a life: one bare value (held), a list of bare values (spread evenly from birth to
// death) or a list of {"at", "value", "ease"} objects at times of their own. readValue reads one value.
template <class Key, class ReadValue>
std::vector<Key> Curve(const json& value, const std::string& name, ReadValue readValue) {
    if (!value.is_array()) return {Key{0.0f, readValue(value, name), EffectEase::Linear}};
    if (value.empty() || value.size() > effectMostKeys)
        Fail(name + " should list 1 to " + std::to_string(effectMostKeys) + " keys, not " + std::to_string(value.size()));
    bool timed = value[0].is_object();
    std::vector<Key> keys;
    for (size_t i = 0; i < value.size(); ++i) {
        const json& item = value[i];
        std::string named = name + "[" + std::to_string(i) + "]";
        if (item.is_object() != timed)
            Fail(named + (timed ? " should be a key {\"at\", \"value\"} like the first" : " should be a bare value like the first"));
        if (!timed) {
            float at = value.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(value.size() - 1);
            keys.push_back(Key{at, readValue(item, named), EffectEase::Linear});
            continue;
        }
        for (const auto& [field, unused] : item.items())
            if (field != "at" && field != "value" && field != "ease")
                Fail(named + ": unknown key '" + Quoted(field) + "' (a key has \"at\", \"value\" and \"ease\")");
        if (!item.contains("at") || !item.contains("value")) Fail(named + " should have both \"at\" and \"value\"");
        Key key{Number(item["at"], named + "'at'", 0, 1), readValue(item["value"], named + "'value'"), EffectEase::Linear};
        if (item.contains("ease")) {
            static const EffectKey easings = {"ease", EffectKeyPlace::Emitter, EffectKeyKind::Choice, 0, 0, "", effectEasings, ""};
            key.ease = static_cast<EffectEase>(Choice(item["ease"], easings, named + "'ease'"));
        }
        if (!keys.empty() && key.at < keys.back().at)
            Fail(named + "'at' is " + Shown(key.at) + ", before the key ahead of it at " + Shown(keys.back().at));
        keys.push_back(key);
    }
    return keys;
}

// A curve of numbers within the key's range.
std::vector<CurveKey> NumberCurve(const json& value, const std::string& name, const EffectKey& key) {
    return Curve<CurveKey>(value, name, [&](const json& item, const std::string& named) {
        return Number(item, named, key.low, key.high);
    });
}

// A factor curve that is a held 1 changes nothing: it is kept as no curve at all.
std::vector<CurveKey> FactorCurve(const json& value, const std::string& name, const EffectKey& key) {
    std::vector<CurveKey> keys = NumberCurve(value, name, key);
    if (keys.size() == 1 && keys[0].value == 1.0f) keys.clear();
    return keys;
}

// A curve of "#RRGGBB" colours.
std::vector<ColourKey> ColourCurve(const json& value, const std::string& name) {
    return Curve<ColourKey>(value, name, [](const json& item, const std::string& named) { return Colour(item, named); });
}

// A string of the key's length on one line: a name an editor's list can show.
std::string Text(const json& value, const std::string& name, const EffectKey& key) {
    if (!value.is_string()) Fail(name + " should be a string, not " + TypeName(value));
    const std::string& text = value.get_ref<const std::string&>();
    bool oneLine = std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (text.size() < key.low || text.size() > key.high || !oneLine)
        Fail(name + " should be " + Shown(key.low) + " to " + Shown(key.high) + " characters on one line");
    return text;
}

// One emitter number, or a list of different ones, each 1-based in the file and 0-based here.
std::vector<int> EmitterNumbers(const json& value, const std::string& name, const EffectKey& key) {
    auto index = [&](const json& item, const std::string& named) { return static_cast<int>(Whole(item, named, key.low, key.high)) - 1; };
    if (!value.is_array()) return {index(value, name)};
    if (value.empty() || value.size() > effectMostEmitters)
        Fail(name + " should list 1 to " + std::to_string(effectMostEmitters) + " emitter numbers, not " + std::to_string(value.size()));
    std::vector<int> indices;
    for (size_t i = 0; i < value.size(); ++i) {
        int target = index(value[i], name + "[" + std::to_string(i) + "]");
        if (std::find(indices.begin(), indices.end(), target) != indices.end())
            Fail(name + " names emitter " + std::to_string(target + 1) + " twice");
        indices.push_back(target);
    }
    return indices;
}

// One emitter's key, read into its field.
void EmitterKey(const std::string& name, const json& value, const EffectKey& key, const std::string& named,
                float duration, EmitterDefinition& emitter) {
    auto range = [&] { return Range(value, named, key.low, key.high); };
    auto number = [&] { return Number(value, named, key.low, key.high); };
    if (name == "name") emitter.name = Text(value, named, key);
    else if (name == "image") {
        if (!value.is_string()) Fail(named + " should be a file name, not " + TypeName(value));
        emitter.image = value.get<std::string>();
        if (emitter.image.empty() || emitter.image.size() > 1024 || emitter.image.find('\0') != std::string::npos)
            Fail(named + " should be a PNG path of 1 to 1024 characters");
    } else if (name == "frames") emitter.frames = static_cast<int>(Whole(value, named, key.low, key.high));
    else if (name == "frameRate") emitter.frameRate = number();
    else if (name == "randomFrame") emitter.randomFrame = Flag(value, named);
    else if (name == "blend") emitter.additive = Choice(value, key, named) == 1;
    else if (name == "burst") emitter.burst = static_cast<int>(Whole(value, named, key.low, key.high));
    else if (name == "rate") emitter.rate = number();
    else if (name == "delay") emitter.delay = Number(value, named, 0, duration);
    else if (name == "emitFor") emitter.emitTime = number();
    else if (name == "maxParticles") emitter.maxParticles = static_cast<int>(Whole(value, named, key.low, key.high));
    else if (name == "lifetime") emitter.lifetime = range();
    else if (name == "shape") emitter.shape = static_cast<EmitterShape>(Choice(value, key, named));
    else if (name == "shapeWidth") emitter.shapeWidth = number();
    else if (name == "shapeHeight") emitter.shapeHeight = number();
    else if (name == "shapeAngle") emitter.shapeAngle = number();
    else if (name == "space") emitter.worldSpace = Choice(value, key, named) == 1;
    else if (name == "speed") emitter.speed = range();
    else if (name == "speedCurve") emitter.speedCurve = FactorCurve(value, named, key);
    else if (name == "direction") emitter.direction = range();
    else if (name == "radius") emitter.radius = range();
    else if (name == "gravity") emitter.gravity = number();
    else if (name == "accelerationX") emitter.accelerationX = number();
    else if (name == "accelerationY") emitter.accelerationY = number();
    else if (name == "radialAcceleration") emitter.radialAcceleration = range();
    else if (name == "tangentialAcceleration") emitter.tangentialAcceleration = range();
    else if (name == "drag") emitter.drag = number();
    else if (name == "turbulence") emitter.turbulence = number();
    else if (name == "turbulenceScale") emitter.turbulenceScale = number();
    else if (name == "turbulenceSpeed") emitter.turbulenceSpeed = number();
    else if (name == "ground") emitter.ground = static_cast<GroundShape>(Choice(value, key, named));
    else if (name == "groundX") emitter.groundX = number();
    else if (name == "groundY") emitter.groundY = number();
    else if (name == "groundWidth") emitter.groundWidth = number();
    else if (name == "groundHeight") emitter.groundHeight = number();
    else if (name == "groundHit") emitter.groundBounce = Choice(value, key, named) == 1;
    else if (name == "bounce") emitter.bounce = number();
    else if (name == "startSize") emitter.startSize = range();
    else if (name == "endSize") {
        emitter.endSize = range();
        emitter.endSizeGiven = true;
    } else if (name == "sizeCurve") emitter.sizeCurve = FactorCurve(value, named, key);
    else if (name == "angle") emitter.angle = range();
    else if (name == "spin") emitter.spin = range();
    else if (name == "align") emitter.align = Flag(value, named);
    else if (name == "stretch") emitter.stretch = number();
    else if (name == "colour") emitter.colour = ColourCurve(value, named);
    else if (name == "alpha") emitter.alpha = NumberCurve(value, named, key);
    else if (name == "palette") emitter.palette = Colours(value, named);
    else if (name == "hueVariation") emitter.hueVariation = number();
    else if (name == "brightnessVariation") emitter.brightnessVariation = number();
    else if (name == "onBirth") emitter.onBirth = EmitterNumbers(value, named, key);
    else if (name == "onDeath") emitter.onDeath = EmitterNumbers(value, named, key);
}

// One emitter object; where is its "emitter N: " prefix for fault lines.
EmitterDefinition Emitter(const json& object, const std::string& where, float duration) {
    if (!object.is_object()) Fail(where + "should be an object, not " + TypeName(object));
    RefuseUnknownKeys(object, EffectKeyPlace::Emitter, where);
    if (!object.contains("lifetime")) Fail(where + "'lifetime' is missing");
    EmitterDefinition emitter;
    for (const auto& [name, value] : object.items())
        EmitterKey(name, value, *FindEffectKey(EffectKeyPlace::Emitter, name), where + "'" + name + "'", duration, emitter);
    if (emitter.frameRate > 0 && emitter.frames == 1) emitter.frameRate = 0;
    return emitter;
}

// Sub-emitters must name another emitter of the file, and no chain of them may lead back to
// where it started: one death would then fire bursts for ever. Every link is checked before any
// chain is followed, since a chain runs through emitters further on.
void CheckSubEmitters(const EffectDefinition& effect) {
    int count = static_cast<int>(effect.emitters.size());
    for (int i = 0; i < count; ++i) {
        std::string where = "emitter " + std::to_string(i + 1) + ": ";
        for (auto [name, targets] : {std::pair{"onBirth", &effect.emitters[i].onBirth}, {"onDeath", &effect.emitters[i].onDeath}})
            for (int target : *targets) {
                if (target >= count)
                    Fail(where + "'" + name + "' names emitter " + std::to_string(target + 1) + ", but there are " + std::to_string(count));
                if (target == i) Fail(where + "'" + name + "' names the emitter itself");
            }
    }
    for (int i = 0; i < count; ++i) {
        std::string where = "emitter " + std::to_string(i + 1) + ": ";
        std::vector<int> reach = {i};
        std::vector<bool> seen(count, false);
        while (!reach.empty()) {
            int at = reach.back();
            reach.pop_back();
            for (const std::vector<int>* targets : {&effect.emitters[at].onBirth, &effect.emitters[at].onDeath})
                for (int next : *targets) {
                    if (seen[next]) continue;
                    if (next == i) Fail(where + "its sub-emitters lead back to it");
                    seen[next] = true;
                    reach.push_back(next);
                }
        }
    }
}

// The file's top-level object, its emitters, and their sub-emitter links.
EffectDefinition Effect(const json& root) {
    if (!root.is_object()) Fail("the file should hold one JSON object, not " + std::string(TypeName(root)));
    RefuseUnknownKeys(root, EffectKeyPlace::Effect, "");
    if (!root.contains("duration")) Fail("'duration' is missing");
    if (!root.contains("emitters")) Fail("'emitters' is missing");
    EffectDefinition effect;
    auto key = [](const char* name) { return *FindEffectKey(EffectKeyPlace::Effect, name); };
    auto number = [&](const char* name) { return Number(root.at(name), "'" + std::string(name) + "'", key(name).low, key(name).high); };
    effect.duration = number("duration");
    if (root.contains("loop")) effect.loop = Flag(root.at("loop"), "'loop'");
    if (root.contains("seed")) {
        effect.seeded = true;
        effect.seed = static_cast<uint32_t>(Whole(root.at("seed"), "'seed'", key("seed").low, key("seed").high));
    }
    if (root.contains("warmup")) effect.warmup = number("warmup");
    if (root.contains("timeScale")) effect.timeScale = number("timeScale");
    const json& emitters = root.at("emitters");
    if (!emitters.is_array()) Fail("'emitters' should be a list of objects, not " + std::string(TypeName(emitters)));
    if (emitters.empty() || emitters.size() > effectMostEmitters)
        Fail("'emitters' should list 1 to " + std::to_string(effectMostEmitters) + " emitters, not " +
             std::to_string(emitters.size()));
    for (size_t i = 0; i < emitters.size(); ++i)
        effect.emitters.push_back(Emitter(emitters[i], "emitter " + std::to_string(i + 1) + ": ", effect.duration));
    CheckSubEmitters(effect);
    return effect;
}

// Keys and messages quote the file's own text, which may hold line breaks and other controls.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

// The library's messages start with an "[json.exception...] " tag that says nothing to a reader.
std::string SyntaxFault(const std::string& message) {
    size_t tagEnd = message.find("] ");
    return "not valid JSON: " + (tagEnd == std::string::npos ? message : message.substr(tagEnd + 2));
}

}  // namespace

// Faults are thrown inside and caught here, into one line.
bool ParseEffectDefinition(const char* bytes, size_t size, EffectDefinition* definition, std::string* fault) {
    if (size == 0) {
        *fault = "the file is empty";
        return false;
    }
    try {
        json root = json::parse(bytes, bytes + size);
        *definition = Effect(root);
        return true;
    } catch (const json::exception& error) {
        *fault = OneLine(SyntaxFault(error.what()));
    } catch (const FormatFault& error) {
        *fault = OneLine(error.what);
    }
    return false;
}

// Named by any emitter's onBirth or onDeath.
bool IsSubEmitter(const EffectDefinition& definition, int emitter) {
    auto names = [emitter](const std::vector<int>& targets) { return std::find(targets.begin(), targets.end(), emitter) != targets.end(); };
    for (const EmitterDefinition& other : definition.emitters)
        if (names(other.onBirth) || names(other.onDeath)) return true;
    return false;
}
