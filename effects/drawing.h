// SPDX-License-Identifier: Zlib
// effects/drawing.h - an instance's particles as quads, each emitter's in one batch through the
// platform's quad call. Shared by the effect runtime's own files only.
#pragma once
#include "effects/loader.h"
#include "effects/simulation.h"

struct InstanceLook {
    float scale;                            // sizes and distances from the effect's position
    float red, green, blue, alpha;          // multiply every particle's colour and opacity, 0..1
};

// Draws the instance's live particles, emitter by emitter, over what is drawn already; positions
// are in a 2D screen of screenWidth x screenHeight, mapped onto the back buffer.
void DrawInstance(const LoadedEffect& effect, const EffectInstance& instance, const InstanceLook& look,
                  int screenWidth, int screenHeight);
