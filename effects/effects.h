// SPDX-License-Identifier: Zlib
// effects.h - brisk2D's particle effect runtime: effect files (docs/effects.md) of emitters,
// played as instances over the 2D picture. The framework hosts it (framework/effects.cpp); it
// reads files only through the two callbacks given at its start, and draws through the platform.
//
// An instance, once playing, can be stopped (at once, or letting its particles finish), paused,
// resumed, scaled and tinted; its position is set before it is drawn, each frame.
#pragma once
#include <cstdint>
#include "effects/format.h"

using EffectOpenCallback = int32_t (*)(const char* path);
using EffectSizeCallback = int64_t (*)(const char* path);
int EffectRuntimeStart(int capacity, EffectOpenCallback openFile, EffectSizeCallback fileSize);
void EffectSetResetOnModeChange(bool enabled);             // graphics reset on a screen mode change
void EffectRegisterDeviceLossHandlers();
void EffectSet2DScreen(int width, int height);
void EffectSetDepthTest(bool enabled);
void EffectSetDepthWrite(bool enabled);
int EffectRuntimeUpdate();                                 // -1 when not running
int EffectIsPlaying(int effect);                           // 0 while alive, -1 once finished
int EffectSetPosition(int effect, float x, float y, float depth);
int EffectBeginDraw();
int EffectDrawOne(int effect);
int EffectEndDraw();
int EffectRuntimeEnd();
// Effect files (docs/effects.md) are read only through the two callbacks given at the start.
int EffectLoad(const char* path);                          // loaded effect handle; -1 and a stderr line if not
// A definition held in memory (an editor's), its images read relative to path; as EffectLoad.
int EffectLoadDefinition(const char* path, const EffectDefinition& definition);
int EffectRelease(int effect);                             // instances already playing it play on
int EffectPlay(int effect, float x, float y);              // instance handle; -1 past the capacity
int EffectLiveParticleCount();                             // particles alive in all instances

// Control of a playing instance; each returns -1 when the handle is not a live instance.
int EffectStop(int effect, bool letFinish);                // at once, or no more births and end with the last particle
int EffectPause(int effect);                               // held as it is, still drawn
int EffectResume(int effect);
int EffectSetScale(int effect, float scale);               // sizes and distances from its position; 1 as made
int EffectSetTint(int effect, float red, float green, float blue, float alpha); // 0..1, multiply its colours
int EffectSetTimeScale(int effect, float scale);           // on top of the file's timeScale; 0 holds it
int EffectParticleCount(int effect);                       // its live particles
