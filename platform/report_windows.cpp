// SPDX-License-Identifier: Zlib
// platform/report_windows.cpp - a Windows program started from Explorer or the Start menu has no
// stderr anyone sees: its lines also go to %LOCALAPPDATA%\brisk2d\<program>.log, each with its local
// time, and what the player must not miss is shown in a message box by a GUI program. A console
// program (the tests) shows no box.
#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <string>
#include "platform/system.h"
#include "platform/system_windows.h"

static constexpr const wchar_t* logFolderName = L"brisk2d";

// %LOCALAPPDATA%\brisk2d, where the player's own programs keep what is theirs; "" when unknown.
static std::wstring LogFolder() {
    wchar_t* localAppData = nullptr;
    std::wstring folder;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &localAppData) == S_OK)
        folder = std::wstring(localAppData) + L"\\" + logFolderName;
    CoTaskMemFree(localAppData);
    return folder;
}

static std::wstring LogPath() {
    std::wstring folder = LogFolder();
    return folder.empty() ? folder : folder + L"\\" + WideFromUtf8(SystemProgramName()) + L".log";
}

std::string SystemReportLogPath() { return Utf8FromWide(LogPath()); }

// The log, appended to, so that two programs writing at once both keep their lines; one grown
// past a size is started anew at a run's first line.
static HANDLE OpenLog() {
    constexpr LONGLONG mostBytes = 1 << 20;
    std::wstring path = LogPath();
    if (path.empty()) return INVALID_HANDLE_VALUE;
    CreateDirectoryW(LogFolder().c_str(), nullptr);         // there already, after the first run
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE log = CreateFileW(path.c_str(), FILE_APPEND_DATA, sharing, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size;
    if (log == INVALID_HANDLE_VALUE || !GetFileSizeEx(log, &size) || size.QuadPart <= mostBytes) return log;
    CloseHandle(log);
    return CreateFileW(path.c_str(), FILE_APPEND_DATA, sharing, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Called with the report lock held, so the log is opened once.
void SystemKeepReportLine(const char* line) {
    static HANDLE log = OpenLog();
    if (log == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    std::string text = stamp + std::string(line) + "\r\n";
    DWORD written = 0;
    WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);   // one write a line, unbuffered
}

// True for a program linked for Windows' GUI subsystem, which gets no console.
static bool IsGuiProgram() {
    auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

void SystemShowProblem(const std::string& text) {
    if (!IsGuiProgram()) return;
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"brisk2D", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
}
