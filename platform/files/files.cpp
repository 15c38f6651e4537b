// SPDX-License-Identifier: Zlib
// platform/files/files.cpp - file access for the layers above: paths written with "/" or "\" (a doubled
// separator counting as one) become the OS's paths, a path under the game's data folder goes where
// the game said its data lives, and the effect runtime's file calls.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/system.h"

static std::map<int, FILE*> openFiles;  // file handle -> stream; handles start at 1 (0 means failed)
static int nextFileHandle = 1;

static std::string dataFolder;               // how the game's paths name its data folder; "" none
static std::string dataDirectory;            // where paths under dataFolder resolve
static bool dataFound = true;                // false: the game has no data anywhere

// A copy's data beside it, or an installed program's own (<prefix>/<installedData>), is the only
// place looked at when it exists, so an unrelated data/ in the working directory never hides it. Otherwise the working
// directory's data/ comes first, as a run from the source tree expects, then the build tree's
// (build/brisk2d-game beside the repository's data/).
std::vector<std::string> PlatformDataPlaces(const std::string& programPath, const std::string& folder,
                                            const std::string& installedData) {
    std::error_code error;
    if (programPath.empty()) return {folder};
    // A copy unpacked or installed as one folder (the Windows zip and installer) has its data beside
    // the program, and reads only that, wherever it is started from.
    std::filesystem::path beside = PathFromUtf8(programPath).parent_path() / PathFromUtf8(folder);
    if (std::filesystem::is_directory(beside, error)) return {Utf8FromPath(beside)};
    std::filesystem::path prefix = PathFromUtf8(programPath).parent_path().parent_path();
    std::filesystem::path installed = prefix / PathFromUtf8(installedData);
    if (!installedData.empty() && std::filesystem::is_directory(installed, error)) return {Utf8FromPath(installed)};
    // Neither is there: still named, so that a line saying where the data was looked for names
    // the place a player of an unpacked or installed copy would look first.
    std::vector<std::string> places = {Utf8FromPath(beside)};
    if (!installedData.empty()) places.push_back(Utf8FromPath(installed.make_preferred()));
    places.push_back(folder);
    places.push_back(Utf8FromPath(prefix / PathFromUtf8(folder)));
    return places;
}

std::string PlatformFindDataDirectory(const std::string& programPath, const std::string& folder,
                                      const std::string& installedData) {
    std::error_code error;
    for (const std::string& place : PlatformDataPlaces(programPath, folder, installedData))
        if (std::filesystem::is_directory(PathFromUtf8(place), error)) return place;
    return "";
}

std::filesystem::path PathFromUtf8(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string PlatformProgramPath() { return SystemProgramPath(); }

void PlatformSetDataDirectory(const char* folder, const char* directory) {
    dataFolder = folder != nullptr ? folder : "";
    dataFound = directory != nullptr && directory[0] != '\0';
    dataDirectory = dataFound ? directory : dataFolder;
}

// True for the folder's own path and the paths under it.
static bool InDataFolder(const std::string& path) {
    return !dataFolder.empty() && path.compare(0, dataFolder.size(), dataFolder) == 0 &&
           (path.size() == dataFolder.size() || path[dataFolder.size()] == '/');
}

// A path under the data folder when it was found nowhere: its files are missing, as the start-up
// line said.
bool IsInMissingDataDirectory(const std::string& resolvedPath) { return !dataFound && InDataFolder(resolvedPath); }

// Turns both separators into "/", folds runs of them into one, and puts paths under the game's
// data folder where the data was found. Everything else (captures) stays relative to the working
// directory.
std::string PlatformResolvePath(const char* path) {
    std::string resolved;
    for (const char* c = path; *c != '\0'; ++c) {
        bool separator = *c == '/' || *c == '\\';
        if (separator && !resolved.empty() && resolved.back() == '/') continue;
        resolved += separator ? '/' : *c;
    }
    if (InDataFolder(resolved) && dataDirectory != dataFolder) resolved.replace(0, dataFolder.size(), dataDirectory);
    return resolved;
}

// Opens a regular file for reading, without blocking; the async flag is accepted and ignored
// (reads are synchronous).
int PlatformOpenFile(const char* path, int) {
    std::string why;
    int fd = OpenRegularFile(PlatformResolvePath(path), &why);
    FILE* stream = fd >= 0 ? SystemStreamOfFile(fd) : nullptr;
    if (stream == nullptr) return 0;
    int handle = nextFileHandle++;
    openFiles[handle] = stream;
    return handle;
}

// Size in bytes of the regular file at path, -1 when it cannot be opened.
int64_t PlatformFileSize(const char* path) {
    std::string why;
    int fd = OpenRegularFile(PlatformResolvePath(path), &why);
    if (fd < 0) return -1;
    int64_t size = SystemOpenFileSize(fd, &why);
    SystemCloseFile(fd);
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

// Windows' rename() refuses an existing target; the system's own call replaces it.
bool PlatformReplaceFile(const char* from, const char* to) { return SystemReplaceFile(from, to); }

// As the game reads its files, for a tool's own document.
bool PlatformReadWholeFile(const char* path, int64_t mostBytes, std::string* bytes, std::string* why) {
    std::vector<Uint8> read;
    if (!ReadRegularFile(PlatformResolvePath(path), static_cast<size_t>(std::max<int64_t>(mostBytes, 0)), &read, why)) return false;
    bytes->assign(read.begin(), read.end());
    return true;
}
