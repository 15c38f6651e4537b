// SPDX-License-Identifier: Zlib
// platform/sound/sound_windows.cpp - Windows' sound drivers print nothing of their own.
#include "platform/system.h"

void SystemSilenceSoundLibraries() {}
