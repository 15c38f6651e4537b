// SPDX-License-Identifier: Zlib
// document_file_linux.cpp - the effect file on disk: read the way the game reads its files, written so
// that nothing of the author's is lost (the whole text beside the file, flushed, then renamed
// over it, keeping its mode and owner, through a symbolic link to the file it names), and the
// recovery copy an editor ended by a signal leaves beside it.
#include "tools/editor/editor.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include "effects/loader.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

bool ReadDocumentFile(const std::string& path, std::string* bytes, std::string* why) {
    return PlatformReadWholeFile(path.c_str(), effectMostFileBytes, bytes, why);
}

// The file a path names at the end of its symbolic links; the path itself when it names none yet.
static std::string FileBehind(const std::string& path) {
    std::error_code error;
    fs::path target = fs::canonical(path, error);
    return error ? path : target.string();
}

// Every byte through one descriptor, then on the disk.
static bool WriteAll(int fd, const std::string& bytes, std::string* why) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            *why = std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    if (fsync(fd) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

// A .saving left by an editor killed while saving is stale: cleared before it is written afresh.
// The new file takes the old one's mode and owner before it replaces it.
bool WriteDocumentFile(const std::string& path, const std::string& bytes, std::string* why) {
    std::string target = FileBehind(PlatformResolvePath(path.c_str())), temporary = target + ".saving";
    struct stat old;
    bool existed = stat(target.c_str(), &old) == 0;
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        *why = "cannot clear " + temporary + ": " + std::strerror(errno);
        return false;
    }
    constexpr mode_t newFileMode = 0666;    // the umask takes its share, as for any new file
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, existed ? 0600 : newFileMode);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes, why);
    if (ok && existed && (fchmod(fd, old.st_mode & 07777) != 0 ||
                          ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0))) {
        *why = std::string("cannot keep its mode and owner: ") + std::strerror(errno);
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

std::string RecoveryPath(const std::string& path) { return FileBehind(PlatformResolvePath(path.c_str())) + ".unsaved"; }
