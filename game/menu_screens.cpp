// SPDX-License-Identifier: Zlib
// menu_screens.cpp - drawing of the title, result and score screens. They hold no logic: the
// keys that leave them are the scene machine's; the score screen writes the points with cells
// of a digit strip, right-aligned, eight digits at most.
#include "game/assets.h"
#include "game/game.h"

static const AssetPath& titleBackPath = titleBackImage;
static const AssetPath& titleStartPath = titleStartImage;
static const AssetPath& titleScorePath = titleScoreImage;
static const AssetPath& resultBackPath = resultBackImage;
static const AssetPath& resultRetryPath = resultRetryImage;
static const AssetPath& resultTitlePath = resultTitleImage;
static const AssetPath& scoreBackPath = scoreBackImage;
static const AssetPath& digitStripPath = digitStripImage;

// "（サンプル）タイトルシーン [Zでゲームセレクトへ]" in Shift-JIS, as the text drawing takes it.
static const std::string titleCaption =
    "\x81\x69\x83\x54\x83\x93\x83\x76\x83\x8b\x81\x6a\x83\x5e\x83\x43\x83\x67\x83\x8b\x83\x56\x81\x5b"
    "\x83\x93\x20\x5b\x5a\x82\xc5\x83\x51\x81\x5b\x83\x80\x83\x5a\x83\x8c\x83\x4e\x83\x67\x82\xd6\x5d";
static const std::string scorePrompt = "PUSH T ->TITLE";

static const Vector2 screenOrigin = {0, 0};
static const Vector2 titleStartPosition = {480, 700};
static const Vector2 titleScorePosition = {1060, 700};
static const Vector2 resultRetryPosition = {1000, 600};
static const Vector2 resultTitlePosition = {350, 600};
static const Vector2 scorePromptPosition = {680, 500};
static const Vector2 noAnchor = {0, 0};
static const Vector2 unitScale = {1, 1};

constexpr int32_t captionSize = 32;
constexpr int32_t promptSize = 40;
constexpr Color opaqueWhite = 0xFFFFFFFF;
constexpr Color opaqueBlack = 0xFF000000;      // digits show in black in the shape of their alpha
constexpr int32_t digitWidth = 32;
constexpr int32_t digitHeight = 48;
constexpr int32_t maxDigits = 8;               // the ninth digit of a full score is not shown

// Background, the two choices, then the caption over the top-left corner.
void DrawTitle() {
    DrawTexture(titleBackPath, screenOrigin);
    DrawTexture(titleStartPath, titleStartPosition);
    DrawTexture(titleScorePath, titleScorePosition);
    DrawText(captionSize, titleCaption, screenOrigin, opaqueWhite);
}

// Background and the two choices; no text.
void DrawResult() {
    DrawTexture(resultBackPath, screenOrigin);
    DrawTexture(resultRetryPath, resultRetryPosition);
    DrawTexture(resultTitlePath, resultTitlePosition);
}

// Background, the points right-aligned at scoreDigitsOrigin lowest digit first, then the prompt.
void DrawScore() {
    DrawTexture(scoreBackPath, screenOrigin);

    int32_t value = score;
    Vector2 cell = {scoreDigitsOrigin.x - digitWidth, scoreDigitsOrigin.y};
    int32_t drawn = 1;
    do {
        const int32_t digit = value % 10;
        value /= 10;
        const SpriteRect source = {digitWidth * digit, 0, digitWidth * digit + digitWidth, digitHeight};
        DrawTextureEx(digitStripPath, cell, opaqueBlack, source, noAnchor, unitScale, 0.0f);
        cell.x -= digitWidth;
        drawn += 1;
    } while (value > 0 && drawn <= maxDigits);

    DrawText(promptSize, scorePrompt, scorePromptPosition, opaqueBlack);
}
