// SPDX-License-Identifier: Zlib
// platform/ahead/workers.cpp - gets the game's images and sounds ready before they are asked for.
// From the start of the kit, worker threads of the platform's own decode every image and sound
// that the game named as worth preparing (the biggest decoded first) and hold the results; a file
// it did not name costs nothing until it is loaded; a load then only makes its texture
// or mixer chunk. A load that comes before a file's turn prepares that file itself, one that
// comes while a worker is on it waits for it, and each file's result is handed out once: a second
// load of the same file (another spelling of its path, or a retry) reads the disk again.
#include <SDL_image.h>
#include <mpg123.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/big_endian.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/system.h"

namespace fs = std::filesystem;

struct PreparationEntry {
    bool sound;
    enum { Queued, Working, Done, Taken } state;
    bool succeeded;                         // once Done
    FileStamp stamp;                        // the file as it was when its work began
    PreparedImage image;                    // owned until taken
    PreparedSound samples;                  // owned until taken
};

static std::mutex preparationLock;
static std::condition_variable preparationChanged;
static std::map<std::string, PreparationEntry> preparations;   // resolved path -> its work
static std::vector<std::string> filesToPrepare;                // as the game named them
static std::vector<std::string> preparationOrder;              // resolved, biggest decoded first
static size_t nextPreparation = 0;
static std::vector<std::thread> preparationWorkers;
static bool preparationStopping = false;
static bool texturesInProcessMemory = true;  // until the renderer is known: a guess worth touching for
static bool mixerFormatKnown = false;
static int mixerFrequency = 0, mixerChannels = 0;
static Uint16 mixerFormat = 0;
std::atomic<bool> decodesStopping{false};
static SDL_threadID kitThread = 0;              // the thread that started the kit: the frame loop's
static std::atomic<bool> firstPicturePresented{false};  // since this start: workers may step back

static bool IsPreparableImage(const std::string& path) {
    std::string extension = Utf8FromPath(PathFromUtf8(path).extension());
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp", ".qoi"})
        if (extension == known) return true;
    return false;
}

void PlatformSetFilesToPrepare(const std::vector<std::string>& paths) { filesToPrepare = paths; }

// About how many bytes the file takes once decoded: exact for a PNG (its header gives the sides),
// from the file's size for the rest. Ties go to the bigger file, so among same-sized images the
// more detailed (slower to decode) comes first. The biggest go first: the smaller ones left at
// the end of the work add less to the memory held while their textures are made.
static uintmax_t DecodedSizeGuess(const std::string& path, bool sound, uintmax_t fileSize) {
    constexpr uintmax_t soundExpansion = 11;   // 128 kbit/s MP3 to 44.1 kHz 16-bit stereo
    constexpr uintmax_t imageExpansion = 8;
    uintmax_t guess = fileSize * (sound ? soundExpansion : imageExpansion);
    std::string why;
    if (int file = OpenRegularFile(path, &why); file >= 0) {
        Uint8 header[24];
        static const Uint8 signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (SystemReadSome(file, header, sizeof header, &why) == sizeof header && SDL_memcmp(header, signature, 8) == 0)
            guess = uintmax_t{BigEndian(header + 16, 4)} * BigEndian(header + 20, 4) * 4;
        SystemCloseFile(file);
    }
    return guess * 1024 + std::min<uintmax_t>(fileSize / 1024, 1023);
}

static void FreePrepared(PreparationEntry* entry) {
    if (entry->image.pixels != nullptr) SDL_FreeSurface(entry->image.pixels);
    SDL_free(entry->samples.samples);
    entry->image.pixels = nullptr;
    entry->samples.samples = nullptr;
}

// Does one file's work, outside the lock; converts a sound only once the mixer's format is known.
// A worker also touches the memory of the image's texture-to-be (the frame loop gains nothing
// from touching it itself).
static bool Prepare(const std::string& path, bool sound, PreparedImage* image, PreparedSound* samples,
                    bool onWorker) {
    if (!sound) {
        if (!PrepareImageFile(path, image, decodesStopping)) return false;
        std::unique_lock<std::mutex> hold(preparationLock);
        bool touch = onWorker && texturesInProcessMemory && !preparationStopping;
        hold.unlock();
        if (touch) OfferTouchedBlock(static_cast<size_t>(image->pixels->pitch) * image->pixels->h);
        return true;
    }
    if (!DecodeSoundFile(path, samples, decodesStopping)) return false;
    std::unique_lock<std::mutex> hold(preparationLock);
    if (!mixerFormatKnown) return true;
    int frequency = mixerFrequency, channels = mixerChannels;
    Uint16 format = mixerFormat;
    hold.unlock();
    return ConvertSound(samples, frequency, format, channels, decodesStopping);
}

