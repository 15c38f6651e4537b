// SPDX-License-Identifier: Zlib
// read_back.h - the one way tests read pixels back: the picture being drawn (the renderer's
// current target, the 1920x1080 back buffer while the kit runs) and what the window shows.
// Pixels come as 0xFFRRGGBB, row by row: alpha is forced opaque, as nothing shows it.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <vector>

std::vector<Uint32> ReadPicture();                                      // the whole 1920x1080 picture
std::vector<Uint32> ReadPicture(int x, int y, int width, int height);   // a rectangle of it
Uint32 PictureAt(int x, int y);
// What the window of that size shows: its own image where it holds one (the software renderer
// on X11 or offscreen), else the renderer's window target. Empty when the window is another size.
std::vector<Uint32> ReadWindow(int width, int height);
