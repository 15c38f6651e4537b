// SPDX-License-Identifier: Zlib
// load_warnings_test.cpp - what a file that cannot be loaded prints: one line on stderr naming
// it and why, the first time only, however often the game tries it again; nothing for good
// files; an unchanged bad file is not read again, and one that changes is. Files that are no files
// (a FIFO, a directory) and files stating sizes far beyond the caps fail at once the same way.
// Also what a player
// with no data directory or no sound card sees. Runs the real loaders on the offscreen driver,
// in a scratch directory, with stderr caught in a file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

const fs::path sourceData = fs::path(BRISK_SOURCE_DIR) / "data";
const fs::path goodSound = fs::path(BRISK_SOURCE_DIR) / "tests/fixtures/tone.mp3";

void Truncated(const std::string& path) {
    fs::copy_file(sourceData / "title.png", path, fs::copy_options::overwrite_existing);
    fs::resize_file(path, fs::file_size(path) / 2);
}
void Empty(const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc); }
void Missing(const std::string& path) { fs::remove(path); }
void Garbage(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int line = 0; line < 2000; ++line) out << "not a sound or a picture, line " << line << "\n";
}
// A whole PNG with one byte of its pixel data changed: same size, fails its checksum.
void FlippedByte(const std::string& path) {
    fs::copy_file(sourceData / "number.png", path, fs::copy_options::overwrite_existing);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    auto middle = static_cast<std::streamoff>(fs::file_size(path) / 2);
    char byte = 0;
    file.seekg(middle);
    file.read(&byte, 1);
    byte = static_cast<char>(byte ^ 0x5A);
    file.seekp(middle);
    file.write(&byte, 1);
}
// A WAV header that promises a format chunk, then nonsense.
void DamagedWav(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF\x40\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    for (int k = 0; k < 48; ++k) out.put(static_cast<char>(0xEE));
}
// Something that is not a regular file where the file should be: a FIFO nobody writes to blocks
// a plain open() for ever.
void Fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
void Directory(const std::string& path) { fs::create_directory(path); }
// The fuzz targets' seeds that once got past the caps: tiny files stating huge sizes.
void Seed(const std::string& path, const char* seed) {
    fs::copy_file(fs::path(BRISK_SOURCE_DIR) / "tests/fuzz" / seed, path, fs::copy_options::overwrite_existing);
}
void JpegStatingHuge(const std::string& path) { Seed(path, "image_decode_fuzz_seeds/jpeg_states_30000x24000.jpg"); }
void WebpStatingHuge(const std::string& path) { Seed(path, "image_decode_fuzz_seeds/webp_states_16383x16383.webp"); }
void QoiSidesOverflow(const std::string& path) { Seed(path, "image_decode_fuzz_seeds/qoi_sides_overflow.qoi"); }
void GifFrameBeyondScreen(const std::string& path) { Seed(path, "image_decode_fuzz_seeds/gif_frame_beyond_screen.gif"); }
void WavStatingHugeData(const std::string& path) { Seed(path, "sound_decode_fuzz_seeds/mulaw_states_huge_data.wav"); }
void BareWavStatingHugeData(const std::string& path) { Seed(path, "sound_decode_fuzz_seeds/bare_wave_states_huge_data.wav"); }
void WholeImage(const std::string& path) {
    fs::copy_file(sourceData / "number.png", path, fs::copy_options::overwrite_existing);
}
void WholeSound(const std::string& path) { fs::copy_file(goodSound, path, fs::copy_options::overwrite_existing); }
// The good bytes back in place (the same size), stamped a second later than the damaged file.
void RestoredLater(const std::string& path) {
    struct stat damaged;
    ASSERT_EQ(stat(path.c_str(), &damaged), 0);
    WholeImage(path);
    timespec times[2] = {damaged.st_atim, damaged.st_mtim};
    times[1].tv_sec += 1;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool IsImage(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0; }
int Load(const std::string& path) {
    return IsImage(path) ? PlatformLoadImage(path.c_str(), 0) : PlatformLoadSound(path.c_str(), 3, -1);
}
int Attempts(const std::string& path) {
    return IsImage(path) ? PlatformImageLoadAttempts() : PlatformSoundLoadAttempts();
}

// A scratch working directory with an empty data/, stderr going to a file. Start() starts the kit there.
class LoadWarnings : public testing::Test {
protected:
    void SetUp() override {
        original = fs::current_path();
        scratch = MakeScratchDirectory("warnings");
        ASSERT_FALSE(scratch.empty());
        fs::current_path(scratch);
        fs::create_directory("data");
        savedStderr = CatchStderr(scratch / "stderr.txt");
    }
    void TearDown() override {
        if (started) {
            PlatformReleaseAllImages();
            PlatformReleaseAllSounds();
            PlatformReleaseAllFonts();
            PlatformEnd();
        }
        ReleaseStderr(savedStderr);
        if (HasFailure()) std::fprintf(stderr, "stderr of the test:\n%s", AllLines().c_str());
        fs::current_path(original);
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    // Starts the kit with every file then in data/ named for the workers to prepare.
    bool Start() {
        std::vector<std::string> named;
        std::error_code error;
        for (const fs::directory_entry& file : fs::directory_iterator("data", error))
            named.push_back("data/" + file.path().filename().string());
        PlatformSetFilesToPrepare(named);
        PlatformSetWindowed(true);
        PlatformSetWindowSize(320, 180);
        started = PlatformStart() == 0;
        return started;
    }
    // Every line written to stderr so far.
    std::vector<std::string> Lines() const { return CaughtLines(scratch / "stderr.txt"); }
    std::string AllLines() const {
        std::string all;
        for (const std::string& line : Lines()) all += line + "\n";
        return all;
    }
    // Lines that name the file as not loaded.
    int WarningsFor(const std::string& path) const {
        int count = 0;
        for (const std::string& line : Lines()) count += line.find(": cannot load " + path + ": ") != std::string::npos;
        return count;
    }
    fs::path original, scratch;
    int savedStderr = -1;
    bool started = false;
};

struct BadFile {
    const char* name;
    const char* path;
    void (*make)(const std::string& path);
    const char* why;                            // in the line's reason ("" when any will do)
};
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

// Each bad file with the kit started after it was written (so the preparation workers decode it
// and the reason comes from their thread) or before (the load decodes it itself).
class BadFiles : public LoadWarnings, public testing::WithParamInterface<std::tuple<BadFile, bool>> {};

// A hundred tries of one bad file: every try is counted and fails, only the first reads the file,
// and one line names it and why.
TEST_P(BadFiles, OneLineAndOneReadHoweverManyTries) {
    const auto& [bad, prepared] = GetParam();
    if (prepared) bad.make(bad.path);
    ASSERT_TRUE(Start()) << PlatformStartError();
    if (!prepared) bad.make(bad.path);
    constexpr int tries = 100;
    int attemptsBefore = Attempts(bad.path), answersBefore = PlatformKnownBadAnswers();
    for (int attempt = 0; attempt < tries; ++attempt) ASSERT_EQ(Load(bad.path), -1) << "try " << attempt;
    EXPECT_EQ(Attempts(bad.path) - attemptsBefore, tries);
    EXPECT_EQ(PlatformKnownBadAnswers() - answersBefore, tries - 1) << "an unchanged bad file is read once";
    ASSERT_EQ(Lines().size(), 1u);
    const std::string line = Lines()[0];
    const std::string start = std::string(PlatformProgramName()) + ": cannot load " + bad.path + ": ";
    EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    EXPECT_GT(line.size(), start.size()) << "a reason is given";
    EXPECT_NE(line.find(bad.why), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFiles,
    testing::Combine(
        testing::Values(BadFile{"TruncatedPng", "data/broken.png", Truncated, ""},
                        BadFile{"ChecksumFailsPng", "data/broken.png", FlippedByte, ""},
                        BadFile{"EmptyPng", "data/broken.png", Empty, ""},
                        BadFile{"TextNamedPng", "data/broken.png", Garbage, ""},
                        BadFile{"MissingPng", "data/broken.png", Missing, "No such file or directory"},
                        BadFile{"GarbageMp3", "data/broken.mp3", Garbage, ""},
                        BadFile{"EmptyMp3", "data/broken.mp3", Empty, ""},
                        BadFile{"MissingMp3", "data/broken.mp3", Missing, "No such file or directory"},
                        BadFile{"DamagedWav", "data/broken.wav", DamagedWav, ""},
                        BadFile{"FifoPng", "data/broken.png", Fifo, "not a regular file"},
                        BadFile{"FifoMp3", "data/broken.mp3", Fifo, "not a regular file"},
                        BadFile{"FifoOgg", "data/broken.ogg", Fifo, "not a regular file"},
                        BadFile{"DirectoryPng", "data/broken.png", Directory, "a directory"},
                        BadFile{"JpegStating30000x24000", "data/broken.png", JpegStatingHuge, "64 megapixels"},
                        BadFile{"WebpStating16383x16383", "data/broken.png", WebpStatingHuge, "64 megapixels"},
                        BadFile{"QoiSidesOverflow", "data/broken.png", QoiSidesOverflow, "64 megapixels"},
                        BadFile{"GifFrameBeyondScreen", "data/broken.png", GifFrameBeyondScreen, "64 megapixels"},
                        BadFile{"WavStatingHugeData", "data/broken.wav", WavStatingHugeData, "the file holds"},
                        BadFile{"BareWavStatingHugeData", "data/broken.wav", BareWavStatingHugeData, "the file holds"}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<BadFile, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Prepared" : "LoadedOnTheSpot");
    });

// Files that load print nothing, however often they are loaded.
TEST_F(LoadWarnings, GoodFilesPrintNothing) {
    WholeImage("data/number.png");
    WholeSound("data/tone.mp3");
    ASSERT_TRUE(Start()) << PlatformStartError();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_NE(Load("data/number.png"), -1);
        EXPECT_NE(Load("data/tone.mp3"), -1);
    }
    EXPECT_EQ(AllLines(), "");
}

// A file that changes between two tries: the second try reads it again. The file is named once a
// run, whether it then loads, still fails, or fails after having loaded.
struct Change {
    const char* name;
    const char* path;
    void (*before)(const std::string& path);
    void (*after)(const std::string& path);
    bool loadsBefore, loadsAfter;
};
void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class ChangedFiles : public LoadWarnings, public testing::WithParamInterface<Change> {};

TEST_P(ChangedFiles, ReadAgainOnceChangedAndNamedOnce) {
    const Change& change = GetParam();
    change.before(change.path);
    ASSERT_TRUE(Start()) << PlatformStartError();
    for (int attempt = 0; attempt < 5; ++attempt) ASSERT_EQ(Load(change.path) != -1, change.loadsBefore);
    change.after(change.path);
    int answers = PlatformKnownBadAnswers();
    EXPECT_EQ(Load(change.path) != -1, change.loadsAfter);
    EXPECT_EQ(PlatformKnownBadAnswers(), answers) << "the changed file is read";
    for (int attempt = 0; attempt < 5; ++attempt) EXPECT_EQ(Load(change.path) != -1, change.loadsAfter);
    EXPECT_EQ(WarningsFor(change.path), 1);
    EXPECT_EQ(Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangedFiles,
    testing::Values(Change{"TruncatedPngReplaced", "data/changing.png", Truncated, WholeImage, false, true},
                    Change{"ChecksumFailsPngRestoredSameSize", "data/changing.png", FlippedByte, RestoredLater,
                           false, true},
                    Change{"MissingPngWritten", "data/changing.png", Missing, WholeImage, false, true},
                    Change{"GarbageMp3Replaced", "data/changing.mp3", Garbage, WholeSound, false, true},
                    Change{"TruncatedPngTruncatedOtherwise", "data/changing.png", Truncated, Empty, false, false},
                    Change{"GoodPngDamaged", "data/changing.png", WholeImage, Truncated, true, false},
                    Change{"GoodMp3Removed", "data/changing.mp3", WholeSound, Missing, true, false}),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// Through the caches, as the game draws and plays damaged files that the workers prepared: every
// draw and play of a failed path still tries the load (twice per DrawTexture, once per
// PlaySound), the file is read once, and named once.
TEST_F(LoadWarnings, CachesRetryEveryFrameAndTheFileIsNamedOnce) {
    Truncated("data/broken_sprite.png");
    Garbage("data/broken_sound.mp3");
    ASSERT_TRUE(Start()) << PlatformStartError();
    ClearTextureCache();
    ClearSoundCache();
    const AssetPath image = "data//broken_sprite.png", sound = "data\\broken_sound.mp3";
    constexpr int frames = 300;
    int imageAttempts = PlatformImageLoadAttempts(), soundAttempts = PlatformSoundLoadAttempts();
    int answers = PlatformKnownBadAnswers();
    for (int frame = 0; frame < frames; ++frame) {
        DrawTexture(image, {0, 0});
        PlaySound(sound);
    }
    EXPECT_EQ(PlatformImageLoadAttempts() - imageAttempts, 2 * frames);
    EXPECT_EQ(PlatformSoundLoadAttempts() - soundAttempts, frames);
    EXPECT_EQ(PlatformKnownBadAnswers() - answers, 2 * frames - 1 + frames - 1);
    EXPECT_EQ(textureCache.size(), 1u);
    EXPECT_EQ(soundCache.size(), 1u);
    EXPECT_EQ(WarningsFor("data/broken_sprite.png"), 1);
    EXPECT_EQ(WarningsFor("data/broken_sound.mp3"), 1);
    EXPECT_EQ(Lines().size(), 2u);
}

// A font file that fontconfig listed and that then stops being a font: fontconfig is pointed at a
// scratch directory holding a link to a real font, which is swapped for garbage after one size
// has been made. The next size fails once, loudly, and its retries do not read the file.
TEST_F(LoadWarnings, FontFileThatIsNoFontIsNamedOnce) {
    const fs::path realFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!fs::exists(realFont)) GTEST_SKIP() << realFont << " is not installed";
    fs::create_directory("fonts");
    fs::create_symlink(realFont, "fonts/face.ttc");
    std::ofstream("fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                << "<fontconfig><dir>" << (scratch / "fonts").string() << "</dir><cachedir>"
                                << (scratch / "cache").string() << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (scratch / "fonts.conf").c_str(), 1);
    ASSERT_TRUE(Start()) << PlatformStartError();
    const char* face = "\x83\x81\x83\x43\x83\x8A\x83\x49";     // the game's face name, in Shift-JIS
    ASSERT_NE(PlatformCreateFont(face, 32, -1, 0x23, -1, 0, 0, -1), -1);
    Garbage("fonts/garbage");
    fs::rename("fonts/garbage", "fonts/face.ttc");
    int answers = PlatformKnownBadAnswers();
    for (int attempt = 0; attempt < 50; ++attempt)
        ASSERT_EQ(PlatformCreateFont(face, 40, -1, 0x23, -1, 0, 0, -1), -1);
    EXPECT_EQ(PlatformKnownBadAnswers() - answers, 49);
    EXPECT_EQ(WarningsFor((scratch / "fonts/face.ttc").string()), 1);
    EXPECT_EQ(Lines().size(), 1u);
}

// No data directory anywhere: the one start-up line says where the game looked; the files it
// then cannot find add nothing, however often they are tried.
TEST_F(LoadWarnings, NoDataDirectoryIsOneLine) {
    fs::remove("data");
    SetGameFiles({"data", "share/brisk2d/data", "", {}});
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    started = true;
    for (int frame = 0; frame < 100; ++frame) {
        DrawTexture("data//title.png", {0, 0});
        DrawTexture("data\\ball2.png", {0, 0});
        PlaySound("data\\stage2_bgm.mp3");
    }
    ASSERT_EQ(Lines().size(), 1u);
    // Beside the program first (an unpacked copy's place), its installed place, then where it runs.
    fs::path program = fs::path(PlatformProgramPath()).parent_path();
    std::string places = (program / "data").string() + ", " + (program.parent_path() / "share/brisk2d/data").string() +
                         ", " + (scratch / "data").string() + ", " + (program.parent_path() / "data").string();
    EXPECT_NE(Lines()[0].find(": no data directory (looked in " + places + "); going on"), std::string::npos) << Lines()[0];
    EXPECT_EQ(FindTexture("data//title.png"), -1);
    // A file outside data/ is still named: only the missing directory's own files are quiet.
    EXPECT_EQ(Load("elsewhere.png"), -1);
    EXPECT_EQ(WarningsFor("elsewhere.png"), 1);
}

// Opening audio where ALSA finds no sound card: libasound's own lines are kept off stderr, and
// the game says in one line of its own that it plays silently (none when a card opens).
TEST_F(LoadWarnings, AlsaWithoutCardIsAtMostOneLine) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    ASSERT_TRUE(Start()) << PlatformStartError();
    std::vector<std::string> lines = Lines();
    ASSERT_LE(lines.size(), 1u);
    if (lines.size() == 1) {
        EXPECT_NE(lines[0].find(": no audio device ("), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("); playing silently"), std::string::npos) << lines[0];
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    } else {
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "alsa");
    }
}

}  // namespace
