// SPDX-License-Identifier: Zlib
// picture.h - the size of the picture the game draws: the kit's back buffer, the effect runtime's
// 2D screen, the capture's area and the game's screen all take it from here.
#pragma once

constexpr int pictureWidth = 1920;
constexpr int pictureHeight = 1080;
