// SPDX-License-Identifier: Zlib
// The effect simulation with no renderer and no files: each key of the format as a small effect
// whose particles are worked out by hand, the curves' easing, the spread of births over shapes and
// a moving emitter's path, sub-emitters, warm-up, time scale and seeds.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "effects/cost.h"
#include "effects/curves.h"
#include "effects/noise.h"
#include "effects/format.h"
#include "effects/simulation.h"

namespace {

constexpr double frame = 1.0 / 60.0;

EffectDefinition Parsed(const std::string& text) {
    EffectDefinition definition;
    std::string fault;
    EXPECT_TRUE(ParseEffectDefinition(text.data(), text.size(), &definition, &fault)) << fault << "\n" << text;
    return definition;
}

// One emitter's keys inside an effect of 10 s (and any effect keys given).
std::string OneEmitter(const std::string& keys, const std::string& effectKeys = "") {
    return "{\"duration\": 10, " + effectKeys + (effectKeys.empty() ? "" : ", ") + "\"emitters\": [{" + keys + "}]}";
}

// An instance of the definition at (x, y), after frames steps of 1/60 s.
struct Played {
    EffectDefinition definition;
    EffectInstance instance;
    Played(const std::string& text, float x, float y, int frames) : definition(Parsed(text)) {
        liveParticles = 0;
        particleCapacity = effectMostParticles;
        StartInstance(&instance, &definition, x, y);
        Advance(frames);
    }
    void Advance(int frames) {
        for (int i = 0; i < frames; ++i) AdvanceInstance(&instance, frame);
    }
    const std::vector<Particle>& particles() const { return instance.particles; }
};

struct MotionCase {
    const char* name;
    const char* keys;                       // one particle's emitter, every range fixed
    int frames;
    float x, y;                             // where it is then, from the effect's position
    float velocityX, velocityY;
};

// Each step adds the acceleration to the velocity, then moves by the velocity: after n steps of
// acceleration a the particle has gone a/3600 * n(n+1)/2 pixels.
TEST(EffectMotion, EachAccelerationMovesOneParticleAsWorkedOut) {
    const MotionCase cases[] = {
        {"accelerationX", "\"accelerationX\": 120", 30, 15.5f, 0.0f, 60.0f, 0.0f},
        {"accelerationY adds to gravity", "\"gravity\": 60, \"accelerationY\": 60", 30, 0.0f, 15.5f, 0.0f, 60.0f},
        {"negative accelerationX", "\"accelerationX\": -120", 30, -15.5f, 0.0f, -60.0f, 0.0f},
        // Radial: 100 px out along 0 degrees, pushed further out at 600: 10 px/s a step.
        {"radial", "\"radius\": 100, \"direction\": 0, \"radialAcceleration\": 600", 2, 100.5f, 0.0f, 20.0f, 0.0f},
        {"radial pulls in", "\"radius\": 100, \"direction\": 0, \"radialAcceleration\": -600", 1, 100.0f - 1.0f / 6, 0.0f, -10.0f, 0.0f},
        // Tangential: clockwise round the position, which at its right is straight down.
        {"tangential", "\"radius\": 100, \"direction\": 0, \"tangentialAcceleration\": 600", 1, 100.0f, 1.0f / 6, 0.0f, 10.0f},
        {"tangential at the top points right", "\"radius\": 100, \"direction\": -90, \"tangentialAcceleration\": 600", 1, 1.0f / 6, -100.0f, 10.0f, 0.0f},
        // The speed curve holds 0 (a step) until 0.46 of the 1 s life, then 1: a step moves at the
        // pace of the age it starts at, so the 29th step (from 28/60 s) is the first to move.
        {"speedCurve still", "\"speed\": 60, \"direction\": 0, \"lifetime\": 1, \"speedCurve\": [{\"at\": 0, \"value\": 0, \"ease\": \"step\"}, {\"at\": 0.46, \"value\": 1}]", 28, 0.0f, 0.0f, 60.0f, 0.0f},
        {"speedCurve moving", "\"speed\": 60, \"direction\": 0, \"lifetime\": 1, \"speedCurve\": [{\"at\": 0, \"value\": 0, \"ease\": \"step\"}, {\"at\": 0.46, \"value\": 1}]", 36, 8.0f, 0.0f, 60.0f, 0.0f},
        {"speedCurve halves", "\"speed\": 60, \"direction\": 0, \"lifetime\": 10, \"speedCurve\": 0.5", 60, 30.0f, 0.0f, 60.0f, 0.0f},
    };
    for (const MotionCase& c : cases) {
        std::string keys = std::string("\"burst\": 1, ") + (std::string(c.keys).find("lifetime") == std::string::npos ? "\"lifetime\": 10, " : "") + c.keys;
        Played played(OneEmitter(keys), 500, 500, c.frames);
        ASSERT_EQ(played.particles().size(), 1u) << c.name;
        const Particle& particle = played.particles()[0];
        EXPECT_NEAR(particle.x, c.x, 1e-3) << c.name;
        EXPECT_NEAR(particle.y, c.y, 1e-3) << c.name;
        EXPECT_NEAR(particle.velocityX, c.velocityX, 1e-3) << c.name;
        EXPECT_NEAR(particle.velocityY, c.velocityY, 1e-3) << c.name;
    }
}

struct ShapeCase {
    const char* name;
    const char* keys;
    bool (*onShape)(float x, float y);      // the birth place lies on the shape
    bool (*farOut)(float x, float y);       // some births reach out here, so the shape is filled, not a point
};

// 400 births per shape, all on it and reaching its far parts.
TEST(EffectShapes, BirthsLieOnTheirShape) {
    constexpr float slack = 1e-3f;
    const ShapeCase cases[] = {
        {"rectangle", "\"shape\": \"rectangle\", \"shapeWidth\": 200, \"shapeHeight\": 50",
         [](float x, float y) { return std::fabs(x) <= 100 + slack && std::fabs(y) <= 25 + slack; },
         [](float x, float y) { return std::fabs(x) > 90 && std::fabs(y) > 20; }},
        {"ellipse", "\"shape\": \"ellipse\", \"shapeWidth\": 200, \"shapeHeight\": 100",
         [](float x, float y) { return (x / 100) * (x / 100) + (y / 50) * (y / 50) <= 1 + slack; },
         [](float x, float) { return std::fabs(x) > 90; }},
        {"ring", "\"shape\": \"ring\", \"shapeWidth\": 100, \"shapeHeight\": 100",
         [](float x, float y) { return std::fabs(std::hypot(x, y) - 50) < slack * 10; },
         [](float x, float y) { return x < -45 && std::fabs(y) < 20; }},
        {"line", "\"shape\": \"line\", \"shapeWidth\": 300",
         [](float x, float y) { return std::fabs(x) <= 150 + slack && y == 0; },
         [](float x, float) { return x > 140; }},
        {"line turned upright", "\"shape\": \"line\", \"shapeWidth\": 300, \"shapeAngle\": 90",
         [](float x, float y) { return std::fabs(x) < slack && std::fabs(y) <= 150 + slack; },
         [](float, float y) { return y < -140; }},
        {"edge", "\"shape\": \"edge\", \"shapeWidth\": 200, \"shapeHeight\": 100",
         [](float x, float y) {
             bool side = std::fabs(std::fabs(x) - 100) < slack && std::fabs(y) <= 50 + slack;
             bool topOrBottom = std::fabs(std::fabs(y) - 50) < slack && std::fabs(x) <= 100 + slack;
             return side || topOrBottom;
         },
         [](float x, float y) { return std::fabs(x + 100) < slack && std::fabs(y) < 10; }},
        {"point with a radius", "\"radius\": 30",
         [](float x, float y) { return std::fabs(std::hypot(x, y) - 30) < slack * 10; },
         [](float x, float) { return x < -25; }},
    };
    for (const ShapeCase& c : cases) {
        Played played(OneEmitter(std::string("\"burst\": 400, \"lifetime\": 10, ") + c.keys, "\"seed\": 7"), 500, 500, 0);
        ASSERT_EQ(played.particles().size(), 400u) << c.name;
        int reaching = 0;
        for (const Particle& particle : played.particles()) {
            EXPECT_TRUE(c.onShape(particle.x, particle.y)) << c.name << " at " << particle.x << ", " << particle.y;
            reaching += c.farOut(particle.x, particle.y);
        }
        EXPECT_GT(reaching, 0) << c.name << " reaches its far parts";
    }
}

// World-space particles keep the place they were born in; local ones move with the effect. A rate
// spreads its births evenly along the way the effect went in the step.
TEST(EffectSpace, WorldParticlesStayWhereBornAndTrailTheEmitter) {
    Played local(OneEmitter("\"burst\": 1, \"lifetime\": 10"), 100, 100, 0);
    Played world(OneEmitter("\"burst\": 1, \"lifetime\": 10, \"space\": \"world\""), 100, 100, 0);
    for (Played* played : {&local, &world}) {
        played->instance.x = 300;
        played->Advance(1);
    }
    EXPECT_EQ(local.particles()[0].x, 0.0f) << "kept from the effect's position, wherever it goes";
    EXPECT_EQ(world.particles()[0].x, 100.0f) << "kept in screen pixels";

    Played trail(OneEmitter("\"rate\": 600, \"lifetime\": 10, \"space\": \"world\""), 0, 50, 0);
    trail.instance.x = 100;
    trail.Advance(1);
    ASSERT_EQ(trail.particles().size(), 10u) << "600 a second is ten a step";
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(trail.particles()[i].x, 10.0f * (i + 1), 1e-3) << i;
        EXPECT_EQ(trail.particles()[i].y, 50.0f);
    }
    Played still(OneEmitter("\"rate\": 600, \"lifetime\": 10"), 0, 50, 0);
    still.instance.x = 100;
    still.Advance(1);
    for (const Particle& particle : still.particles()) EXPECT_EQ(particle.x, 0.0f) << "local births are at the effect";
}

