// quad_raster.cpp - draws a batch of textured, tinted quads straight into the software renderer's
// pixels, many times faster than SDL's triangle blitter: each quad is set up once (its edges and an
// affine map from pixel to texel), the target's rows are cut into bands, and the cores draw whole bands,
// so no two threads write one pixel and every pixel sees the batch in order. Inner loops are fixed
// point on SSE2: bilinear filtering, the tint, and SDL's blend equations with its truncating /255.
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "platform/images/quad_raster.h"

constexpr int bandRows = 24;                // rows of the target per job
constexpr int subTexel = 65536;             // 16.16 fixed point texel coordinates
constexpr int weightShift = 7;              // bilinear weights of 7 bits keep products in 16-bit lanes
constexpr float degenerateArea = 1e-6f;     // pixels squared; thinner quads draw nothing
constexpr float flatEdge = 1e-6f;           // pixels of height; flatter edges bound rows, not spans
constexpr float largestStep = 16384.0f;     // texels per pixel, beyond which a step would overflow

struct RasterEdge {
    float x, y;                             // a point of the edge's line: its upper end
    float slope;                            // x per y
};

// A parallelogram or triangle of the batch, ready to draw.
struct Piece {
    int rowFirst, rowLast;                  // rows whose centres it covers, inside the clip
    int leftCount, rightCount;
    RasterEdge left[3], right[3];           // its span at a row: right of every left edge, left of every right
    float originX, originY;                 // the maps below are taken about this point
    float s0, sPerX, sPerY;                 // bordered texel coordinates: the image's texel k centred at k + 1
    float t0, tPerX, tPerY;
    bool varying;                           // colour from the planes below, else the uniform one
    Uint16 colour[4];                       // blue, green, red, alpha
    float colour0[4], colourPerX[4], colourPerY[4];
};

struct FloatPoint {
    float x, y, s, t;
    float colour[4];                        // blue, green, red, alpha
};

// The batch being drawn, shared with the bands' jobs.
static std::vector<Piece> pieces;
static std::vector<std::vector<int>> bandPieces; // per band: the pieces touching it, in batch order
static Uint8* targetPixels = nullptr;
static int targetPitch = 0;
static SDL_Rect targetClip;
static const QuadTexels* batchTexture = nullptr;
static bool batchAdditive = false;
static Uint32 keptBits = 0;                 // 0x00FFFFFF on targets without alpha, whose top byte SDL writes 0

void PadTexels(const Uint32* pixels, int pitchPixels, int width, int height, QuadTexels* out) {
    out->width = width;
    out->height = height;
    int stride = width + 2;
    out->texels.assign(static_cast<size_t>(stride) * (height + 2), 0);
    for (int y = 0; y < height + 2; ++y) {
        const Uint32* source = pixels + std::clamp(y - 1, 0, height - 1) * pitchPixels;
        Uint32* row = out->texels.data() + static_cast<size_t>(y) * stride;
        row[0] = source[0];
        std::memcpy(row + 1, source, static_cast<size_t>(width) * 4);
        row[width + 1] = source[width - 1];
    }
}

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
    piece->leftCount = piece->rightCount = 0;
    for (int i = 0; i < count; ++i) {
        const FloatPoint *a = points[i], *b = points[(i + 1) % count];
        top = std::min(top, a->y);
        bottom = std::max(bottom, a->y);
        float down = b->y - a->y;
        if (std::fabs(down) < flatEdge) continue;
        // Turning clockwise on screen (area > 0), edges going down bound the right side.
        bool right = (down > 0) == (area > 0);
        const FloatPoint *upper = a->y < b->y ? a : b, *lower = a->y < b->y ? b : a;
        RasterEdge edge = {upper->x, upper->y, (lower->x - upper->x) / (lower->y - upper->y)};
        if (right) piece->right[piece->rightCount++] = edge;
        else piece->left[piece->leftCount++] = edge;
    }
    if (piece->leftCount == 0 || piece->rightCount == 0) return false;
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
    for (int c = 0; c < 4; ++c) {
        piece->colour[c] = static_cast<Uint16>(points[0]->colour[c]);
        piece->colour0[c] = points[0]->colour[c];
        if (varying)
            Plane(first3, points[0]->colour[c], points[1]->colour[c], points[2]->colour[c], &piece->colourPerX[c],
                  &piece->colourPerY[c]);
    }
    return true;
}

// floor(x / 255) in each 16-bit lane, exact for x up to 255 * 255.
static inline __m128i Divide255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// The bilinear sample at 16.16 bordered texel coordinates (s, t): blue, green, red, alpha in lanes 0..3.
static inline __m128i Sample(const Uint32* texels, int stride, int s, int t) {
    const __m128i zero = _mm_setzero_si128();
    const Uint32* at = texels + (t >> 16) * stride + (s >> 16);
    __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
    __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + stride)), zero);
    __m128i down = _mm_set1_epi16(static_cast<short>((t >> (16 - weightShift)) & ((1 << weightShift) - 1)));
    __m128i across = _mm_set1_epi16(static_cast<short>((s >> (16 - weightShift)) & ((1 << weightShift) - 1)));
    __m128i column = _mm_add_epi16(upper, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(lower, upper), down), weightShift));
    __m128i next = _mm_srli_si128(column, 8);
    return _mm_add_epi16(column, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(next, column), across), weightShift));
}