// Images finished and not yet taken: each holds a whole copy of its pixels until its texture is
// made, so the workers wait while a few are waiting rather than hold the whole directory at once.
static int ImagesWaiting() {
    int waiting = 0;
    for (const auto& [path, entry] : preparations)
        waiting += !entry.sound && entry.state == PreparationEntry::Done && entry.image.pixels != nullptr;
    return waiting;
}

// Until the first picture is presented, workers run at normal priority: the start waits for the
// music and the title's image, and behind two busy programs a worker below normal made the title
// wait for seconds. From the first file they begin after it, they run below normal priority, so the
// frame loop's thread and the display server come first. Not at the lowest: a load that comes while
// a worker is on its file waits for that worker.
static void PreparationWorker() {
    constexpr int imagesWaitingLimit = 2;
    bool lowered = false;
    std::unique_lock<std::mutex> hold(preparationLock);
    for (;;) {
        preparationChanged.wait(hold, [] { return preparationStopping || ImagesWaiting() < imagesWaitingLimit; });
        if (preparationStopping || nextPreparation >= preparationOrder.size()) break;
        if (!lowered && firstPicturePresented) {
            SystemLowerThreadPriority();
            lowered = true;
        }
        const std::string path = preparationOrder[nextPreparation++];
        PreparationEntry& entry = preparations[path];
        if (entry.state != PreparationEntry::Queued) continue;      // a load took it first
        entry.state = PreparationEntry::Working;
        hold.unlock();
        FileStamp stamp = StampFile(path);
        PreparedImage image = {nullptr, false, {0, 0, 0, 0}, ""};
        PreparedSound samples = {nullptr, 0, 0, 0, 0, ""};
        bool succeeded = Prepare(path, entry.sound, &image, &samples, true);
        hold.lock();
        entry.image = image;
        entry.samples = samples;
        entry.succeeded = succeeded;
        entry.stamp = stamp;
        entry.state = PreparationEntry::Done;
        if (preparationStopping) FreePrepared(&entry);
        preparationChanged.notify_all();
    }
}

void StartPreparation() {
    EndPreparation();
    kitThread = SDL_ThreadID();
    firstPicturePresented = false;
    std::error_code error;
    std::vector<std::pair<uintmax_t, std::string>> found;
    for (const std::string& named : filesToPrepare) {
        std::string path = PlatformResolvePath(named.c_str());
        bool sound = IsPreparableSound(path);
        if (preparations.count(path) != 0 || !fs::is_regular_file(PathFromUtf8(path), error) || (!sound && !IsPreparableImage(path)))
            continue;
        found.push_back({DecodedSizeGuess(path, sound, fs::file_size(PathFromUtf8(path), error)), path});
        preparations[path] = {sound, PreparationEntry::Queued, false, {}, {nullptr, false, {0, 0, 0, 0}, ""}, {nullptr, 0, 0, 0, 0, ""}};
    }
    if (found.empty()) return;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [size, path] : found) preparationOrder.push_back(path);
    // Library set-up is not safe to race: done once here, before any worker runs.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
    mpg123_init();
    constexpr unsigned workerLimit = 2;
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, workerLimit);
    preparationStopping = false;
    for (unsigned k = 0; k < workers; ++k) preparationWorkers.emplace_back(PreparationWorker);
}

void EndPreparation() {
    {
        std::lock_guard<std::mutex> hold(preparationLock);
        preparationStopping = true;
    }
    decodesStopping = true;
    preparationChanged.notify_all();
    for (std::thread& worker : preparationWorkers) worker.join();
    preparationWorkers.clear();
    decodesStopping = false;
    for (auto& [path, entry] : preparations) FreePrepared(&entry);
    preparations.clear();
    preparationOrder.clear();
    nextPreparation = 0;
    mixerFormatKnown = false;
    texturesInProcessMemory = true;
    ReleaseTouchedBlocks();
}

void PublishPicturePresented() { firstPicturePresented = true; }

void PublishTextureMemory(bool inProcess) {
    {
        std::lock_guard<std::mutex> hold(preparationLock);
        texturesInProcessMemory = inProcess;
    }
    if (!inProcess) ReleaseTouchedBlocks();
}

void PublishMixerFormat(int frequency, Uint16 format, int channels) {
    std::lock_guard<std::mutex> hold(preparationLock);
    mixerFormatKnown = true;
    mixerFrequency = frequency;
    mixerFormat = format;
    mixerChannels = channels;
}

// A load that decodes its file itself holds up the frame loop, which meanwhile sees no input: the
// decode runs on a helper thread, and this one reads the window's events for the end until it is
// done. The decode gives up at its next row once the end is asked for.
bool DecodeAwayFromFrame(const std::function<bool()>& decode) {
    if (!platformRunning || SDL_ThreadID() != kitThread) return decode();
    StopDecodesIfEnding(true);                  // asked before the load: the decode gives up at once
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false, succeeded = false;
    std::thread helper([&] {
        bool result = decode();
        std::lock_guard<std::mutex> hold(doneLock);
        succeeded = result;
        done = true;
        doneChanged.notify_all();
    });
    constexpr auto endCheckInterval = std::chrono::milliseconds(10);
    std::unique_lock<std::mutex> hold(doneLock);
    while (!doneChanged.wait_for(hold, endCheckInterval, [&] { return done; })) {
        hold.unlock();
        StopDecodesIfEnding(true);
        hold.lock();
    }
    hold.unlock();
    helper.join();
    return succeeded;
}

