// SPDX-License-Identifier: Zlib
// effects/curves.h - values over a particle's life: keys at chosen shares of the life, each
// blending into the next by its easing. Shared by the simulation (speed) and the drawing (size,
// colour, opacity).
#pragma once
#include <vector>
#include "effects/format.h"

// The share of the way from one key to the next, 0..1, shaped by the first key's easing.
float Eased(EffectEase ease, float share);
// The curve's value at t (0..1 of the life): the first key's before it, the last key's after it.
// An empty curve is held at whenEmpty.
float CurveAt(const std::vector<CurveKey>& keys, float t, float whenEmpty);
EffectColour ColourAt(const std::vector<ColourKey>& keys, float t);
