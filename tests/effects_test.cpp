// SPDX-License-Identifier: Zlib
// Effects from files over the real effect runtime on the offscreen renderer: the playing-effects
// walk, reading only through the two file callbacks, refusing every kind of bad file with one
// line on stderr, the instance and particle capacity, the clock, and the samples.
#include "tests/support/effect_fixture.h"

namespace {

// The walk of the list, seen in the picture: once per renderer.
using DrawnEffectList = RunningEffects;

TEST_F(DrawnEffectList, FirstAndLastFinishingTogetherKeepTheMiddleInOrder) {
    int first = Add(200, 300, 1);
    int second = Add(600, 300, 10);
    int third = Add(1000, 300, 10);
    int last = Add(1400, 300, 1);
    ASSERT_EQ(Handles(), (std::vector<int>{first, second, third, last})) << "PlayEffect appends";

    UpdateEffects();

    EXPECT_EQ(Handles(), (std::vector<int>{second, third}));
    EXPECT_EQ(playingEffects.front().position.x, 600);
    EXPECT_EQ(playingEffects.back().position.x, 1000);
    EXPECT_TRUE(DrawnNear(600, 300));
    EXPECT_TRUE(DrawnNear(1000, 300));
    EXPECT_FALSE(DrawnNear(200, 300)) << "a finished effect is removed before it is drawn";
    EXPECT_FALSE(DrawnNear(1400, 300));

    // The survivors go on being drawn until their own duration is over.
    for (int frame = 2; frame < 10; ++frame) UpdateEffects();
    EXPECT_EQ(playingEffects.size(), 2u);
    UpdateEffects();
    EXPECT_TRUE(playingEffects.empty());
    EXPECT_EQ(CountEffectParticles(), 0) << "an ended effect takes its live particles with it";
}

TEST_F(DrawnEffectList, ListWhereAllFinishedIsEmptyAfterOneWalk) {
    Add(300, 300, 1);
    Add(900, 300, 1);
    playingEffects.push_back({987654, {1500, 300}});  // a handle the runtime never gave
    UpdateEffects();
    EXPECT_TRUE(playingEffects.empty());
    EXPECT_FALSE(DrawnNear(300, 300));
    EXPECT_FALSE(DrawnNear(900, 300));
}

// Every file, the effect and its images, is opened and sized through the callbacks, read from
// the handle they gave and closed; a loaded effect is not read again until it is forgotten.
TEST_F(RunningEffects, FilesAreReadOnlyThroughTheCallbacks) {
    const std::string smash = "data/effects/smash.json";
    ASSERT_NE(PlayEffect(smash, {960, 540}), -1);
    std::vector<std::string> expected = {smash, "data/effects/spark.png", "data/effects/shard.png"};
    EXPECT_EQ(openedPaths, expected);
    EXPECT_EQ(sizedPaths, expected);
    for (int file : givenFiles) EXPECT_EQ(PlatformCloseFile(file), -1) << "file " << file << " was left open";

    ASSERT_NE(PlayEffect(smash, {100, 100}), -1);
    EXPECT_EQ(openedPaths.size(), 3u) << "cached by path";
    ForgetEffect(smash);
    ASSERT_NE(PlayEffect(smash, {100, 100}), -1);
    EXPECT_EQ(openedPaths.size(), 6u) << "read again once forgotten";
    EXPECT_EQ(playingEffects.size(), 3u);

    // Paths that exist nowhere on disk play when the callbacks open them from elsewhere...
    fs::copy("data/effects", scratch + "/elsewhere", fs::copy_options::recursive);
    redirectFrom = "nowhere/";
    redirectTo = scratch + "/elsewhere/";
    EXPECT_NE(PlayEffect("nowhere/confetti.json", {960, 540}), -1);
    // ...and files on disk do not, when the callbacks refuse them.
    redirectFrom = "data/";
    redirectTo = "refused/";
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayEffect("data/effects/dust.json", {960, 540}), -1);
    testing::internal::GetCapturedStderr();
}

struct BadFile {
    const char* name;                       // the case, and the effect file's name
    const char* text;                       // its contents; null: no file at all
    const char* fault;                      // what the stderr line must say
};

