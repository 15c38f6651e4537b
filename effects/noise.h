// SPDX-License-Identifier: Zlib
// effects/noise.h - smooth random noise for the turbulence: a field of values that change gently
// from place to place and over time, the same for the same seed wherever and whenever asked.
#pragma once
#include <cstdint>

// The field's value at (x, y, z), -1..1; one unit is the distance between its random values, so
// neighbours closer than that are alike. Different seeds give unrelated fields.
float SmoothNoise(uint32_t seed, float x, float y, float z);
