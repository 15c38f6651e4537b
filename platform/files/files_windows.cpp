// SPDX-License-Identifier: Zlib
// platform/files/files_windows.cpp - files the Windows way: UTF-8 paths as wide ones, regular
// files only (a device name such as NUL, CON or COM1 is refused as Linux refuses a FIFO), binary
// descriptors, and the stamp and the program's path from Windows' own calls.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include "platform/internal.h"
#include "platform/system.h"
#include "platform/system_windows.h"

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) return L"";
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return L"";
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) return "";
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return "";
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// The few errors a file call meets, in the words the Linux build prints for them.
int ErrnoOfWindowsError(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: case ERROR_BAD_PATHNAME: case ERROR_BAD_NET_NAME: case ERROR_NO_UNICODE_TRANSLATION:
        return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
    }
}

static std::string LastErrorText() { return SystemErrorText(ErrnoOfWindowsError(GetLastError())); }

// A DOS device name (NUL, CON, COM1, in any directory) or a \\.\ path: Windows makes those
// \\.\NAME, and opening one may wait or fail in a device's own way, so it is not opened at all.
static bool NamesDevice(const std::wstring& wide) {
    wchar_t full[MAX_PATH];
    DWORD length = wide.empty() ? 0 : GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    return length >= 4 && length < MAX_PATH && std::wstring_view(full, 4) == L"\\\\.\\";
}

// Opened for reading with every sharing allowed, so the game never locks a file it reads; a
// directory opens too (backup semantics) and is told apart on the same handle, as is any device
// the name check let by.
int SystemOpenRegularFile(const std::string& path, std::string* why) {
    std::wstring wide = WideFromUtf8(path);
    if (NamesDevice(wide)) {
        *why = "not a regular file";
        return -1;
    }
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
        bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        *why = directory ? "a directory, not a file" : SystemErrorText(ErrnoOfWindowsError(error));
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION information;
    bool disk = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) != 0;
    bool directory = disk && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!disk || directory) {
        *why = directory ? "a directory, not a file" : "not a regular file";
        CloseHandle(handle);
        return -1;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        *why = SystemErrorText(EMFILE);
        CloseHandle(handle);
    }
    return fd;
}

static HANDLE HandleOf(int file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); }

int64_t SystemOpenFileSize(int file, std::string* why) {
    LARGE_INTEGER size;
    if (GetFileSizeEx(HandleOf(file), &size) != 0) return static_cast<int64_t>(size.QuadPart);
    *why = LastErrorText();
    return -1;
}

int64_t SystemReadSome(int file, void* buffer, size_t size, std::string* why) {
    constexpr size_t largestRead = size_t{1} << 30;
    DWORD got = 0;
    if (ReadFile(HandleOf(file), buffer, static_cast<DWORD>(std::min(size, largestRead)), &got, nullptr) != 0) return got;
    *why = LastErrorText();
    return -1;
}

void SystemCloseFile(int file) { _close(file); }

FILE* SystemStreamOfFile(int file) {
    FILE* stream = _fdopen(file, "rb");
    if (stream == nullptr) _close(file);
    return stream;
}

// FILETIME counts 100 ns steps. A device has no size or time, but is there: its load then says
// "not a regular file", as on Linux.
FileStamp SystemFileStamp(const std::string& path) {
    std::wstring wide = WideFromUtf8(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!wide.empty() && GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) != 0) {
        int64_t size = static_cast<int64_t>(uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
        int64_t ticks = static_cast<int64_t>(uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
                                             data.ftLastWriteTime.dwLowDateTime);
        constexpr int64_t nanosecondsPerTick = 100;
        return {0, size, ticks * nanosecondsPerTick};
    }
    int error = ErrnoOfWindowsError(GetLastError());
    if (NamesDevice(wide)) return {0, 0, 0};
    HANDLE device = wide.empty() ? INVALID_HANDLE_VALUE
                                 : CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (device == INVALID_HANDLE_VALUE) return {error, -1, -1};
    CloseHandle(device);
    return {0, 0, 0};
}

// The module's own file, however long its path.
static std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"";
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

std::string SystemProgramPath() { return Utf8FromWide(ModulePath()); }

std::string SystemErrorText(int error) { return std::strerror(error); }

// rename() refuses an existing target on Windows; MoveFileEx replaces it.
bool SystemReplaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The module's base name without ".exe", as a Linux program's name has no extension.
const char* SystemProgramName() {
    static const std::string name = [] {
        std::wstring path = ModulePath();
        size_t slash = path.find_last_of(L"\\/");
        std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
        size_t dot = base.rfind(L'.');
        if (dot != std::wstring::npos && _wcsicmp(base.c_str() + dot, L".exe") == 0) base.resize(dot);
        return base.empty() ? std::string("brisk2d") : Utf8FromWide(base);
    }();
    return name.c_str();
}
