// SPDX-License-Identifier: Zlib
// windows_shims.h - the few POSIX calls the tests make to set up a case, in Windows' terms, so the
// same test files build for Windows. Force-included by the Windows test build only.
#pragma once
#define _USE_MATH_DEFINES
#include <cerrno>
#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name) != nullptr) return 0;
    return _putenv_s(name, value);
}
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
// Windows has no FIFOs; the cases that make one are Linux's (see tests/windows/CMakeLists.txt).
inline int mkfifo(const char*, int) { errno = ENOSYS; return -1; }
// Windows has no root whose rights ignore a directory's permissions.
inline int geteuid() { return 1; }
