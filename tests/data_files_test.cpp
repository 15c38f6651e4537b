// SPDX-License-Identifier: Zlib
// Every file under data/ opened through the loaders the game uses (SDL2_image, SDL2_mixer):
// the images have their layout's sizes and visible frames, the screens keep their text areas
// readable, the scrolling layers tile, and the sounds decode to loops that join cleanly and leave
// headroom where the game plays them together.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string dataDir = std::string(BRISK_SOURCE_DIR) + "/data/";
const int mixRate = 44100;   // the rate the sounds are made at, so the decoded length is exact

// A loaded image as 32-bit RGBA, freed on scope exit.
struct Image {
    SDL_Surface* surface = nullptr;                        // ABGR8888 copy of the file
    explicit Image(const std::string& name) {
        SDL_Surface* loaded = IMG_Load((dataDir + name).c_str());
        if (loaded) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Image() { SDL_FreeSurface(surface); }
    const uint8_t* Pixel(int x, int y) const {
        return static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    }
    int Alpha(int x, int y) const { return Pixel(x, y)[3]; }
    // Share of pixels in the rectangle with alpha above one half.
    double Covered(int left, int top, int width, int height) const {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) count += Alpha(x, y) > 128;
        return double(count) / (width * height);
    }
    // Mean and minimum luma of the rectangle, alpha ignored (backgrounds are opaque).
    void Luma(int left, int top, int width, int height, double& mean, double& minimum) const {
        double sum = 0;
        minimum = 255;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                const uint8_t* p = Pixel(x, y);
                double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                sum += luma;
                minimum = std::min(minimum, luma);
            }
        mean = sum / (width * height);
    }
    // Mean absolute RGBA difference between columns a and b.
    double ColumnStep(int a, int b) const {
        double sum = 0;
        for (int y = 0; y < surface->h; ++y)
            for (int c = 0; c < 4; ++c) sum += std::abs(Pixel(a, y)[c] - Pixel(b, y)[c]);
        return sum / surface->h;
    }
};