// Each file gives no effect and exactly one stderr line naming the file and the fault.
TEST_F(RunningEffects, BadFilesGiveNoEffectAndOneLineNamingTheFault) {
    WritePng(scratch + "/dot.png", 1, 1, [](int) { return 0xFFFFFFFFu; });
    Write("text.png", "this is not an image\n");
    // A real PNG signature and header that claims 100000 x 100000 pixels.
    Write("giant.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29));
    const std::string lifetime = "\"lifetime\": 1";
    const BadFile cases[] = {
        {"missing", nullptr, "cannot be opened"},
        {"empty", "", "the file is empty"},
        {"not_json", "{\"duration\": 1, \"emitters\": [", "not valid JSON"},
        {"not_an_object", "[1, 2]", "should hold one JSON object"},
        {"no_duration", "{\"emitters\": [{\"lifetime\": 1}]}", "'duration' is missing"},
        {"duration_text", "{\"duration\": \"1\", \"emitters\": [{\"lifetime\": 1}]}", "'duration' should be a number, not a string"},
        {"loop_number", "{\"duration\": 1, \"loop\": 1, \"emitters\": [{\"lifetime\": 1}]}", "'loop' should be true or false"},
        {"emitters_object", "{\"duration\": 1, \"emitters\": {}}", "'emitters' should be a list"},
        {"no_emitters", "{\"duration\": 1, \"emitters\": []}", "1 to 16 emitters, not 0"},
        {"no_lifetime", "{\"duration\": 1, \"emitters\": [{\"burst\": 3}]}", "emitter 1: 'lifetime' is missing"},
        {"burst_bool", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"burst\": true}]}", "'burst' should be a number, not true/false"},
        {"burst_fraction", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"burst\": 2.5}]}", "'burst' should be a whole number"},
        {"speed_triple", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"speed\": [1, 2, 3]}]}", "'speed' should be a number or a list of two"},
        {"backwards", "{\"duration\": 1, \"emitters\": [{\"lifetime\": [2, 1]}]}", "'lifetime' runs backwards"},
        {"zero_duration", "{\"duration\": 0, \"emitters\": [{\"lifetime\": 1}]}", "'duration' is 0, outside"},
        {"alpha_above_one", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"alpha\": [1, 1.5]}]}", "'alpha'[1] is 1.5, outside 0..1"},
        {"negative_size", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"startSize\": -4}]}", "'startSize' is -4, outside"},
        {"bad_colour", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"colour\": \"#12345\"}]}", "'colour' should be a colour"},
        {"bad_blend", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"blend\": \"multiply\"}]}", "'blend' should be \"alpha\" or \"add\""},
        {"unknown_key", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"color\": \"#ffffff\"}]}", "emitter 1: unknown key 'color'"},
        {"key_with_line_break", "{\"dura\\ntion\": 1}", "unknown key 'dura?tion'"},
        {"huge_burst", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"burst\": 100000000}]}", "'burst' is 100000000, outside 0..8000"},
        {"huge_rate", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"rate\": 1e30}]}", "'rate' is 1e+30, outside"},
        {"huge_frames", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"frames\": 1000000}]}", "'frames' is 1000000, outside 1..256"},
        {"too_many_emitters", nullptr, "1 to 16 emitters, not 17"},
        {"seed_past_32_bits", "{\"duration\": 1, \"seed\": 4294967296, \"emitters\": [{\"lifetime\": 1}]}",
         "'seed' is 4294967296, outside 0..4294967295"},
        {"long_unknown_key", nullptr, "unknown key 'xxxxxxxx"},
        // Legal values each, but more than a frame can draw or step: refused before they play.
        {"giant_particles", "{\"duration\": 600, \"emitters\": [{\"lifetime\": 60, \"burst\": 1000, \"startSize\": 4096, "
         "\"shape\": \"ellipse\", \"shapeWidth\": 10000, \"shapeHeight\": 10000}]}", "pixels a frame, more than the 8294400"},
        {"sub_emitter_fan_out", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 0.1, \"rate\": 600, \"onDeath\": 2}, "
         "{\"lifetime\": 1, \"burst\": 50, \"startSize\": 300}]}", "a frame can afford"},
        {"sized_up_by_curve", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"burst\": 200, \"startSize\": 40, "
         "\"sizeCurve\": [1, 100]}]}", "a frame can afford"},
        {"warmup_of_thousands", "{\"duration\": 60, \"loop\": true, \"warmup\": 60, \"emitters\": [{\"lifetime\": 60, "
         "\"rate\": 1000, \"startSize\": 1}]}", "its warm-up moves particles"},
        {"image_above_its_folder", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"image\": \"../../../etc/passwd\"}]}",
         "outside the effect's folder and the data folder"},
        {"image_by_absolute_path", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"image\": \"/etc/passwd\"}]}",
         "outside the effect's folder and the data folder"},
        {"missing_image", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"image\": \"nowhere.png\"}]}", "nowhere.png cannot be opened"},
        {"image_not_png", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"image\": \"text.png\"}]}", "text.png is not a PNG"},
        {"image_too_big", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"image\": \"giant.png\"}]}", "giant.png is 100000x100000 pixels"},
        {"strip_too_narrow", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"image\": \"dot.png\", \"frames\": 4}]}", "too narrow for 4 frames"},
    };
    std::string seventeen = "{\"duration\": 1, \"emitters\": [";
    for (int i = 0; i < 17; ++i) seventeen += std::string(i ? "," : "") + "{" + lifetime + "}";
    seventeen += "]}";
    for (const BadFile& bad : cases) {
        std::string path = scratch + "/" + bad.name + ".json";
        if (bad.text != nullptr) Write(std::string(bad.name) + ".json", bad.text);
        if (std::string(bad.name) == "too_many_emitters") Write(std::string(bad.name) + ".json", seventeen);
        if (std::string(bad.name) == "long_unknown_key")
            Write(std::string(bad.name) + ".json", "{\"" + std::string(100000, 'x') + "\": 1}");
        testing::internal::CaptureStderr();
        EXPECT_EQ(PlayEffect(path, {960, 540}), -1) << bad.name;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(std::string(PlatformProgramName()) + ": effect " + path + ": ", 0), 0u) << bad.name << ": " << said;
        EXPECT_NE(said.find(bad.fault), std::string::npos) << bad.name << ": " << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << bad.name << ": one line: " << said;
        EXPECT_LT(said.size(), 400u) << bad.name << ": a line a person reads";
    }
    EXPECT_TRUE(playingEffects.empty());
    EXPECT_TRUE(effectCache.empty()) << "failed loads are tried again, not kept";
}