// A dying particle fires its onDeath emitter's burst where it died; a birth fires onBirth's where
// it was born. Emitters fired that way do not emit by themselves.
TEST(EffectSubEmitters, BurstsWhereParticlesAreBornAndDie) {
    Played deaths("{\"duration\": 10, \"emitters\": [{\"burst\": 1, \"lifetime\": 0.5, \"speed\": 120, \"direction\": 0, \"onDeath\": 2},"
                  " {\"burst\": 5, \"lifetime\": 10}]}", 200, 300, 29);
    ASSERT_EQ(deaths.particles().size(), 1u) << "the splash emitter has not burst by itself";
    deaths.Advance(1);
    ASSERT_EQ(deaths.particles().size(), 5u);
    for (const Particle& splash : deaths.particles()) {
        EXPECT_EQ(splash.emitter, 1);
        EXPECT_NEAR(splash.x, 60.0f, 1e-3) << "120 px/s for 30 steps";
        EXPECT_NEAR(splash.y, 0.0f, 1e-3);
    }

    Played births("{\"duration\": 10, \"emitters\": [{\"burst\": 3, \"lifetime\": 10, \"radius\": 40, \"direction\": 90, \"onBirth\": 2},"
                  " {\"burst\": 2, \"lifetime\": 10}]}", 0, 0, 0);
    ASSERT_EQ(births.particles().size(), 9u) << "3 births, each with 2 of its own";
    for (const Particle& particle : births.particles()) EXPECT_NEAR(particle.y, 40.0f, 1e-3) << "all at the birth place";

    // A world-space sub-emitter of a local parent bursts at the parent's place on the screen.
    Played mixed("{\"duration\": 10, \"emitters\": [{\"burst\": 1, \"lifetime\": 10, \"radius\": 10, \"direction\": 0, \"onBirth\": 2},"
                 " {\"burst\": 1, \"lifetime\": 10, \"space\": \"world\"}]}", 500, 500, 0);
    ASSERT_EQ(mixed.particles().size(), 2u);
    EXPECT_EQ(mixed.particles()[1].x, 510.0f);
}

