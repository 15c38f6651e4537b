// SPDX-License-Identifier: Zlib
// stage.cpp - where the document plays: a background of a colour or an image of data/, the effect
// at a point (dragged with the mouse, or running round a circle to show trails) seen through the
// view's zoom and pan (stage_view.cpp), its own clock (pause, single steps, slow motion: the
// instance's time scale), a replay a moment after it ends, and the frame-time record. It plays the document from memory, never from a file of its own.
#include "tools/editor/editor.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include "effects/effects.h"
#include "framework/framework.h"
#include "platform/platform.h"

bool stagePaused = false;
int stageStepsWanted = 0;
float stageTimeScale = 1.0f;
bool stageCircling = false;
float backgroundColour[3] = {0.18f, 0.18f, 0.2f};
std::string backgroundImage;
bool stagePlayFailed = false;

static Vector2 stagePlace = {1300.0f, 640.0f};      // where the effect plays, or the circle's centre: clear of the panels
static float circleTurn = 0.0f;                     // radians round the circle
static float idleFrames = 0.0f;                     // effect frames since the last effect ended
static int loadedEffect = -1;                       // the runtime's copy of the document as last played
static std::vector<float> frameTimes, workTimes;

static Vector2 PicturePlace();

// Whatever plays is gone at once, looping or not.
static void StopEverything() {
    for (const PlayingEffect& entry : playingEffects) StopEffect(entry.handle, false);
    playingEffects.clear();
}

// The document as it is now, loaded from memory (its images relative to the file) and played.
void PlayOnStage() {
    StopEverything();
    idleFrames = 0.0f;
    EffectDefinition definition;
    stagePlayFailed = true;
    if (!CheckDocument(&definition)) return;
    if (loadedEffect != -1) EffectRelease(loadedEffect);
    loadedEffect = EffectLoadDefinition(documentPath.c_str(), definition);
    Vector2 place = PicturePlace();
    int handle = loadedEffect == -1 ? -1 : EffectPlay(loadedEffect, place.x, place.y);
    if (handle == -1) return;
    EffectSetScale(handle, stageZoom);
    playingEffects.push_back({handle, place});
    stagePlayFailed = false;
}

void MoveStageTo(float x, float y) { stagePlace = {x, y}; }

void StageEffectPlace(float* x, float* y) {
    constexpr float circleRadius = 250.0f;
    *x = stagePlace.x + (stageCircling ? circleRadius * std::cos(circleTurn) : 0.0f);
    *y = stagePlace.y + (stageCircling ? circleRadius * std::sin(circleTurn) : 0.0f);
}

// Where the effect is drawn in the picture, through the view's zoom and pan.
static Vector2 PicturePlace() {
    float x, y;
    StageEffectPlace(&x, &y);
    Vector2 place;
    StagePictureFromStage(x, y, &place.x, &place.y);
    return place;
}

// The image scaled to cover the whole screen, centred.
static void DrawBackgroundImage() {
    LoadTexture(backgroundImage);
    int width = 0, height = 0;
    if (PlatformGetImageSize(FindTexture(backgroundImage), &width, &height) == -1 || width == 0 || height == 0) return;
    float scale = std::max(static_cast<float>(pictureWidth) / width, static_cast<float>(pictureHeight) / height);
    DrawTextureEx(backgroundImage, {960.0f - width / 2.0f, 540.0f - height / 2.0f}, 0xFFFFFFFF, {0, 0, width, height},
                  {width / 2.0f, height / 2.0f}, {scale, scale}, 0.0f);
}

// How much effect time this frame holds, in frames: none while paused but for a step asked
// for, else the time scale's share.
static float FrameShare() {
    if (!stagePaused) return stageTimeScale;
    if (stageStepsWanted == 0) return 0.0f;
    --stageStepsWanted;
    return 1.0f;
}

void RunStageFrame() {
    constexpr float idleFramesBeforeReplay = 45.0f;
    constexpr float circleTurnPerFrame = 2.0f * 3.14159265f / 180.0f;   // once round in three seconds
    PlatformSetBackgroundColour(static_cast<int>(backgroundColour[0] * 255.0f + 0.5f),
                                static_cast<int>(backgroundColour[1] * 255.0f + 0.5f),
                                static_cast<int>(backgroundColour[2] * 255.0f + 0.5f), 255);
    PlatformClear();
    if (!backgroundImage.empty()) DrawBackgroundImage();
    float share = FrameShare();
    for (const PlayingEffect& entry : playingEffects) EffectSetTimeScale(entry.handle, share);
    if (stageCircling) circleTurn += circleTurnPerFrame * share;     // slow motion slows the trail too
    EffectRuntimeUpdate();
    idleFrames += share;
    for (auto entry = playingEffects.begin(); entry != playingEffects.end();) {
        if (EffectIsPlaying(entry->handle) != 0) {
            entry = playingEffects.erase(entry);
            continue;
        }
        entry->position = PicturePlace();
        EffectSetPosition(entry->handle, entry->position.x, entry->position.y, 0.0f);
        EffectSetScale(entry->handle, stageZoom);
        EffectBeginDraw();
        EffectDrawOne(entry->handle);
        EffectEndDraw();
        ++entry;
    }
    if (!playingEffects.empty()) idleFrames = 0.0f;
    if (playingEffects.empty() && !stagePlayFailed && idleFrames >= idleFramesBeforeReplay) PlayOnStage();
}

std::vector<std::string> DataImages() {
    std::vector<std::string> images;
    std::string data = PlatformResolvePath("data");
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(data, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->path().extension() != ".png") continue;
        images.push_back("data/" + std::filesystem::relative(entry->path(), data, error).generic_string());
    }
    std::sort(images.begin(), images.end());
    return images;
}

int StageParticleCount() { return CountEffectParticles(); }
int StagePlayingCount() { return static_cast<int>(playingEffects.size()); }

// Keeps the last four seconds at sixty frames a second.
void RecordFrameTime(float frameMilliseconds, float workMilliseconds) {
    constexpr size_t framesKept = 240;
    frameTimes.push_back(frameMilliseconds);
    workTimes.push_back(workMilliseconds);
    if (frameTimes.size() > framesKept) frameTimes.erase(frameTimes.begin());
    if (workTimes.size() > framesKept) workTimes.erase(workTimes.begin());
}

const std::vector<float>& FrameTimes() { return frameTimes; }
const std::vector<float>& WorkTimes() { return workTimes; }
