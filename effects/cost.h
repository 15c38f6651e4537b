// SPDX-License-Identifier: Zlib
// effects/cost.h - an upper bound of what one instance of an effect costs a frame, known from its
// definition before it plays, and the limits the runtime holds effects to (docs/effects.md).
#pragma once
#include <vector>
#include "effects/format.h"
#include "platform/picture.h"

struct EffectCost {
    double particles;                       // most alive at once, within the capacity
    double pixels;                          // most pixels their quads cover in one frame
    double warmupWork;                      // particles times steps played at once by the warm-up
};

// A frame on the CPU fills some 12 million pixels at 60 fps on a small machine; an effect may take
// a third of that, so two at their limit and the game's own picture still fit in a frame.
constexpr double effectMostFramePixels = 4.0 * pictureWidth * pictureHeight;
// Among all the effects of a frame, quads past this many pixels are left out of it.
constexpr double effectsMostFramePixels = 2 * effectMostFramePixels;
// The warm-up is played within one frame: at most this many particle steps.
constexpr double effectMostWarmupWork = 1e6;

// The bound for an effect whose emitters' images are heightPerWidth tall for their width (1 for
// the soft dot; missing entries count as 1), with capacity particles at most.
EffectCost FrameCost(const EffectDefinition& effect, const std::vector<double>& heightPerWidth, int capacity);

extern EffectCost effectLoadCost;           // of the effect last loaded, or refused for its cost
extern double framePixelsLeft;              // of this frame's drawing among all effects
