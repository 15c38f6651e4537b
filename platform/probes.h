// SPDX-License-Identifier: Zlib
// probes.h - what tests and benchmarks read of the platform's insides, and the switches they turn.
// Nothing here is needed to run a game; the counters cost nothing until a test reads them, and
// the switches stay off in the shipped program.
#pragma once
#include <map>
#include <string>

// Switches, off unless a test turns them on before it starts the kit.
extern bool quadRasterEnabled;          // images/quads.cpp: false sends quad batches to SDL's rasteriser
extern bool platformCountsMixedBytes;   // sound/mixer.cpp: each play counts what is mixed of it
extern bool platformPinsLibraries;      // screen/window.cpp: loaded libraries stay past the end (on under ASan)
extern long long imagePixelCap;         // images/stated_size.cpp: most pixels an image may have; a fuzz target
                                        // lowers it so its time goes to the decoders, not to filling legal giants

// Counters.
int PlatformCpuQuadBatches();           // quad batches our rasteriser drew so far
int PlatformTextRasterCount();          // strings rasterised so far (cache misses)
int TextureRowsLeftToFill(const std::string& resolvedPath); // images/textures.cpp: 0 unless the wait is filling its texture
int PlatformFacesOpenedAheadUsed();     // faces opened ahead that a font creation used
int PlatformSoundBufferPosition(int sound, int buffer); // ms mixed since the buffer (from 0) started,
                                        // -1 if silent; needs platformCountsMixedBytes
int TouchedBlocksWaiting();             // ahead/memory.cpp: blocks offered and not yet taken
int PlatformPreparationsDone();         // ahead/workers.cpp: named files whose work is over, taken or not
int PlatformKnownBadAnswers();          // files/load_failures.cpp: tries answered without reading the file
// Everything the kit has made since the process began, each under its own name with how many times:
//   "decoded image <path>"  a file's pixels decoded (by a worker, a load, or from bytes a caller read)
//   "texture <path>"        an image's texture made of them (ahead in the wait, or by a load)
//   "image <path>"          an image handle given out for the file
//   "face <file>#<index>"   a font file's face opened
//   "font <size>[ bold][ italic]"  a font created at that size
//   "text <font> <bytes>"   a string rasterised in a font (a text cache miss)
//   "decoded sound <path>"  a sound file decoded
//   "sound <path>"          a sound handle given out for the file
// Paths as the kit resolved them for the system. Nothing is ever taken off the tally.
std::map<std::string, int> PlatformThingsMade();
