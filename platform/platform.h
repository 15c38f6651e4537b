// SPDX-License-Identifier: Zlib
// platform.h - brisk2D's own platform kit over SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and fontconfig.
//
// The framework talks to the machine only through these calls; nothing above this layer sees SDL,
// and this layer knows nothing of the game: the game says where its data is, which files are
// worth preparing ahead and what its icon is. Handles are plain ints: -1 means none or failed.
// Calls that need a running kit quietly do nothing (or return -1) before PlatformStart has
// succeeded and after PlatformEnd. Paths take "/" and "\" alike as separators, doubled ones as one.
//
//   Start-up:  record the settings (title, mode, window, data place, files to prepare, icon),
//              then PlatformStart(). Workers start decoding the files to prepare at once.
//   A frame:   PlatformWait(), PlatformPumpMessages(), PlatformClear(), draw, PlatformPresent().
//   Shutdown:  release all images, fonts and sounds, then PlatformEnd().
//
// The frame contract. Drawing goes to a 1920x1080 back buffer (with the software renderer on a
// 1920x1080 window, the window's own image is that back buffer). PlatformPresent finishes the
// picture and hands it to the display at once: it is scaled into the window with letterboxing and
// shown. The wait comes first in a frame: the frame loop ends it the frame's measured cost ahead
// of the slot its picture is due at on the loop's own schedule, then reads the input, draws and
// presents, so the picture reaches the display on its slot with the input read as late as the
// frame allows. Frames of unequal cost still reach the screen evenly spaced as far as the cost
// estimate holds, without vsync beating against the loop's 16/17 ms schedule. While it waits
// with time to spare, PlatformWait does the kit's idle work: it makes the textures of images that
// the workers have prepared meanwhile, one at a time, so a first draw finds them ready.
//
// Every line the kit prints goes through PlatformReport: on stderr, after the program's name; on
// Windows also in a log of the run, %LOCALAPPDATA%\brisk2d\<program>.log, since a program started
// from Explorer has no stderr to show. PlatformAlert is for what the player must not miss (the game
// cannot start, or has no data): the same line, and on Windows a message box saying it too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/pad_record.h"
#include "platform/picture.h"

// ---- start-up settings (recorded; applied by PlatformStart) --------------------------------
void PlatformSetLogEnabled(bool enabled);                  // the kit writes no log file when off
void PlatformSetRunWhileInactive(bool enabled);            // keep frames and sound going unfocused
void PlatformSetWindowTitle(const char* title);
void PlatformSetGraphicsMode(int width, int height, int colourBits, int refreshRate);
void PlatformSetWindowSize(int width, int height);
void PlatformSetWindowed(bool windowed);                   // false: full screen
void PlatformSetFullscreenResolutionMode(int mode);        // 1: switch the display to the mode
int PlatformSelectGraphicsApi(int version);                // -1 when refused (kit already running)
void PlatformDisableTextInput();                           // input method / text input off
// Paths under folder (the game's name for its data, "data" in "data/title.png") go to directory;
// "" for a folder found nowhere. Until it is called, every path is taken as written.
void PlatformSetDataDirectory(const char* folder, const char* directory);
void PlatformSetWindowIcon(const char* path);              // an image file; the desktop's default icon without one
void PlatformSetFilesToPrepare(const std::vector<std::string>& paths); // images and sounds decoded ahead from the start

// ---- start and end -------------------------------------------------------------------------
int PlatformStart();                                       // 0 on success, -1 on failure
const char* PlatformStartError();                          // why the last start failed ("" if it did not)
bool PlatformIsRunning();
int PlatformEnd();                                         // always 0

// ---- frame ---------------------------------------------------------------------------------
int PlatformPumpMessages();                                // 0 to go on, -1 once the program is to end
int32_t PlatformMilliseconds();                            // 31-bit millisecond clock, never negative
void PlatformWait(int milliseconds);                       // returns early when the window is closing
double PlatformPreciseMilliseconds();                      // the same clock unwrapped, with its fraction (for measuring)
void PlatformSetDrawTargetBackBuffer();
void PlatformSetDefaultFontType(int type);
void PlatformSetTransparentColour(int red, int green, int blue);
void PlatformSetPadVibration(bool enabled);
void PlatformSetBackgroundColour(int red, int green, int blue, int alpha);
void PlatformClear();                                      // whole back buffer to the background colour
void PlatformPresent();
int PlatformPresentCount();                                // presents so far (for tests)
void PlatformReleaseAllImages();
void PlatformReleaseAllFonts();
void PlatformReleaseAllSounds();

// ---- input ---------------------------------------------------------------------------------
// Key numbering: the DirectInput keyboard codes (Escape 1, R 19, T 20, S 31, Z 44, Space 57, F9 67).

// Keys as the focused window has them. A key that went down and up since the last query reads
// down in this one; a pad's buttons read the same way from one pad-state query to the next.
int PlatformGetAllKeys(uint8_t keys[256]);                 // 1 for every key down, 0 otherwise
bool PlatformHasInputFocus();                              // the window has the keyboard
int PlatformKeyCodeFromScancode(int sdlScancode);          // DirectInput code, 0 when unmapped
int PlatformGetMouseButtons();                             // bit 0 left, 1 right, 2 middle, 3..7 more
// The key the frame loop ends on (0, the default: none). Once it goes down, or the window is
// closed, a load gives up instead of waiting for a decode, and says nothing of its file: the
// end never waits for a big image.
void PlatformSetEndKey(int keyCode);
int PlatformGetPadCount();                                 // game controllers first, then other joysticks
int PlatformGetPadState(int padNumber, PadRecord* record); // number from 1; zeros and -1 if not a controller

