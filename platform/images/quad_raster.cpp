// SPDX-License-Identifier: Zlib
// quad_raster.cpp - draws a batch of textured, tinted quads straight into the software renderer's
// pixels, many times faster than SDL's triangle blitter: each quad is set up once (its edges and an
// affine map from pixel to texel), the target's rows are cut into bands, and the cores draw whole bands,
// so no two threads write one pixel and every pixel sees the batch in order. Each row's run of pixels
// goes to the fixed-point inner loops of images/quad_spans.cpp.
#include <xmmintrin.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/images/quad_raster.h"

constexpr int subTexel = 65536;             // 16.16 fixed point texel coordinates
constexpr float degenerateArea = 1e-6f;     // pixels squared; thinner quads draw nothing
constexpr float flatEdge = 1e-6f;           // pixels of height; flatter edges bound rows, not spans
constexpr float largestStep = 16384.0f;     // texels per pixel, beyond which a step would overflow
constexpr float farthestCorner = 1e6f;      // pixels off the target; quads with corners further are not drawn

// A parallelogram or triangle of the batch, ready to draw.
struct Piece {
    int rowFirst, rowLast;                  // rows whose centres it covers, inside the clip
    // Its edges' lines, the left ones in lanes 0..3 and the right ones in 4..7, unused lanes far off:
    // its span at a row lies right of every left line and left of every right one.
    alignas(16) float edgeX[8];             // a point of each line: the edge's upper end
    alignas(16) float edgeY[8];
    alignas(16) float edgeSlope[8];         // x per y
    float originX, originY;                 // the maps below are taken about this point
    float s0, sPerX, sPerY;                 // bordered texel coordinates: the image's texel k centred at k + 1
    float t0, tPerX, tPerY;
    bool varying;                           // colour from the planes below, else the uniform one
    Uint64 scale;                           // of its spans, when its colour is uniform
    float colour0[4], colourPerX[4], colourPerY[4];
};

struct FloatPoint {
    float x, y, s, t;
    float colour[4];                        // blue, green, red, alpha
};

constexpr int chunkQuads = 1024;            // quads set up per job
constexpr int sharedBatchQuads = 64;        // smaller batches are drawn on the calling thread alone

// The batch being drawn, shared with the jobs. Quads are set up in chunks, each with its own pieces
// and, per band, the indices of those touching it; a band walks the chunks in order.
static const QuadVertex* batchCorners = nullptr;
static int batchQuadCount = 0;
static int bandCount = 0;
static std::vector<std::vector<Piece>> chunkPieces;
static std::vector<std::vector<int>> chunkBands;  // [chunk * bandCount + band]: indices into its pieces
static Uint8* targetPixels = nullptr;
static int targetPitch = 0;
static SDL_Rect targetClip;
static const QuadTexels* batchTexture = nullptr;
static bool batchAdditive = false;
static Uint32 keptBits = 0;                 // 0x00FFFFFF on targets without alpha, whose top byte SDL writes 0

// Premultiplies each texel by its alpha (truncating, as SDL does) and copies the edges outward.
void PadTexels(const Uint32* pixels, int pitchPixels, int width, int height, QuadTexels* out) {
    out->width = width;
    out->height = height;
    int stride = width + 2;
    out->texels.assign(static_cast<size_t>(stride) * (height + 2), 0);
    for (int y = 0; y < height + 2; ++y) {
        const Uint32* source = pixels + std::clamp(y - 1, 0, height - 1) * pitchPixels;
        Uint32* row = out->texels.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < stride; ++x) {
            Uint32 texel = source[std::clamp(x - 1, 0, width - 1)], alpha = texel >> 24;
            row[x] = alpha << 24 | ((texel >> 16 & 0xFF) * alpha / 255) << 16 | ((texel >> 8 & 0xFF) * alpha / 255) << 8 |
                     (texel & 0xFF) * alpha / 255;
        }
    }
    out->pairs.assign(out->texels.size(), 0);
    for (size_t k = 0; k + 1 < out->texels.size(); ++k)
        for (int byte = 0; byte < 4; ++byte) {
            out->pairs[k] |= Uint64{out->texels[k] >> (8 * byte) & 0xFF} << (16 * byte);
            out->pairs[k] |= Uint64{out->texels[k + 1] >> (8 * byte) & 0xFF} << (16 * byte + 8);
        }
}

// XRGB8888 or ARGB8888, the formats of SDL's window images and of our back buffer.
bool RasterCanDrawInto(const SDL_Surface* target) {
    if (target == nullptr || target->pixels == nullptr || target->format->BytesPerPixel != 4) return false;
    const SDL_PixelFormat* f = target->format;
    return f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
           (f->Amask == 0 || f->Amask == 0xFF000000u);
}

