// SPDX-License-Identifier: Zlib
// game_flow_test.cpp - whole games driven through GameFrame frame by frame with scripted keys, and
// the menu keys of the scene machine. The kit is not started, so every draw finds no image and
// draws nothing; the game runs exactly as it would with the artwork missing.
#include <gtest/gtest.h>
#include <cstring>
#include <initializer_list>
#include <vector>
#include "game/game.h"

namespace {

// One frame as the frame loop runs it: the snapshot keeps last frame's keys, then the keys held now.
void Frame(std::initializer_list<KeyCode> held = {}) {
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    std::memset(currentKeys, 0, sizeof currentKeys);
    for (KeyCode key : held) currentKeys[key] = 1;
    GameFrame();
}

// What one throw looked like, update by update.
struct ThrowLog {
    int chargeUpdates = 0;              // updates run in Charge, the one that leaves it included
    int firstMovingUpdate = 0;          // the charge update in which the ball first moved
    int movingUpdates = 0;              // charge updates that moved the ball
    float timerAtFirstMove = 0;         // the countdown after that update
    bool ballAt1920StayedInCharge = false;  // after 384 moving updates: x 1920, still Charge
    int spacePresses = 0;
    int breakUpdates = 0;               // updates run in Break, the one that leaves it included
    int32_t entryFramePoints = 0;       // points of the frame that entered Break
    std::vector<int> targetBreakUpdates;  // update after which one more target scored
    int32_t points = 0;                 // everything the throw added
    bool layersStayedInRange = true;    // no layer copy ever left behind -1920
};

bool LayersInRange() {
    for (int i = 0; i < 2; ++i) {
        for (const Vector2* layer : {&chargeSkyPositions[i], &chargeFieldPositions[i], &rockPositions[i],
                                     &treePositions[i], &breakSkyPositions[i], &breakFieldPositions[i]}) {
            if (layer->x < -1920) return false;
        }
    }
    return true;
}

// Play one throw from its first Charge update to the frame that leaves Break. With hammer set,
// Space goes down on every other charge frame.
ThrowLog PlayThrow(bool hammer) {
    ThrowLog log;
    const int32_t scoreBefore = score;
    while (currentScene == Charge && log.chargeUpdates < 100000) {
        const float ballBefore = chargeBallPosition.x;
        const bool press = hammer && log.chargeUpdates % 2 == 0;
        const int32_t scoreBeforeFrame = score;
        Frame(press ? std::initializer_list<KeyCode>{KeySpace} : std::initializer_list<KeyCode>{});
        ++log.chargeUpdates;
        log.spacePresses += press;
        log.layersStayedInRange = log.layersStayedInRange && LayersInRange();
        if (chargeBallPosition.x > ballBefore) {
            if (++log.movingUpdates == 1) {
                log.firstMovingUpdate = log.chargeUpdates;
                log.timerAtFirstMove = chargeTimer;
            }
            if (log.movingUpdates == 384) {
                log.ballAt1920StayedInCharge = chargeBallPosition.x == 1920.0f && currentScene == Charge;
            }
        }
        if (currentScene == Break) log.entryFramePoints = score - scoreBeforeFrame;
    }
    int32_t lastFramePoints = 0;
    while (currentScene == Break && log.breakUpdates < 100000) {
        const int32_t scoreBeforeFrame = score;
        Frame();
        ++log.breakUpdates;
        log.layersStayedInRange = log.layersStayedInRange && LayersInRange();
        const int32_t framePoints = currentScene == Break ? score - scoreBeforeFrame : 0;
        for (int32_t more = framePoints - lastFramePoints; more >= 100; more -= 100) {
            log.targetBreakUpdates.push_back(log.breakUpdates);
        }
        lastFramePoints = framePoints;
    }
    log.points = score - scoreBefore;
    return log;
}

const std::vector<int> targetBreaks = {54, 114, 175, 236, 296, 357, 417};

// Every throw, whatever happened in its Charge half, plays the same Break half.
void ExpectStandardBreak(const ThrowLog& log, int throwNumber) {
    SCOPED_TRACE(testing::Message() << "throw " << throwNumber);
    EXPECT_EQ(log.entryFramePoints, 0);                 // the entry frame shows every target intact
    EXPECT_EQ(log.targetBreakUpdates, targetBreaks);
    EXPECT_EQ(log.breakUpdates, 464);                   // the last target reaches x 0 on update 464
    EXPECT_EQ(log.points, 159900);
    EXPECT_TRUE(log.layersStayedInRange);
    EXPECT_EQ(roundCount, throwNumber);
}

// The start values that a new game begins with.
void ExpectNewGameValues() {
    EXPECT_EQ(currentScene, Charge);
    EXPECT_EQ(roundCount, 0);
    EXPECT_EQ(scrollSpeed, 1.0f);
    EXPECT_EQ(spinSpeed, 0.01f);
    EXPECT_EQ(spinAngle, 0.0f);
    EXPECT_EQ(chargeRate, 3.0f);
    EXPECT_EQ(chargeTimer, 10000.0f);
    EXPECT_EQ(chargeBallPosition.x, 0.0f);
}

void StartOnTitle() {
    ASSERT_EQ(currentScene, Startup);
    ChangeScene(Title);
    ASSERT_EQ(currentScene, Title);
    Frame();
    Frame({KeyZ});
    ASSERT_EQ(currentScene, Charge);
}

TEST(WholeGame, FiveThrowsWithoutSpaceThenRetry) {
    ChangeScene(Title);
    Frame();
    Frame({KeyS});
    EXPECT_EQ(currentScene, Score);
    Frame({KeyT});
    EXPECT_EQ(currentScene, Title);
    Frame({KeyZ});
    ASSERT_EQ(currentScene, Charge);
    for (int throwNumber = 1; throwNumber <= 5; ++throwNumber) {
        const ThrowLog log = PlayThrow(false);
        SCOPED_TRACE(testing::Message() << "throw " << throwNumber);
        // Without Space the countdown runs 3 a frame: 10000 - 3 x 3334 = -2, and the ball moves then.
        EXPECT_EQ(log.firstMovingUpdate, 3334);
        EXPECT_EQ(log.timerAtFirstMove, -2.0f);
        EXPECT_TRUE(log.ballAt1920StayedInCharge);
        EXPECT_EQ(log.movingUpdates, 385);              // the 385th takes it to 1925 and into Break
        EXPECT_EQ(log.chargeUpdates, 3334 + 384);
        ExpectStandardBreak(log, throwNumber);
        EXPECT_EQ(currentScene, throwNumber < 5 ? Charge : Result);
    }
    EXPECT_EQ(score, 799500);

    Frame();
    EXPECT_EQ(currentScene, Result);
    Frame({KeyR});
    ExpectNewGameValues();
    EXPECT_EQ(score, 799500);                           // points gather across games

    const ThrowLog again = PlayThrow(false);
    ExpectStandardBreak(again, 1);
    EXPECT_EQ(again.firstMovingUpdate, 3334);           // the countdown rate was reset as well
    EXPECT_EQ(score, 799500 + 159900);

    // Every scene has been drawn: each asset was asked for under its own spelling, byte for byte,
    // and the scenes that share an image or a sound share its entry.
    std::vector<AssetPath> images;
    for (const auto& entry : textureCache) images.push_back(entry.first);
    const std::vector<AssetPath> expectedImages = {
        "data//field.png", "data//game_start.png", "data//high_score.png", "data//rendaE.png",
        "data//result.png", "data//result_retry_he.png", "data//result_title_he.png", "data//sky.png",
        "data//spase_rennda.png", "data//title.png", "data/number.png", "data\\ball2.png",
        "data\\break1.png", "data\\breakobj1.png", "data\\hit1.png", "data\\rock.png",
        "data\\score_back.png", "data\\tree.png", "data\\wind.png"};
    EXPECT_EQ(images, expectedImages);
    std::vector<AssetPath> sounds;
    for (const auto& entry : soundCache) sounds.push_back(entry.first);
    const std::vector<AssetPath> expectedSounds = {"data\\dageki6.mp3", "data\\stage2_bgm.mp3",
                                                   "data\\wind_se.mp3"};
    EXPECT_EQ(sounds, expectedSounds);
}

TEST(WholeGame, FiveHammeredThrowsThenTitleAndStart) {
    StartOnTitle();
    int presses = 0;
    float expectedSpin = 0.01f;
    for (int throwNumber = 1; throwNumber <= 5; ++throwNumber) {
        const ThrowLog log = PlayThrow(true);
        presses += log.spacePresses;
        for (int i = 0; i < log.spacePresses; ++i) {
            expectedSpin = static_cast<float>(static_cast<double>(expectedSpin) + 0.01);
        }
        SCOPED_TRACE(testing::Message() << "throw " << throwNumber);
        EXPECT_LT(log.firstMovingUpdate, 3334);         // hammering ran the countdown out sooner
        EXPECT_EQ(log.movingUpdates, 385);
        ExpectStandardBreak(log, throwNumber);
        // The gains of every press last through the whole game.
        EXPECT_EQ(scrollSpeed, 1.0f + static_cast<float>(presses));
        EXPECT_EQ(chargeRate, 3.0f + static_cast<float>(presses));
        EXPECT_EQ(spinSpeed, expectedSpin);             // each press summed in double, then narrowed
    }
    EXPECT_GT(presses, 50);
    EXPECT_EQ(currentScene, Result);
    EXPECT_EQ(score, 799500);

    Frame({KeyT});
    EXPECT_EQ(currentScene, Title);
    Frame({KeyT});                                      // still held: nothing
    Frame();
    Frame({KeyZ});
    ExpectNewGameValues();
    EXPECT_EQ(score, 799500);
}

TEST(WholeGame, HeldSpaceRaisesTheSpeedsOnce) {
    StartOnTitle();
    for (int i = 0; i < 10; ++i) Frame({KeySpace});
    EXPECT_EQ(scrollSpeed, 2.0f);
    EXPECT_EQ(chargeRate, 4.0f);
    Frame();
    Frame({KeySpace});
    EXPECT_EQ(scrollSpeed, 3.0f);
    // Speeds read before the press: 3 once at rate 3, then 11 updates at rate 4.
    EXPECT_EQ(chargeTimer, 10000.0f - 3.0f - 11 * 4.0f);
}

TEST(WholeGame, TenPressesSumTheSpinInDouble) {
    StartOnTitle();
    for (int i = 0; i < 10; ++i) {
        Frame({KeySpace});
        Frame();
    }
    // 0.01 added ten times in double and narrowed each time; summing in float would end one
    // step lower (0x1.c28f58p-4).
    EXPECT_EQ(spinSpeed, 0x1.c28f5ap-4f);
    EXPECT_EQ(scrollSpeed, 11.0f);
}

TEST(WholeGame, SpaceWhileRollingStillRaisesTheSpeeds) {
    StartOnTitle();
    while (chargeBallPosition.x == 0.0f) Frame();
    const float rollingTimer = chargeTimer;
    Frame({KeySpace});
    EXPECT_EQ(currentScene, Charge);
    EXPECT_EQ(scrollSpeed, 2.0f);
    EXPECT_EQ(chargeRate, 4.0f);
    EXPECT_EQ(chargeTimer, rollingTimer - 3.0f);
    EXPECT_EQ(chargeBallPosition.x, 10.0f);
}

// A menu frame: the scene to start from, the keys that go down together, where the frame ends.
struct MenuCase {
    const char* name;
    SceneId from;
    std::vector<KeyCode> keys;
    SceneId to;
    bool chargeEntered;                 // the Charge entry reset ran in this frame
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class MenuKeys : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuKeys, MoveBetweenScenes) {
    const MenuCase& c = GetParam();
    ChangeScene(c.from);
    chargeTimer = 1234.0f;              // left from an earlier visit
    scoreDigitsOrigin = {1, 2};
    std::memset(currentKeys, 0, sizeof currentKeys);
    std::memset(previousKeys, 0, sizeof previousKeys);
    for (KeyCode key : c.keys) currentKeys[key] = 1;
    GameFrame();
    EXPECT_EQ(currentScene, c.to);
    EXPECT_EQ(chargeTimer, c.chargeEntered ? 10000.0f : 1234.0f);
    if (c.to == Score && c.from != Score) {
        EXPECT_EQ(scoreDigitsOrigin.x, 750.0f);
        EXPECT_EQ(scoreDigitsOrigin.y, 400.0f);
    }

    // The same keys still held in the next frame change nothing more.
    const SceneId settled = currentScene;
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    GameFrame();
    EXPECT_EQ(currentScene, settled);
}

INSTANTIATE_TEST_SUITE_P(
    SceneFlow, MenuKeys,
    testing::Values(MenuCase{"TitleZ", Title, {KeyZ}, Charge, true},
                    MenuCase{"TitleS", Title, {KeyS}, Score, false},
                    MenuCase{"TitleZAndS", Title, {KeyZ, KeyS}, Score, true},
                    MenuCase{"TitleOtherKeys", Title, {KeyR, KeyT, KeySpace}, Title, false},
                    MenuCase{"ResultT", Result, {KeyT}, Title, false},
                    MenuCase{"ResultR", Result, {KeyR}, Charge, true},
                    MenuCase{"ResultTAndR", Result, {KeyT, KeyR}, Charge, true},
                    MenuCase{"ResultOtherKeys", Result, {KeyZ, KeyS, KeySpace}, Result, false},
                    MenuCase{"ScoreT", Score, {KeyT}, Title, false},
                    MenuCase{"ScoreOtherKeys", Score, {KeyZ, KeyS, KeyR}, Score, false}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Changing to the scene that already runs repeats none of its entry actions.
class SameScene : public testing::TestWithParam<SceneId> {};

TEST_P(SameScene, ChangesNothing) {
    const SceneId scene = GetParam();
    ChangeScene(scene);
    chargeTimer = 42.0f;
    chargeBallPosition.x = 77.0f;
    targetPositions[0].x = 5.0f;
    breakBallPosition.x = 99.0f;
    scoreDigitsOrigin = {1, 2};
    roundCount = 5;                     // would trigger the new-game reset on a Charge entry
    scrollSpeed = 9.0f;
    const size_t soundsCached = soundCache.size();

    ChangeScene(scene);

    EXPECT_EQ(currentScene, scene);
    EXPECT_EQ(chargeTimer, 42.0f);
    EXPECT_EQ(chargeBallPosition.x, 77.0f);
    EXPECT_EQ(targetPositions[0].x, 5.0f);
    EXPECT_EQ(breakBallPosition.x, 99.0f);
    EXPECT_EQ(scoreDigitsOrigin.x, 1.0f);
    EXPECT_EQ(roundCount, 5);
    EXPECT_EQ(scrollSpeed, 9.0f);
    EXPECT_EQ(soundCache.size(), soundsCached);         // no sound was asked for
}

INSTANTIATE_TEST_SUITE_P(SceneFlow, SameScene, testing::Values(Title, Charge, Break, Result, Score));

TEST(SceneFlow, StartupValueAndUnknownScenesRunNothing) {
    for (SceneId scene : {Startup, static_cast<SceneId>(1), static_cast<SceneId>(3)}) {
        currentScene = scene;
        const int32_t scoreBefore = score;
        for (int i = 0; i < 3; ++i) Frame({KeyZ, KeyS, KeyR, KeyT, KeySpace});
        EXPECT_EQ(currentScene, scene);
        EXPECT_EQ(score, scoreBefore);
        EXPECT_EQ(chargeTimer, 10000.0f);
        EXPECT_EQ(scrollSpeed, 1.0f);
    }
}

}  // namespace
