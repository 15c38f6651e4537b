// SPDX-License-Identifier: Zlib
// The effect file format without a renderer: faults of the newer keys named precisely, the
// nearest key suggested for a misspelt one, and the writer, whose text parses back to what it
// was written from, leaves out every default and spells numbers as plain decimals.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "effects/format.h"
#include "effects/keys.h"

namespace {

// Hands back the parser's message for a text that has to be refused. A text that parses after all
// is recorded as a failure here, and the caller's comparison of the message still runs.
std::string FaultOf(const std::string& text) {
    EffectDefinition definition;
    std::string fault;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and so
    // cannot stand in a function that returns a string. The text is printed so that the failing
    // input can be told from its neighbours.
    EXPECT_FALSE(ParseEffectDefinition(text.data(), text.size(), &definition, &fault)) << text;
    return fault;
}

// Builds a one-line effect around the keys a test cares about. Each argument is a run of JSON
// members without braces or a leading comma: Emitters("\"burst\": 2") gives {"duration": 1,
// "emitters": [{"lifetime": 1, "burst": 2}]}. An empty first leaves the lifetime alone in its
// emitter; an empty second means there is no second emitter at all.
std::string Emitters(const std::string& first, const std::string& second = "") {
    // The lifetime is stated here, so callers should not pass one too. The brackets round each
    // choice are needed, as + binds tighter than ?: and would otherwise join the text before the
    // test is made.
    return "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1" + (first.empty() ? "" : ", " + first) + "}" +
           (second.empty() ? "" : ", {\"lifetime\": 1, " + second + "}") + "]}";
}

// One text to refuse and the message it must give, both as plain literals that outlive the table.
struct FaultCase {
    const char* text;
    // Compared for equality, not searched for, so a change of wording, quoting or limit in the
    // parser needs the same change in its row.
    const char* fault;                      // the whole line
};

// Feeds whole effect texts to FaultOf, one row for each way of going wrong. The rows also fix when
// a suggestion is made: 'sped' is one letter short of 'speed' and 'Gravity' differs only in case,
// so both get one, while 'wobble' is named with no suggestion.
TEST(EffectFormat, FaultsOfTheNewerKeysSayWhatAndWhere) {
    // Emitters are counted from 1 in the messages, as onBirth and onDeath count them, but entries
    // of a list from 0: 'alpha'[1] is the second key. A sub-emitter number meets the fixed range
    // first and the file's own count after: 0 is outside 1..16, while 3 is within it and fails
    // only because there are 2 emitters.
    const FaultCase cases[] = {
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"color\": \"#ffffff\"}]}", "emitter 1: unknown key 'color' (did you mean 'colour'?)"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"sped\": 3}]}", "emitter 1: unknown key 'sped' (did you mean 'speed'?)"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"Gravity\": 3}]}", "emitter 1: unknown key 'Gravity' (did you mean 'gravity'?)"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"wobble\": 3}]}", "emitter 1: unknown key 'wobble'"},
        {"{\"duraton\": 1, \"emitters\": []}", "unknown key 'duraton' (did you mean 'duration'?)"},
        {"{\"duration\": 1, \"timescale\": 2, \"emitters\": []}", "unknown key 'timescale' (did you mean 'timeScale'?)"},
        {"{\"duration\": 1, \"seed\": -1, \"emitters\": [{\"lifetime\": 1}]}", "'seed' is -1, outside 0..4294967295"},
        {"{\"duration\": 1, \"seed\": 1.5, \"emitters\": [{\"lifetime\": 1}]}", "'seed' should be a whole number, not 1.5"},
        {"{\"duration\": 1, \"warmup\": 61, \"emitters\": [{\"lifetime\": 1}]}", "'warmup' is 61, outside 0..60"},
        {"{\"duration\": 1, \"timeScale\": \"fast\", \"emitters\": [{\"lifetime\": 1}]}", "'timeScale' should be a number, not a string"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"shape\": \"circle\"}]}",
         "emitter 1: 'shape' should be \"point\", \"rectangle\", \"ellipse\", \"ring\", \"line\" or \"edge\""},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"space\": 1}]}", "emitter 1: 'space' should be \"local\" or \"world\""},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"align\": \"yes\"}]}", "emitter 1: 'align' should be true or false, not a string"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"hueVariation\": 200}]}", "emitter 1: 'hueVariation' is 200, outside 0..180"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"radialAcceleration\": [5, 1]}]}", "emitter 1: 'radialAcceleration' runs backwards: 5 > 1"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"alpha\": [1, {\"at\": 1, \"value\": 0}]}]}",
         "emitter 1: 'alpha'[1] should be a bare value like the first"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"alpha\": [{\"at\": 0.5, \"value\": 1}, {\"at\": 0.2, \"value\": 0}]}]}",
         "emitter 1: 'alpha'[1]'at' is 0.2, before the key ahead of it at 0.5"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"alpha\": [{\"at\": 0, \"value\": 1, \"ease\": \"bounce\"}]}]}",
         "emitter 1: 'alpha'[0]'ease' should be \"linear\", \"in\", \"out\", \"inOut\" or \"step\""},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"alpha\": [{\"at\": 0, \"valu\": 1}]}]}",
         "emitter 1: 'alpha'[0]: unknown key 'valu' (a key has \"at\", \"value\" and \"ease\")"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"colour\": [{\"at\": 0}]}]}", "emitter 1: 'colour'[0] should have both \"at\" and \"value\""},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"colour\": [{\"at\": 0, \"value\": \"red\"}]}]}", "emitter 1: 'colour'[0]'value' should be a colour \"#RRGGBB\""},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"sizeCurve\": -1}]}", "emitter 1: 'sizeCurve' is -1, outside 0..100"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": 3}, {\"lifetime\": 1}]}", "emitter 1: 'onDeath' names emitter 3, but there are 2"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onBirth\": 1}]}", "emitter 1: 'onBirth' names the emitter itself"},
        // A chain from the first emitter reaches a bad link further on: named, never followed.
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": 2}, {\"lifetime\": 1, \"onDeath\": 9}]}",
         "emitter 2: 'onDeath' names emitter 9, but there are 2"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": 2}, {\"lifetime\": 1, \"onBirth\": 1}]}", "emitter 1: its sub-emitters lead back to it"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": 0}]}", "emitter 1: 'onDeath' is 0, outside 1..16"},
        // Sub-emitter lists: each number checked as a lone one is, none twice, none empty.
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": [2, 0]}, {\"lifetime\": 1}]}", "emitter 1: 'onDeath'[1] is 0, outside 1..16"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": [2, 2]}, {\"lifetime\": 1}]}", "emitter 1: 'onDeath' names emitter 2 twice"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onBirth\": []}]}", "emitter 1: 'onBirth' should list 1 to 16 emitter numbers, not 0"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": [2, 3]}, {\"lifetime\": 1}]}", "emitter 1: 'onDeath' names emitter 3, but there are 2"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": [2, 1]}, {\"lifetime\": 1}]}", "emitter 1: 'onDeath' names the emitter itself"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": [\"2\"]}, {\"lifetime\": 1}]}", "emitter 1: 'onDeath'[0] should be a number, not a string"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"onDeath\": 2}, {\"lifetime\": 1, \"onBirth\": [3, 1]}, {\"lifetime\": 1}]}",
         "emitter 1: its sub-emitters lead back to it"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"name\": \"\"}]}", "emitter 1: 'name' should be 1 to 64 characters on one line"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"name\": \"two\\nlines\"}]}", "emitter 1: 'name' should be 1 to 64 characters on one line"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"name\": 3}]}", "emitter 1: 'name' should be a string, not a number"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"ground\": \"floor\"}]}", "emitter 1: 'ground' should be \"none\", \"line\" or \"rectangle\""},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"groundHit\": \"stop\"}]}", "emitter 1: 'groundHit' should be \"die\" or \"bounce\""},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"bounce\": 1.5}]}", "emitter 1: 'bounce' is 1.5, outside 0..1"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"groundWidth\": -1}]}", "emitter 1: 'groundWidth' is -1, outside 0..10000"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"stretch\": 11}]}", "emitter 1: 'stretch' is 11, outside 0..10"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"turbulenceScale\": 0}]}", "emitter 1: 'turbulenceScale' is 0, outside 1..10000"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"turbulence\": -5}]}", "emitter 1: 'turbulence' is -5, outside 0..100000"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"maxParticles\": 0}]}", "emitter 1: 'maxParticles' is 0, outside 1..8000"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"maxParticles\": 2.5}]}", "emitter 1: 'maxParticles' should be a whole number, not 2.5"},
        {"{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"maxparticles\": 5}]}", "emitter 1: unknown key 'maxparticles' (did you mean 'maxParticles'?)"},
    };
    // A row that fails does not end the loop, so one run shows each message that has changed.
    for (const FaultCase& c : cases) EXPECT_EQ(FaultOf(c.text), c.fault) << c.text;
}