// The plane through three points' values: value(x, y) = at0 + perX (x - x0) + perY (y - y0).
static void Plane(const FloatPoint* p[3], float v0, float v1, float v2, float* perX, float* perY) {
    float e1x = p[1]->x - p[0]->x, e1y = p[1]->y - p[0]->y, e2x = p[2]->x - p[0]->x, e2y = p[2]->y - p[0]->y;
    float det = e1x * e2y - e1y * e2x, d1 = v1 - v0, d2 = v2 - v0;
    *perX = (d1 * e2y - d2 * e1y) / det;
    *perY = (d2 * e1x - d1 * e2x) / det;
}

// Sets up a convex polygon of 3 or 4 points (a parallelogram or a triangle); the maps come from its
// first three. False when it covers no row inside the clip.
static bool SetUpPiece(const FloatPoint* points[4], int count, bool varying, Piece* piece) {
    float area = 0;
    for (int i = 0; i < count; ++i) {
        const FloatPoint *a = points[i], *b = points[(i + 1) % count];
        area += a->x * b->y - b->x * a->y;
    }
    if (!(std::fabs(area) > degenerateArea)) return false;  // also NaN
    float top = points[0]->y, bottom = points[0]->y;
    constexpr float far = 1e30f;
    for (int i = 0; i < 8; ++i) piece->edgeX[i] = i < 4 ? -far : far, piece->edgeY[i] = piece->edgeSlope[i] = 0;
    int leftCount = 0, rightCount = 0;
    for (int i = 0; i < count; ++i) {
        const FloatPoint *a = points[i], *b = points[(i + 1) % count];
        top = std::min(top, a->y);
        bottom = std::max(bottom, a->y);
        float down = b->y - a->y;
        if (std::fabs(down) < flatEdge) continue;
        // Turning clockwise on screen (area > 0), edges going down bound the right side.
        int lane = (down > 0) == (area > 0) ? 4 + rightCount++ : leftCount++;
        const FloatPoint *upper = a->y < b->y ? a : b, *lower = a->y < b->y ? b : a;
        piece->edgeX[lane] = upper->x;
        piece->edgeY[lane] = upper->y;
        piece->edgeSlope[lane] = (lower->x - upper->x) / (lower->y - upper->y);
    }
    if (leftCount == 0 || rightCount == 0) return false;
    float firstRow = std::ceil(top - 0.5f), lastRow = std::ceil(bottom - 0.5f) - 1;
    firstRow = std::max(firstRow, static_cast<float>(targetClip.y));
    lastRow = std::min(lastRow, static_cast<float>(targetClip.y + targetClip.h - 1));
    if (!(firstRow <= lastRow)) return false;
    piece->rowFirst = static_cast<int>(firstRow);
    piece->rowLast = static_cast<int>(lastRow);
    const FloatPoint* first3[3] = {points[0], points[1], points[2]};
    piece->originX = points[0]->x;
    piece->originY = points[0]->y;
    piece->s0 = points[0]->s;
    piece->t0 = points[0]->t;
    Plane(first3, points[0]->s, points[1]->s, points[2]->s, &piece->sPerX, &piece->sPerY);
    Plane(first3, points[0]->t, points[1]->t, points[2]->t, &piece->tPerX, &piece->tPerY);
    for (float* step : {&piece->sPerX, &piece->sPerY, &piece->tPerX, &piece->tPerY})
        *step = std::clamp(*step, -largestStep, largestStep);
    piece->varying = varying;
    const Uint16 tint[4] = {static_cast<Uint16>(points[0]->colour[0]), static_cast<Uint16>(points[0]->colour[1]),
                            static_cast<Uint16>(points[0]->colour[2]), static_cast<Uint16>(points[0]->colour[3])};
    piece->scale = QuadRowScale(tint);
    for (int c = 0; c < 4; ++c) {
        piece->colour0[c] = points[0]->colour[c];
        if (varying)
            Plane(first3, points[0]->colour[c], points[1]->colour[c], points[2]->colour[c], &piece->colourPerX[c],
                  &piece->colourPerY[c]);
    }
    return true;
}

// ceil(value) for values well inside int's range: no branch, no library call.
static inline int Ceil(float value) {
    int whole = static_cast<int>(value);
    return whole + (static_cast<float>(whole) < value);
}

// 16.16 fixed point, held inside its range; rounded half up for the positive values texel places take.
static inline Sint32 Fixed(float value) {
    constexpr float largest = 1 << 30;
    return static_cast<Sint32>(std::min(std::max(value * subTexel + 0.5f, -largest), largest));
}

