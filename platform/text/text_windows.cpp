// SPDX-License-Identifier: Zlib
// platform/text/text_windows.cpp - fonts found among Windows' installed fonts by their family
// names, and Shift-JIS read by Windows' own code page 932.
//
// Windows lists its fonts in the registry, one value per file, named by the families the file
// holds in their order within it ("Meiryo & Meiryo Italic & Meiryo UI & Meiryo UI Italic
// (TrueType)"), English names only: the Japanese names of Windows' own Japanese fonts are
// translated first. A family not installed falls back to Meiryo, which ships with Windows, and
// where that is missing too (Wine has none) to the Noto Sans CJK collection shipped beside the
// program, at the Japanese face fontconfig picks for the Linux build.
#include <windows.h>
#include <cwctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include "platform/system.h"
#include "platform/system_windows.h"

// Bytes that are not valid Shift-JIS are skipped; a lead byte cut off at the end ends the text.
std::string SystemFromCodePage932(std::string_view text) {
    constexpr UINT codePage932 = 932;
    std::wstring wide;
    for (size_t at = 0; at < text.size();) {
        int length = IsDBCSLeadByteEx(codePage932, static_cast<BYTE>(text[at])) ? 2 : 1;
        if (at + length > text.size()) break;
        wchar_t character[2];
        int made = MultiByteToWideChar(codePage932, MB_ERR_INVALID_CHARS, text.data() + at, length, character, 2);
        if (made <= 0) {
            ++at;
            continue;
        }
        wide.append(character, static_cast<size_t>(made));
        at += static_cast<size_t>(length);
    }
    return Utf8FromWide(wide);
}

// The English names the registry uses for Windows' Japanese fonts.
static std::wstring EnglishFamily(const std::wstring& family) {
    static const std::map<std::wstring, std::wstring> english = {
        {L"\u30E1\u30A4\u30EA\u30AA", L"Meiryo"},                           // メイリオ
        {L"\u30E1\u30A4\u30EA\u30AA UI", L"Meiryo UI"},
        {L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", L"MS Gothic"},            // ＭＳ ゴシック
        {L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", L"MS PGothic"},
        {L"\uFF2D\uFF33 \u660E\u671D", L"MS Mincho"},                        // ＭＳ 明朝
        {L"\uFF2D\uFF33 \uFF30\u660E\u671D", L"MS PMincho"},
        {L"\u6E38\u30B4\u30B7\u30C3\u30AF", L"Yu Gothic"},                   // 游ゴシック
        {L"\u6E38\u660E\u671D", L"Yu Mincho"},                               // 游明朝
    };
    auto found = english.find(family);
    return found == english.end() ? family : found->second;
}

static bool SameName(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// The families a registry value names, in their order in the file: "A & B (TrueType)" -> A, B.
static std::vector<std::wstring> FamiliesOfValue(std::wstring name) {
    size_t bracket = name.rfind(L" (");
    if (bracket != std::wstring::npos && name.back() == L')') name.resize(bracket);
    std::vector<std::wstring> families;
    for (size_t from = 0;;) {
        size_t joint = name.find(L" & ", from);
        families.push_back(name.substr(from, joint == std::wstring::npos ? std::wstring::npos : joint - from));
        if (joint == std::wstring::npos) return families;
        from = joint + 3;
    }
}

// A registry value's file: a bare name lives in Windows' font directory.
static std::wstring FontFilePath(const std::wstring& file) {
    if (file.find_first_of(L"\\/:") != std::wstring::npos) return file;
    wchar_t windows[MAX_PATH];
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"";
    return std::wstring(windows, length) + L"\\Fonts\\" + file;
}

// The file and face index of an installed family, from the machine's fonts, then the user's own.
static bool FindInstalledFamily(const std::wstring& family, std::string* file, int* index) {
    const wchar_t* fontsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key;
        if (RegOpenKeyExW(root, fontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        bool found = false;
        for (DWORD value = 0; !found; ++value) {
            wchar_t name[512];
            wchar_t data[MAX_PATH + 1] = {};
            DWORD nameLength = 512, dataBytes = sizeof data - sizeof(wchar_t), type = 0;
            LONG result = RegEnumValueW(key, value, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes);
            if (result == ERROR_NO_MORE_ITEMS) break;
            if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
            std::vector<std::wstring> families = FamiliesOfValue(std::wstring(name, nameLength));
            for (size_t k = 0; k < families.size() && !found; ++k) {
                if (!SameName(families[k], family)) continue;
                std::wstring path = FontFilePath(data);
                found = !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
                *file = Utf8FromWide(path);
                *index = static_cast<int>(k);
            }
        }
        RegCloseKey(key);
        if (found) return true;
    }
    return false;
}

// The Japanese face for families not installed: Meiryo, else the collection beside the program.
bool SystemFindFallbackFontFile(std::string* file, int* index) {
    if (FindInstalledFamily(L"Meiryo", file, index)) return true;
    std::string program = SystemProgramPath();
    size_t slash = program.find_last_of("\\/");
    if (slash == std::string::npos) return false;
    *file = program.substr(0, slash + 1) + "fonts\\NotoSansCJK-Regular.ttc";
    *index = 0;                                     // Noto Sans CJK JP, as fontconfig picks on Linux
    return GetFileAttributesW(WideFromUtf8(*file).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A bold font takes the family's bold file where there is one.
bool SystemFindFontFile(const std::string& family, bool bold, std::string* file, int* index) {
    std::wstring english = EnglishFamily(WideFromUtf8(family));
    if (!english.empty() && bold && FindInstalledFamily(english + L" Bold", file, index)) return true;
    if (!english.empty() && FindInstalledFamily(english, file, index)) return true;
    if (bold && FindInstalledFamily(L"Meiryo Bold", file, index)) return true;
    return SystemFindFallbackFontFile(file, index);
}
