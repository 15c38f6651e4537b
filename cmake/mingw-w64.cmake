# SPDX-License-Identifier: Zlib
# cmake/mingw-w64.cmake - cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, which std::thread needs). BRISK_WINDOWS_DEPS names the prefix that
# scripts/windows_deps.sh built; libraries and headers are looked for there and in MinGW's own root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingwHost x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwHost}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwHost}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwHost}-windres)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(BRISK_WINDOWS_DEPS "" CACHE PATH "The prefix scripts/windows_deps.sh built")
set(CMAKE_FIND_ROOT_PATH /usr/${mingwHost} ${BRISK_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
