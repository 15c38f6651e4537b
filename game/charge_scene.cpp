// SPDX-License-Identifier: Zlib
// charge_scene.cpp - the first half of a throw: the countdown runs while Space raises the shared
// speeds; once it is over the ball rolls right with its wind, and leaving the screen ends the
// charge and enters the Break scene.
#include <cmath>
#include "game/assets.h"
#include "game/game.h"

static const AssetPath& skyPath = skyImage;
static const AssetPath& fieldPath = fieldImage;
static const AssetPath& rockPath = rockImage;
static const AssetPath& treePath = treeImage;
static const AssetPath& ballPath = ballImage;
static const AssetPath& mashEffectPath = mashEffectImage;
static const AssetPath& mashPromptPath = mashPromptImage;
static const AssetPath& windPath = windImage;

static const SpriteRect decorRect = {0, 0, 512, 720};
static const Vector2 decorAnchor = {512, 720};  // bottom-right corner stays put when scaled
static const Vector2 decorScale = {0.5f, 0.5f};
static const SpriteRect ballRect = {0, 0, 256, 256};
static const Vector2 ballAnchor = {128, 128};   // turns about its centre
static const Vector2 mashEffectPosition = {704, 100};
static const Vector2 mashPromptPosition = {704, 200};
static const SpriteRect mashPromptRect = {0, 0, 512, 256};
static const Vector2 mashPromptAnchor = {256, 128};
static const Vector2 noAnchor = {0, 0};
static const Vector2 unitScale = {1, 1};
static const Color opaqueWhite = 0xFFFFFFFF;

constexpr float chargeStart = 10000.0f;         // the countdown on every entry
constexpr float ballSpeed = 5.0f;               // pixels per update once the countdown is over
constexpr float screenWidth = pictureWidth;
constexpr float layerSlowdown = 1.5f;           // the sky moves slower than the ground
constexpr int32_t chargeWindFrameUpdates = 20;  // wind frame advances after 21 updates
constexpr int32_t mashFrameUpdates = 5;         // hammering frame advances after 6 updates
constexpr int32_t cellSize = 512;

float chargeTimer = chargeStart;
Vector2 chargeSkyPositions[2] = {{0, 0}, {screenWidth, 0}};
Vector2 chargeFieldPositions[2] = {{0, 0}, {screenWidth, 0}};
Vector2 rockPositions[2] = {{100, 55}, {2820, 55}};
Vector2 treePositions[2] = {{680, 30}, {1870, 30}};
Vector2 chargeBallPosition = {0, 412};
Vector2 chargeWindPositions[2] = {{-300, 284}, {-475, 284}};
int32_t chargeWindCounter = 0;
int32_t chargeWindFrame = 0;
SpriteRect chargeWindRect = {0, 0, 512, 512};
int32_t mashEffectCounter = 0;
int32_t mashEffectFrame = 0;
SpriteRect mashEffectRect = {0, 0, 512, 512};
float promptWobbleAngle = 0.0f;                 // degrees; rises on every draw

// Entry: countdown, ball and wind back to their start; everything else carries over.
void ResetChargeScene() {
    chargeTimer = chargeStart;
    chargeWindPositions[0].x = -300;
    chargeWindPositions[1].x = -475;
    chargeBallPosition.x = 0;
}

// One frame of the charge: animate, scroll, count down, read Space, roll the ball.
void UpdateCharge() {
    AdvanceAnimation(chargeWindCounter, chargeWindFrame, chargeWindFrameUpdates);
    spinAngle += spinSpeed;

    // Scroll and count down with the speeds from before this frame's Space press.
    for (int i = 0; i < 2; ++i) {
        chargeFieldPositions[i].x -= scrollSpeed;
        rockPositions[i].x -= scrollSpeed;
        treePositions[i].x -= scrollSpeed;
        chargeSkyPositions[i].x -= scrollSpeed / layerSlowdown;
    }
    chargeTimer -= chargeRate;

    if (IsKeyTriggered(KeySpace)) {
        scrollSpeed += 1.0f;
        spinSpeed = static_cast<float>(static_cast<double>(spinSpeed) + 0.01);
        chargeRate += 1.0f;
    }

    for (int i = 0; i < 2; ++i) {
        WrapLayer(chargeSkyPositions[i]);
        WrapLayer(chargeFieldPositions[i]);
        WrapLayer(rockPositions[i]);
        WrapLayer(treePositions[i]);
    }

    if (chargeTimer <= 0) {
        chargeBallPosition.x += ballSpeed;
        chargeWindPositions[0].x += ballSpeed;
        chargeWindPositions[1].x += ballSpeed;
    }
    if (chargeBallPosition.x > screenWidth) {
        roundCount += 1;
        ChangeScene(Break);                     // the animation below still runs this call
    }

    AdvanceAnimation(mashEffectCounter, mashEffectFrame, mashFrameUpdates);
    mashEffectRect = {mashEffectFrame * cellSize, 0, mashEffectFrame * cellSize + cellSize, cellSize};
    chargeWindRect = {chargeWindFrame * cellSize, 0, chargeWindFrame * cellSize + cellSize, cellSize};
}

// Draw the landscape, the ball, and the prompt while counting down or the wind while rolling.
void DrawCharge() {
    promptWobbleAngle += 5.0f;
    // The wobble uses 3.14 rather than pi, in double precision.
    const float promptRotation =
        static_cast<float>(std::sin(static_cast<double>(promptWobbleAngle) * 3.14 / 180.0) * 0.25);

    DrawTexture(skyPath, chargeSkyPositions[0]);
    DrawTexture(skyPath, chargeSkyPositions[1]);
    DrawTexture(fieldPath, chargeFieldPositions[0]);
    DrawTexture(fieldPath, chargeFieldPositions[1]);
    DrawTextureEx(rockPath, rockPositions[0], opaqueWhite, decorRect, decorAnchor, decorScale, 0.0f);
    DrawTextureEx(rockPath, rockPositions[1], opaqueWhite, decorRect, decorAnchor, decorScale, 0.0f);
    DrawTextureEx(treePath, treePositions[0], opaqueWhite, decorRect, decorAnchor, decorScale, 0.0f);
    DrawTextureEx(treePath, treePositions[1], opaqueWhite, decorRect, decorAnchor, decorScale, 0.0f);
    DrawTextureEx(ballPath, chargeBallPosition, opaqueWhite, ballRect, ballAnchor, unitScale, spinAngle);

    // At exactly 0 both the prompt and the wind show.
    if (chargeTimer >= 0) {
        DrawTextureEx(mashEffectPath, mashEffectPosition, opaqueWhite, mashEffectRect, noAnchor, unitScale, 0.0f);
        DrawTextureEx(mashPromptPath, mashPromptPosition, opaqueWhite, mashPromptRect, mashPromptAnchor, unitScale,
                      promptRotation);
    }
    if (chargeTimer <= 0) {
        DrawTextureEx(windPath, chargeWindPositions[0], opaqueWhite, chargeWindRect, noAnchor, unitScale, 0.0f);
        DrawTextureEx(windPath, chargeWindPositions[1], opaqueWhite, chargeWindRect, noAnchor, unitScale, 0.0f);
    }
}