// An effect's image goes the way of every image: a damaged one is named once a run by the
// platform, and while it is unchanged a retry is answered from the memo; fixed, it loads.
TEST_F(RunningEffects, EffectImagesShareTheBadImageMemoAndItsWarning) {
    // A PNG signature and a 4x4 header, then nothing a decoder can use.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0", 29);
    Write("broken.png", header + std::string(40, 'x'));
    std::string path = Write("uses_broken.json", "{\"duration\": 1, \"emitters\": [{\"lifetime\": 1, \"image\": \"broken.png\"}]}");
    const std::string image = scratch + "/broken.png";
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayEffect(path, {960, 540}), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(": cannot load " + image + ": "), std::string::npos) << said;
    EXPECT_NE(said.find("effect " + path + ": image " + image + " cannot be decoded\n"), std::string::npos) << said;

    int answered = PlatformKnownBadAnswers();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayEffect(path, {960, 540}), -1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("cannot load"), std::string::npos) << "named once a run: " << said;
    EXPECT_EQ(PlatformKnownBadAnswers(), answered + 1) << "the unchanged file is not decoded again";

    WritePng(image, 4, 4, [](int) { return 0xFFFFFFFFu; });
    EXPECT_NE(PlayEffect(path, {960, 540}), -1) << "the mended file loads";
}

// Sizes the callbacks report are checked before anything is read or allocated.
TEST_F(RunningEffects, UnreadableAndHugeSizesAreRefusedBeforeReading) {
    std::string path = Lasting(10);
    const struct { int64_t size; const char* fault; } cases[] = {
        {-1, "its size cannot be read"},
        {int64_t{1} << 40, "is 1099511627776 bytes, more than the 1048576 allowed"},
        {5, "not valid JSON"},   // a size below the file's: only those bytes are read
    };
    for (const auto& bad : cases) {
        sizeOverride = bad.size;
        givenFiles.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(PlayEffect(path, {960, 540}), -1) << bad.size;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("effect " + path + ": " + bad.fault), std::string::npos) << said;
        ASSERT_EQ(givenFiles.size(), 1u);
        EXPECT_EQ(PlatformCloseFile(givenFiles[0]), -1) << "the file is closed on the way out";
    }
}

