// SPDX-License-Identifier: Zlib
// quad_spans.cpp - the inner loops of the quad rasteriser: one row's run of pixels filtered from the
// texture, tinted and blended over the target. Eight pixels at a time with AVX2 where the processor
// has it (each pixel's two pairs of texels loaded, filtered with byte multiply-adds), else two at a
// time with SSE2. Texels are premultiplied by their alpha, so the tint is one multiply per channel;
// the blend is SDL's: colour + target * (255 - alpha) / 255 (alpha likewise), or for additive
// colour + target, saturated, the target's alpha kept. Divisions by 255 truncate, as SDL's do.
#include <immintrin.h>
#include <algorithm>
#include "platform/images/quad_raster.h"

#define WIDE_TARGET __attribute__((target("avx2")))

constexpr int narrowWeightShift = 7;        // SSE2 weights of 7 bits keep signed products in 16-bit lanes
constexpr int wideWeightShift = 6;          // AVX2 weights of 6 bits fit signed bytes
constexpr short divide255 = static_cast<short>(0x8081); // x / 255 = (x * 0x8081) >> 23 for 16-bit x

static bool wideSpans = __builtin_cpu_supports("avx2");

// The tint folded into one multiplier per channel of premultiplied texels.
Uint64 QuadRowScale(const Uint16 tint[4]) {
    Uint64 alpha = tint[3];
    return tint[0] * alpha / 255 | (tint[1] * alpha / 255) << 16 | (tint[2] * alpha / 255) << 32 | alpha << 48;
}

// Only on a processor that has AVX2.
bool SetWideQuadSpans(bool wide) {
    wideSpans = wide && __builtin_cpu_supports("avx2");
    return wideSpans;
}

const char* QuadSpanPath() { return wideSpans ? "AVX2, eight pixels at a time, texels loaded without gathers" : "SSE2, two pixels at a time"; }

// ---- SSE2, two pixels at a time ----------------------------------------------------------------

// floor(x / 255) in each 16-bit lane.
static inline __m128i Divide255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(divide255)), 7); }

// The bilinear sample at 16.16 bordered texel coordinates (s, t): blue, green, red, alpha in lanes 0..3.
static inline __m128i Sample(const Uint32* texels, int stride, int s, int t) {
    const __m128i zero = _mm_setzero_si128();
    constexpr int fraction = (1 << narrowWeightShift) - 1, shift = 16 - narrowWeightShift;
    const Uint32* at = texels + (t >> 16) * stride + (s >> 16);
    __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
    __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + stride)), zero);
    __m128i down = _mm_set1_epi16(static_cast<short>((t >> shift) & fraction));
    __m128i across = _mm_set1_epi16(static_cast<short>((s >> shift) & fraction));
    __m128i column = _mm_add_epi16(upper, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(lower, upper), down), narrowWeightShift));
    __m128i next = _mm_srli_si128(column, 8);
    return _mm_add_epi16(column, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(next, column), across), narrowWeightShift));
}

// Tints two premultiplied samples (lanes 0..3 and 4..7) and blends them over two target pixels.
template <bool additive>
static inline __m128i Blend(__m128i samples, __m128i scale, __m128i target) {
    const __m128i zero = _mm_setzero_si128(), alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    __m128i colour = Divide255(_mm_mullo_epi16(samples, scale));
    if (additive) return _mm_adds_epu8(_mm_packus_epi16(_mm_andnot_si128(alphaLanes, colour), zero), target);
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(colour, 0xFF), 0xFF);
    __m128i kept = Divide255(_mm_mullo_epi16(_mm_unpacklo_epi8(target, zero), _mm_sub_epi16(_mm_set1_epi16(255), alpha)));
    return _mm_packus_epi16(_mm_add_epi16(colour, kept), zero);
}

// Per-channel multipliers of premultiplied texels from two tints (16-bit lanes): colour * alpha / 255, and alpha.
static inline __m128i NarrowScale(__m128i tint) {
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tint, 0xFF), 0xFF);
    return Divide255(_mm_mullo_epi16(tint, _mm_or_si128(alpha, alphaLanes)));
}

