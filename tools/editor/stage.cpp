// stage.cpp - where the document plays: a background of a colour or an image of data/, the effect
// at a point (dragged with the mouse, or running round a circle to show trails), its own clock
// (pause, single steps, slow motion), a replay a moment after it ends, and the frame-time record.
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

static Vector2 stagePlace = {960.0f, 540.0f};       // where the effect plays, or the circle's centre
static float circleTurn = 0.0f;                     // radians round the circle
static float clockShare = 0.0f;                     // effect frames owed to the clock, below one
static int idleFrames = 0;                          // effect frames since the last effect ended
static std::vector<float> frameTimes, workTimes;

// Whatever plays is gone at once, looping or not.
static void StopEverything() {
    for (const PlayingEffect& entry : playingEffects) StopEffect(entry.handle, false);
    playingEffects.clear();
}

void PlayOnStage() {
    StopEverything();
    idleFrames = 0;
    stagePlayFailed = !WriteWorkingCopy();
    if (stagePlayFailed) return;
    ForgetEffect(WorkingCopyPath());
    stagePlayFailed = PlayEffect(WorkingCopyPath(), stagePlace) == -1;
}

void MoveStageTo(float x, float y) { stagePlace = {x, y}; }

// Where the effect is now: the place, or a point of the circle round it.
static Vector2 EffectPlace() {
    constexpr float circleRadius = 300.0f;
    if (!stageCircling) return stagePlace;
    return {stagePlace.x + circleRadius * std::cos(circleTurn), stagePlace.y + circleRadius * std::sin(circleTurn)};
}

// The image scaled to cover the whole screen, centred.
static void DrawBackgroundImage() {
    LoadTexture(backgroundImage);
    int width = 0, height = 0;
    if (PlatformGetImageSize(FindTexture(backgroundImage), &width, &height) == -1 || width == 0 || height == 0) return;
    float scale = std::max(1920.0f / width, 1080.0f / height);
    DrawTextureEx(backgroundImage, {960.0f - width / 2.0f, 540.0f - height / 2.0f}, 0xFFFFFFFF, {0, 0, width, height},
                  {width / 2.0f, height / 2.0f}, {scale, scale}, 0.0f);
}

// One frame of effect time: the circle turns with it, so slow motion slows the trail too.
static void AdvanceOneFrame() {
    constexpr float circleTurnsPerFrame = 2.0f * 3.14159265f / 180.0f;   // once round in three seconds
    if (stageCircling) circleTurn += circleTurnsPerFrame;
    EffectRuntimeUpdate();
    ++idleFrames;
}

// How many effect frames this shown frame advances: the steps asked for while paused, else the
// time scale's share (a quarter is one frame in four).
static int FramesToAdvance() {
    constexpr int mostFramesPerFrame = 8;
    if (stagePaused) {
        int steps = stageStepsWanted;
        stageStepsWanted = 0;
        return steps;
    }
    clockShare += stageTimeScale;
    int frames = std::min(static_cast<int>(clockShare), mostFramesPerFrame);
    clockShare -= static_cast<float>(static_cast<int>(clockShare));
    return frames;
}

void RunStageFrame() {
    constexpr int idleFramesBeforeReplay = 45;
    PlatformSetBackgroundColour(static_cast<int>(backgroundColour[0] * 255.0f + 0.5f),
                                static_cast<int>(backgroundColour[1] * 255.0f + 0.5f),
                                static_cast<int>(backgroundColour[2] * 255.0f + 0.5f), 255);
    PlatformClear();
    if (!backgroundImage.empty()) DrawBackgroundImage();
    for (int frames = FramesToAdvance(); frames > 0; --frames) AdvanceOneFrame();
    for (auto entry = playingEffects.begin(); entry != playingEffects.end();) {
        if (EffectIsPlaying(entry->handle) != 0) {
            entry = playingEffects.erase(entry);
            continue;
        }
        entry->position = EffectPlace();
        EffectSetPosition(entry->handle, entry->position.x, entry->position.y, 0.0f);
        EffectBeginDraw();
        EffectDrawOne(entry->handle);
        EffectEndDraw();
        ++entry;
    }
    if (!playingEffects.empty()) idleFrames = 0;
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