// 8000 instances at most, and 8000 live particles among all of them.
TEST_F(RunningEffects, CapacityRefusesInstancesAndParticlesPastIt) {
    std::string quiet = Lasting(600, 0);
    for (int i = 0; i < 8000; ++i) ASSERT_NE(PlayEffect(quiet, {0, 0}), -1) << i;
    EXPECT_EQ(PlayEffect(quiet, {0, 0}), -1) << "the 8001st instance";
    EXPECT_EQ(playingEffects.size(), 8000u) << "a refused effect is not listed";
    UpdateEffects();
    playingEffects.clear();
    EffectRuntimeEnd();
    ASSERT_EQ(EffectRuntimeStart(8000, OpenEffectFile, GetEffectFileSize), 0);
    effectCache.clear();

    std::string big = Lasting(600, 5000);
    ASSERT_NE(PlayEffect(big, {960, 540}), -1);
    EXPECT_EQ(CountEffectParticles(), 5000);
    ASSERT_NE(PlayEffect(big, {960, 540}), -1);
    EXPECT_EQ(CountEffectParticles(), 8000) << "the second gets what is left";
    ASSERT_NE(PlayEffect(big, {960, 540}), -1) << "an instance starts even with no room for particles";
    EXPECT_EQ(CountEffectParticles(), 8000);
    std::string steady = Lasting(600, 0, ", \"rate\": 600");
    ASSERT_NE(PlayEffect(steady, {960, 540}), -1);
    for (int frame = 0; frame < 5; ++frame) UpdateEffects();
    EXPECT_EQ(CountEffectParticles(), 8000) << "a rate adds nothing while the capacity is taken";
}

// A burst fires again at each start over of a looping effect, which never ends by itself;
// a rate gives its particles per second for as long as it emits.
TEST_F(RunningEffects, LoopingAndRateFollowTheClock) {
    std::string looping = Write("loop.json", "{\"duration\": 0.5, \"loop\": true, \"emitters\": "
                                             "[{\"burst\": 2, \"lifetime\": 60}]}");
    ASSERT_NE(PlayEffect(looping, {960, 540}), -1);
    for (int frame = 0; frame < 29; ++frame) UpdateEffects();
    EXPECT_EQ(CountEffectParticles(), 2);
    UpdateEffects();
    EXPECT_EQ(CountEffectParticles(), 4) << "at 0.5 s it starts over";
    for (int frame = 0; frame < 600; ++frame) UpdateEffects();
    EXPECT_EQ(playingEffects.size(), 1u);
    EXPECT_EQ(CountEffectParticles(), 4 + 2 * 20);

    playingEffects.clear();
    EffectRuntimeEnd();
    ASSERT_EQ(EffectRuntimeStart(8000, OpenEffectFile, GetEffectFileSize), 0);
    effectCache.clear();
    std::string stream = Write("rate.json", "{\"duration\": 2, \"emitters\": [{\"rate\": 120, \"delay\": 0.25, "
                                            "\"emitFor\": 0.5, \"lifetime\": 0.1}]}");
    ASSERT_NE(PlayEffect(stream, {960, 540}), -1);
    for (int frame = 0; frame < 15; ++frame) UpdateEffects();
    EXPECT_EQ(CountEffectParticles(), 0) << "nothing before the delay";
    UpdateEffects();
    EXPECT_EQ(CountEffectParticles(), 2) << "120 a second is two a frame";
    for (int frame = 0; frame < 60; ++frame) UpdateEffects();
    EXPECT_EQ(CountEffectParticles(), 0) << "stopped after emitFor; the last have died";
    EXPECT_EQ(playingEffects.size(), 1u);
}