// Every emitter a list names bursts: both splashes of a drop's death, both at its place.
TEST(EffectSubEmitters, ListsFireEveryEmitterNamed) {
    Played played("{\"duration\": 10, \"emitters\": [{\"burst\": 1, \"lifetime\": 0.5, \"onDeath\": [3, 2], \"onBirth\": [2]},"
                  " {\"burst\": 2, \"lifetime\": 10}, {\"burst\": 3, \"lifetime\": 10}]}", 0, 0, 0);
    EXPECT_EQ(played.particles().size(), 3u) << "the drop and onBirth's 2";
    played.Advance(30);
    EXPECT_EQ(played.particles().size(), 7u) << "onBirth's 2, then onDeath's 3 and 2";
    std::vector<int> emitters;
    for (const Particle& particle : played.particles()) emitters.push_back(particle.emitter);
    EXPECT_EQ(emitters, (std::vector<int>{1, 1, 2, 2, 2, 1, 1})) << "in the list's order";
}

struct GroundCase {
    const char* name;
    const char* keys;                       // one particle going 10 px a step each way (45 degrees), or as given
    int frames;
    size_t alive;                           // particles then: the one, or its splash of 2
    float x, y;                             // the one particle, or the splash, from the effect's position
    float velocityX, velocityY;             // the one particle's, when it lives
};