// Every key the table lists for an emitter is one the parser takes, and a file of all the
// defaults written out loads the same as one that leaves them out.
TEST(EffectFormat, EveryTableKeyParsesAtItsDefault) {
    // Gathers the emitter keys as JSON members in the form Emitters() takes, with a comma between
    // them but none in front.
    std::string keys;
    for (const EffectKey& key : effectKeys) {
        // Keys that belong elsewhere than in an emitter would be unknown there, and a key with an
        // empty default text has no value to write after its colon.
        if (key.place != EffectKeyPlace::Emitter || key.byDefault[0] == '\0') continue;
        // The default is pasted in as it stands, so the table has to hold it as JSON text, with a
        // string default carrying its own quotes. Starting from a std::string makes the chain of +
        // join text; two bare literals could not be added.
        keys += std::string(keys.empty() ? "" : ", ") + "\"" + key.name + "\": " + key.byDefault;
    }
    EffectDefinition written, plain;
    std::string fault, withDefaults = Emitters(keys), without = Emitters("");
    // Fatal, since comparing definitions after a failed parse would only bury the real fault under
    // a second one.
    ASSERT_TRUE(ParseEffectDefinition(withDefaults.data(), withDefaults.size(), &written, &fault)) << fault;
    ASSERT_TRUE(ParseEffectDefinition(without.data(), without.size(), &plain, &fault)) << fault;
    // The two are compared through the writer rather than field by field. If the table's default
    // for a key differed from the one the parser fills in, the key would be written for the first
    // definition and left out for the second.
    EXPECT_EQ(WriteEffectDefinition(written), WriteEffectDefinition(plain));
    // The comparison above would also pass if the writer spelt out every default both times, so
    // the plain effect's text is fixed in full as well. Duration and lifetime stay in it though
    // both are 1.
    EXPECT_EQ(WriteEffectDefinition(plain), "{\n  \"duration\": 1,\n  \"emitters\": [\n    {\n      \"lifetime\": 1\n    }\n  ]\n}\n")
        << "only what differs from the defaults";
}

