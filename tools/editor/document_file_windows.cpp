// SPDX-License-Identifier: Zlib
// document_file_windows.cpp - the effect file on disk on Windows: read the way the game reads its
// files, written whole beside it, flushed, then moved over it by the system's replacing rename.
#include "tools/editor/editor.h"
#include <cstdio>
#include <fstream>
#include "effects/loader.h"
#include "platform/platform.h"

bool ReadDocumentFile(const std::string& path, std::string* bytes, std::string* why) {
    return PlatformReadWholeFile(path.c_str(), effectMostFileBytes, bytes, why);
}

// A stale .saving from an editor that was ended is simply written over.
bool WriteDocumentFile(const std::string& path, const std::string& bytes, std::string* why) {
    std::string target = PlatformResolvePath(path.c_str()), temporary = target + ".saving";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush()) {
            *why = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (PlatformReplaceFile(temporary.c_str(), target.c_str())) return true;
    *why = "cannot replace " + target;
    std::remove(temporary.c_str());
    return false;
}

std::string RecoveryPath(const std::string& path) { return PlatformResolvePath(path.c_str()) + ".unsaved"; }
