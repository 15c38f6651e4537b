// SPDX-License-Identifier: Zlib
// made_once_test.cpp - nothing made twice: a whole scripted game through the real framework and
// kit (offscreen, the game's own data), keys pushed into SDL's queue between frames as a player's
// would arrive, and then the kit's tally (probes.h) read: every image decoded, textured and handed
// out once, every font size created once, every face opened once, every string rasterised once,
// every sound decoded and loaded once. A font made anew every frame, or an image loaded every
// frame, shows here as a count in the thousands.
#include <gtest/gtest.h>
#include <SDL.h>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "game/assets.h"
#include "game/game.h"
#include "platform/platform.h"
#include "platform/probes.h"

namespace {

// A key tapped between two frames: down and up before the next pump, which reads it down once.
void Tap(SDL_Scancode scancode) {
    for (bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
}

// The player's script, one step at a time; each step taps its key once its scene has been shown
// for a few frames, and the Charge steps hammer Space until their throws are over.
enum Step {
    TitleToScore, ScoreToTitle, TitleToGame, FiveThrows, ResultToTitle, TitleToScoreAgain, ScoreToTitleAgain,
    TitleToNewGame, OneMoreThrow, Leave, Done
};
Step step = TitleToScore;
int framesInStep = 0;
int frames = 0;
int throwsSeen = 0;
SceneId lastScene = Startup;
constexpr int frameLimit = 30000;               // the script plays about 5,000
constexpr int pacedFrames = 90;                 // the first frames keep the real wait: work ahead happens

// The game's frame, then what the player does before the next one.
void ScriptedFrame() {
    GameFrame();
    ++frames;
    ++framesInStep;
    const SceneId scene = currentScene;
    if (lastScene == Break && scene != Break) ++throwsSeen;
    lastScene = scene;
    auto tapAfterAFewFrames = [&](SceneId in, SDL_Scancode key, Step next) {
        if (scene != in || framesInStep < 3) return;
        Tap(key);
        step = next;
        framesInStep = 0;
    };
    switch (step) {
    case TitleToScore: tapAfterAFewFrames(Title, SDL_SCANCODE_S, ScoreToTitle); break;
    case ScoreToTitle: tapAfterAFewFrames(Score, SDL_SCANCODE_T, TitleToGame); break;
    case TitleToGame: tapAfterAFewFrames(Title, SDL_SCANCODE_Z, FiveThrows); break;
    case FiveThrows:
    case OneMoreThrow:
        if (scene == Charge && frames % 2 == 0) Tap(SDL_SCANCODE_SPACE);
        if (step == FiveThrows && scene == Result) step = ResultToTitle, framesInStep = 0;
        if (step == OneMoreThrow && throwsSeen == 6) step = Leave, framesInStep = 0;
        break;
    case ResultToTitle: tapAfterAFewFrames(Result, SDL_SCANCODE_T, TitleToScoreAgain); break;
    case TitleToScoreAgain: tapAfterAFewFrames(Title, SDL_SCANCODE_S, ScoreToTitleAgain); break;
    case ScoreToTitleAgain: tapAfterAFewFrames(Score, SDL_SCANCODE_T, TitleToNewGame); break;
    case TitleToNewGame: tapAfterAFewFrames(Title, SDL_SCANCODE_Z, OneMoreThrow); break;
    case Leave: tapAfterAFewFrames(Charge, SDL_SCANCODE_ESCAPE, Done); break;
    case Done: break;
    }
    if (frames >= frameLimit) Tap(SDL_SCANCODE_ESCAPE);
}

// Paced for real at first, so the workers and the wait's texture making have their say; then as
// fast as the frames go.
void ScriptedWait(int milliseconds) { PlatformWait(frames <= pacedFrames ? milliseconds : 0); }

// The tally's entries of one kind ("image", "font", ...), name after the kind -> count.
std::map<std::string, int> OfKind(const std::map<std::string, int>& made, const std::string& kind) {
    std::map<std::string, int> found;
    for (const auto& [name, count] : made)
        if (name.compare(0, kind.size() + 1, kind + " ") == 0) found[name.substr(kind.size() + 1)] = count;
    return found;
}

TEST(MadeOnce, AWholeScriptedGameMakesEachThingOnce) {
    SetGameFiles(gameFiles);
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    ChangeScene(Title);
    FrameCallback = ScriptedFrame;
    FrameWait = ScriptedWait;
    RunMainLoop();

    // The script ran to its end: every scene, five throws, a new game's first throw.
    EXPECT_EQ(step, Done);
    EXPECT_LT(frames, frameLimit);
    EXPECT_EQ(throwsSeen, 6);
    EXPECT_EQ(score, 799500 + 159900);

    const std::map<std::string, int> made = PlatformThingsMade();
    for (const auto& [name, count] : made) EXPECT_EQ(count, 1) << name << " made " << count << " times";

    // What the game drew and played is in the tally, each under its file as the kit found it.
    std::set<std::string> imageFiles, soundFiles;
    for (const auto& [path, handle] : textureCache) {
        EXPECT_NE(handle, -1) << path;
        imageFiles.insert(PlatformResolvePath(path.c_str()));
    }
    for (const auto& [path, handle] : soundCache) {
        EXPECT_NE(handle, -1) << path;
        soundFiles.insert(PlatformResolvePath(path.c_str()));
    }
    EXPECT_EQ(imageFiles.size(), 19u);
    EXPECT_EQ(soundFiles.size(), 3u);
    for (const char* kind : {"image", "decoded image", "texture"}) {
        std::set<std::string> tallied;
        for (const auto& [file, count] : OfKind(made, kind)) tallied.insert(file);
        EXPECT_EQ(tallied, imageFiles) << kind;
    }
    for (const char* kind : {"sound", "decoded sound"}) {
        std::set<std::string> tallied;
        for (const auto& [file, count] : OfKind(made, kind)) tallied.insert(file);
        EXPECT_EQ(tallied, soundFiles) << kind;
    }
    std::set<std::string> fontSizes, talliedFonts;
    for (const auto& [size, handle] : fontCache) {
        EXPECT_NE(handle, -1) << "size " << size;
        fontSizes.insert(std::to_string(size));
    }
    for (const auto& [font, count] : OfKind(made, "font")) talliedFonts.insert(font);
    EXPECT_FALSE(fontSizes.empty());
    EXPECT_EQ(talliedFonts, fontSizes);
    EXPECT_FALSE(OfKind(made, "face").empty());         // every size of a face shares its one opening
    EXPECT_EQ(OfKind(made, "text").size(), fontSizes.size());  // the title's caption and the score's prompt

    EXPECT_EQ(ShutdownFramework(), 0);
}

// The tally sees what the caches would hide: a font cache emptied every frame makes the font anew
// every frame, and an image cache emptied every frame loads the image every frame.
TEST(MadeOnce, TheTallyCountsEveryMaking) {
    SetGameFiles(gameFiles);
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    const std::map<std::string, int> before = PlatformThingsMade();
    constexpr int framesDrawn = 5;
    for (int frame = 0; frame < framesDrawn; ++frame) {
        PlatformClear();
        ClearFontCache();
        ClearTextureCache();
        DrawText(37, "x", {0, 0}, 0xFFFFFFFF);
        DrawTexture(digitStripImage, {0, 0});
        PlatformPresent();
    }
    const std::map<std::string, int> after = PlatformThingsMade();
    auto added = [&](const std::string& name) {
        auto was = before.find(name);
        auto is = after.find(name);
        return (is == after.end() ? 0 : is->second) - (was == before.end() ? 0 : was->second);
    };
    const std::string digits = PlatformResolvePath(digitStripImage.c_str());
    EXPECT_EQ(added("font 37"), framesDrawn);
    EXPECT_EQ(added("image " + digits), framesDrawn);
    // The first load may take what a worker decoded before the count began; every other reads afresh.
    EXPECT_GE(added("decoded image " + digits), framesDrawn - 1);
    EXPECT_LE(added("decoded image " + digits), framesDrawn);
    EXPECT_EQ(ShutdownFramework(), 0);
}

}  // namespace
