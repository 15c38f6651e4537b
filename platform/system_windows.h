// SPDX-License-Identifier: Zlib
// system_windows.h - what the kit's Windows files share (defined in files/files_windows.cpp):
// Windows speaks UTF-16 where the kit speaks UTF-8, and its own error numbers.
#pragma once
#include <string>

std::wstring WideFromUtf8(const std::string& text);          // "" when text is empty or not UTF-8
std::string Utf8FromWide(const std::wstring& text);
int ErrnoOfWindowsError(unsigned long error);                 // GetLastError() as the C library's error number
