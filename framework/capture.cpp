// SPDX-License-Identifier: Zlib
// capture.cpp - F9 screen capture: the finished frame, scene and effects, saved from the back
// buffer as a BMP file in capture/, named by the local date and time.
#include <string>
#include "framework/framework.h"
#include "platform/platform.h"

int (*captureDateTimeQuery)(DateTime* out) = PlatformGetDateTime;

// The numbers go in unpadded, so different moments can share a name; the later file wins.
std::string CaptureFileName(const DateTime& when) {
    return "capture\\" + std::to_string(when.year) + std::to_string(when.month) + std::to_string(when.day) +
           "_" + std::to_string(when.hour) + std::to_string(when.minute) + std::to_string(when.second) + ".bmp";
}

// Saves the whole 1920x1080 back buffer; a missing directory is made first. A capture that
// cannot be saved is one line on stderr, and the game goes on.
void CaptureScreen() {
    DateTime now = {};
    captureDateTimeQuery(&now);
    if (!PlatformIsDirectory("capture")) PlatformCreateDirectory("capture");
    std::string path = CaptureFileName(now);
    if (PlatformSaveScreenBmp(0, 0, pictureWidth, pictureHeight, path.c_str()) != 0)
        PlatformReport("cannot save %s: %s", PlatformResolvePath(path.c_str()).c_str(), PlatformSaveScreenError());
}
