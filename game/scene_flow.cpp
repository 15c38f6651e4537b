// SPDX-License-Identifier: Zlib
// scene_flow.cpp - the scene machine: which scene runs, what entering each scene does, the menu
// keys, the per-frame update-then-draw dispatch and the values the scenes share.
#include "game/assets.h"
#include "game/game.h"

// The three music names are one cache key, so they are one piece of music; the charge sound and
// the break wind are one sound as well.
static const AssetPath& titleMusicPath = menuMusic;
static const AssetPath& resultMusicPath = menuMusic;
static const AssetPath& scoreMusicPath = menuMusic;
static const AssetPath& chargeSoundPath = windSound;
static const AssetPath& breakHitSoundPath = hitSound;
static const AssetPath& breakWindSoundPath = windSound;

SceneId currentScene = Startup;                 // differs from Title so the start-up change runs

int32_t score = 0;                              // gathers over every game of the process
int32_t roundCount = 0;
float scrollSpeed = 1.0f;
float spinSpeed = 0.01f;
float spinAngle = 0.0f;
float chargeRate = 3.0f;
Vector2 scoreDigitsOrigin = {0, 0};             // set on every Score entry

// Update the current scene, then draw whatever scene is current after the update.
void GameFrame() {
    UpdateScene();
    switch (currentScene) {
    case Title: DrawTitle(); break;
    case Result: DrawResult(); break;
    case Break: DrawBreak(); break;
    case Score: DrawScore(); break;
    case Charge: DrawCharge(); break;
    default: break;
    }
}

// The menu keys and the two throw scenes' own updates. Each key step stops its music before
// changing scene, whatever an earlier step of the same frame did.
void UpdateScene() {
    switch (currentScene) {
    case Title:
        if (IsKeyTriggered(KeyZ)) {
            StopSound(titleMusicPath);
            ChangeScene(Charge);
        }
        if (IsKeyTriggered(KeyS)) {
            ChangeScene(Score);
        }
        break;
    case Result:
        if (IsKeyTriggered(KeyT)) {
            StopSound(resultMusicPath);
            ChangeScene(Title);
        }
        if (IsKeyTriggered(KeyR)) {
            StopSound(resultMusicPath);
            ChangeScene(Charge);
        }
        break;
    case Break:
        UpdateBreak();
        break;
    case Score:
        if (IsKeyTriggered(KeyT)) {
            StopSound(scoreMusicPath);
            ChangeScene(Title);
        }
        break;
    case Charge:
        UpdateCharge();
        break;
    default:
        break;
    }
}

// Switch to target and run its entry actions; switching to the running scene does nothing.
void ChangeScene(SceneId target) {
    if (currentScene == target) {
        return;
    }
    currentScene = target;
    switch (target) {
    case Title:
        PlaySound(titleMusicPath);
        break;
    case Charge:
        ResetChargeScene();
        if (roundCount == 5) {                  // the previous game was played to its end
            ResetForNewGame();
        }
        PlaySound(chargeSoundPath);
        break;
    case Break:
        ResetBreakScene();
        PlaySound(breakHitSoundPath);
        PlaySound(breakWindSoundPath);          // a second copy beside the charge sound
        break;
    case Result:
        PlaySound(resultMusicPath);
        break;
    case Score:
        scoreDigitsOrigin = {750, 400};
        break;
    default:
        break;
    }
}

// Back to the start values for a new game; the score is kept.
void ResetForNewGame() {
    scrollSpeed = 1.0f;
    spinSpeed = 0.01f;
    spinAngle = 0.0f;
    chargeRate = 3.0f;
    roundCount = 0;
}

// Shift a layer copy 3840 to the right once it has gone strictly past -1920.
void WrapLayer(Vector2& position) {
    constexpr float layerWrap = pictureWidth;
    if (position.x < -layerWrap) {
        position.x += layerWrap;
        position.x += layerWrap;
    }
}

// Count one update; after more than `holdUpdates` of them, step to the next of four frames.
void AdvanceAnimation(int32_t& counter, int32_t& frame, int32_t holdUpdates) {
    constexpr int32_t animationFrames = 4;
    counter += 1;
    if (counter > holdUpdates) {
        counter = 0;
        frame = (frame + 1) % animationFrames;
    }
}
