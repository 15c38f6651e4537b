// SPDX-License-Identifier: Zlib
// quad_raster.h - the CPU rasteriser for quad batches on the software renderer (images/quad_raster.cpp)
// and the worker threads it splits a batch across (images/band_workers.cpp). Platform-internal.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <vector>
#include "platform/platform.h"

// An image's texels as the rasteriser reads them: ARGB8888 premultiplied by alpha, with a one-texel
// border copied from the edge all round, so that bilinear filtering never needs to clamp its second texel.
struct QuadTexels {
    std::vector<Uint32> texels;         // (width + 2) x (height + 2), row by row
    std::vector<Uint64> pairs;          // the same places, each texel with its right-hand neighbour, their bytes
                                        // interleaved (blue, blue, green, green, ...): the AVX2 loop's filter input
    int width = 0;                      // of the image, without the border
    int height = 0;
};
// Fills out from width x height ARGB8888 pixels, pitchPixels apart row to row.
void PadTexels(const Uint32* pixels, int pitchPixels, int width, int height, QuadTexels* out);

// True when target's pixels are a format the rasteriser writes: 32-bit, blue in the low byte, red at 16.
bool RasterCanDrawInto(const SDL_Surface* target);
// Draws quadCount quads (four corners each, round the quad) over target's pixels inside clip, in batch
// order within every pixel, with the same blend equations as SDL's software blitters: additive adds the
// alpha-weighted colour, otherwise it blends by alpha. Quads that are not parallelograms, or whose
// corners differ in colour, are drawn as the two triangles (0, 1, 2) and (0, 2, 3).
void RasteriseQuads(SDL_Surface* target, const SDL_Rect& clip, const QuadTexels& texture, const QuadVertex* corners,
                    int quadCount, bool additive);

constexpr int quadBandRows = 24;        // rows of the target per job

// One row's run of pixels of a piece (a parallelogram or triangle of the batch).
struct QuadRow {
    Uint32* pixels;                     // the first pixel to draw
    int count;                          // pixels to draw, left to right
    Sint32 s, t;                        // 16.16 bordered texel coordinates at the first pixel's centre
    Sint32 colour[4];                   // 16.16 blue, green, red, alpha there, when the tint varies
};
// A piece's rows within one band, ready to draw (images/quad_spans.cpp).
struct QuadRows {
    const QuadTexels* texture;
    Uint32 keptBits;                    // of each result: 0x00FFFFFF where the target has no alpha
    Sint32 sStep, tStep;                // per pixel to the right
    bool varying;                       // the tint changes across the piece (corners of several colours)
    Uint64 scale;                       // when it does not: what premultiplied texels are multiplied by,
                                        // 16 bits each from the low: blue, green, red (each * alpha / 255), alpha
    Sint32 colourStep[4];               // per pixel to the right, when it does
    int rowCount;
    QuadRow rows[quadBandRows];
};
// Draws the rows: filters, tints, and blends (additive: adds) over the target's pixels.
void DrawQuadRows(const QuadRows& rows, bool additive);
// The scale of rows tinted blue, green, red, alpha.
Uint64 QuadRowScale(const Uint16 tint[4]);
// Whether rows are drawn eight pixels at a time with AVX2; tests turn it off to try the SSE2 loops.
// Turning it on does nothing on a processor without AVX2. Returns the setting now in force.
bool SetWideQuadSpans(bool wide);
const char* QuadSpanPath();             // which loops draw the rows now, in a few words (for benches)

// Runs job(0) .. job(jobCount - 1) across the cores: the calling thread and a pool of workers made on
// first use, each taking the next job not yet taken; returns when all have finished.
void RunJobsOnCores(int jobCount, void (*job)(int));
int CoreWorkerCount();                  // workers beside the calling thread (0 on one core)
