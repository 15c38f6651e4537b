// SPDX-License-Identifier: Zlib
// platform/hint_lock.cpp - the lock around SDL's list of hints (internal.h says who takes it). In a
// file of its own, so the sound decoders that take it link without the window's code.
#include "platform/internal.h"

std::mutex sdlHintLock;
