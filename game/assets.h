// SPDX-License-Identifier: Zlib
// game/assets.h - every file the game uses, in one table. The scenes take their paths from here,
// so no path is written twice. Each path is spelt as its scene has always written it: the caches
// key on the path byte for byte, so "data//" and "data\" stay as they are.
#pragma once
#include "framework/framework.h"

// Landscape, shared by both halves of a throw.
extern const AssetPath skyImage;
extern const AssetPath fieldImage;
extern const AssetPath ballImage;
extern const AssetPath windImage;
// Charge scene.
extern const AssetPath rockImage;
extern const AssetPath treeImage;
extern const AssetPath mashEffectImage;
extern const AssetPath mashPromptImage;
// Break scene.
extern const AssetPath targetImage;
extern const AssetPath brokenTargetImage;
extern const AssetPath hitEffectImage;
// Menu screens.
extern const AssetPath titleBackImage;
extern const AssetPath titleStartImage;
extern const AssetPath titleScoreImage;
extern const AssetPath resultBackImage;
extern const AssetPath resultRetryImage;
extern const AssetPath resultTitleImage;
extern const AssetPath scoreBackImage;
extern const AssetPath digitStripImage;
// Sounds.
extern const AssetPath menuMusic;
extern const AssetPath windSound;
extern const AssetPath hitSound;

// What the kit is told at start: where an installed copy keeps these, the icon, and every file
// above (each decoded ahead, so no scene's first frame waits for its images).
extern const GameFiles gameFiles;
