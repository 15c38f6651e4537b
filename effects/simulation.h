// SPDX-License-Identifier: Zlib
// effects/simulation.h - the particles of playing effects: births (bursts, rates, shapes and
// sub-emitters), motion, ageing and deaths, one step at a time. It needs no renderer and no
// files: it works on an EffectDefinition, so it can be tested and measured on its own.
#pragma once
#include <cstdint>
#include <vector>
#include "effects/format.h"

struct Particle {
    float x, y;                             // pixels from the effect's position, or from the screen's origin in world space
    float velocityX, velocityY;             // pixels per second
    float age, lifetime;                    // seconds
    float startSize, endSize;               // width in pixels
    float angle, spin;                      // degrees, degrees per second
    float radialAcceleration;               // pixels per second per second, away from the effect's position
    float tangentialAcceleration;           // clockwise round it
    EffectColour tint;                      // palette colour times brightness; white without either
    float hueTurn;                          // degrees round the colour wheel; 0 without one
    int frame;                              // strip cell it started at
    int emitter;                            // index into the definition's emitters
};

struct EmitterState {
    bool burstDone;                         // this cycle's burst has been born
    double carry;                           // particles owed by the rate, below one
    int alive;                              // its particles alive now, held within its maxParticles
};

struct EffectInstance {
    const EffectDefinition* definition;     // owned by whoever plays the instance
    float x, y;                             // the effect's position, screen pixels
    float lastX, lastY;                     // its position at the last step: rate births spread between the two
    double time;                            // seconds into the current cycle
    double elapsed;                         // seconds of effect time since the start, over every cycle
    bool stopping;                          // no more births; it ends when its last particle dies
    bool ended;
    uint32_t random;                        // generator state of a seeded effect
    uint32_t fieldSeed;                     // of the turbulence's noise: the effect's seed, else drawn at the start
    std::vector<bool> triggered;            // per emitter: fired only by another's onBirth or onDeath
    std::vector<EmitterState> emitters;
    std::vector<Particle> particles;        // in birth order, drawn in that order
};

extern int particleCapacity;                // most live particles among all instances
extern int liveParticles;                   // alive now among all instances

// Starts an instance at (x, y): its first bursts are born, and its warm-up is played.
void StartInstance(EffectInstance* instance, const EffectDefinition* definition, float x, float y);
// Moves the instance on by seconds of real time (its time scale applied). Sets ended once its
// duration is over (a looping one starts over instead), or, when stopping, its last particle is gone.
void AdvanceInstance(EffectInstance* instance, double seconds);
// Lets the instance's particles finish without new births; a looping instance then ends too.
void StopInstance(EffectInstance* instance);
// Gives its particles back to the capacity; call before dropping an instance.
void DropInstance(EffectInstance* instance);
