// SPDX-License-Identifier: Zlib
// effects/format.cpp - reads an effect file's JSON (nlohmann-json) into an EffectDefinition,
// checking every key, type and range, so that the runtime never sees a value it cannot play.
// Unknown keys are faults too: a misspelt key would otherwise be ignored without a word.
#include "effects/format.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

struct FormatFault {
    std::string what;                       // one line, without the file name
};

[[noreturn]] void Fail(const std::string& what) { throw FormatFault{what}; }

std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const char* TypeName(const json& value) {
    return value.is_number() ? "a number" : value.is_string() ? "a string" : value.is_boolean() ? "true/false"
         : value.is_array() ? "a list" : value.is_object() ? "an object" : "null";
}

void RefuseUnknownKeys(const json& object, const std::set<std::string>& known, const std::string& where) {
    for (const auto& [key, value] : object.items())
        if (known.count(key) == 0) Fail(where + "unknown key '" + key + "'");
}

float Number(const json& value, const std::string& name, double low, double high) {
    if (!value.is_number()) Fail(name + " should be a number, not " + TypeName(value));
    double number = value.get<double>();
    if (!std::isfinite(number) || number < low || number > high)
        Fail(name + " is " + Shown(number) + ", outside " + Shown(low) + ".." + Shown(high));
    return static_cast<float>(number);
}

int Whole(const json& value, const std::string& name, int low, int high) {
    float number = Number(value, name, low, high);
    if (number != std::floor(number)) Fail(name + " should be a whole number, not " + Shown(number));
    return static_cast<int>(number);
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

// One opacity, or a list of 1 to effectMostKeys of them, each 0..1.
std::vector<float> Opacities(const json& value, const std::string& name) {
    if (!value.is_array()) return {Number(value, name, 0, 1)};
    if (value.empty() || value.size() > effectMostKeys)
        Fail(name + " should list 1 to " + std::to_string(effectMostKeys) + " values, not " + std::to_string(value.size()));
    std::vector<float> opacities;
    for (size_t i = 0; i < value.size(); ++i) opacities.push_back(Number(value[i], name + "[" + std::to_string(i) + "]", 0, 1));
    return opacities;
}

EmitterDefinition Emitter(const json& object, const std::string& where, float duration) {
    static const std::set<std::string> known = {"image", "frames", "frameRate", "blend", "burst", "rate", "delay",
        "emitFor", "lifetime", "speed", "direction", "radius", "gravity", "drag", "startSize", "endSize", "angle",
        "spin", "colour", "alpha", "palette"};
    if (!object.is_object()) Fail(where + "should be an object, not " + TypeName(object));
    RefuseUnknownKeys(object, known, where);
    if (!object.contains("lifetime")) Fail(where + "'lifetime' is missing");
    auto name = [&](const char* key) { return where + "'" + key + "'"; };
    EmitterDefinition emitter;
    for (const auto& [key, value] : object.items()) {
        std::string named = name(key.c_str());
        if (key == "image") {
            if (!value.is_string()) Fail(named + " should be a file name, not " + TypeName(value));
            emitter.image = value.get<std::string>();
            if (emitter.image.empty() || emitter.image.size() > 1024 || emitter.image.find('\0') != std::string::npos)
                Fail(named + " should be a PNG path of 1 to 1024 characters");
        } else if (key == "frames") emitter.frames = Whole(value, named, 1, effectMostFrames);
        else if (key == "frameRate") emitter.frameRate = Number(value, named, 0, 1000);
        else if (key == "blend") {
            if (value != "alpha" && value != "add") Fail(named + " should be \"alpha\" or \"add\"");
            emitter.additive = value == "add";
        } else if (key == "burst") emitter.burst = Whole(value, named, 0, effectMostParticles);
        else if (key == "rate") emitter.rate = Number(value, named, 0, 60000);
        else if (key == "delay") emitter.delay = Number(value, named, 0, duration);
        else if (key == "emitFor") emitter.emitTime = Number(value, named, 0, 600);
        else if (key == "lifetime") emitter.lifetime = Range(value, named, 0.001, 60);
        else if (key == "speed") emitter.speed = Range(value, named, -100000, 100000);
        else if (key == "direction") emitter.direction = Range(value, named, -36000, 36000);
        else if (key == "radius") emitter.radius = Range(value, named, 0, 10000);
        else if (key == "gravity") emitter.gravity = Number(value, named, -100000, 100000);
        else if (key == "drag") emitter.drag = Number(value, named, 0, 100);
        else if (key == "startSize") emitter.startSize = Range(value, named, 0, 4096);
        else if (key == "endSize") {
            emitter.endSize = Range(value, named, 0, 4096);
            emitter.endSizeGiven = true;
        } else if (key == "angle") emitter.angle = Range(value, named, -36000, 36000);
        else if (key == "spin") emitter.spin = Range(value, named, -360000, 360000);
        else if (key == "colour") emitter.colour = Colours(value, named);
        else if (key == "alpha") emitter.alpha = Opacities(value, named);
        else if (key == "palette") emitter.palette = Colours(value, named);
    }
    if (emitter.frameRate > 0 && emitter.frames == 1) emitter.frameRate = 0;
    return emitter;
}

EffectDefinition Effect(const json& root) {
    static const std::set<std::string> known = {"duration", "loop", "emitters"};
    if (!root.is_object()) Fail("the file should hold one JSON object, not " + std::string(TypeName(root)));
    RefuseUnknownKeys(root, known, "");
    if (!root.contains("duration")) Fail("'duration' is missing");
    if (!root.contains("emitters")) Fail("'emitters' is missing");
    EffectDefinition effect;
    effect.duration = Number(root.at("duration"), "'duration'", 0.001, 600);
    if (root.contains("loop")) {
        const json& loop = root.at("loop");
        if (!loop.is_boolean()) Fail("'loop' should be true or false, not " + std::string(TypeName(loop)));
        effect.loop = loop.get<bool>();
    }
    const json& emitters = root.at("emitters");
    if (!emitters.is_array()) Fail("'emitters' should be a list of objects, not " + std::string(TypeName(emitters)));
    if (emitters.empty() || emitters.size() > effectMostEmitters)
        Fail("'emitters' should list 1 to " + std::to_string(effectMostEmitters) + " emitters, not " +
             std::to_string(emitters.size()));
    for (size_t i = 0; i < emitters.size(); ++i)
        effect.emitters.push_back(Emitter(emitters[i], "emitter " + std::to_string(i + 1) + ": ", effect.duration));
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