// Draws the pieces touching one band of rows, in batch order. Rows are found afresh from each edge's
// line rather than stepped, so two triangles sharing an edge split its pixels the same way.
static void DrawBand(int band) {
    int bandTop = targetClip.y + band * quadBandRows;
    int bandLast = std::min(bandTop + quadBandRows, targetClip.y + targetClip.h) - 1;
    const float clipLeft = static_cast<float>(targetClip.x) - 1, clipRight = static_cast<float>(targetClip.x + targetClip.w) + 1;
    QuadRows rows;
    rows.texture = batchTexture;
    rows.keptBits = keptBits;
    for (size_t chunk = 0; chunk < chunkPieces.size(); ++chunk) {
        const std::vector<Piece>& pieces = chunkPieces[chunk];
        const std::vector<int>& touching = chunkBands[chunk * bandCount + band];
        for (size_t k = 0; k < touching.size(); ++k) {
            if (k + 1 < touching.size()) {
                const char* next = reinterpret_cast<const char*>(&pieces[touching[k + 1]]);
                for (size_t line = 0; line < sizeof(Piece); line += 64) __builtin_prefetch(next + line);
            }
            const Piece& piece = pieces[touching[k]];
            rows.varying = piece.varying;
            rows.scale = piece.scale;
            rows.sStep = Fixed(piece.sPerX);
            rows.tStep = Fixed(piece.tPerX);
            for (int c = 0; piece.varying && c < 4; ++c) rows.colourStep[c] = Fixed(piece.colourPerX[c]);
            rows.rowCount = 0;
            int last = std::min(piece.rowLast, bandLast);
            const __m128 leftX = _mm_load_ps(piece.edgeX), leftY = _mm_load_ps(piece.edgeY), leftSlope = _mm_load_ps(piece.edgeSlope);
            const __m128 rightX = _mm_load_ps(piece.edgeX + 4), rightY = _mm_load_ps(piece.edgeY + 4);
            const __m128 rightSlope = _mm_load_ps(piece.edgeSlope + 4);
            for (int y = std::max(piece.rowFirst, bandTop); y <= last; ++y) {
                float centreY = y + 0.5f;
                __m128 centre = _mm_set1_ps(centreY);
                __m128 lefts = _mm_add_ps(leftX, _mm_mul_ps(_mm_sub_ps(centre, leftY), leftSlope));
                __m128 rights = _mm_add_ps(rightX, _mm_mul_ps(_mm_sub_ps(centre, rightY), rightSlope));
                lefts = _mm_max_ps(lefts, _mm_shuffle_ps(lefts, lefts, _MM_SHUFFLE(2, 3, 0, 1)));
                rights = _mm_min_ps(rights, _mm_shuffle_ps(rights, rights, _MM_SHUFFLE(2, 3, 0, 1)));
                float from = _mm_cvtss_f32(_mm_max_ps(lefts, _mm_shuffle_ps(lefts, lefts, _MM_SHUFFLE(1, 0, 3, 2))));
                float to = _mm_cvtss_f32(_mm_min_ps(rights, _mm_shuffle_ps(rights, rights, _MM_SHUFFLE(1, 0, 3, 2))));
                // Pixels whose centres lie in [from, to): from ceil(from - 0.5) to ceil(to - 0.5), not included.
                int x = std::max(Ceil(std::min(std::max(from, clipLeft), clipRight) - 0.5f), targetClip.x);
                int end = std::min(Ceil(std::min(std::max(to, clipLeft), clipRight) - 0.5f), targetClip.x + targetClip.w);
                if (x >= end) continue;
                float dx = x + 0.5f - piece.originX, dy = centreY - piece.originY;
                QuadRow& row = rows.rows[rows.rowCount++];
                row.pixels = reinterpret_cast<Uint32*>(targetPixels + static_cast<size_t>(y) * targetPitch) + x;
                row.count = end - x;
                row.s = Fixed(piece.s0 + piece.sPerX * dx + piece.sPerY * dy);
                row.t = Fixed(piece.t0 + piece.tPerX * dx + piece.tPerY * dy);
                for (int c = 0; piece.varying && c < 4; ++c)
                    row.colour[c] = Fixed(std::min(std::max(piece.colour0[c] + piece.colourPerX[c] * dx + piece.colourPerY[c] * dy, 0.0f), 255.0f));
            }
            if (rows.rowCount > 0) DrawQuadRows(rows, batchAdditive);
        }
    }
}

