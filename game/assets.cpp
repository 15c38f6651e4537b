// SPDX-License-Identifier: Zlib
// game/assets.cpp - the table of the game's files (see assets.h).
#include "game/assets.h"

// Gives each image and sound path a single spelling, then gathers them all into one record that
// also names the data folder and the window icon. A path left out of the record's list is still
// loaded on first use, just not decoded ahead.
const AssetPath skyImage = "data//sky.png";
const AssetPath fieldImage = "data//field.png";
// The escape yields one backslash, so the cache key is data\ball2.png; drawing data/ball2.png as
// well would add a second entry.
const AssetPath ballImage = "data\\ball2.png";
const AssetPath windImage = "data\\wind.png";
const AssetPath rockImage = "data\\rock.png";
const AssetPath treeImage = "data\\tree.png";
const AssetPath mashEffectImage = "data//rendaE.png";
const AssetPath mashPromptImage = "data//spase_rennda.png";
const AssetPath targetImage = "data\\breakobj1.png";
const AssetPath brokenTargetImage = "data\\break1.png";
const AssetPath hitEffectImage = "data\\hit1.png";
const AssetPath titleBackImage = "data//title.png";
const AssetPath titleStartImage = "data//game_start.png";
const AssetPath titleScoreImage = "data//high_score.png";
const AssetPath resultBackImage = "data//result.png";
const AssetPath resultRetryImage = "data//result_retry_he.png";
const AssetPath resultTitleImage = "data//result_title_he.png";
const AssetPath scoreBackImage = "data\\score_back.png";
const AssetPath digitStripImage = "data/number.png";
// PlaySound loops until stopped and StopSound looks up the exact bytes, so stopping with another
// spelling finds no handle and the loop plays on.
const AssetPath menuMusic = "data\\stage2_bgm.mp3";
const AssetPath windSound = "data\\wind_se.mp3";
const AssetPath hitSound = "data\\dageki6.mp3";

// Copies the paths above, which this same file initialises first (in order of definition).
const GameFiles gameFiles = {
    "data",
    "share/brisk2d/data",
    ballImage,
    {menuMusic, windSound, hitSound, skyImage, fieldImage, ballImage, windImage, rockImage, treeImage,
     mashEffectImage, mashPromptImage, targetImage, brokenTargetImage, hitEffectImage, titleBackImage,
     titleStartImage, titleScoreImage, resultBackImage, resultRetryImage, resultTitleImage, scoreBackImage,
     digitStripImage},
};
