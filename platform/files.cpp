// files.cpp - file access for the layers above: paths written with "/" or "\" (a doubled
// separator counting as one) become the OS's paths, and the effect runtime's file calls.
#include <cstdio>
#include <map>
#include "platform/platform.h"

static std::map<int, FILE*> openFiles;  // file handle -> stream; handles start at 1 (0 means failed)
static int nextFileHandle = 1;

// Turns both separators into "/" and folds runs of them into one.
std::string PlatformResolvePath(const char* path) {
    std::string resolved;
    for (const char* c = path; *c != '\0'; ++c) {
        bool separator = *c == '/' || *c == '\\';
        if (separator && !resolved.empty() && resolved.back() == '/') continue;
        resolved += separator ? '/' : *c;
    }
    return resolved;
}

// Opens a file for reading; the async flag is accepted and ignored (reads are synchronous).
int PlatformOpenFile(const char* path, int) {
    FILE* stream = std::fopen(PlatformResolvePath(path).c_str(), "rb");
    if (stream == nullptr) return 0;
    int handle = nextFileHandle++;
    openFiles[handle] = stream;
    return handle;
}

// Size in bytes of the file at path, -1 when it cannot be opened.
int64_t PlatformFileSize(const char* path) {
    FILE* stream = std::fopen(PlatformResolvePath(path).c_str(), "rb");
    if (stream == nullptr) return -1;
    int64_t size = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) size = std::ftell(stream);
    std::fclose(stream);
    return size;
}

// Reads up to size bytes; returns how many were read, -1 for an unknown handle.
int64_t PlatformReadFile(int file, void* buffer, int64_t size) {
    auto found = openFiles.find(file);
    if (found == openFiles.end() || size < 0) return -1;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(size), found->second));
}

int PlatformCloseFile(int file) {
    auto found = openFiles.find(file);
    if (found == openFiles.end()) return -1;
    std::fclose(found->second);
    openFiles.erase(found);
    return 0;
}
