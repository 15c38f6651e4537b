// SPDX-License-Identifier: Zlib
// platform/made.cpp - the tally of what the kit has made, thing by thing, for tests (probes.h):
// a font, an image or a sound made twice is a cost the player feels, and a test can see it here.
// Workers decode too, so the tally has a lock; it is taken once per thing made, never per frame.
#include <map>
#include <mutex>
#include <string>
#include "platform/internal.h"
#include "platform/probes.h"

static std::mutex madeLock;
static std::map<std::string, int> made;

void CountMade(const char* kind, const std::string& what) {
    std::string key = std::string(kind) + " " + what;
    std::lock_guard<std::mutex> hold(madeLock);
    ++made[key];
}

std::map<std::string, int> PlatformThingsMade() {
    std::lock_guard<std::mutex> hold(madeLock);
    return made;
}
