// platform/files/files.cpp - file access for the layers above: paths written with "/" or "\" (a doubled
// separator counting as one) become the OS's paths, "data/..." is found where the game's data
// lives, and the effect runtime's file calls.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

static std::map<int, FILE*> openFiles;  // file handle -> stream; handles start at 1 (0 means failed)
static int nextFileHandle = 1;

// The places data/ may be, in the order they are tried: the working directory's first, so a
// run from the source tree reads what it sees; then the installed layout (<prefix>/bin/brisk2d
// beside <prefix>/share/brisk2d/data); then the build tree (build/brisk2d-game beside the
// repository's data/). The installed name goes first as it is ours alone, while a bare data/
// next to some bin/ may belong to anything.
static std::vector<std::filesystem::path> DataCandidates(const std::string& programPath) {
    std::vector<std::filesystem::path> candidates = {"data"};
    if (programPath.empty()) return candidates;
    std::filesystem::path prefix = std::filesystem::path(programPath).parent_path().parent_path();
    candidates.push_back(prefix / "share" / "brisk2d" / "data");
    candidates.push_back(prefix / "data");
    return candidates;
}

std::string PlatformFindDataDirectory(const std::string& programPath) {
    std::error_code error;
    for (const std::filesystem::path& candidate : DataCandidates(programPath))
        if (std::filesystem::is_directory(candidate, error)) return candidate.string();
    return "";
}

// Where data/ was found, or nothing when it was found nowhere.
struct DataPlace {
    std::string directory;              // "data" when none was found: paths stay relative
    bool found;
};

// Chosen on the first path resolved, which is at start-up, and kept for the run: no probing per
// load. Without data anywhere, one line says where it was looked for and paths stay relative.
static const DataPlace& FindDataPlace() {
    static const DataPlace place = [] {
        std::error_code error;
        std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
        std::string found = PlatformFindDataDirectory(program);
        if (!found.empty()) return DataPlace{found, true};
        std::string places;
        for (const std::filesystem::path& candidate : DataCandidates(program))
            places += (places.empty() ? "" : ", ") + std::filesystem::absolute(candidate, error).string();
        std::fprintf(stderr, "%s: no data directory (looked in %s); going on without images and sounds\n",
                     program_invocation_short_name, places.c_str());
        return DataPlace{"data", false};
    }();
    return place;
}

// The directory that "data" paths resolve to.
static const std::string& DataDirectory() { return FindDataPlace().directory; }

// A data/ path when data/ was found nowhere: its files are missing, as the start-up line said.
bool IsInMissingDataDirectory(const std::string& resolvedPath) {
    const std::string dataPrefix = "data/";
    return !FindDataPlace().found && resolvedPath.compare(0, dataPrefix.size(), dataPrefix) == 0;
}

// Turns both separators into "/", folds runs of them into one, and puts "data" paths where the
// data was found. Everything else (captures) stays relative to the working directory.
std::string PlatformResolvePath(const char* path) {
    std::string resolved;
    for (const char* c = path; *c != '\0'; ++c) {
        bool separator = *c == '/' || *c == '\\';
        if (separator && !resolved.empty() && resolved.back() == '/') continue;
        resolved += separator ? '/' : *c;
    }
    const std::string dataPrefix = "data";
    bool inData = resolved.compare(0, dataPrefix.size(), dataPrefix) == 0 &&
                  (resolved.size() == dataPrefix.size() || resolved[dataPrefix.size()] == '/');
    if (inData && DataDirectory() != dataPrefix) resolved.replace(0, dataPrefix.size(), DataDirectory());
    return resolved;
}

// Opens a regular file for reading, without blocking; the async flag is accepted and ignored
// (reads are synchronous).
int PlatformOpenFile(const char* path, int) {
    std::string why;
    int fd = OpenRegularFile(PlatformResolvePath(path), &why);
    FILE* stream = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        if (fd >= 0) close(fd);
        return 0;
    }
    int handle = nextFileHandle++;
    openFiles[handle] = stream;
    return handle;
}

// Size in bytes of the regular file at path, -1 when it cannot be opened.
int64_t PlatformFileSize(const char* path) {
    std::string why;
    int fd = OpenRegularFile(PlatformResolvePath(path), &why);
    if (fd < 0) return -1;
    struct stat status;
    int64_t size = fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
    close(fd);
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
