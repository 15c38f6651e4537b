// SPDX-License-Identifier: Zlib
// system.h - what the kit does in each operating system's own way. Every call here is defined
// once per system, in the subsystem's platform/<folder>/<folder>_linux.cpp or _windows.cpp (the
// build takes the files of the system it builds for); the kit's shared files call only these.
// Not for the framework.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct FileStamp;

// ---- files (files/files_*.cpp) ------------------------------------------------------------
// A read-only descriptor of the regular file at path (UTF-8), opened without ever blocking: a
// device, pipe or directory is refused with why ("not a regular file", "a directory, not a file").
int SystemOpenRegularFile(const std::string& path, std::string* why);
int64_t SystemOpenFileSize(int file, std::string* why);       // the open file's size in bytes; -1 with why
int64_t SystemReadSome(int file, void* buffer, size_t size, std::string* why); // bytes read, 0 at the end, -1 with why
void SystemCloseFile(int file);
FILE* SystemStreamOfFile(int file);                           // the descriptor as a binary stream that owns it; null (and closed) on failure
FileStamp SystemFileStamp(const std::string& path);           // size and modification time, or the C library's error number
std::string SystemProgramPath();                              // the running program's own file, UTF-8; "" when unknown
std::string SystemErrorText(int error);                       // an error number in the C library's words
bool SystemReplaceFile(const std::string& from, const std::string& to); // renames over an existing file at once
const char* SystemProgramName();                              // the name it was started as, for the lines on stderr

// ---- the player's word (report_*.cpp) ------------------------------------------------------
// Where the lines PlatformReport prints are kept for a player who has no terminal: on Windows a log
// of the run, %LOCALAPPDATA%\brisk2d\<program>.log; on Linux stderr is that place.
void SystemKeepReportLine(const char* line);                  // the line as stderr has it, without its end
std::string SystemReportLogPath();                            // the log's path; "" where there is none
void SystemShowProblem(const std::string& text);              // a box to acknowledge, where stderr is shown nowhere (a Windows GUI program)

// ---- memory and threads (ahead/ahead_*.cpp) -----------------------------------------------
size_t SystemPageSize();
void* SystemMapZeroedMemory(size_t size, size_t* length);     // fresh zeroed pages from the system; null when refused
void SystemUnmapMemory(void* block, size_t length);           // gives a mapped block back to the system
void SystemFaultInPages(void* start, size_t length);          // makes the pages of an existing buffer at once, where the system can
void SystemLowerThreadPriority();                             // this thread below normal, above idle

// ---- the screen (screen/screen_*.cpp) -----------------------------------------------------
bool SystemWithoutWindowManager();                            // no window manager would act on a full-screen request
void SystemPictureShown();                                    // after each picture handed to the display (tests count them)
void SystemIgnoreClosedPipes();                               // writing to a closed pipe fails the write, not the program
void CatchLostDisplay();                                      // a lost display server ends the program with one line, exit code 1
void EndIfWaylandLost();                                      // at a quit: the same when the Wayland compositor is gone
void SystemPaintWindowBlack();                                // the display paints the window black without waiting
bool SystemGpuDrawsOnCpu();                                   // the accelerated renderers would rasterise on the CPU
std::string SystemPreferredRenderer();                        // SDL's renderer to try first on a real GPU; "" for SDL's order
std::string SystemNoDisplayReason();                          // why SDL found no display, for the start's error
void SystemKeepLoadedLibrariesResident();                     // leak checking: no library is unloaded at the end
void SystemDisableInputMethod();                              // no input method for the whole process, before any window
bool SystemIsDirectory(const std::string& path);
bool SystemCreateDirectory(const std::string& path);          // false when it exists already or cannot be made
// Puts bytes under path whole or not at all, replacing an existing file; false with why. The
// temporary file's name is partStem (same directory, the writer's process id) and a unique end.
bool SystemSaveFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                              const std::string& partStem, std::string* why);
long SystemProcessId();
bool SystemProcessIsGone(long process);                       // no process of that id runs now

// ---- input (input/input_*.cpp) ------------------------------------------------------------
bool SystemKeysDown(bool down[256]);                          // keys physically down, by DirectInput code; false when it cannot tell

// ---- text (text/text_*.cpp) ----------------------------------------------------------------
std::string SystemFromCodePage932(std::string_view text);     // Shift-JIS to UTF-8; invalid bytes skipped
// The font file and face index for the family (UTF-8): its own when installed, else the Japanese
// face the system falls back to.
bool SystemFindFontFile(const std::string& family, bool bold, std::string* file, int* index);
bool SystemFindFallbackFontFile(std::string* file, int* index); // the Japanese face named families fall back to

// ---- sound (sound/sound_*.cpp) ------------------------------------------------------------
void SystemSilenceSoundLibraries();                           // the system's sound libraries print nothing of their own
