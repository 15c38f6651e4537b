// SPDX-License-Identifier: Zlib
// effects/simulation.cpp - births, motion and deaths of particles. Random numbers come from the C
// library's rand(), as the game seeds it, unless the effect has a seed of its own: then from a
// small generator per instance, so every play of it gives the same particles.
//
// An effect file that uses none of the newer keys draws its random numbers in the same order
// as before they existed, so it plays exactly as it did: new draws happen only for keys in use.
//
// A ground is a line or a rectangle placed from the effect's position; a particle is stopped by
// it only when a step takes it across from outside, so one born beyond it flies on.
#include "effects/simulation.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "effects/curves.h"
#include "effects/noise.h"

int particleCapacity = effectMostParticles;
int liveParticles = 0;

namespace {

constexpr float radiansPerDegree = 3.14159265f / 180.0f;
constexpr double frameSeconds = 1.0 / 60.0;

// The next number of a seeded instance's generator (a 32-bit mix of a counter), 0..2^32-1.
uint32_t NextSeeded(EffectInstance& instance) {
    uint32_t z = instance.random += 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

// A share 0..1 of the way from low to high.
float Share(EffectInstance& instance) {
    if (!instance.definition->seeded) return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    return static_cast<float>(NextSeeded(instance) >> 8) / static_cast<float>(1u << 24);
}

// An even draw from the range.
float Draw(EffectInstance& instance, const EffectRange& range) {
    return range.low + (range.high - range.low) * Share(instance);
}

// A whole number 0..count-1.
int Pick(EffectInstance& instance, size_t count) {
    uint32_t drawn = instance.definition->seeded ? NextSeeded(instance) : static_cast<uint32_t>(std::rand());
    return static_cast<int>(drawn % count);
}

// A range other than 0: only then is a number drawn for it, so older files draw as before.
bool InUse(const EffectRange& range) { return range.low != 0.0f || range.high != 0.0f; }

// A birth place on the emitter's shape, from its centre, before the shape's turn.
void ShapePlace(EffectInstance& instance, const EmitterDefinition& emitter, float* x, float* y) {
    constexpr float fullTurn = 6.2831853f;
    float w = emitter.shapeWidth, h = emitter.shapeHeight;
    float u = Share(instance), v = Share(instance);
    switch (emitter.shape) {
    case EmitterShape::Rectangle: *x = (u - 0.5f) * w; *y = (v - 0.5f) * h; break;
    case EmitterShape::Ellipse: {
        float reach = std::sqrt(u);  // even over the area, not crowded at the centre
        *x = reach * std::cos(v * fullTurn) * w / 2;
        *y = reach * std::sin(v * fullTurn) * h / 2;
        break;
    }
    case EmitterShape::Ring: *x = std::cos(u * fullTurn) * w / 2; *y = std::sin(u * fullTurn) * h / 2; break;
    case EmitterShape::Line: *x = (u - 0.5f) * w; *y = 0.0f; break;
    case EmitterShape::Edge: {
        // Even by length round the outline, clockwise from the top-left corner.
        float along = u * 2.0f * (w + h);
        if (along < w) { *x = along - w / 2; *y = -h / 2; }
        else if (along < w + h) { *x = w / 2; *y = along - w - h / 2; }
        else if (along < 2 * w + h) { *x = w / 2 - (along - w - h); *y = h / 2; }
        else { *x = -w / 2; *y = h / 2 - (along - 2 * w - h); }
        break;
    }
    case EmitterShape::Point: *x = 0.0f; *y = 0.0f; break;
    }
    if (emitter.shapeAngle != 0.0f) {
        float c = std::cos(emitter.shapeAngle * radiansPerDegree), s = std::sin(emitter.shapeAngle * radiansPerDegree);
        float turnedX = *x * c - *y * s;
        *y = *x * s + *y * c;
        *x = turnedX;
    }
}

void Spawn(EffectInstance& instance, int emitterIndex, long count, float fromX, float fromY, float toX, float toY);

// Gives birth to one particle at (placeX, placeY), screen pixels, plus its shape and radius.
void Born(EffectInstance& instance, int emitterIndex, float placeX, float placeY) {
    const EmitterDefinition& emitter = instance.definition->emitters[emitterIndex];
    Particle particle;
    particle.lifetime = Draw(instance, emitter.lifetime);
    float direction = Draw(instance, emitter.direction) * radiansPerDegree;
    float speed = Draw(instance, emitter.speed);
    float radius = Draw(instance, emitter.radius);
    particle.startSize = Draw(instance, emitter.startSize);
    particle.endSize = emitter.endSizeGiven ? Draw(instance, emitter.endSize) : particle.startSize;
    particle.angle = Draw(instance, emitter.angle);
    particle.spin = Draw(instance, emitter.spin);
    particle.tint = emitter.palette.empty() ? EffectColour{1, 1, 1} : emitter.palette[Pick(instance, emitter.palette.size())];
    float shapeX = 0.0f, shapeY = 0.0f;
    if (emitter.shape != EmitterShape::Point) ShapePlace(instance, emitter, &shapeX, &shapeY);
    particle.radialAcceleration = InUse(emitter.radialAcceleration) ? Draw(instance, emitter.radialAcceleration) : 0.0f;
    particle.tangentialAcceleration = InUse(emitter.tangentialAcceleration) ? Draw(instance, emitter.tangentialAcceleration) : 0.0f;
    particle.frame = emitter.randomFrame && emitter.frames > 1 ? Pick(instance, static_cast<size_t>(emitter.frames)) : 0;
    particle.hueTurn = emitter.hueVariation > 0 ? Draw(instance, {-emitter.hueVariation, emitter.hueVariation}) : 0.0f;
    if (emitter.brightnessVariation > 0) {
        float brightness = Draw(instance, {1.0f - emitter.brightnessVariation, 1.0f + emitter.brightnessVariation});
        particle.tint = {particle.tint.red * brightness, particle.tint.green * brightness, particle.tint.blue * brightness};
    }
    float originX = emitter.worldSpace ? 0.0f : instance.x, originY = emitter.worldSpace ? 0.0f : instance.y;
    particle.x = placeX - originX + shapeX + radius * std::cos(direction);
    particle.y = placeY - originY + shapeY + radius * std::sin(direction);
    particle.velocityX = speed * std::cos(direction);
    particle.velocityY = speed * std::sin(direction);
    particle.age = 0.0f;
    particle.emitter = emitterIndex;
    instance.particles.push_back(particle);
    ++liveParticles;
    ++instance.emitters[emitterIndex].alive;
    float bornX = particle.x + originX, bornY = particle.y + originY;
    for (int target : emitter.onBirth)
        Spawn(instance, target, instance.definition->emitters[target].burst, bornX, bornY, bornX, bornY);
}

// Up to count births of one emitter, as many as the capacity and its own limit leave room for,
// spread evenly from (fromX, fromY) to (toX, toY): a moving emitter leaves an unbroken trail, not
// clumps a frame apart.
void Spawn(EffectInstance& instance, int emitterIndex, long count, float fromX, float fromY, float toX, float toY) {
    int limit = instance.definition->emitters[emitterIndex].maxParticles;
    for (long i = 0; i < count && liveParticles < particleCapacity; ++i) {
        if (instance.emitters[emitterIndex].alive >= limit) break;
        float along = static_cast<float>(i + 1) / static_cast<float>(count);
        Born(instance, emitterIndex, fromX + (toX - fromX) * along, fromY + (toY - fromY) * along);
    }
}

// Births due by the instance's time: bursts whose delay has come, and the rate over (from, to].
void SpawnDue(EffectInstance& instance, double from, double to) {
    const EffectDefinition& definition = *instance.definition;
    for (size_t i = 0; i < definition.emitters.size(); ++i) {
        if (instance.triggered[i]) continue;
        const EmitterDefinition& emitter = definition.emitters[i];
        EmitterState& state = instance.emitters[i];
        if (!state.burstDone && to >= emitter.delay) {
            state.burstDone = true;
            Spawn(instance, static_cast<int>(i), emitter.burst, instance.x, instance.y, instance.x, instance.y);
        }
        if (emitter.rate <= 0) continue;
        double stop = emitter.emitTime < 0 ? definition.duration : std::min<double>(definition.duration, emitter.delay + emitter.emitTime);
        double overlap = std::min(to, stop) - std::max(from, static_cast<double>(emitter.delay));
        if (overlap <= 0) continue;
        state.carry += emitter.rate * overlap;
        constexpr double roundingSlack = 1e-9;  // 120 a second over 1/60 s is two, not 1.999...
        long due = static_cast<long>(state.carry + roundingSlack);
        state.carry -= static_cast<double>(due);
        bool trail = emitter.worldSpace;   // in local space every birth is at the effect's present place
        Spawn(instance, static_cast<int>(i), due, trail ? instance.lastX : instance.x, trail ? instance.lastY : instance.y,
              instance.x, instance.y);
    }
}

// A particle that a step took from (wasX, wasY) into the emitter's ground: it dies where it
// crossed the ground's edge, or bounces off that edge with the bounce's share of its speed.
void HitGround(const EffectInstance& instance, const EmitterDefinition& emitter, Particle& particle, float wasX, float wasY) {
    float centreX = emitter.groundX + (emitter.worldSpace ? instance.x : 0.0f);
    float centreY = emitter.groundY + (emitter.worldSpace ? instance.y : 0.0f);
    bool upright;                           // the edge crossed is a side (x); otherwise a top or bottom (y)
    float edge;
    if (emitter.ground == GroundShape::Line) {
        if (wasY > centreY || particle.y <= centreY) return;
        upright = false;
        edge = centreY;
    } else {
        float left = centreX - emitter.groundWidth / 2, right = centreX + emitter.groundWidth / 2;
        float top = centreY - emitter.groundHeight / 2, bottom = centreY + emitter.groundHeight / 2;
        auto inside = [&](float x, float y) { return x > left && x < right && y > top && y < bottom; };
        if (!inside(particle.x, particle.y) || inside(wasX, wasY)) return;
        // Of the two edges it may have crossed, it came in through the one it crossed later.
        auto crossedAt = [](float was, float now, float low, float high) {
            return was <= low ? (low - was) / (now - was) : was >= high ? (high - was) / (now - was) : -1.0f;
        };
        upright = crossedAt(wasX, particle.x, left, right) > crossedAt(wasY, particle.y, top, bottom);
        edge = upright ? (wasX <= left ? left : right) : (wasY <= top ? top : bottom);
    }
    float& along = upright ? particle.x : particle.y;
    float& across = upright ? particle.y : particle.x;
    float wasAlong = upright ? wasX : wasY, wasAcross = upright ? wasY : wasX;
    if (!emitter.groundBounce) {
        across = wasAcross + (across - wasAcross) * (edge - wasAlong) / (along - wasAlong);
        along = edge;
        particle.age = particle.lifetime;   // dies in this step, where it hit
        return;
    }
    float& speedAlong = upright ? particle.velocityX : particle.velocityY;
    float& speedAcross = upright ? particle.velocityY : particle.velocityX;
    along = edge - (along - edge) * emitter.bounce;
    speedAlong = -speedAlong * emitter.bounce;
    speedAcross *= emitter.bounce;
}

// Ages and moves the particles of one instance by step seconds. Turbulence and grounds are
// looked at only when an emitter of the effect has one (withExtras): the others step as fast as
// they did before those keys existed.
template <bool withExtras>
void MoveParticles(EffectInstance& instance, float step) {
    constexpr uint32_t otherChannel = 0x9E3779B9u;   // the push across comes from a field of its own
    const std::vector<EmitterDefinition>& emitters = instance.definition->emitters;
    for (Particle& particle : instance.particles) {
        const EmitterDefinition& emitter = emitters[particle.emitter];
        float keep = std::exp(-emitter.drag * step);
        float pushX = emitter.accelerationX, pushY = emitter.gravity + emitter.accelerationY;
        if (particle.radialAcceleration != 0.0f || particle.tangentialAcceleration != 0.0f) {
            float awayX = emitter.worldSpace ? particle.x - instance.x : particle.x;
            float awayY = emitter.worldSpace ? particle.y - instance.y : particle.y;
            float distance = std::sqrt(awayX * awayX + awayY * awayY);
            if (distance > 0.0f) {
                awayX /= distance;
                awayY /= distance;
                pushX += awayX * particle.radialAcceleration - awayY * particle.tangentialAcceleration;
                pushY += awayY * particle.radialAcceleration + awayX * particle.tangentialAcceleration;
            }
        }
        if (withExtras && emitter.turbulence > 0.0f) {
            float perPixel = 1.0f / emitter.turbulenceScale, when = static_cast<float>(instance.elapsed) * emitter.turbulenceSpeed;
            float fieldX = particle.x * perPixel, fieldY = particle.y * perPixel;
            pushX += emitter.turbulence * SmoothNoise(instance.fieldSeed, fieldX, fieldY, when);
            pushY += emitter.turbulence * SmoothNoise(instance.fieldSeed + otherChannel, fieldX, fieldY, when);
        }
        particle.velocityX += pushX * step;
        particle.velocityY += pushY * step;
        particle.velocityX *= keep;
        particle.velocityY *= keep;
        float pace = emitter.speedCurve.empty() ? 1.0f : CurveAt(emitter.speedCurve, particle.age / particle.lifetime, 1.0f);
        float wasX = particle.x, wasY = particle.y;
        particle.x += particle.velocityX * pace * step;
        particle.y += particle.velocityY * pace * step;
        particle.angle += particle.spin * step;
        particle.age += step;
        if (withExtras && emitter.ground != GroundShape::None) HitGround(instance, emitter, particle, wasX, wasY);
    }
}

// Ages, moves and retires the particles of one instance by step seconds; the dying fire their
// emitter's onDeath bursts where they die.
void AdvanceParticles(EffectInstance& instance, float step) {
    const std::vector<EmitterDefinition>& emitters = instance.definition->emitters;
    bool extras = std::any_of(emitters.begin(), emitters.end(), [](const EmitterDefinition& emitter) {
        return emitter.turbulence > 0.0f || emitter.ground != GroundShape::None;
    });
    if (extras) MoveParticles<true>(instance, step);
    else MoveParticles<false>(instance, step);
    struct Death { int emitter; float x, y; };
    std::vector<Death> deaths;
    size_t before = instance.particles.size();
    std::erase_if(instance.particles, [&](const Particle& particle) {
        if (particle.age < particle.lifetime) return false;
        const EmitterDefinition& emitter = emitters[particle.emitter];
        --instance.emitters[particle.emitter].alive;
        for (int target : emitter.onDeath)
            deaths.push_back({target, particle.x + (emitter.worldSpace ? 0.0f : instance.x),
                              particle.y + (emitter.worldSpace ? 0.0f : instance.y)});
        return true;
    });
    liveParticles -= static_cast<int>(before - instance.particles.size());
    for (const Death& death : deaths)
        Spawn(instance, death.emitter, emitters[death.emitter].burst, death.x, death.y, death.x, death.y);
}

// One step of effect time.
void Step(EffectInstance& instance, double step) {
    const EffectDefinition& definition = *instance.definition;
    AdvanceParticles(instance, static_cast<float>(step));
    instance.elapsed += step;
    if (instance.stopping) {
        instance.ended = instance.particles.empty();
    } else {
        // A duration of a whole number of steps ends on that step, whatever the rounding.
        constexpr double roundingSlack = 1e-6;
        double from = instance.time;
        instance.time += step;
        if (std::fabs(instance.time - definition.duration) < roundingSlack) instance.time = definition.duration;
        SpawnDue(instance, from, std::min<double>(instance.time, definition.duration));
        if (instance.time >= definition.duration && !definition.loop) instance.ended = true;
        else if (instance.time >= definition.duration) {
            instance.time -= definition.duration;
            for (EmitterState& state : instance.emitters) state.burstDone = false, state.carry = 0.0;
            SpawnDue(instance, 0.0, instance.time);
        }
    }
    instance.lastX = instance.x;
    instance.lastY = instance.y;
}

}  // namespace

// Warm-up steps are effect time: the file's time scale does not stretch them. An unseeded effect
// with turbulence draws its field from rand() (the only new draw, and only then).
void StartInstance(EffectInstance* instance, const EffectDefinition* definition, float x, float y) {
    bool swirls = std::any_of(definition->emitters.begin(), definition->emitters.end(),
                              [](const EmitterDefinition& emitter) { return emitter.turbulence > 0.0f; });
    uint32_t fieldSeed = definition->seeded || !swirls ? definition->seed : static_cast<uint32_t>(std::rand());
    *instance = {definition, x, y, x, y, 0.0, 0.0, false, false, definition->seed, fieldSeed, {}, {}, {}};
    size_t count = definition->emitters.size();
    instance->emitters.assign(count, {false, 0.0, 0});
    for (size_t i = 0; i < count; ++i) instance->triggered.push_back(IsSubEmitter(*definition, static_cast<int>(i)));
    SpawnDue(*instance, 0.0, 0.0);
    long warmupSteps = std::lround(definition->warmup / frameSeconds);
    for (long i = 0; i < warmupSteps && !instance->ended; ++i) Step(*instance, frameSeconds);
}

// An ended instance stays ended until it is dropped.
void AdvanceInstance(EffectInstance* instance, double seconds) {
    if (!instance->ended) Step(*instance, seconds * instance->definition->timeScale);
}

// Stopping is kept as a flag: births and start-overs look at it.
void StopInstance(EffectInstance* instance) { instance->stopping = true; }

// Its particles go at once, and the capacity has them back.
void DropInstance(EffectInstance* instance) {
    liveParticles -= static_cast<int>(instance->particles.size());
    instance->particles.clear();
    instance->ended = true;
}
