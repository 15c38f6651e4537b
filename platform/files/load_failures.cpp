// SPDX-License-Identifier: Zlib
// platform/files/load_failures.cpp - files that could not be loaded: one line on stderr for each, the first
// time, and a memo that lets the loaders answer a retry of an unchanged bad file at once.
//
// The caches retry a failed path on every draw or play, many times a second. A file whose size
// and modification time have not changed since it failed will fail again, so it is not read
// again; once either changes (the file is fixed, or appears) it is loaded again. A file is named
// once a run: if it fails again after a change, the player has already been told about it.
// Images and sounds are loaded on worker threads too, so the memo is locked.
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/platform.h"
#include "platform/system.h"

static std::map<std::string, FileStamp> badFiles;   // file -> its stamp when it last failed
static std::set<std::string> reportedFiles;          // files already named on stderr
static int knownBadAnswers = 0;                      // tries answered from the memo, for tests
static std::mutex memoLock;

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.error == b.error && a.size == b.size && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// The file's size and modification time, or why it cannot be looked at.
FileStamp StampFile(const std::string& file) { return SystemFileStamp(file); }

// Stamps the file, and says whether it failed before with this same stamp.
bool IsKnownBadFile(const std::string& file, FileStamp* stamp) {
    *stamp = StampFile(file);
    std::lock_guard<std::mutex> hold(memoLock);
    auto found = badFiles.find(file);
    bool known = found != badFiles.end() && SameStamp(found->second, *stamp);
    knownBadAnswers += known;
    return known;
}

// Keeps the stamp the file failed with; names it on stderr the first time it fails. A load cut
// short because the game is ending says nothing of its file.
void RememberBadFile(const std::string& file, const FileStamp& stamp, const std::string& why) {
    if (decodesStopping) return;
    // Without a data directory its files are all missing; the start-up line has said so.
    bool quiet = stamp.error != 0 && IsInMissingDataDirectory(file);
    std::lock_guard<std::mutex> hold(memoLock);
    badFiles[file] = stamp;
    if (quiet || !reportedFiles.insert(file).second) return;
    std::string reason = stamp.error != 0 ? SystemErrorText(stamp.error) : !why.empty() ? why : "unreadable";
    PlatformReport("cannot load %s: %s", file.c_str(), reason.c_str());
}

// How many tries were answered without reading the file (tests see the memo work by it).
int PlatformKnownBadAnswers() {
    std::lock_guard<std::mutex> hold(memoLock);
    return knownBadAnswers;
}
