// SPDX-License-Identifier: Zlib
// effects/format.h - the effect file format: a JSON text describing one or more particle emitters,
// turned into an EffectDefinition. docs/effects.md is the format's manual; this header holds the
// parsed form and the parser. The parser only reads the text: images are the runtime's business.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct EffectRange {
    float low;                              // a value drawn evenly from [low, high]
    float high;
};

struct EffectColour {
    float red;                              // 0..1
    float green;
    float blue;
};

struct EmitterDefinition {
    std::string image;                      // PNG path as written, relative to the effect file; "" for a soft dot
    int frames = 1;                         // equal cells of a horizontal sprite strip
    float frameRate = 0.0f;                 // strip cells per second; 0 runs the strip once over a life
    bool additive = false;                  // "add" blending; otherwise alpha blending
    int burst = 0;                          // particles at once when the emitter starts
    float rate = 0.0f;                      // particles per second while it emits
    float delay = 0.0f;                     // seconds from the effect's start to the emitter's
    float emitTime = -1.0f;                 // seconds of emitting at the rate; -1: until the effect ends
    EffectRange lifetime = {1.0f, 1.0f};    // seconds
    EffectRange speed = {0.0f, 0.0f};       // pixels per second
    EffectRange direction = {0.0f, 360.0f}; // degrees, 0 right, 90 down
    EffectRange radius = {0.0f, 0.0f};      // start distance from the effect's position, along the direction
    float gravity = 0.0f;                   // pixels per second per second, downwards
    float drag = 0.0f;                      // share of the speed lost per second, as a rate (exp(-drag t))
    EffectRange startSize = {16.0f, 16.0f}; // width in pixels at birth
    EffectRange endSize = {16.0f, 16.0f};   // width in pixels at death
    bool endSizeGiven = false;              // without an end size a particle keeps its start size
    EffectRange angle = {0.0f, 0.0f};       // degrees at birth, clockwise
    EffectRange spin = {0.0f, 0.0f};        // degrees per second
    std::vector<EffectColour> colour = {{1.0f, 1.0f, 1.0f}}; // keys spread evenly over the life
    std::vector<float> alpha = {1.0f};      // keys spread evenly over the life, 0..1
    std::vector<EffectColour> palette;      // one drawn per particle, multiplies the colour; empty: none
};

struct EffectDefinition {
    float duration = 1.0f;                  // seconds; the effect ends (or starts over) then
    bool loop = false;
    std::vector<EmitterDefinition> emitters;
};

// Limits a file must keep to.
constexpr int effectMostEmitters = 16;
constexpr int effectMostParticles = 8000;   // the runtime's sprite capacity: no burst can exceed it
constexpr int effectMostFrames = 256;
constexpr int effectMostKeys = 16;

// Parses an effect file's bytes. False with a one-line description of the first fault otherwise.
bool ParseEffectDefinition(const char* bytes, size_t size, EffectDefinition* definition, std::string* fault);