// A step that takes a particle across the ground from outside ends it where it crossed, and its
// onDeath bursts there; or it bounces back with the bounce's share of its speed. A line stops only
// what comes down through it; a rectangle what comes in through any side; what is born beyond the
// ground flies on.
TEST(EffectGround, ParticlesDieOrBounceWhereTheyCrossIt) {
    const std::string diagonal = "\"speed\": 848.52814, \"direction\": 45, ";
    const GroundCase cases[] = {
        {"falls to the line", "\"ground\": \"line\", \"groundY\": 95", 9, 1, 90, 90, 600, 600},
        {"splashes where it crossed", "\"ground\": \"line\", \"groundY\": 95", 10, 2, 95, 95, 0, 0},
        {"bounces off the line", "\"ground\": \"line\", \"groundY\": 95, \"groundHit\": \"bounce\", \"bounce\": 0.5", 10, 1, 100, 92.5f, 300, -300},
        {"bounces dead", "\"ground\": \"line\", \"groundY\": 95, \"groundHit\": \"bounce\", \"bounce\": 0", 10, 1, 100, 95, 0, 0},
        {"born below the line", "\"ground\": \"line\", \"groundY\": -5", 20, 1, 200, 200, 600, 600},
        {"rising through the line", "\"ground\": \"line\", \"groundY\": -45, \"speed\": 600, \"direction\": -90", 10, 1, 0, -100, 0, -600},
        {"into a rectangle's side", "\"ground\": \"rectangle\", \"groundX\": 100, \"groundY\": 0, \"groundWidth\": 40, \"groundHeight\": 400", 9, 2, 80, 80, 0, 0},
        {"off a rectangle's top", "\"ground\": \"rectangle\", \"groundX\": 100, \"groundY\": 120, \"groundWidth\": 400, \"groundHeight\": 30, "
         "\"groundHit\": \"bounce\", \"bounce\": 1", 11, 1, 110, 100, 600, -600},
        {"born inside a rectangle", "\"ground\": \"rectangle\", \"groundWidth\": 1000, \"groundHeight\": 1000", 10, 1, 100, 100, 600, 600},
    };
    for (const GroundCase& c : cases) {
        std::string keys = std::string(c.keys).find("direction") == std::string::npos ? diagonal + c.keys : c.keys;
        for (bool world : {false, true}) {
            // In world space the ground stays placed from the effect's position.
            std::string space = world ? ", \"space\": \"world\"" : "";
            std::string text = "{\"duration\": 10, \"emitters\": [{\"burst\": 1, \"lifetime\": 10, \"onDeath\": 2, " + keys + space +
                               "}, {\"burst\": 2, \"lifetime\": 10" + space + "}]}";
            float originX = world ? 300.0f : 0.0f, originY = world ? 200.0f : 0.0f;
            Played played(text, 300, 200, c.frames);
            std::string what = std::string(c.name) + (world ? " (world)" : "");
            ASSERT_EQ(played.particles().size(), c.alive) << what;
            for (const Particle& particle : played.particles()) {
                EXPECT_NEAR(particle.x - originX, c.x, 2e-2) << what;
                EXPECT_NEAR(particle.y - originY, c.y, 2e-2) << what;
                if (c.alive > 1) continue;
                EXPECT_NEAR(particle.velocityX, c.velocityX, 2e-2) << what;
                EXPECT_NEAR(particle.velocityY, c.velocityY, 2e-2) << what;
            }
        }
    }
}

// The rain sample: no drop gets past its ground line, the splashes fly up from it and fall back
// no further, and each ripple lies on it where a drop landed.
TEST(EffectGround, RainSampleSplashesOnItsGround) {
    std::ifstream file("data/effects/rain.json");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Played rain(text, 960, 300, 90);
    const float ground = rain.definition.emitters[0].groundY;
    int counts[3] = {0, 0, 0};
    for (const Particle& particle : rain.particles()) {
        ++counts[particle.emitter];
        EXPECT_LE(particle.y, ground + 1e-3f) << "emitter " << particle.emitter + 1;
        if (particle.emitter == 2) {
            EXPECT_NEAR(particle.y, ground, 1e-3f) << "a ripple";
        }
    }
    EXPECT_GT(counts[0], 20);
    EXPECT_GT(counts[1], 20);
    EXPECT_GT(counts[2], 5);
}