// One row, two pixels at a time; an odd last pixel alone.
template <bool additive>
static void NarrowRow(const QuadRows& rows, const QuadRow& row) {
    const QuadTexels& texture = *rows.texture;
    const int stride = texture.width + 2;
    const int lastS = ((texture.width + 1) << 16) - 1, lastT = ((texture.height + 1) << 16) - 1;
    const Uint32* texels = texture.texels.data();
    // Unsigned steps wrap instead of overflowing one past the span's end.
    Uint32 s = static_cast<Uint32>(row.s), t = static_cast<Uint32>(row.t);
    const Uint32 sStep = static_cast<Uint32>(rows.sStep), tStep = static_cast<Uint32>(rows.tStep);
    __m128i scale = _mm_set1_epi64x(static_cast<long long>(rows.scale));
    __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.colour));
    const __m128i colourStep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.colourStep));
    const __m128i kept = _mm_set1_epi32(static_cast<int>(rows.keptBits));
    for (int x = 0; x < row.count; x += 2) {
        bool pair = x + 1 < row.count;
        int s1 = std::clamp(static_cast<int>(s), 0, lastS), t1 = std::clamp(static_cast<int>(t), 0, lastT);
        s += sStep, t += tStep;
        int s2 = std::clamp(static_cast<int>(s), 0, lastS), t2 = std::clamp(static_cast<int>(t), 0, lastT);
        s += sStep, t += tStep;
        if (rows.varying) {
            __m128i second = _mm_add_epi32(colour, colourStep);
            __m128i tint = _mm_packs_epi32(_mm_srai_epi32(colour, 16), _mm_srai_epi32(second, 16));
            scale = NarrowScale(_mm_min_epi16(_mm_max_epi16(tint, _mm_setzero_si128()), _mm_set1_epi16(255)));
            colour = _mm_add_epi32(second, colourStep);
        }
        __m128i samples = _mm_unpacklo_epi64(Sample(texels, stride, s1, t1), Sample(texels, stride, s2, t2));
        Uint32* out = row.pixels + x;
        __m128i target = pair ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)) : _mm_cvtsi32_si128(static_cast<int>(*out));
        __m128i result = _mm_and_si128(Blend<additive>(samples, scale, target), kept);
        if (pair) _mm_storel_epi64(reinterpret_cast<__m128i*>(out), result);
        else *out = static_cast<Uint32>(_mm_cvtsi128_si32(result));
    }
}

// Every row of the piece, one by one.
template <bool additive>
static void NarrowRows(const QuadRows& rows) {
    for (int r = 0; r < rows.rowCount; ++r) NarrowRow<additive>(rows, rows.rows[r]);
}

// ---- AVX2, eight pixels at a time ---------------------------------------------------------------
// A pixel's channels sit in four 16-bit lanes, pixels 0..3 in one register and 4..7 in another.

// floor(x / 255) in each 16-bit lane.
WIDE_TARGET static inline __m256i Divide255(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(divide255)), 7);
}

// One 16-bit lane per pixel, 0..255, from 16.16 colour lanes.
WIDE_TARGET static inline __m256i WholeChannel(__m256i fixed) {
    const __m256i brightest = _mm256_set1_epi32((255 << 16) | 0xFFFF);
    return _mm256_srli_epi32(_mm256_min_epi32(_mm256_max_epi32(fixed, _mm256_setzero_si256()), brightest), 16);
}

