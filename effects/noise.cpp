// SPDX-License-Identifier: Zlib
// effects/noise.cpp - value noise: a random value at each whole-numbered point of space, hashed
// from the point and the seed (nothing stored), blended between the eight points round a place
// with a curve whose slope is zero at the points, so the field has no creases.
#include "effects/noise.h"
#include <algorithm>
#include <cmath>

namespace {

// A random value -1..1 for one point of the lattice.
float LatticeValue(uint32_t seed, int32_t x, int32_t y, int32_t z) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<uint32_t>(y) * 0xD8163841u) ^
                 (static_cast<uint32_t>(z) * 0xCB1AB31Fu);
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

// 6t^5 - 15t^4 + 10t^3: from 0 to 1 with no slope, and no bend, at either end.
float Blend(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Mix(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Far places are held at the edge of what the lattice's whole numbers reach.
float SmoothNoise(uint32_t seed, float x, float y, float z) {
    constexpr float farthest = 1e9f;
    x = std::clamp(x, -farthest, farthest);
    y = std::clamp(y, -farthest, farthest);
    z = std::clamp(z, -farthest, farthest);
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy), iz = static_cast<int32_t>(fz);
    float u = Blend(x - fx), v = Blend(y - fy), w = Blend(z - fz);
    auto row = [&](int32_t dy, int32_t dz) {
        return Mix(LatticeValue(seed, ix, iy + dy, iz + dz), LatticeValue(seed, ix + 1, iy + dy, iz + dz), u);
    };
    return Mix(Mix(row(0, 0), row(1, 0), v), Mix(row(0, 1), row(1, 1), v), w);
}