// An emitter's limit holds against its burst, its rate, and another's sub-emitter bursts; a
// particle's death leaves room for the next birth.
TEST(EffectLimit, EmitterKeepsWithinItsMaxParticles) {
    const struct { const char* name; const char* text; int frames; size_t alive; } cases[] = {
        {"burst", "{\"duration\": 10, \"emitters\": [{\"burst\": 100, \"maxParticles\": 25, \"lifetime\": 10}]}", 5, 25},
        {"rate", "{\"duration\": 10, \"emitters\": [{\"rate\": 600, \"maxParticles\": 25, \"lifetime\": 10}]}", 10, 25},
        {"rate below the limit", "{\"duration\": 10, \"emitters\": [{\"rate\": 600, \"maxParticles\": 25, \"lifetime\": 10}]}", 2, 20},
        {"room after deaths", "{\"duration\": 10, \"emitters\": [{\"rate\": 600, \"maxParticles\": 25, \"lifetime\": 0.05}]}", 30, 25},
        {"sub-emitter", "{\"duration\": 10, \"emitters\": [{\"burst\": 10, \"lifetime\": 10, \"onBirth\": 2}, "
         "{\"burst\": 3, \"maxParticles\": 7, \"lifetime\": 10}]}", 1, 17},
    };
    for (const auto& c : cases) {
        Played played(c.text, 0, 0, c.frames);
        EXPECT_EQ(played.particles().size(), c.alive) << c.name;
    }
    Played refilled("{\"duration\": 10, \"emitters\": [{\"rate\": 600, \"maxParticles\": 25, \"lifetime\": 0.05}]}", 0, 0, 30);
    float youngest = 1.0f;
    for (const Particle& particle : refilled.particles()) youngest = std::min(youngest, particle.age);
    EXPECT_LT(youngest, 0.02f) << "births go on as the old die";
}

// The turbulence pushes particles off their straight path by a field that is smooth, within its
// strength, and the same on every play of a seeded effect (another seed: another field).
TEST(EffectTurbulence, SmoothPushFixedByTheSeed) {
    for (float x = 0.0f; x < 8.0f; x += 0.37f) {
        float here = SmoothNoise(5, x, 1.3f, 0.2f), near = SmoothNoise(5, x + 0.01f, 1.3f, 0.2f);
        EXPECT_LE(std::fabs(here), 1.0f);
        EXPECT_LT(std::fabs(here - near), 0.05f) << "no jumps between neighbours, at " << x;
    }
    EXPECT_NE(SmoothNoise(5, 0.5f, 0.5f, 0.5f), SmoothNoise(6, 0.5f, 0.5f, 0.5f));
    auto places = [](const std::string& effectKeys, const std::string& keys) {
        Played played(OneEmitter("\"burst\": 20, \"lifetime\": 10, \"speed\": 100, \"direction\": [0, 360], " + keys, effectKeys), 0, 0, 60);
        std::vector<float> values;
        for (const Particle& p : played.particles()) values.insert(values.end(), {p.x, p.y});
        return values;
    };
    const std::string swirling = "\"turbulence\": 400, \"turbulenceScale\": 50";
    std::vector<float> first = places("\"seed\": 1", swirling), straight = places("\"seed\": 1", "\"turbulence\": 0");
    std::srand(3);
    EXPECT_EQ(places("\"seed\": 1", swirling), first) << "whatever rand() is doing";
    EXPECT_NE(places("\"seed\": 2", swirling), places("\"seed\": 2", "\"turbulence\": 0"));
    ASSERT_EQ(first.size(), straight.size());
    float mostOff = 0.0f;
    for (size_t i = 0; i < first.size(); ++i) mostOff = std::max(mostOff, std::fabs(first[i] - straight[i]));
    EXPECT_GT(mostOff, 1.0f) << "pushed off the straight path";
    EXPECT_LE(mostOff, 400.0f / 3600 * (60 * 61 / 2) + 1e-3f) << "by at most the strength each way, for 60 steps";
}

struct CostCase {
    const char* name;
    const char* emitters;
    double particles, pixels;
};

