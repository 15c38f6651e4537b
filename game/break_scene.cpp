// SPDX-License-Identifier: Zlib
// break_scene.cpp - the second half of a throw: seven targets stream in from the right, break
// once the ball's right edge reaches them and earn points every frame they are drawn broken;
// the throw ends when the last target reaches the left edge.
#include "game/assets.h"
#include "game/game.h"

static const AssetPath& skyPath = skyImage;
static const AssetPath& fieldPath = fieldImage;
static const AssetPath& ballPath = ballImage;
static const AssetPath& windPath = windImage;
static const AssetPath& targetPath = targetImage;
static const AssetPath& brokenTargetPath = brokenTargetImage;
static const AssetPath& hitEffectPath = hitEffectImage;
static const AssetPath& breakHitSoundPath = hitSound;
static const AssetPath& breakWindSoundPath = windSound;

static const SpriteRect ballRect = {0, 0, 256, 256};
static const Vector2 ballAnchor = {128, 128};
static const Vector2 noAnchor = {0, 0};
static const Vector2 unitScale = {1, 1};
static const Color opaqueWhite = 0xFFFFFFFF;

constexpr float screenWidth = pictureWidth;
constexpr float layerSlowdown = 1.5f;
constexpr float ballSpeed = 3.0f;
constexpr float targetSpeed = 30.0f;
constexpr float ballWidth = 256.0f;             // reach is the ball's right edge
constexpr float targetSlack = 3.0f;             // a target breaks this close to the reach
constexpr float targetSpacing = 2000.0f;
constexpr float targetTop = 190.0f;
constexpr int32_t hitFrameUpdates = 10;         // hit frame advances after 11 updates
constexpr int32_t windFrameUpdates = 20;        // wind frame advances after 21 updates
constexpr int32_t lastRound = 4;                // more throws than this end the game
constexpr int32_t pointsPerTarget = 100;
constexpr int32_t maxScore = 999999999;

Vector2 breakSkyPositions[2] = {{0, 0}, {screenWidth, 0}};
Vector2 breakFieldPositions[2] = {{0, 0}, {screenWidth, 0}};
Vector2 breakBallPosition = {-100, 412};
Vector2 breakWindPositions[2] = {{-400, 284}, {-650, 284}};
Vector2 targetPositions[targetCount] = {{1920, 190},  {3920, 190},  {5920, 190},  {7920, 190},
                                        {9920, 190}, {11920, 190}, {13920, 190}};
int32_t hitAnimCounter = 0;
int32_t hitAnimFrame = 0;
SpriteRect brokenTargetRect = {0, 0, 256, 512};
SpriteRect hitEffectRect = {0, 0, 512, 512};
int32_t breakWindCounter = 0;
int32_t breakWindFrame = 0;
SpriteRect breakWindRect = {0, 0, 512, 512};

// Entry: targets, ball and wind to their starting positions; everything else carries over.
void ResetBreakScene() {
    for (int i = 0; i < targetCount; ++i) {
        targetPositions[i] = {screenWidth + targetSpacing * static_cast<float>(i), targetTop};
    }
    breakBallPosition = {-100, 412};
    breakWindPositions[0].x = -400;
    breakWindPositions[1].x = -650;
}

// One frame of the break: animate, scroll, move ball and targets, end the throw at the left edge.
void UpdateBreak() {
    AdvanceAnimation(hitAnimCounter, hitAnimFrame, hitFrameUpdates);
    AdvanceAnimation(breakWindCounter, breakWindFrame, windFrameUpdates);
    spinAngle += spinSpeed;

    for (int i = 0; i < 2; ++i) {
        breakSkyPositions[i].x -= scrollSpeed / layerSlowdown;
        breakFieldPositions[i].x -= scrollSpeed;
    }
    if (breakBallPosition.x < screenWidth) {
        breakBallPosition.x += ballSpeed;
        breakWindPositions[0].x += ballSpeed;
        breakWindPositions[1].x += ballSpeed;
    }
    for (int i = 0; i < 2; ++i) {
        WrapLayer(breakSkyPositions[i]);
        WrapLayer(breakFieldPositions[i]);
    }
    for (Vector2& target : targetPositions) {
        target.x -= targetSpeed;
    }

    if (targetPositions[targetCount - 1].x <= 0) {
        StopSound(breakHitSoundPath);
        StopSound(breakWindSoundPath);          // both copies of the wind
        ChangeScene(roundCount > lastRound ? Result : Charge);
    }

    hitEffectRect = {hitAnimFrame * 512, 0, hitAnimFrame * 512 + 512, 512};
    brokenTargetRect = {hitAnimFrame * 256, 0, hitAnimFrame * 256 + 256, 512};
    breakWindRect = {breakWindFrame * 512, 0, breakWindFrame * 512 + 512, 512};
}

// Draw the scene; every target drawn broken earns its points in this frame.
void DrawBreak() {
    DrawTexture(skyPath, breakSkyPositions[0]);
    DrawTexture(skyPath, breakSkyPositions[1]);
    DrawTexture(fieldPath, breakFieldPositions[0]);
    DrawTexture(fieldPath, breakFieldPositions[1]);
    DrawTextureEx(ballPath, breakBallPosition, opaqueWhite, ballRect, ballAnchor, unitScale, spinAngle);
    DrawTextureEx(windPath, breakWindPositions[0], opaqueWhite, breakWindRect, noAnchor, unitScale, 0.0f);
    DrawTextureEx(windPath, breakWindPositions[1], opaqueWhite, breakWindRect, noAnchor, unitScale, 0.0f);

    for (const Vector2& target : targetPositions) {
        const float reach = breakBallPosition.x + ballWidth;
        const float front = target.x - targetSlack;
        if (front > reach) {
            DrawTexture(targetPath, target);
        } else {
            DrawTextureEx(brokenTargetPath, target, opaqueWhite, brokenTargetRect, noAnchor, unitScale, 0.0f);
            DrawTextureEx(hitEffectPath, target, opaqueWhite, hitEffectRect, noAnchor, unitScale, 0.0f);
            AddScore();
        }
    }
}

// 100 points for one broken target in one frame, kept within 0..999,999,999.
void AddScore() {
    score += pointsPerTarget;
    if (score > maxScore) {
        score = maxScore;
    } else if (score < 0) {
        score = 0;
    }
}