// Per-channel multipliers of premultiplied texels for eight pixels of tints from colour lanes (blue,
// green, red, alpha): colour * alpha / 255 and alpha, four 16-bit lanes a pixel, pixels 0..3 in *first.
WIDE_TARGET static inline void WideScales(const __m256i colour[4], __m256i* first, __m256i* second) {
    __m256i alpha = WholeChannel(colour[3]), scaled[3];
    for (int c = 0; c < 3; ++c)
        scaled[c] = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(WholeChannel(colour[c]), alpha),
                                                         _mm256_set1_epi32(0x8081)), 23);
    __m256i blueGreen = _mm256_or_si256(scaled[0], _mm256_slli_epi32(scaled[1], 16));
    __m256i redAlpha = _mm256_or_si256(scaled[2], _mm256_slli_epi32(alpha, 16));
    __m256i low = _mm256_unpacklo_epi32(blueGreen, redAlpha), high = _mm256_unpackhi_epi32(blueGreen, redAlpha);
    *first = _mm256_permute2x128_si256(low, high, 0x20);
    *second = _mm256_permute2x128_si256(low, high, 0x31);
}

// Filters four pixels from their upper and lower pairs of texels (channels interleaved byte by byte),
// with weights across in bytes and down in 16-bit lanes scaled by 512.
WIDE_TARGET static inline __m256i Filter(__m256i upper, __m256i lower, __m256i across, __m256i down) {
    __m256i top = _mm256_maddubs_epi16(upper, across), bottom = _mm256_maddubs_epi16(lower, across);
    __m256i mixed = _mm256_add_epi16(top, _mm256_mulhrs_epi16(_mm256_sub_epi16(bottom, top), down));
    return _mm256_srli_epi16(mixed, wideWeightShift);
}

// Blends four tinted, premultiplied pixels (16-bit lanes) over four target pixels (16-bit lanes).
WIDE_TARGET static inline __m256i Over(__m256i colour, __m256i target) {
    const __m256i spreadAlpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                                 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    __m256i alpha = _mm256_shuffle_epi8(colour, spreadAlpha);
    return _mm256_add_epi16(colour, Divide255(_mm256_mullo_epi16(target, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha))));
}

// The texel pairs at four texel places, lowest place first.
WIDE_TARGET static inline __m256i PairsAt(const Uint64* pairs, const int* place) {
    __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + place[0]));
    low = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(pairs + place[1])));
    __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + place[2]));
    high = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(high), reinterpret_cast<const double*>(pairs + place[3])));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Every row of the piece, eight pixels at a time, the constants held across rows; the last eight