// What an effect can cost a frame counts every emitter a sub-emitter list names, holds each
// emitter to its limit, and lengthens a stretched particle by the way it can go in its stretch.
TEST(EffectCost, ListsLimitsAndStretchCount) {
    const char* plain = "\"burst\": 100, \"lifetime\": 1, \"startSize\": 10";
    const CostCase cases[] = {
        {"plain", "{%s}", 100, 100 * 100},
        {"limited", "{%s, \"maxParticles\": 40}", 40, 40 * 100},
        {"stretched", "{%s, \"speed\": 500, \"stretch\": 0.1}", 100, 100 * (10 + 50) * 10},
        {"stretched, falling", "{%s, \"speed\": 500, \"gravity\": 100, \"stretch\": 0.1}", 100, 100 * (10 + 60) * 10},
        {"a list of two", "{%s, \"onDeath\": [2, 3]}, {\"burst\": 2, \"lifetime\": 1, \"startSize\": 10}, "
         "{\"burst\": 2, \"lifetime\": 1, \"startSize\": 10}", 100 + 200 + 200, 500 * 100},
        {"a list of one", "{%s, \"onDeath\": [2]}, {\"burst\": 2, \"lifetime\": 1, \"startSize\": 10}, "
         "{\"burst\": 2, \"lifetime\": 1, \"startSize\": 10}", 100 + 200 + 2, 302 * 100},
    };
    for (const CostCase& c : cases) {
        char emitters[512];
        std::snprintf(emitters, sizeof emitters, c.emitters, plain);
        EffectDefinition definition = Parsed(std::string("{\"duration\": 1, \"emitters\": [") + emitters + "]}");
        EffectCost cost = FrameCost(definition, {}, effectMostParticles);
        EXPECT_NEAR(cost.particles, c.particles, 1e-6) << c.name;
        EXPECT_NEAR(cost.pixels, c.pixels, c.pixels * 1e-6) << c.name;
    }
}

// Warm-up plays the effect's opening at once; the time scale runs its clock slower or faster.
TEST(EffectClock, WarmupAndTimeScale) {
    Played warm(OneEmitter("\"rate\": 60, \"lifetime\": 10", "\"warmup\": 0.5"), 0, 0, 0);
    EXPECT_EQ(warm.particles().size(), 30u) << "half a second at 60 a second, before the first frame";
    EXPECT_NEAR(warm.particles()[0].age, 29.0f / 60, 1e-4) << "born in the first step, aged by the other 29";

    Played slow("{\"duration\": 1, \"timeScale\": 0.5, \"emitters\": [{\"rate\": 60, \"lifetime\": 10}]}", 0, 0, 60);
    EXPECT_EQ(slow.particles().size(), 30u);
    EXPECT_FALSE(slow.instance.ended);
    slow.Advance(59);
    EXPECT_FALSE(slow.instance.ended);
    slow.Advance(1);
    EXPECT_TRUE(slow.instance.ended) << "a 1 s effect at half speed lasts 120 frames";

    Played fast("{\"duration\": 1, \"timeScale\": 2, \"emitters\": [{\"burst\": 1, \"lifetime\": 10, \"speed\": 60, \"direction\": 0}]}", 0, 0, 30);
    EXPECT_TRUE(fast.instance.ended);
}

// Stopping lets the particles live out their lives with no new births, even past the end of a
// looping effect's cycle; the instance ends with its last particle.
TEST(EffectStop, LettingFinishEndsWithTheLastParticle) {
    Played looping("{\"duration\": 0.5, \"loop\": true, \"emitters\": [{\"burst\": 2, \"rate\": 60, \"lifetime\": 1}]}", 0, 0, 20);
    size_t before = looping.particles().size();
    StopInstance(&looping.instance);
    looping.Advance(20);
    EXPECT_EQ(looping.particles().size(), before) << "no bursts at the start over, no rate";
    looping.Advance(41);
    EXPECT_TRUE(looping.particles().empty());
    EXPECT_TRUE(looping.instance.ended);
    EXPECT_EQ(liveParticles, 0);
}

