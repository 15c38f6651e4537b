// SPDX-License-Identifier: Zlib
// effects/format.h - the effect file format: a JSON text describing one or more particle emitters,
// turned into an EffectDefinition and written back. docs/effects.md is the format's manual and
// effects/keys.h its table of keys; this header holds the parsed form, the parser and the writer.
// Neither reads files nor images: those are the loader's business.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Limits a file must keep to.
constexpr int effectMostEmitters = 16;
constexpr int effectMostParticles = 8000;   // the runtime's sprite capacity: no burst can exceed it
constexpr int effectMostFrames = 256;
constexpr int effectMostKeys = 16;

struct EffectRange {
    float low;                              // a value drawn evenly from [low, high]
    float high;
};

struct EffectColour {
    float red;                              // 0..1
    float green;
    float blue;
};

enum class EffectEase { Linear, In, Out, InOut, Step };   // how a key blends into the next

struct CurveKey {
    float at;                               // share of the life, 0..1, rising from key to key
    float value;
    EffectEase ease;                        // the stretch from this key to the next
};

struct ColourKey {
    float at;                               // as for CurveKey
    EffectColour value;
    EffectEase ease;
};

enum class EmitterShape { Point, Rectangle, Ellipse, Ring, Line, Edge };

enum class GroundShape { None, Line, Rectangle };

struct EmitterDefinition {
    std::string name;                       // what an editor calls it; "" for its number
    std::string image;                      // PNG path as written, relative to the effect file; "" for a soft dot
    int frames = 1;                         // equal cells of a horizontal sprite strip
    float frameRate = 0.0f;                 // strip cells per second; 0 runs the strip once over a life
    bool randomFrame = false;               // each particle starts at a random cell
    bool additive = false;                  // "add" blending; otherwise alpha blending
    int burst = 0;                          // particles at once when the emitter starts
    float rate = 0.0f;                      // particles per second while it emits
    float delay = 0.0f;                     // seconds from the effect's start to the emitter's
    float emitTime = -1.0f;                 // seconds of emitting at the rate; -1: until the effect ends
    int maxParticles = effectMostParticles; // most alive at once in an instance; births past it are skipped
    EffectRange lifetime = {1.0f, 1.0f};    // seconds
    EmitterShape shape = EmitterShape::Point;
    float shapeWidth = 0.0f;                // pixels; a line's length
    float shapeHeight = 0.0f;
    float shapeAngle = 0.0f;                // degrees clockwise
    bool worldSpace = false;                // particles stay where born instead of following the effect
    EffectRange speed = {0.0f, 0.0f};       // pixels per second
    std::vector<CurveKey> speedCurve;       // factor on the speed over the life; empty: 1
    EffectRange direction = {0.0f, 360.0f}; // degrees, 0 right, 90 down
    EffectRange radius = {0.0f, 0.0f};      // start distance from the birth place, along the direction
    float gravity = 0.0f;                   // pixels per second per second, downwards
    float accelerationX = 0.0f;             // pixels per second per second, rightwards
    float accelerationY = 0.0f;             // downwards, added to the gravity
    EffectRange radialAcceleration = {0.0f, 0.0f};     // away from the effect's position
    EffectRange tangentialAcceleration = {0.0f, 0.0f}; // clockwise round it
    float drag = 0.0f;                      // share of the speed lost per second, as a rate (exp(-drag t))
    float turbulence = 0.0f;                // pixels per second per second at most, each way, of a noise field's push
    float turbulenceScale = 100.0f;         // pixels across one swirl of the field
    float turbulenceSpeed = 1.0f;           // the field's changes per second
    GroundShape ground = GroundShape::None;
    float groundX = 0.0f;                   // the rectangle's centre from the effect's position, pixels
    float groundY = 0.0f;                   // the line's height, or the rectangle's centre, below the position
    float groundWidth = 0.0f;
    float groundHeight = 0.0f;
    bool groundBounce = false;              // bounce off the ground; otherwise die where it is hit
    float bounce = 0.5f;                    // share of the speed kept at a bounce
    EffectRange startSize = {16.0f, 16.0f}; // width in pixels at birth
    EffectRange endSize = {16.0f, 16.0f};   // width in pixels at death
    bool endSizeGiven = false;              // without an end size a particle keeps its start size
    std::vector<CurveKey> sizeCurve;        // factor on the size over the life; empty: 1
    EffectRange angle = {0.0f, 0.0f};       // degrees at birth, clockwise
    EffectRange spin = {0.0f, 0.0f};        // degrees per second
    bool align = false;                     // turned to the direction of travel, angle and spin on top
    float stretch = 0.0f;                   // seconds of travel a particle is drawn along (turned to its travel too)
    std::vector<ColourKey> colour = {{0.0f, {1.0f, 1.0f, 1.0f}, EffectEase::Linear}};
    std::vector<CurveKey> alpha = {{0.0f, 1.0f, EffectEase::Linear}};  // opacity over the life, 0..1
    std::vector<EffectColour> palette;      // one drawn per particle, multiplies the colour; empty: none
    float hueVariation = 0.0f;              // degrees either way, drawn per particle
    float brightnessVariation = 0.0f;       // 0..1 either way, drawn per particle
    std::vector<int> onBirth;               // indices of the emitters that burst at each birth, in order
    std::vector<int> onDeath;               // indices of the emitters that burst at each death, in order
};

struct EffectDefinition {
    float duration = 1.0f;                  // seconds; the effect ends (or starts over) then
    bool loop = false;
    bool seeded = false;                    // draws from its own generator, seeded with seed
    uint32_t seed = 0;
    float warmup = 0.0f;                    // seconds played at once at the start
    float timeScale = 1.0f;                 // the effect's clock against real time
    std::vector<EmitterDefinition> emitters;
};

// Parses an effect file's bytes. False with a one-line description of the first fault otherwise.
bool ParseEffectDefinition(const char* bytes, size_t size, EffectDefinition* definition, std::string* fault);
// JSON text of a definition: keys in the table's order, only those that differ from their
// defaults. It parses back to the same definition.
std::string WriteEffectDefinition(const EffectDefinition& definition);
// A number as a plain decimal with the fewest digits that read back as the same float: 400, 0.35.
std::string EffectNumberText(float value);
// Whether an emitter is fired only by others' onBirth or onDeath (then it does not emit by itself).
bool IsSubEmitter(const EffectDefinition& definition, int emitter);