// Tints two samples (lanes 0..3 and 4..7) and blends them over two target pixels, as SDL does:
// colour * tint / 255, then colour * alpha / 255; blend: colour + target * (255 - alpha) / 255 (alpha
// likewise); additive: colour + target, saturated, the target's alpha kept.
template <bool additive>
static inline __m128i Blend(__m128i samples, __m128i tint, __m128i target) {
    const __m128i zero = _mm_setzero_si128();
    __m128i colour = Divide255(_mm_mullo_epi16(samples, tint));
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(colour, 0xFF), 0xFF);
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    if (additive) {
        __m128i weighted = _mm_andnot_si128(alphaLanes, Divide255(_mm_mullo_epi16(colour, alpha)));
        return _mm_adds_epu8(_mm_packus_epi16(weighted, zero), target);
    }
    __m128i weighted = Divide255(_mm_mullo_epi16(colour, _mm_or_si128(alpha, alphaLanes)));
    __m128i kept = Divide255(_mm_mullo_epi16(_mm_unpacklo_epi8(target, zero), _mm_sub_epi16(_mm_set1_epi16(255), alpha)));
    return _mm_packus_epi16(_mm_add_epi16(weighted, kept), zero);
}

// The tint of a piece with colour planes at the centre of pixel (x, y), in 16.16 fixed point per channel.
static __m128i ColourAt(const Piece& piece, float x, float y) {
    int lanes[4];
    for (int c = 0; c < 4; ++c) {
        float value = piece.colour0[c] + piece.colourPerX[c] * (x - piece.originX) + piece.colourPerY[c] * (y - piece.originY);
        lanes[c] = static_cast<int>(std::lrint(std::clamp(value, 0.0f, 255.0f) * subTexel));
    }
    return _mm_setr_epi32(lanes[0], lanes[1], lanes[2], lanes[3]);
}

// Draws pixels [x, end) of one row of a piece.
template <bool additive>
static void DrawSpan(const Piece& piece, Uint32* row, int x, int end, float centreY) {
    const QuadTexels& texture = *batchTexture;
    const int stride = texture.width + 2;
    const int lastS = ((texture.width + 1) << 16) - 1, lastT = ((texture.height + 1) << 16) - 1;
    const Uint32* texels = texture.texels.data();
    float dx = x + 0.5f - piece.originX, dy = centreY - piece.originY;
    // Unsigned steps wrap instead of overflowing one past the span's end.
    Uint32 s = static_cast<Uint32>(std::lrint((piece.s0 + piece.sPerX * dx + piece.sPerY * dy) * subTexel));
    Uint32 t = static_cast<Uint32>(std::lrint((piece.t0 + piece.tPerX * dx + piece.tPerY * dy) * subTexel));
    Uint32 sStep = static_cast<Uint32>(std::lrint(piece.sPerX * subTexel));
    Uint32 tStep = static_cast<Uint32>(std::lrint(piece.tPerX * subTexel));
    __m128i tint = _mm_set_epi16(piece.colour[3], piece.colour[2], piece.colour[1], piece.colour[0], piece.colour[3],
                                 piece.colour[2], piece.colour[1], piece.colour[0]);
    __m128i colour = _mm_setzero_si128(), colourStep = _mm_setzero_si128();
    if (piece.varying) {
        colour = ColourAt(piece, x + 0.5f, centreY);
        colourStep = _mm_sub_epi32(ColourAt(piece, x + 1.5f, centreY), colour);
    }
    const __m128i kept = _mm_set1_epi32(static_cast<int>(keptBits));
    for (; x < end; x += 2) {
        bool pair = x + 1 < end;
        int s1 = std::clamp(static_cast<int>(s), 0, lastS), t1 = std::clamp(static_cast<int>(t), 0, lastT);
        s += sStep, t += tStep;
        int s2 = std::clamp(static_cast<int>(s), 0, lastS), t2 = std::clamp(static_cast<int>(t), 0, lastT);
        s += sStep, t += tStep;
        if (piece.varying) {
            __m128i second = _mm_add_epi32(colour, colourStep);
            tint = _mm_packs_epi32(_mm_srai_epi32(colour, 16), _mm_srai_epi32(second, 16));
            colour = _mm_add_epi32(second, colourStep);
        }
        const Uint32* at1 = texels + (t1 >> 16) * stride + (s1 >> 16);
        const Uint32* at2 = texels + (t2 >> 16) * stride + (s2 >> 16);
        if (((at1[0] | at1[1] | at1[stride] | at1[stride + 1] | at2[0] | at2[1] | at2[stride] | at2[stride + 1]) >> 24) == 0)
            continue;                       // nothing to add or blend: the target stays as it is
        __m128i samples = _mm_unpacklo_epi64(Sample(texels, stride, s1, t1), Sample(texels, stride, s2, t2));
        Uint32* out = row + x;
        __m128i target = pair ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)) : _mm_cvtsi32_si128(static_cast<int>(*out));
        __m128i result = _mm_and_si128(Blend<additive>(samples, tint, target), kept);
        if (pair) _mm_storel_epi64(reinterpret_cast<__m128i*>(out), result);
        else *out = static_cast<Uint32>(_mm_cvtsi128_si32(result));
    }
}

