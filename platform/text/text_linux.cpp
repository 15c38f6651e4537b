// SPDX-License-Identifier: Zlib
// platform/text/text_linux.cpp - fonts found through fontconfig, and Shift-JIS read by iconv.
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <cerrno>
#include <string>
#include <string_view>
#include "platform/system.h"

// Bytes that are not valid Shift-JIS are skipped.
std::string SystemFromCodePage932(std::string_view text) {
    static iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno != EILSEQ) break;             // a cut-off last character, or no room: stop there
        ++in;
        --inLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
}

// True when one of the pattern's family names is the family asked for.
static bool HasFamily(FcPattern* pattern, const std::string& family) {
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(pattern, FC_FAMILY, k, &name) == FcResultMatch; ++k)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    return false;
}

static bool CoversJapanese(FcPattern* pattern) {
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) != FcResultMatch) return false;
    return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

// fontconfig's best match for the family with Japanese coverage; the caller destroys it.
static FcPattern* MatchFamily(const std::string& family, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// The family itself when it is installed, else the best Japanese sans-serif, else whatever
// fontconfig offers for the name.
bool SystemFindFontFile(const std::string& family, bool bold, std::string* file, int* index) {
    FcPattern* chosen = MatchFamily(family, bold);
    if (chosen != nullptr && !(HasFamily(chosen, family) && CoversJapanese(chosen))) {
        FcPattern* japanese = MatchFamily("sans-serif", bold);
        if (japanese != nullptr && CoversJapanese(japanese)) {
            FcPatternDestroy(chosen);
            chosen = japanese;
        } else if (japanese != nullptr) {
            FcPatternDestroy(japanese);
        }
    }
    if (chosen == nullptr) return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    bool found = FcPatternGetString(chosen, FC_FILE, 0, &path) == FcResultMatch;
    if (found) *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(chosen, FC_INDEX, 0, &faceIndex) == FcResultMatch) *index = faceIndex;
    FcPatternDestroy(chosen);
    return found;
}

// fontconfig's best Japanese sans-serif.
bool SystemFindFallbackFontFile(std::string* file, int* index) { return SystemFindFontFile("sans-serif", false, file, index); }
