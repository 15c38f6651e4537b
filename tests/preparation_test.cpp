// SPDX-License-Identifier: Zlib
// Images and sounds prepared ahead from a data/ directory of a scratch working directory: every
// spelling of a path still loads its own handle, broken files fail on every try, prepared pixels
// draw exactly like the same file loaded from elsewhere, textures made in the wait are used, and
// prepared sounds play; a texture bigger than a step of the wait is filled in bands. The WAVs are
// many so that workers read some while the start sets SDL up.
#include <gtest/gtest.h>
#include <filesystem>
#include <SDL_image.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "tests/support/read_back.h"
#include "tests/support/scratch.h"

namespace {

// A sprite with a transparent border: keyed, bled and bounded when prepared.
void WriteSprite(const std::string& path) {
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 48, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 8 && y < 24;
            static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] =
                inside ? 0xFF000000u | static_cast<Uint32>(x * 8 << 16 | y * 9 << 8 | 77) : 0x00000000u;
        }
    ASSERT_EQ(IMG_SavePNG(argb, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(argb);
}

constexpr int wideWidth = 2048, wideHeight = 1024;

// An opaque image of 8 MB with detail in every row: a texture missing any band draws otherwise.
void WriteWide(const std::string& path) {
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, wideWidth, wideHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] = 0xFF000000u | static_cast<Uint32>((x * 7 + y * 13) % 0xFFFFFF);
    ASSERT_EQ(IMG_SavePNG(argb, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(argb);
}

// The back buffer after one scaled (and turned) draw of the region of an image.
std::vector<Uint32> Drawn(const AssetPath& path, const SpriteRect& region, const Vector2& scale, float angle) {
    PlatformSetBackgroundColour(255, 255, 255, 0);
    PlatformClear();
    DrawTextureEx(path, {10, 10}, 0xFFFFFFFF, region, {24, 20}, scale, angle);
    return ReadPicture();
}

void PushEvent(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event = {};
    event.type = type;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

class Prepared : public ::testing::Test {
protected:
    std::string home = BRISK_SOURCE_DIR;
    std::string dir = "/tmp/brisk2d-prepared-" + std::to_string(getpid());
    static constexpr int wavCount = 24;
    size_t namedCount = 0;

    void SetUp() override {
        std::filesystem::create_directories(dir + "/data");
        std::filesystem::create_directories(dir + "/elsewhere");
        WriteSprite(dir + "/data/sprite.png");
        WriteSprite(dir + "/elsewhere/sprite.png");
        WriteWide(dir + "/data/wide.png");
        WriteWide(dir + "/elsewhere/wide.png");
        std::filesystem::copy_file(home + "/tests/fixtures/tone.mp3", dir + "/elsewhere/tone.mp3");
        for (int k = 0; k < 12; ++k) WriteSprite(dir + "/data/more" + std::to_string(k) + ".png");
        std::ofstream(dir + "/data/broken.png") << "\x89PNG\r\n\x1a\n not really";
        std::ofstream(dir + "/data/broken.mp3") << "not a sound at all";
        std::filesystem::copy_file(home + "/tests/fixtures/tone.mp3", dir + "/data/tone.mp3");
        for (int k = 0; k < wavCount; ++k)
            std::filesystem::copy_file(home + "/tests/fuzz/sound_decode_fuzz_seeds/pcm16_mono.wav",
                                       dir + "/data/tone" + std::to_string(k) + ".wav");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        std::vector<std::string> named = {"data/sprite.png", "data/broken.png", "data/broken.mp3", "data/tone.mp3",
                                          "data/wide.png"};
        for (int k = 0; k < 12; ++k) named.push_back("data/more" + std::to_string(k) + ".png");
        for (int k = 0; k < wavCount; ++k) named.push_back("data/tone" + std::to_string(k) + ".wav");
        namedCount = named.size();
        PlatformSetFilesToPrepare(named);
        PlatformSetWindowed(true);
        PlatformSetWindowSize(320, 180);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        ClearTextureCache();
        ClearSoundCache();
    }
    void TearDown() override {
        PlatformReleaseAllImages();
        PlatformReleaseAllSounds();
        PlatformEnd();
        ASSERT_EQ(chdir(home.c_str()), 0);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(Prepared, EverySpellingLoadsItsOwnHandleAndBrokenFilesFailEachTime) {
    struct Case {
        const char* path;
        bool loads;
    } cases[] = {
        {"data//sprite.png", true}, {"data\\sprite.png", true}, {"data/sprite.png", true},
        {"data\\broken.png", false}, {"data\\broken.png", false}, {"data/absent.png", false},
    };
    std::set<int> handles;
    int before = PlatformImageLoadAttempts();
    for (const Case& c : cases) {
        int handle = PlatformLoadImage(c.path, 0);
        EXPECT_EQ(handle != -1, c.loads) << c.path;
        int width = 0, height = 0;
        if (c.loads) {
            handles.insert(handle);
            EXPECT_EQ(PlatformGetImageSize(handle, &width, &height), 0);
            EXPECT_EQ(width * 1000 + height, 48 * 1000 + 40) << c.path;
        }
    }
    EXPECT_EQ(handles.size(), 3u);
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 6);
}

TEST_F(Prepared, PreparedPixelsDrawLikeTheSameFileLoadedDirectly) {
    for (int round = 0; round < 3; ++round) PlatformWait(20);  // lets the wait make textures ahead
    std::vector<Uint32> prepared = Drawn("data\\sprite.png", {0, 0, 48, 40}, {3.5f, 2.5f}, 0.4f);
    std::vector<Uint32> direct = Drawn(dir + "/elsewhere/sprite.png", {0, 0, 48, 40}, {3.5f, 2.5f}, 0.4f);
    EXPECT_TRUE(prepared == direct);
    for (int k = 0; k < 12; ++k) EXPECT_NE(PlatformLoadImage(("data/more" + std::to_string(k) + ".png").c_str(), 0), -1);
}

TEST_F(Prepared, PreparedSoundsPlayAndBrokenOnesFail) {
    int tone = PlatformLoadSound("data\\tone.mp3", 3, -1);
    ASSERT_NE(tone, -1);
    EXPECT_EQ(PlatformPlaySound(tone, 3, 1), 0);
    EXPECT_EQ(PlatformSoundPlayingCount(tone), 1);
    EXPECT_NE(PlatformLoadSound("data/tone.mp3", 3, -1), -1) << "another spelling is another load";
    EXPECT_EQ(PlatformLoadSound("data\\broken.mp3", 3, -1), -1);
    EXPECT_EQ(PlatformLoadSound("data\\broken.mp3", 3, -1), -1);
    for (int k = 0; k < wavCount; ++k) {
        int wav = PlatformLoadSound(("data/tone" + std::to_string(k) + ".wav").c_str(), 1, -1);
        ASSERT_NE(wav, -1) << k;
        EXPECT_EQ(PlatformPlaySound(wav, 1, 1), 0) << k;
    }
}

// The wait fills a big texture a band at a time, so no step of it holds up the frame loop (nor
// Escape); a load that comes before the last band fills the rest and draws the image whole.
TEST_F(Prepared, BigTextureIsFilledInBandsAndALoadMidwayFinishesIt) {
    const std::string wide = PlatformResolvePath("data/wide.png");
    int left = 0;
    for (;;) {
        left = TextureRowsLeftToFill(wide);
        if (left > 0 && left < wideHeight) break;
        bool stepped = MakeOneTextureAhead();
        if (!stepped && PlatformPreparationsDone() == static_cast<int>(namedCount)) break;   // all made
        if (!stepped) SDL_Delay(1);
    }
    ASSERT_GT(left, 0) << "the texture was filled in one step";
    std::vector<Uint32> prepared = Drawn("data/wide.png", {0, 0, wideWidth, wideHeight}, {0.5f, 0.5f}, 0);  // all of it shows
    EXPECT_EQ(TextureRowsLeftToFill(wide), 0);
    std::vector<Uint32> direct = Drawn(dir + "/elsewhere/wide.png", {0, 0, wideWidth, wideHeight}, {0.5f, 0.5f}, 0);
    EXPECT_TRUE(prepared == direct);
}

// Ending the kit while the workers are busy stops them and frees what they made.
TEST_F(Prepared, EndingAtOnceLeavesNothingBehind) {
    PlatformEnd();
    ASSERT_EQ(PlatformStart(), 0);
    EXPECT_NE(PlatformLoadImage("data/more3.png", 0), -1);
}

// A file that a worker found broken and that is put right before its first load is read afresh:
// the worker's result is for bytes the file no longer holds.
TEST_F(Prepared, FileRepairedAfterItsPreparationLoadsAtItsNextUse) {
    // The workers go through every named file; the finished images are taken as the wait takes
    // them, so the workers never stop for room.
    while (PlatformPreparationsDone() < static_cast<int>(namedCount)) {
        if (!MakeOneTextureAhead()) SDL_Delay(1);
    }
    WriteSprite(dir + "/data/broken.png");
    EXPECT_NE(PlatformLoadImage("data/broken.png", 0), -1);
    // And a prepared good file changed since: the load shows the new bytes, not the prepared ones.
    std::ofstream(dir + "/data/sprite.png", std::ios::trunc) << "\x89PNG\r\n\x1a\n broken now";
    EXPECT_EQ(PlatformLoadImage("data/sprite.png", 0), -1);
}

// Once the player asks to end, a load that would have to decode gives up rather than hold up the
// last frame for a big file, and says nothing of it: the file is neither named on stderr nor
// remembered as bad, and loads at the next start. Only the loop's end key and the window's close
// count. These files were not named, so the load decodes them itself.
TEST_F(Prepared, LoadsGiveUpSilentlyOnceTheEndIsAsked) {
    const std::string image = dir + "/elsewhere/wide.png", sound = dir + "/elsewhere/tone.mp3";
    const std::string caught = dir + "/stderr.txt";
    struct Case {
        const char* name;
        int endKey;
        Uint32 event;
        SDL_Scancode key;
        bool givesUp;
    } cases[] = {
        {"the end key goes down", KeyEscape, SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true},
        {"the window is closed", KeyEscape, SDL_QUIT, SDL_SCANCODE_UNKNOWN, true},
        {"another key goes down", KeyEscape, SDL_KEYDOWN, SDL_SCANCODE_SPACE, false},
        {"Escape with no end key set", 0, SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, false},
    };
    for (const Case& c : cases) {
        PlatformSetEndKey(c.endKey);
        PushEvent(c.event, c.key);
        int saved = CatchStderr(caught);
        int imageHandle = PlatformLoadImage(image.c_str(), 0);
        int soundHandle = PlatformLoadSound(sound.c_str(), 1, -1);
        ReleaseStderr(saved);
        EXPECT_EQ(imageHandle == -1, c.givesUp) << c.name;
        EXPECT_EQ(soundHandle == -1, c.givesUp) << c.name;
        EXPECT_TRUE(CaughtLines(caught).empty()) << c.name;
        PlatformReleaseAllImages();
        PlatformReleaseAllSounds();
        PlatformEnd();
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        EXPECT_NE(PlatformLoadImage(image.c_str(), 0), -1) << c.name << ": remembered as bad";
        EXPECT_NE(PlatformLoadSound(sound.c_str(), 1, -1), -1) << c.name << ": remembered as bad";
    }
    PlatformSetEndKey(0);
}

}  // namespace
