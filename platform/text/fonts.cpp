// SPDX-License-Identifier: Zlib
// platform/text/fonts.cpp - font handles over SDL2_ttf, and string drawing.
//
// Face names and text arrive as Shift-JIS (code page 932). The system finds the named family with
// Japanese coverage, or else its Japanese sans-serif (text_linux.cpp: fontconfig; text_windows.cpp:
// the installed fonts, else the face shipped beside the program); collections open at its index.
// Rendered strings are kept as white textures in a small cache and coloured by colour mod at draw
// time, so text that stays the same is rasterised once, whatever its colour.
//
// A font file's face is opened once and shared by every font made of it: a font is that face at
// its own size and style, set on the face before one of its strings is rasterised (rarely: the
// pictures are cached). An open CJK collection costs about 2.3 MiB, and opening one (about 20 MB
// of file) 10-16 ms, most of a frame. Every face name without an installed font of its own falls
// back to the Japanese sans-serif face, so that face is opened ahead, by a thread of its own
// started with the kit, and the first font creation adopts it. Nothing else looks for fonts or
// touches SDL_ttf's start until that thread has been joined.
#include <SDL_ttf.h>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/system.h"

struct TextKey {
    int font;
    std::string text;                           // Shift-JIS bytes as given
};
struct TextKeyView {
    int font;
    std::string_view text;
};
struct TextKeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        if (a.font != b.font) return a.font < b.font;
        return std::string_view(a.text) < std::string_view(b.text);
    }
};
struct RenderedText {
    SDL_Texture* texture;                       // white glyphs on transparent
    int width;
    int height;
    unsigned lastUse;                           // draw counter at the last use, for eviction
};

struct OpenFace {
    std::string file;                           // the font file and face index it was opened from
    int index = 0;
    FileStamp stamp = {0, 0, 0};                // the file as it was when opened
    TTF_Font* font = nullptr;
    int size = 0;                               // what the face is set to now
    int style = TTF_STYLE_NORMAL;
    bool openedAhead = false;                   // opened at start and not yet used by a creation
};
struct Font {
    size_t face;                                // in openFaces
    int size;                                   // pixels per em
    int style;
};
static std::vector<OpenFace> openFaces;         // every face opened, until the fonts are released
static std::map<int, Font> fonts;               // handle -> font
static std::map<TextKey, RenderedText, TextKeyLess> renderedTexts;
static SDL_Renderer* textRenderer = nullptr;    // the renderer the text textures belong to
static int nextFontHandle = 1;
static int fontCreateAttempts = 0;
static int textRasterCount = 0;
static unsigned textDrawCounter = 0;

static std::thread faceOpener;                  // while running, the only one looking for fonts or calling TTF_Init
static OpenFace faceOpenedAhead;                // written by faceOpener until it is joined
static int facesOpenedAheadUsed = 0;

// Opens the face that names without an installed font fall back to.
static void OpenFallbackFace() {
    constexpr int anySize = 16;                 // each font sets its own
    OpenFace opened;
    if (!SystemFindFallbackFontFile(&opened.file, &opened.index)) return;
    opened.stamp = StampFile(opened.file);
    if (opened.stamp.error != 0 || (TTF_WasInit() == 0 && TTF_Init() != 0)) return;
    opened.font = TTF_OpenFontIndex(opened.file.c_str(), anySize, opened.index);
    if (opened.font != nullptr) CountMade("face", opened.file + "#" + std::to_string(opened.index));
    opened.size = anySize;
    opened.openedAhead = true;
    faceOpenedAhead = opened;
}

void StartFonts() {
    if (!faceOpener.joinable() && faceOpenedAhead.font == nullptr) faceOpener = std::thread(OpenFallbackFace);
}

// Waits for the face opened ahead; it joins the open faces.
static void FinishOpeningAhead() {
    if (faceOpener.joinable()) faceOpener.join();
    if (faceOpenedAhead.font != nullptr) openFaces.push_back(faceOpenedAhead);
    faceOpenedAhead = OpenFace();
}

// The kit ends: a face still being opened ahead is waited for. Open faces stay with their fonts
// until PlatformReleaseAllFonts.
void EndFonts() { FinishOpeningAhead(); }

// The open face of the file and face index as the file is now, opening it when there is none;
// -1 when it cannot be opened (named once on stderr).
static long FindOrOpenFace(const std::string& file, int index, const FileStamp& now, int size) {
    for (size_t k = openFaces.size(); k-- > 0;) {
        const OpenFace& face = openFaces[k];
        if (face.file == file && face.index == index && SameStamp(face.stamp, now)) return static_cast<long>(k);
    }
    TTF_Font* font = TTF_OpenFontIndex(file.c_str(), size, index);
    if (font == nullptr) {
        RememberBadFile(file, now, TTF_GetError());
        return -1;
    }
    CountMade("face", file + "#" + std::to_string(index));
    openFaces.push_back({file, index, now, font, size, TTF_STYLE_NORMAL, false});
    return static_cast<long>(openFaces.size() - 1);
}