// True when the corners are a parallelogram on screen and on the image alike.
static bool IsParallelogram(const FloatPoint* p) {
    constexpr float slack = 1e-3f;          // pixels, texels
    return std::fabs(p[0].x + p[2].x - p[1].x - p[3].x) < slack && std::fabs(p[0].y + p[2].y - p[1].y - p[3].y) < slack &&
           std::fabs(p[0].s + p[2].s - p[1].s - p[3].s) < slack && std::fabs(p[0].t + p[2].t - p[1].t - p[3].t) < slack;
}

// Sets up one chunk of the batch's quads and sorts its pieces into the bands they touch.
static void SetUpChunk(int chunk) {
    const QuadTexels& texture = *batchTexture;
    std::vector<Piece>& pieces = chunkPieces[chunk];
    pieces.clear();
    for (int band = 0; band < bandCount; ++band) chunkBands[chunk * bandCount + band].clear();
    int end = std::min(batchQuadCount, (chunk + 1) * chunkQuads);
    for (int q = chunk * chunkQuads; q < end; ++q) {
        const QuadVertex* c = batchCorners + q * 4;
        FloatPoint points[4];
        for (int k = 0; k < 4; ++k)
            points[k] = {c[k].x, c[k].y, c[k].u * texture.width + 0.5f, c[k].v * texture.height + 0.5f,
                         {static_cast<float>(c[k].blue), static_cast<float>(c[k].green), static_cast<float>(c[k].red),
                          static_cast<float>(c[k].alpha)}};
        bool usable = true;
        for (const FloatPoint& point : points)
            usable = usable && std::fabs(point.x) < farthestCorner && std::fabs(point.y) < farthestCorner &&
                     std::isfinite(point.s) && std::isfinite(point.t);
        if (!usable) continue;              // NaN, or so far off that its arithmetic would overflow
        bool uniform = true;
        for (int k = 1; k < 4; ++k)
            uniform = uniform && c[k].red == c[0].red && c[k].green == c[0].green && c[k].blue == c[0].blue &&
                      c[k].alpha == c[0].alpha;
        if (uniform && c[0].alpha == 0) continue;   // adds nothing, blends nothing
        Piece piece;
        if (uniform && IsParallelogram(points)) {
            const FloatPoint* all[4] = {&points[0], &points[1], &points[2], &points[3]};
            if (SetUpPiece(all, 4, false, &piece)) pieces.push_back(piece);
            continue;
        }
        // As SDL splits a quad: triangles (0, 1, 2) and (0, 2, 3).
        const FloatPoint* first[4] = {&points[0], &points[1], &points[2], nullptr};
        const FloatPoint* second[4] = {&points[0], &points[2], &points[3], nullptr};
        if (SetUpPiece(first, 3, !uniform, &piece)) pieces.push_back(piece);
        if (SetUpPiece(second, 3, !uniform, &piece)) pieces.push_back(piece);
    }
    for (int index = 0; index < static_cast<int>(pieces.size()); ++index)
        for (int band = (pieces[index].rowFirst - targetClip.y) / quadBandRows;
             band <= (pieces[index].rowLast - targetClip.y) / quadBandRows; ++band)
            chunkBands[chunk * bandCount + band].push_back(index);
}

// Sets the batch up across the cores, then draws its bands across them.
void RasteriseQuads(SDL_Surface* target, const SDL_Rect& clip, const QuadTexels& texture, const QuadVertex* corners,
                    int quadCount, bool additive) {
    SDL_Rect whole = {0, 0, target->w, target->h};
    if (quadCount <= 0 || texture.width <= 0 || SDL_IntersectRect(&clip, &whole, &targetClip) == SDL_FALSE) return;
    targetPixels = static_cast<Uint8*>(target->pixels);
    targetPitch = target->pitch;
    batchTexture = &texture;
    batchAdditive = additive;
    batchCorners = corners;
    batchQuadCount = quadCount;
    keptBits = target->format->Amask != 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    bandCount = (targetClip.h + quadBandRows - 1) / quadBandRows;
    int chunkCount = (quadCount + chunkQuads - 1) / chunkQuads;
    chunkPieces.resize(static_cast<size_t>(chunkCount));
    if (chunkBands.size() < static_cast<size_t>(chunkCount * bandCount)) chunkBands.resize(static_cast<size_t>(chunkCount * bandCount));
    RunJobsOnCores(chunkCount, SetUpChunk);
    if (quadCount >= sharedBatchQuads) {
        RunJobsOnCores(bandCount, DrawBand);
        return;
    }
    for (int band = 0; band < bandCount; ++band) DrawBand(band);  // waking the workers would cost more
}