// Numbers as a person writes them: plain decimals with the fewest digits that read back as the
// same float, never an exponent, however big or small.
TEST(EffectFormat, NumbersAreWrittenAsPlainDecimalsWithTheFewestDigits) {
    // The value is the float nearest to its literal, and the text must be its shortest decimal.
    // For a third that takes eight digits: 0.3333333 reads back as the float just below, so
    // 0.33333334 is the least that will do.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {400.0f, "400"}, {1400.0f, "1400"}, {20.0f, "20"}, {0.35f, "0.35"}, {0.1f, "0.1"}, {2.5f, "2.5"},
        {-12.75f, "-12.75"}, {-540.0f, "-540"}, {100000.0f, "100000"}, {0.0001f, "0.0001"}, {1e-7f, "0.0000001"},
        {2.5e-5f, "0.000025"}, {1.0f / 3.0f, "0.33333334"}, {16777216.0f, "16777216"},
        {1e20f, "100000000000000000000"},       // the shortest digits, padded: not the float's exact 1000...04087734272
        {0.0f, "0"}, {-0.0f, "0"},
    };
    for (const Case& c : cases) {
        std::string text = EffectNumberText(c.value);
        EXPECT_EQ(text, c.text);
        // EXPECT_EQ on floats is exact, with no tolerance, so a text even one float away fails.
        // Negative zero still passes with the text "0", because 0 and -0 compare equal.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.value) << text;
    }
}

