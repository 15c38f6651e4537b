// SPDX-License-Identifier: Zlib
// effects/loader.h - an effect file and its images, read through the runtime's two file callbacks
// and made ready to draw. Shared by the effect runtime's own files only.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "effects/format.h"
#include "effects/effects.h"
#include "platform/limits.h"                  // the largest files and images read

struct EmitterLook {
    int image;                              // its platform image, or -1 for the platform's soft dot
    int imageWidth;                         // whole strip, pixels
    int cellWidth;                          // one frame of the strip
    int cellHeight;
};

struct LoadedEffect {
    EffectDefinition definition;
    std::vector<EmitterLook> looks;         // one per emitter
    std::vector<int> images;                // owned, each once (emitters may share an image); released with the effect
};

// Loads the effect at path and every image it names, through open and size. Null with a one-line
// fault (without the path) when anything is missing, unreadable, malformed or out of range.
std::shared_ptr<const LoadedEffect> LoadEffectFile(const std::string& path, EffectOpenCallback openFile,
                                                   EffectSizeCallback fileSize, std::string* fault);
// The same for a definition already in memory (an editor's), its images named relative to path.
std::shared_ptr<const LoadedEffect> LoadEffectImages(const std::string& path, const EffectDefinition& definition,
                                                     EffectOpenCallback openFile, EffectSizeCallback fileSize,
                                                     std::string* fault);