// Opens the real loaders once per test process (each case runs in its own process).
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);   // headless, unless the runner chose already
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(mixRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

struct ImageCase {
    const char* name;   // file under data/
    int width, height;  // pixel size
    int frames;         // animation frames side by side (1: a single picture)
};

const ImageCase imageCases[] = {
    {"sky.png", 1920, 1080, 1},         {"field.png", 1920, 1080, 1},
    {"rock.png", 512, 720, 1},          {"tree.png", 512, 720, 1},
    {"ball2.png", 256, 256, 1},         {"wind.png", 2048, 512, 4},
    {"rendaE.png", 2048, 512, 4},       {"hit1.png", 2048, 512, 4},
    {"spase_rennda.png", 512, 256, 1},  {"breakobj1.png", 256, 512, 1},
    {"break1.png", 1024, 512, 4},       {"title.png", 1920, 1080, 1},
    {"result.png", 1920, 1080, 1},      {"score_back.png", 1920, 1080, 1},
    {"game_start.png", 400, 170, 1},    {"high_score.png", 400, 170, 1},
    {"result_title_he.png", 520, 190, 1}, {"result_retry_he.png", 520, 190, 1},
    {"number.png", 320, 48, 1},
};

struct SoundCase {
    const char* name;          // file under data/
    double minSeconds, maxSeconds;
};

const SoundCase soundCases[] = {
    {"stage2_bgm.mp3", 20, 60},
    {"wind_se.mp3", 2, 30},
    {"dageki6.mp3", 0.5, 10},
};

TEST_F(DataFiles, DirectoryHoldsExactlyTheGamesFiles) {
    std::set<std::string> expected, found;
    for (const ImageCase& c : imageCases) expected.insert(c.name);
    for (const SoundCase& c : soundCases) expected.insert(c.name);
    expected.insert("effects");   // the sample effect files, which the game itself does not play
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
}

TEST_F(DataFiles, ImagesLoadWithTheirSizeAndEveryFrameVisible) {
    for (const ImageCase& c : imageCases) {
        SCOPED_TRACE(c.name);
        Image image(c.name);
        ASSERT_NE(image.surface, nullptr) << IMG_GetError();
        EXPECT_EQ(image.surface->w, c.width);
        EXPECT_EQ(image.surface->h, c.height);
        int frameWidth = c.width / c.frames;
        for (int frame = 0; frame < c.frames; ++frame)
            EXPECT_GT(image.Covered(frame * frameWidth, 0, frameWidth, c.height), 0.02) << "frame " << frame;
    }
}

TEST_F(DataFiles, ButtonsFitOnTheScreenFromTheirPositions) {
    struct Placed { const char* name; int x, y; } buttons[] = {
        {"game_start.png", 480, 700}, {"high_score.png", 1060, 700},
        {"result_title_he.png", 350, 600}, {"result_retry_he.png", 1000, 600},
    };
    for (const Placed& b : buttons) {
        Image image(b.name);
        ASSERT_NE(image.surface, nullptr) << b.name;
        EXPECT_LE(b.x + image.surface->w, 1920) << b.name;
        EXPECT_LE(b.y + image.surface->h, 1080) << b.name;
    }
    // The two pairs must not overlap each other either.
    EXPECT_LE(480 + Image("game_start.png").surface->w, 1060);
    EXPECT_LE(350 + Image("result_title_he.png").surface->w, 1000);
}

// The layers are drawn as two copies 1920 apart: the last column must lead into the first as
// smoothly as neighbouring columns inside the picture do.
TEST_F(DataFiles, ScrollingLayersTileAndStackInOrder) {
    for (const char* name : {"sky.png", "field.png"}) {
        SCOPED_TRACE(name);
        Image image(name);
        ASSERT_NE(image.surface, nullptr);
        double seam = image.ColumnStep(1919, 0);
        double inside = 0;
        for (int x : {300, 700, 960, 1400, 1800}) inside = std::max(inside, image.ColumnStep(x, x + 1));
        EXPECT_LE(seam, inside * 1.5 + 1.0);
    }
    Image sky("sky.png"), field("field.png");
    EXPECT_EQ(sky.Covered(0, 0, 1920, 1080), 1.0);      // the bottom layer hides the grey clear
    EXPECT_EQ(field.Covered(0, 0, 1920, 540), 0.0);     // the sky shows above the ground
    EXPECT_EQ(field.Covered(0, 668, 1920, 412), 1.0);   // solid ground under the ball's contact line
}

TEST_F(DataFiles, ScreensKeepTheirTextAreasReadable) {
    double mean, minimum;
    Image title("title.png");
    ASSERT_NE(title.surface, nullptr);
    title.Luma(0, 0, 800, 46, mean, minimum);
    EXPECT_LT(mean, 70) << "white caption at (0, 0) needs a dark corner";

    Image score("score_back.png");
    ASSERT_NE(score.surface, nullptr);
    score.Luma(494, 400, 256, 48, mean, minimum);
    EXPECT_GT(minimum, 170) << "black digits right-aligned at x 750, y 400..448";
    score.Luma(680, 500, 330, 50, mean, minimum);
    EXPECT_GT(minimum, 170) << "black prompt text at (680, 500)";
}

// Drawn tinted black, so the cells must be solid shapes that stay inside their 32 px with a
// clear column between neighbours.
TEST_F(DataFiles, DigitCellsHoldSeparateSolidDigits) {
    Image digits("number.png");
    ASSERT_NE(digits.surface, nullptr);
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        EXPECT_GT(digits.Covered(32 * d, 0, 32, 48), 0.2);
        EXPECT_EQ(digits.Covered(32 * d, 0, 1, 48), 0.0);
        EXPECT_EQ(digits.Covered(32 * d + 31, 0, 1, 48), 0.0);
        int solid = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 32 * d; x < 32 * d + 32; ++x) solid += digits.Alpha(x, y) == 255;
        EXPECT_GT(solid, 32 * 48 / 6) << "opaque strokes, not a faint outline";
    }
}