// Written text parses back to a definition that writes the same text: every sample, and one
// effect that sets every key away from its default.
TEST(EffectFormat, WrittenDefinitionsReadBackTheSame) {
    std::vector<std::string> texts;
    // The path is relative, so the test has to run from the directory that holds data; if the
    // folder is not found the iterator throws and the test fails.
    for (const auto& entry : std::filesystem::directory_iterator("data/effects")) {
        if (entry.path().extension() != ".json") continue;
        std::ostringstream text;
        // The unnamed stream lives until the end of this statement, long enough for its buffer to
        // be copied out.
        text << std::ifstream(entry.path()).rdbuf();
        texts.push_back(text.str());
    }
    // Checked before the handwritten effect is added, so that it counts samples only; with too few
    // files the loop below would pass having proved little.
    ASSERT_GE(texts.size(), 3u);
    // Has to stay last, as the end of the test picks it out with texts.back(). The seed is above
    // 2147483647, so it would not survive a signed 32-bit field. The emitters lead 1 to 2 and 3, 2
    // to 4 and 3, and 3 to 4, never back, or the parser would refuse the file. In the raw string
    // the backslashes reach the parser as JSON escapes.
    texts.push_back(R"({"duration": 2.5, "loop": true, "seed": 4000000000, "warmup": 0.3, "timeScale": 0.75, "emitters": [
        {"image": "a \"quoted\" name.png", "frames": 4, "frameRate": 12, "randomFrame": true, "blend": "add", "burst": 7,
         "rate": 33.3, "delay": 0.1, "emitFor": 1.2, "lifetime": [0.5, 1.5], "shape": "edge", "shapeWidth": 120,
         "shapeHeight": 40, "shapeAngle": -30, "space": "world", "speed": [10, 20], "speedCurve": [1, 0.5, 0],
         "direction": [-100, -80], "radius": 3, "gravity": 98.1, "accelerationX": -5, "accelerationY": 7,
         "radialAcceleration": [-50, 50], "tangentialAcceleration": 20, "drag": 0.7, "startSize": [8, 12],
         "endSize": 0, "sizeCurve": [{"at": 0, "value": 0, "ease": "out"}, {"at": 0.2, "value": 1.5}, {"at": 1, "value": 1}],
         "angle": [0, 360], "spin": -90, "align": true,
         "colour": [{"at": 0, "value": "#ffeeaa", "ease": "inOut"}, {"at": 0.7, "value": "#ff3300", "ease": "step"}, {"at": 1, "value": "#201008"}],
         "alpha": [0, 1, 1, 0], "palette": ["#ff0000", "#00ff80"], "hueVariation": 25, "brightnessVariation": 0.3,
         "onBirth": 2, "onDeath": 3, "name": "sparks \"hot\" \u00e9", "maxParticles": 300, "turbulence": 40,
         "turbulenceScale": 80, "turbulenceSpeed": 0, "ground": "rectangle", "groundX": -20, "groundY": 150,
         "groundWidth": 400, "groundHeight": 30, "groundHit": "bounce", "bounce": 0.25, "stretch": 0.04},
        {"lifetime": 0.2, "burst": 1, "colour": "#123456", "ground": "line", "onDeath": [4, 3]},
        {"lifetime": 0.4, "burst": 9, "blend": "add", "onDeath": [4]},
        {"lifetime": 0.1, "burst": 2}]})");
    for (const std::string& text : texts) {
        EffectDefinition first, again;
        std::string fault;
        ASSERT_TRUE(ParseEffectDefinition(text.data(), text.size(), &first, &fault)) << fault;
        std::string written = WriteEffectDefinition(first);
        ASSERT_TRUE(ParseEffectDefinition(written.data(), written.size(), &again, &fault)) << fault << "\n" << written;
        // The second writing is held against the first, not against the source text, which may be
        // laid out differently or state defaults that the writer drops.
        EXPECT_EQ(WriteEffectDefinition(again), written);
        // Fatal, because the loop below indexes both lists by the length of the first.
        ASSERT_EQ(again.emitters.size(), first.emitters.size());
        // Equal texts alone cannot show a key that the writer forgets, since it would be missing
        // from both. Comparing the fields does: the second definition would hold the default where
        // the first holds the file's value.
        for (size_t i = 0; i < first.emitters.size(); ++i) {
            const EmitterDefinition &a = first.emitters[i], &b = again.emitters[i];
            EXPECT_EQ(a.image, b.image);
            EXPECT_EQ(a.lifetime.low, b.lifetime.low);
            // The handwritten rate of 33.3 has no exact binary form, so this holds only if enough
            // digits were written.
            EXPECT_EQ(a.rate, b.rate) << "shortest text that reads back exactly";
            EXPECT_EQ(a.colour.size(), b.colour.size());
            // Bounded by both sizes, since the size check above does not stop the test when it
            // fails.
            for (size_t k = 0; k < a.colour.size() && k < b.colour.size(); ++k) {
                EXPECT_EQ(a.colour[k].at, b.colour[k].at);
                EXPECT_EQ(a.colour[k].ease, b.colour[k].ease);
                EXPECT_EQ(a.colour[k].value.red, b.colour[k].value.red);
            }
            EXPECT_EQ(a.onBirth, b.onBirth);
            EXPECT_EQ(a.onDeath, b.onDeath);
            EXPECT_EQ(a.worldSpace, b.worldSpace);
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.maxParticles, b.maxParticles);
            EXPECT_EQ(a.ground, b.ground);
            EXPECT_EQ(a.groundBounce, b.groundBounce);
            EXPECT_EQ(a.groundY, b.groundY);
            EXPECT_EQ(a.bounce, b.bounce);
            EXPECT_EQ(a.turbulenceSpeed, b.turbulenceSpeed);
            EXPECT_EQ(a.stretch, b.stretch);
        }
        EXPECT_EQ(first.seed, again.seed);
        EXPECT_EQ(first.timeScale, again.timeScale);
    }
    // Writes the handwritten effect once more to look at its spelling. The parse result is not
    // tested here because the loop above has already asserted that this text parses.
    std::string everyKey = WriteEffectDefinition([&] {
        EffectDefinition d;
        std::string f;
        ParseEffectDefinition(texts.back().data(), texts.back().size(), &d, &f);
        return d;
    }());
    // The four values were given without "at" or "ease", and must come back in that short form
    // rather than as a list of key objects.
    EXPECT_NE(everyKey.find("\"alpha\": [0, 1, 1, 0]"), std::string::npos) << "evenly spread keys stay a bare list";
    // Sub-emitter lists in their own order; a list of one is written as the number it means.
    for (const char* written : {"\"onDeath\": [4, 3]\n", "\"onDeath\": 4\n", "\"onDeath\": 3\n", "\"name\": \"sparks \\\"hot\\\" \u00e9\","})
        EXPECT_NE(everyKey.find(written), std::string::npos) << written << " in\n" << everyKey;
}

}  // namespace
