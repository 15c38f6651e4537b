// SPDX-License-Identifier: Zlib
// effects.h - brisk2D's particle effect runtime: effect files (docs/effects.md) of emitters,
// played as instances over the 2D picture. The framework hosts it (framework/effects.cpp); it
// reads files only through the two callbacks given at its start, and draws through the platform.
#pragma once
#include <cstdint>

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
int EffectRelease(int effect);                             // instances already playing it play on
int EffectPlay(int effect, float x, float y);              // instance handle; -1 past the capacity
int EffectLiveParticleCount();                             // particles alive in all instances