bool StopDecodesIfEnding(bool pump) {
    if (decodesStopping) return true;
    if (!platformRunning || !EndKeyWatched()) return false;
    if (pump) SDL_PumpEvents();
    bool closing = windowClosing || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    if (!closing && !EndKeyPressed()) return false;
    decodesStopping = true;
    return true;
}

// Hands out a file's prepared result once: Ready or Failed, or NotPrepared when the file is not
// one of the prepared ones, its result was handed out before, or the file has changed since it
// was read (the caller then reads it afresh).
static PreparedResult Take(const std::string& path, const FileStamp& now, PreparedImage* image,
                           PreparedSound* samples) {
    std::unique_lock<std::mutex> hold(preparationLock);
    auto found = preparations.find(path);
    if (found == preparations.end() || found->second.state == PreparationEntry::Taken) return PreparedResult::NotPrepared;
    PreparationEntry& entry = found->second;
    if (entry.state == PreparationEntry::Queued) {          // not started: do it here and now
        entry.state = PreparationEntry::Taken;
        bool sound = entry.sound;
        hold.unlock();
        bool ready = DecodeAwayFromFrame([&] { return Prepare(path, sound, image, samples, false); });
        return ready ? PreparedResult::Ready : PreparedResult::Failed;
    }
    // The frame waiting here sees no input: the wait looks for the end itself, and once the
    // player asks for it the worker gives up on the file at its next check.
    constexpr auto endCheckInterval = std::chrono::milliseconds(10);
    while (!preparationChanged.wait_for(hold, endCheckInterval, [&] { return entry.state == PreparationEntry::Done; })) {
        hold.unlock();
        StopDecodesIfEnding(true);
        hold.lock();
    }
    entry.state = PreparationEntry::Taken;
    preparationChanged.notify_all();            // a worker may be waiting for room
    if (!SameStamp(entry.stamp, now)) {
        FreePrepared(&entry);
        return PreparedResult::NotPrepared;
    }
    *image = entry.image;
    *samples = entry.samples;
    entry.image.pixels = nullptr;
    entry.samples.samples = nullptr;
    return entry.succeeded ? PreparedResult::Ready : PreparedResult::Failed;
}

// Any image a worker has finished well and nobody has taken yet, without waiting, with the stamp
// its file had when it was read.
bool TakeAnyFinishedImage(std::string* path, FileStamp* stamp, PreparedImage* out) {
    std::lock_guard<std::mutex> hold(preparationLock);
    for (auto& [file, entry] : preparations) {
        if (entry.sound || entry.state != PreparationEntry::Done || !entry.succeeded) continue;
        entry.state = PreparationEntry::Taken;
        *path = file;
        *stamp = entry.stamp;
        *out = entry.image;
        entry.image.pixels = nullptr;
        preparationChanged.notify_all();
        return true;
    }
    return false;
}

PreparedResult TakePreparedImage(const std::string& path, const FileStamp& now, PreparedImage* out) {
    PreparedSound unused = {nullptr, 0, 0, 0, 0, ""};
    *out = {nullptr, false, {0, 0, 0, 0}, ""};
    StopDecodesIfEnding(false);
    return Take(path, now, out, &unused);
}

// A sound comes in the mixer's format (converted here if the worker could not yet).
PreparedResult TakePreparedSound(const std::string& path, const FileStamp& now, PreparedSound* out, int frequency,
                                 Uint16 format, int channels) {
    PreparedImage unused = {nullptr, false, {0, 0, 0, 0}, ""};
    *out = {nullptr, 0, 0, 0, 0, ""};
    StopDecodesIfEnding(false);
    PreparedResult result = Take(path, now, &unused, out);
    if (result != PreparedResult::Ready) return result;
    bool inFormat = out->frequency == frequency && out->format == format && out->channels == channels;
    auto convert = [&] { return ConvertSound(out, frequency, format, channels, decodesStopping); };
    bool converted = inFormat ? convert() : DecodeAwayFromFrame(convert);   // in format: only whole frames kept
    return converted ? PreparedResult::Ready : PreparedResult::Failed;
}

int PlatformPreparationsDone() {
    std::lock_guard<std::mutex> hold(preparationLock);
    int done = 0;
    for (const auto& [path, entry] : preparations)
        done += entry.state == PreparationEntry::Done || entry.state == PreparationEntry::Taken;
    return done;
}