// ---- images --------------------------------------------------------------------------------
int PlatformLoadImage(const char* path, int flags);        // handle or -1
int PlatformLoadImageFromBytes(const char* path, const void* bytes, int64_t size); // a file read by the caller; handle or -1
int PlatformReleaseImage(int image);                       // -1 if not a live image
int PlatformGetImageSize(int image, int* width, int* height); // -1 and outputs untouched if invalid
void PlatformSetDrawMode(int mode);                        // 1 bilinear, 0 nearest
void PlatformSetBlendMode(int mode, int parameter);        // 1 alpha blending, parameter 0..255 opacity
void PlatformSetTint(int red, int green, int blue);
// Region draw: the centre point (source pixels from the region's top-left) lands on (x, y);
// the region is scaled by (scaleX, scaleY) and turned clockwise by angle radians about it.
int PlatformDrawRegion(float x, float y, int sourceLeft, int sourceTop, int sourceWidth, int sourceHeight,
                       float centreX, float centreY, double scaleX, double scaleY, double angle,
                       int image, int transparent, int flipX, int flipY);
int PlatformImageLoadAttempts();                           // load calls so far (for tests)

// Quad batches, for particles: quadCount quads of four corners each, in order round the quad,
// drawn in one go over everything drawn before. u and v run 0..1 across the image; the corner's
// colour multiplies the texel. image -1 draws a soft white dot. The held draw settings do not
// apply: additive adds the colours, otherwise they blend by alpha; filtering is bilinear.
struct QuadVertex {
    float x, y;                                            // back-buffer pixels
    float u, v;                                            // 0..1 across the image
    uint8_t red, green, blue, alpha;
};
int PlatformDrawQuads(int image, const QuadVertex* corners, int quadCount, bool additive); // -1 if nothing drawn

// ---- fonts ---------------------------------------------------------------------------------
// Face names and text arrive as Shift-JIS (code page 932) bytes.
int PlatformCreateFont(const char* face, int size, int thickness, int fontType, int charSet,
                       int outlineWidth, int italic, int reuseHandle);
int PlatformDrawString(int x, int y, const char* text, uint32_t colour, int font,
                       uint32_t outlineColour, int vertical);
int PlatformFontCreateAttempts();                          // creation calls so far (for tests)

// ---- sounds --------------------------------------------------------------------------------
int PlatformLoadSound(const char* path, int bufferCount, int option); // decoded whole; handle or -1
int PlatformPlaySound(int sound, int playType, int fromStart);  // type 3 loops; next buffer in turn
int PlatformStopSound(int sound);                          // stops every buffer of the sound
int PlatformSoundPlayingCount(int sound);                  // buffers of the sound now playing
int PlatformSoundLoadAttempts();                           // load calls so far (for tests)

// ---- files, clock and screen saving ---------------------------------------------------------
std::string PlatformResolvePath(const char* path);         // "\" and "//" to "/", the data folder's paths to the data, for the OS
std::string PlatformProgramPath();                         // the running program's own file
// Where the data folder may be for a program at <prefix>/<dir>/program, in the order tried:
// <dir>/<folder> alone when that exists (an unpacked copy), else its installed data
// <prefix>/<installedData> alone when that exists; else those two (not there), the working
// directory's <folder>, then <prefix>/<folder>.
std::vector<std::string> PlatformDataPlaces(const std::string& programPath, const std::string& folder,
                                            const std::string& installedData);
std::string PlatformFindDataDirectory(const std::string& programPath, const std::string& folder,
                                      const std::string& installedData); // "" if none
void PlatformReport(const char* format, ...) __attribute__((format(printf, 1, 2))); // one line on stderr
void PlatformAlert(const char* format, ...) __attribute__((format(printf, 1, 2)));  // the same, and a box where no terminal shows it
const char* PlatformProgramName();                         // what PlatformReport's lines start with
struct DateTime { int year, month, day, hour, minute, second; };
int PlatformGetDateTime(DateTime* out);                    // local date and time
bool PlatformIsDirectory(const char* path);
bool PlatformCreateDirectory(const char* path);
int PlatformSaveScreenBmp(int left, int top, int right, int bottom, const char* path); // 24-bit BMP
const char* PlatformSaveScreenError();                     // why the last save failed, one line ("" if it did not)
int PlatformOpenFile(const char* path, int async);         // file handle, 0 when it cannot be opened
int64_t PlatformFileSize(const char* path);                // -1 when it cannot be opened
int64_t PlatformReadFile(int file, void* buffer, int64_t size);
int PlatformCloseFile(int file);
bool PlatformReplaceFile(const char* from, const char* to); // OS paths: renames from over to, an existing to replaced at once
// The whole of a regular file, opened without blocking, refused unread past mostBytes; false
// with why (a FIFO, a directory, too large, the system's reason) otherwise. For tools.
bool PlatformReadWholeFile(const char* path, int64_t mostBytes, std::string* bytes, std::string* why);