// Draws the pieces touching one band of rows, in batch order.
template <bool additive>
static void DrawBand(int band) {
    int bandTop = targetClip.y + band * bandRows;
    int bandLast = std::min(bandTop + bandRows, targetClip.y + targetClip.h) - 1;
    float clipLeft = static_cast<float>(targetClip.x), clipRight = static_cast<float>(targetClip.x + targetClip.w);
    for (int index : bandPieces[band]) {
        const Piece& piece = pieces[index];
        int last = std::min(piece.rowLast, bandLast);
        for (int y = std::max(piece.rowFirst, bandTop); y <= last; ++y) {
            float centreY = y + 0.5f, from = clipLeft - 1, to = clipRight + 1;
            for (int i = 0; i < piece.leftCount; ++i) {
                const RasterEdge& edge = piece.left[i];
                from = std::max(from, edge.x + (centreY - edge.y) * edge.slope);
            }
            for (int i = 0; i < piece.rightCount; ++i) {
                const RasterEdge& edge = piece.right[i];
                to = std::min(to, edge.x + (centreY - edge.y) * edge.slope);
            }
            // Pixels whose centres lie in [from, to).
            int x = static_cast<int>(std::clamp(std::ceil(from - 0.5f), clipLeft, clipRight));
            int end = static_cast<int>(std::clamp(std::ceil(to - 0.5f), clipLeft, clipRight));
            if (x >= end) continue;
            DrawSpan<additive>(piece, reinterpret_cast<Uint32*>(targetPixels + static_cast<size_t>(y) * targetPitch), x,
                               end, centreY);
        }
    }
}

static void DrawBandJob(int band) {
    if (batchAdditive) DrawBand<true>(band);
    else DrawBand<false>(band);
}

// True when the corners are a parallelogram on screen and on the image alike.
static bool IsParallelogram(const FloatPoint* p) {
    constexpr float slack = 1e-3f;          // pixels, texels
    return std::fabs(p[0].x + p[2].x - p[1].x - p[3].x) < slack && std::fabs(p[0].y + p[2].y - p[1].y - p[3].y) < slack &&
           std::fabs(p[0].s + p[2].s - p[1].s - p[3].s) < slack && std::fabs(p[0].t + p[2].t - p[1].t - p[3].t) < slack;
}

void RasteriseQuads(SDL_Surface* target, const SDL_Rect& clip, const QuadTexels& texture, const QuadVertex* corners,
                    int quadCount, bool additive) {
    SDL_Rect whole = {0, 0, target->w, target->h};
    if (quadCount <= 0 || texture.width <= 0 || SDL_IntersectRect(&clip, &whole, &targetClip) == SDL_FALSE) return;
    targetPixels = static_cast<Uint8*>(target->pixels);
    targetPitch = target->pitch;
    batchTexture = &texture;
    batchAdditive = additive;
    keptBits = target->format->Amask != 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    pieces.clear();
    for (int q = 0; q < quadCount; ++q) {
        FloatPoint points[4];
        for (int k = 0; k < 4; ++k) {
            const QuadVertex& corner = corners[q * 4 + k];
            points[k] = {corner.x, corner.y, corner.u * texture.width + 0.5f, corner.v * texture.height + 0.5f,
                         {static_cast<float>(corner.blue), static_cast<float>(corner.green),
                          static_cast<float>(corner.red), static_cast<float>(corner.alpha)}};
        }
        const QuadVertex* c = corners + q * 4;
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
    int bandCount = (targetClip.h + bandRows - 1) / bandRows;
    if (static_cast<int>(bandPieces.size()) < bandCount) bandPieces.resize(static_cast<size_t>(bandCount));
    for (int band = 0; band < bandCount; ++band) bandPieces[band].clear();
    for (int index = 0; index < static_cast<int>(pieces.size()); ++index)
        for (int band = (pieces[index].rowFirst - targetClip.y) / bandRows;
             band <= (pieces[index].rowLast - targetClip.y) / bandRows; ++band)
            bandPieces[band].push_back(index);
    RunJobsOnCores(bandCount, DrawBandJob);
}