// masked where the row ends.
template <bool additive>
WIDE_TARGET static void WideRows(const QuadRows& rows) {
    const QuadTexels& texture = *rows.texture;
    const int stride = texture.width + 2;
    const Uint64* texels = texture.pairs.data();
    const Uint64* lowerTexels = texture.pairs.data() + stride;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), zero = _mm256_setzero_si256();
    const __m256i lastS = _mm256_set1_epi32(((texture.width + 1) << 16) - 1);
    const __m256i lastT = _mm256_set1_epi32(((texture.height + 1) << 16) - 1);
    const __m256i strides = _mm256_set1_epi32(stride), fraction = _mm256_set1_epi32((1 << wideWeightShift) - 1);
    const __m256i whole = _mm256_set1_epi32(1 << wideWeightShift);
    const __m256i firstHalf = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), secondHalf = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    const __m256i alphaLanes = _mm256_set1_epi64x(static_cast<long long>(0xFFFFull << 48));
    const __m256i kept = _mm256_set1_epi32(static_cast<int>(rows.keptBits));
    const __m256i sLanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(rows.sStep));
    const __m256i tLanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(rows.tStep));
    const __m256i sJump = _mm256_set1_epi32(static_cast<int>(static_cast<Uint32>(rows.sStep) * 8u));
    const __m256i tJump = _mm256_set1_epi32(static_cast<int>(static_cast<Uint32>(rows.tStep) * 8u));
    __m256i colour[4], colourLanes[4], colourJump[4];
    __m256i firstScale = _mm256_set1_epi64x(static_cast<long long>(rows.scale)), secondScale = firstScale;
    for (int c = 0; rows.varying && c < 4; ++c) {
        colourLanes[c] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(rows.colourStep[c]));
        colourJump[c] = _mm256_set1_epi32(static_cast<int>(static_cast<Uint32>(rows.colourStep[c]) * 8u));
    }
    for (int r = 0; r < rows.rowCount; ++r) {
        const QuadRow& row = rows.rows[r];
        __m256i s = _mm256_add_epi32(_mm256_set1_epi32(row.s), sLanes), t = _mm256_add_epi32(_mm256_set1_epi32(row.t), tLanes);
        for (int c = 0; rows.varying && c < 4; ++c) colour[c] = _mm256_add_epi32(_mm256_set1_epi32(row.colour[c]), colourLanes[c]);
        for (int x = 0; x < row.count; x += 8) {
            __m256i cs = _mm256_min_epi32(_mm256_max_epi32(s, zero), lastS);
            __m256i ct = _mm256_min_epi32(_mm256_max_epi32(t, zero), lastT);
            s = _mm256_add_epi32(s, sJump);
            t = _mm256_add_epi32(t, tJump);
            if (rows.varying) {
                WideScales(colour, &firstScale, &secondScale);
                for (int c = 0; c < 4; ++c) colour[c] = _mm256_add_epi32(colour[c], colourJump[c]);
            }
            __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(ct, 16), strides), _mm256_srli_epi32(cs, 16));
            // Each pixel's two pairs of texels (a texel and its right-hand neighbour, interleaved), loaded
            // one by one: AMD's gather instructions cost more than the plain loads they stand for.
            alignas(32) int place[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(place), at);
            __m256i upper0 = PairsAt(texels, place), upper1 = PairsAt(texels, place + 4);
            __m256i lower0 = PairsAt(lowerTexels, place), lower1 = PairsAt(lowerTexels, place + 4);
            __m256i any = _mm256_or_si256(_mm256_or_si256(upper0, upper1), _mm256_or_si256(lower0, lower1));
            if (_mm256_testz_si256(any, alphaLanes)) continue;  // all clear: the target stays as it is
            int left = row.count - x;
            __m256i mask = left >= 8 ? lane : _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);  // only used when left < 8
            int* out = reinterpret_cast<int*>(row.pixels + x);
            __m256i target = left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out)) : _mm256_maskload_epi32(out, mask);
            __m256i across = _mm256_and_si256(_mm256_srli_epi32(cs, 16 - wideWeightShift), fraction);
            across = _mm256_or_si256(_mm256_sub_epi32(whole, across), _mm256_slli_epi32(across, 8));
            across = _mm256_or_si256(across, _mm256_slli_epi32(across, 16));
            __m256i down = _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(ct, 16 - wideWeightShift), fraction), 15 - wideWeightShift);
            down = _mm256_or_si256(down, _mm256_slli_epi32(down, 16));
            __m256i first = Filter(upper0, lower0, _mm256_permutevar8x32_epi32(across, firstHalf),
                                   _mm256_permutevar8x32_epi32(down, firstHalf));
            __m256i second = Filter(upper1, lower1, _mm256_permutevar8x32_epi32(across, secondHalf),
                                    _mm256_permutevar8x32_epi32(down, secondHalf));
            first = Divide255(_mm256_mullo_epi16(first, firstScale));
            second = Divide255(_mm256_mullo_epi16(second, secondScale));
            __m256i result;
            if (additive) {
                __m256i colours = _mm256_packus_epi16(_mm256_andnot_si256(alphaLanes, first), _mm256_andnot_si256(alphaLanes, second));
                result = _mm256_adds_epu8(_mm256_permute4x64_epi64(colours, 0xD8), target);
            } else {
                first = Over(first, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(target)));
                second = Over(second, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(target, 1)));
                result = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
            }
            result = _mm256_and_si256(result, kept);
            if (left >= 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
            else _mm256_maskstore_epi32(out, mask, result);
        }
    }
}

// The wide loops where the processor has them, else the narrow ones.
void DrawQuadRows(const QuadRows& rows, bool additive) {
    if (wideSpans) additive ? WideRows<true>(rows) : WideRows<false>(rows);
    else additive ? NarrowRows<true>(rows) : NarrowRows<false>(rows);
}