// Each sample effect loads with its images and shows particles; one that plays once ends by its
// duration, a looping one once stopped and its particles have died. Every image in the samples'
// directory is used by one of them.
TEST_F(RunningEffects, SampleEffectsPlayAndEnd) {
    std::vector<std::string> samples;
    for (const auto& entry : fs::directory_iterator("data/effects"))
        if (entry.path().extension() == ".json") samples.push_back(entry.path().generic_string());
    std::sort(samples.begin(), samples.end());
    ASSERT_EQ(samples, (std::vector<std::string>{"data/effects/confetti.json", "data/effects/dust.json",
                                                 "data/effects/fire.json", "data/effects/fountain.json",
                                                 "data/effects/rain.json", "data/effects/smash.json",
                                                 "data/effects/sparkler.json", "data/effects/trail.json"}));
    const std::vector<std::string> looping = {"data/effects/fire.json", "data/effects/fountain.json", "data/effects/rain.json",
                                              "data/effects/sparkler.json", "data/effects/trail.json"};
    for (const std::string& sample : samples) {
        int handle = PlayEffect(sample, {960, 540});
        ASSERT_NE(handle, -1) << sample;
        bool loops = std::find(looping.begin(), looping.end(), sample) != looping.end();
        constexpr int framesBeforeStop = 120;
        int frames = 0, most = 0;
        for (; !playingEffects.empty() && frames < 600; ++frames) {
            if (loops && frames == framesBeforeStop) {
                EXPECT_TRUE(StopEffect(handle, true)) << sample;
            }
            UpdateEffects();
            most = std::max(most, CountEffectParticles());
        }
        EXPECT_GT(most, 10) << sample;
        EXPECT_LT(frames, 600) << sample << " ends";
        if (loops) {
            EXPECT_GT(frames, framesBeforeStop) << sample << " plays until stopped";
        }
        EXPECT_EQ(CountEffectParticles(), 0) << sample;
    }
    for (const auto& entry : fs::directory_iterator("data/effects")) {
        if (entry.path().extension() != ".png") continue;
        EXPECT_NE(std::find(sizedPaths.begin(), sizedPaths.end(), entry.path().generic_string()), sizedPaths.end())
            << entry.path() << " is used";
    }
}

// A definition held in memory (an editor's) loads as its file would, images relative to the path
// given; one the parser would refuse is refused with the file's fault line.
TEST_F(RunningEffects, DefinitionsFromMemoryLoadAsFilesWould) {
    EffectDefinition definition;
    definition.duration = 1;
    definition.emitters.resize(1);
    definition.emitters[0].image = "spark.png";
    definition.emitters[0].burst = 4;
    int effect = EffectLoadDefinition("data/effects/edited.json", definition);
    ASSERT_NE(effect, -1);
    EXPECT_EQ(sizedPaths, std::vector<std::string>{"data/effects/spark.png"}) << "only the image is read";
    EXPECT_NE(EffectPlay(effect, 960, 540), -1);
    EXPECT_EQ(CountEffectParticles(), 4);

    definition.emitters[0].onDeath = {4};       // the fifth emitter, counted from 0
    testing::internal::CaptureStderr();
    EXPECT_EQ(EffectLoadDefinition("data/effects/edited.json", definition), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(PlatformProgramName()) + ": effect data/effects/edited.json: emitter 1: 'onDeath' names emitter 5, but there are 1\n");
}

// Forgetting an effect reads the changed file for the next play; the old one plays on.
TEST_F(RunningEffects, ForgottenEffectIsReadAfresh) {
    std::string path = Write("changing.json", "{\"duration\": 5, \"emitters\": [{\"burst\": 3, \"lifetime\": 5}]}");
    ASSERT_NE(PlayEffect(path, {960, 540}), -1);
    Write("changing.json", "{\"duration\": 5, \"emitters\": [{\"burst\": 5, \"lifetime\": 5}]}");
    ASSERT_NE(PlayEffect(path, {960, 540}), -1);
    EXPECT_EQ(CountEffectParticles(), 6) << "still the cached effect";
    ForgetEffect(path);
    ASSERT_NE(PlayEffect(path, {960, 540}), -1);
    EXPECT_EQ(CountEffectParticles(), 11);
    UpdateEffects();
    EXPECT_EQ(playingEffects.size(), 3u);
}

}  // namespace

// Without a running kit the runtime does not start; the game then runs without effects.
TEST(EffectsWithoutRuntime, FailedStartDropsEveryEntryInTheFirstWalk) {
    playingEffects.push_back({1, {0, 0}});
    InitializeEffects();
    EXPECT_TRUE(playingEffects.empty()) << "start-up empties the list even when the runtime fails";
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlayEffect("data/effects/smash.json", {100, 100}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(PlatformProgramName()) +
                                                     ": effect data/effects/smash.json: the effect runtime is not running\n");
    EXPECT_EQ(EffectRuntimeUpdate(), -1);

    playingEffects = {{1, {10, 10}}, {2, {20, 20}}, {3, {30, 30}}};
    UpdateEffects();
    EXPECT_TRUE(playingEffects.empty());
    ShutdownEffects();
}