// A seed gives the same particles on every play and whatever rand() is doing; no seed draws from
// rand(), so its seeding decides.
TEST(EffectSeed, SameSeedSameParticles) {
    const std::string keys = "\"burst\": 50, \"lifetime\": [1, 2], \"speed\": [0, 100], \"startSize\": [4, 40], "
                             "\"randomFrame\": true, \"frames\": 4, \"hueVariation\": 90, \"brightnessVariation\": 0.5, "
                             "\"palette\": [\"#ff0000\", \"#00ff00\"]";
    auto states = [](const Played& played) {
        std::vector<float> values;
        for (const Particle& p : played.particles())
            values.insert(values.end(), {p.lifetime, p.velocityX, p.startSize, static_cast<float>(p.frame), p.hueTurn, p.tint.red, p.tint.green});
        return values;
    };
    std::srand(1);
    Played first(OneEmitter(keys, "\"seed\": 42"), 0, 0, 0);
    std::srand(99);
    Played again(OneEmitter(keys, "\"seed\": 42"), 0, 0, 0);
    Played other(OneEmitter(keys, "\"seed\": 43"), 0, 0, 0);
    EXPECT_EQ(states(first), states(again));
    EXPECT_NE(states(first), states(other));
    std::srand(5);
    Played unseeded(OneEmitter(keys), 0, 0, 0);
    std::srand(5);
    Played unseededAgain(OneEmitter(keys), 0, 0, 0);
    EXPECT_EQ(states(unseeded), states(unseededAgain));

    // The random draws stay within their keys: every frame of the strip, hues within 90 degrees,
    // brightness within a half either way of the palette colour.
    std::vector<bool> framesSeen(4, false);
    for (const Particle& p : first.particles()) {
        framesSeen[p.frame] = true;
        EXPECT_LE(std::fabs(p.hueTurn), 90.0f) << "within 90 degrees";
        float brightness = std::max(p.tint.red, p.tint.green);
        EXPECT_GE(brightness, 0.5f - 1e-6f);
        EXPECT_LE(brightness, 1.5f + 1e-6f);
        EXPECT_EQ(std::min(p.tint.red, p.tint.green), 0.0f);
    }
    EXPECT_EQ(framesSeen, std::vector<bool>(4, true));
}

struct EaseCase {
    const char* ease;
    float t;
    float value;
};

// Two keys 0 -> 1 over the life; the first key's easing shapes the way between them.
TEST(EffectCurves, EasingAndKeyTimes) {
    const EaseCase cases[] = {
        {"linear", 0.5f, 0.5f}, {"in", 0.5f, 0.25f}, {"out", 0.5f, 0.75f}, {"inOut", 0.25f, 0.125f},
        {"inOut", 0.75f, 0.875f}, {"step", 0.99f, 0.0f}, {"step", 1.0f, 1.0f}, {"in", 0.0f, 0.0f},
    };
    for (const EaseCase& c : cases) {
        EffectDefinition definition = Parsed(OneEmitter(std::string("\"lifetime\": 1, \"alpha\": [{\"at\": 0, \"value\": 0, \"ease\": \"") +
                                                        c.ease + "\"}, {\"at\": 1, \"value\": 1}]"));
        EXPECT_NEAR(CurveAt(definition.emitters[0].alpha, c.t, 1.0f), c.value, 1e-6) << c.ease << " at " << c.t;
    }
    // Keys at chosen times hold the first value before the first key and the last after the last.
    EffectDefinition timed = Parsed(OneEmitter("\"lifetime\": 1, \"alpha\": [{\"at\": 0.2, \"value\": 0.4}, {\"at\": 0.6, \"value\": 0.8}]"));
    EXPECT_FLOAT_EQ(CurveAt(timed.emitters[0].alpha, 0.1f, 1.0f), 0.4f);
    EXPECT_FLOAT_EQ(CurveAt(timed.emitters[0].alpha, 0.4f, 1.0f), 0.6f);
    EXPECT_FLOAT_EQ(CurveAt(timed.emitters[0].alpha, 0.9f, 1.0f), 0.8f);
    // Bare keys are spread evenly, as they always were: three keys at 0, 0.5 and 1.
    EffectDefinition even = Parsed(OneEmitter("\"lifetime\": 1, \"alpha\": [0, 1, 0.5], \"colour\": [\"#000000\", \"#ff0000\"]"));
    EXPECT_FLOAT_EQ(CurveAt(even.emitters[0].alpha, 0.75f, 1.0f), 0.75f);
    EXPECT_FLOAT_EQ(ColourAt(even.emitters[0].colour, 0.25f).red, 0.25f);
}

}  // namespace