// The sounds loop forever: each must decode to a stream of the expected length whose end runs
// into its start without a gap (no silence at either end) or a click (no step at the join).
TEST_F(DataFiles, SoundsDecodeToCleanLoops) {
    for (const SoundCase& c : soundCases) {
        SCOPED_TRACE(c.name);
        Mix_Chunk* chunk = Mix_LoadWAV((dataDir + c.name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const int16_t* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        size_t frames = chunk->alen / 4;
        double seconds = double(frames) / mixRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        if (frames > 8192) {
            auto rms = [&](size_t from, size_t count) {
                double sum = 0;
                for (size_t i = from * 2; i < (from + count) * 2; ++i) sum += double(samples[i]) * samples[i];
                return std::sqrt(sum / (count * 2));
            };
            EXPECT_GT(rms(0, frames), 300) << "audible";
            // An encoder delay or padding left in the stream decodes as a run of near-zero
            // samples at an end: a gap on every pass of the loop.
            auto quiet = [&](size_t k) { return std::abs(samples[2 * k]) <= 4 && std::abs(samples[2 * k + 1]) <= 4; };
            size_t leading = 0, trailing = 0;
            while (leading < frames && quiet(leading)) ++leading;
            while (trailing < frames && quiet(frames - 1 - trailing)) ++trailing;
            EXPECT_LT(leading, 32u) << "silence at the start";
            EXPECT_LT(trailing, 32u) << "silence at the end";
            // Second differences across the join against those inside the loop.
            auto second = [&](size_t i, int channel) {
                auto at = [&](size_t k) { return double(samples[(k % frames) * 2 + channel]); };
                return std::abs(at(i + 2) - 2 * at(i + 1) + at(i));
            };
            std::vector<double> inside;
            for (size_t i = 0; i + 2 < frames; i += 7) inside.push_back(second(i, 0));
            std::sort(inside.begin(), inside.end());
            double typical = inside[inside.size() * 999 / 1000];
            for (int channel = 0; channel < 2; ++channel)
                for (size_t i = frames - 3; i < frames + 1; ++i)
                    EXPECT_LE(second(i, channel), typical) << "step at the join";
        }
        Mix_FreeChunk(chunk);
    }
}

// Decoded as the game decodes it: 16-bit stereo at the mixer's rate, left and right interleaved.
std::vector<int16_t> DecodedSamples(const std::string& name) {
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = Mix_LoadWAV((dataDir + name).c_str());
    if (chunk == nullptr) return samples;
    const int16_t* first = reinterpret_cast<const int16_t*>(chunk->abuf);
    samples.assign(first, first + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return samples;
}

// The mixer adds the playing copies and clips the sum at full scale. The Break scene plays the
// most at once: its entry starts the hit and a second copy of the wind in one frame, from their
// beginnings (the hit a mixer chunk earlier when a chunk falls between the two plays), while the
// copy of the wind that the Charge scene started plays on from any point of its loop. The worst
// sum therefore takes the hit and the copy started with it as they line up, and adds the other
// copy's own extreme. It must stay at least 1 dB below full scale, and the headroom must not be
// bought with needless quiet. The music never plays beside the other two and is checked alone.
TEST_F(DataFiles, SoundsLeaveHeadroomWhereTheyOverlapMost) {
    const double fullScale = 32768, margin = std::pow(10, -1.0 / 20), needlessQuiet = std::pow(10, -3.0 / 20);
    std::vector<int16_t> music = DecodedSamples("stage2_bgm.mp3");
    std::vector<int16_t> wind = DecodedSamples("wind_se.mp3");
    std::vector<int16_t> hit = DecodedSamples("dageki6.mp3");
    ASSERT_FALSE(music.empty() || wind.empty() || hit.empty()) << Mix_GetError();
    int musicPeak = 0;
    for (int16_t sample : music) musicPeak = std::max(musicPeak, std::abs(int(sample)));
    EXPECT_LE(musicPeak, fullScale * margin);

    const size_t windFrames = wind.size() / 2, hitFrames = hit.size() / 2;
    const size_t period = std::lcm(windFrames, hitFrames);   // the hit and its wind copy line up again
    ASSERT_LE(period, size_t(mixRate) * 60) << "loop lengths that never line up";
    constexpr size_t mixerChunk = 1024;                      // frames the game's mixer mixes at a time
    double worst = 0;
    for (int channel = 0; channel < 2; ++channel) {
        int windHigh = 0, windLow = 0;
        for (size_t frame = 0; frame < windFrames; ++frame) {
            windHigh = std::max<int>(windHigh, wind[frame * 2 + channel]);
            windLow = std::min<int>(windLow, wind[frame * 2 + channel]);
        }
        for (size_t lag : {size_t(0), mixerChunk}) {
            int pairHigh = 0, pairLow = 0;
            for (size_t frame = 0; frame < period + lag; ++frame) {
                int sum = hit[frame % hitFrames * 2 + channel];
                if (frame >= lag) sum += wind[(frame - lag) % windFrames * 2 + channel];
                pairHigh = std::max(pairHigh, sum);
                pairLow = std::min(pairLow, sum);
            }
            worst = std::max({worst, double(pairHigh + windHigh), double(-(pairLow + windLow))});
        }
    }
    std::printf("worst overlap of the hit and two winds: %.2f dBFS\n", 20 * std::log10(worst / fullScale));
    EXPECT_LE(worst, fullScale * margin);
    EXPECT_GE(worst, fullScale * needlessQuiet);
}

}  // namespace