// The font's face, set to the font's size and style.
static TTF_Font* SetFace(const Font& font) {
    OpenFace& face = openFaces[font.face];
    if (face.size != font.size && TTF_SetFontSize(face.font, font.size) == 0) face.size = font.size;
    if (face.style != font.style) {
        TTF_SetFontStyle(face.font, font.style);
        face.style = font.style;
    }
    return face.font;
}

// Makes a font of the face at size pixels per em. Thickness 7 and above asks for a bold face;
// glyphs are always anti-aliased, and the outline (width 0 here) is not drawn.
int PlatformCreateFont(const char* face, int size, int thickness, int, int, int, int italic, int) {
    ++fontCreateAttempts;
    if (!platformRunning || face == nullptr || size <= 0) return -1;
    FinishOpeningAhead();
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return -1;
    constexpr int boldThickness = 7;
    std::string file;
    int index = 0;
    if (!SystemFindFontFile(SystemFromCodePage932(face), thickness >= boldThickness, &file, &index)) return -1;
    FileStamp stamp;
    if (IsKnownBadFile(file, &stamp)) return -1;        // failed before, unchanged since
    long opened = FindOrOpenFace(file, index, stamp, size);
    if (opened < 0) return -1;
    Font font = {static_cast<size_t>(opened), size, italic != 0 ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL};
    SetFace(font);
    OpenFace& shared = openFaces[font.face];
    if (shared.size != size) return -1;                 // a size the face cannot take
    facesOpenedAheadUsed += shared.openedAhead;
    shared.openedAhead = false;
    int handle = nextFontHandle++;
    fonts[handle] = font;
    CountMade("font", std::to_string(size) + (thickness >= boldThickness ? " bold" : "") + (italic != 0 ? " italic" : ""));
    return handle;
}

// Text textures die with their renderer; drop them when the kit has ended or restarted.
static void ForgetTextsOfOldRenderer() {
    if (textRenderer == platformRenderer) return;
    renderedTexts.clear();
    textRenderer = platformRenderer;
}

// Frees the least recently drawn string once the cache is full.
static void MakeRoomForText() {
    constexpr size_t textCacheLimit = 64;
    if (renderedTexts.size() < textCacheLimit) return;
    auto oldest = renderedTexts.begin();
    for (auto entry = renderedTexts.begin(); entry != renderedTexts.end(); ++entry)
        if (entry->second.lastUse < oldest->second.lastUse) oldest = entry;
    SDL_DestroyTexture(oldest->second.texture);
    renderedTexts.erase(oldest);
}

// The cached white texture of the string, rasterising it on a miss; null when nothing renders.
static const RenderedText* FindRenderedText(int handle, const Font& font, std::string_view text) {
    ForgetTextsOfOldRenderer();
    auto found = renderedTexts.find(TextKeyView{handle, text});
    if (found == renderedTexts.end()) {
        std::string utf8 = SystemFromCodePage932(text);
        if (utf8.empty()) return nullptr;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(SetFace(font), utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface == nullptr) return nullptr;
        ++textRasterCount;
        CountMade("text", std::to_string(handle) + " " + std::string(text));
        SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, surface);
        int width = surface->w, height = surface->h;
        SDL_FreeSurface(surface);
        if (texture == nullptr) return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        MakeRoomForText();
        found = renderedTexts.emplace(TextKey{handle, std::string(text)}, RenderedText{texture, width, height, 0}).first;
    }
    found->second.lastUse = ++textDrawCounter;
    return &found->second;
}

// Draws the line with its top-left at (x, y) in the colour's red, green and blue; the opacity is
// the blend parameter, the tint applies as to images. Only horizontal writing is offered.
int PlatformDrawString(int x, int y, const char* text, uint32_t colour, int font, uint32_t, int) {
    if (!platformRunning || text == nullptr) return -1;
    auto found = fonts.find(font);
    if (found == fonts.end()) return -1;
    if (text[0] == '\0') return 0;
    const RenderedText* rendered = FindRenderedText(font, found->second, text);
    if (rendered == nullptr) return -1;
    ApplyDrawSettings(rendered->texture, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                      static_cast<Uint8>(colour), true, true);
    SDL_Rect target = {x, y, rendered->width, rendered->height};
    return SDL_RenderCopy(platformRenderer, rendered->texture, nullptr, &target);
}

int PlatformFontCreateAttempts() { return fontCreateAttempts; }
int PlatformTextRasterCount() { return textRasterCount; }
int PlatformFacesOpenedAheadUsed() { return facesOpenedAheadUsed; }

void PlatformReleaseAllFonts() {
    if (platformRunning && textRenderer == platformRenderer)
        for (auto& [key, rendered] : renderedTexts) SDL_DestroyTexture(rendered.texture);
    renderedTexts.clear();
    fonts.clear();
    FinishOpeningAhead();
    for (OpenFace& face : openFaces) TTF_CloseFont(face.font);
    openFaces.clear();
    if (TTF_WasInit() != 0) TTF_Quit();
}
