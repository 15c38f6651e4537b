// SPDX-License-Identifier: Zlib
// game.h - the scene machine, the values the scenes share, and each scene's entry points.
//
// GameFrame is the framework's frame callback: it updates the current scene, then draws
// whatever scene is current after the update. ChangeScene is the only way to switch scenes.
#pragma once
#include <cstdint>
#include "framework/framework.h"

enum SceneId : int32_t {
    Title = 0,
    Result = 4,
    Break = 5,
    Startup = 6,                                // the start value only
    Score = 7,
    Charge = 8,
};

extern SceneId currentScene;

// Shared game values.
extern int32_t score;                           // 0..999,999,999, never reset
extern int32_t roundCount;                      // throws started in this game, 0..5
extern float scrollSpeed;                       // pixels per frame of the near layers
extern float spinSpeed;                         // added to spinAngle per frame
extern float spinAngle;                         // ball rotation, radians
extern float chargeRate;                        // taken off the countdown per frame
extern Vector2 scoreDigitsOrigin;               // right edge / top of the score digits

void GameFrame();
void UpdateScene();
void ChangeScene(SceneId target);
void ResetForNewGame();

// Helpers the two halves of a throw share.
void WrapLayer(Vector2& position);                       // the scrolling layers' wrap at -1920
void AdvanceAnimation(int32_t& counter, int32_t& frame, int32_t holdUpdates); // four-frame strips

// Charge scene.
void ResetChargeScene();
void UpdateCharge();
void DrawCharge();
extern float chargeTimer;                       // the countdown, 10000 on every entry
extern Vector2 chargeSkyPositions[2];           // far layer copies
extern Vector2 chargeFieldPositions[2];         // near layer copies
extern Vector2 rockPositions[2];
extern Vector2 treePositions[2];
extern Vector2 chargeBallPosition;
extern Vector2 chargeWindPositions[2];

// Break scene.
void ResetBreakScene();
void UpdateBreak();
void DrawBreak();
void AddScore();
constexpr int32_t targetCount = 7;
extern Vector2 breakSkyPositions[2];
extern Vector2 breakFieldPositions[2];
extern Vector2 breakBallPosition;
extern Vector2 targetPositions[targetCount];    // tested and drawn in index order

// Menu screens.
void DrawTitle();
void DrawResult();
void DrawScore();
