// SPDX-License-Identifier: Zlib
// end_while_decoding_bench.cpp - how long ending the kit takes while a preparation worker decodes a
// file as big as the caps allow (a 64-megapixel JPEG and PNG, a long MP3), against how long that
// decode takes whole. Escape ends the game through the same call, so this is the wait a player
// sees after pressing it. Then Escape during the first frame, whose load of a 64-megapixel title
// waits for its decode: from the key going down to the load giving up.
#include <SDL_image.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include "platform/internal.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

static double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An 8192x8192 picture with some detail, saved as JPEG or PNG.
static void WriteBigImage(const fs::path& path) {
    constexpr int side = 8192;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < side; ++y) {
        Uint8* row = static_cast<Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < side * 3; ++x) row[x] = static_cast<Uint8>((x / 3 + y) / 32 * 7 + x % 3 * 60);
    }
    if (path.extension() == ".jpg") IMG_SaveJPG(surface, path.c_str(), 85);
    else IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

// The game's music over and over: an MP3 that decodes to most of the decoded-length cap.
static void WriteLongMp3(const fs::path& path) {
    std::ifstream in(fs::path(BRISK_DATA_DIR) / "stage2_bgm.mp3", std::ios::binary);
    std::vector<char> music((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(path, std::ios::binary);
    constexpr int copies = 24;
    for (int k = 0; k < copies; ++k) out.write(music.data(), static_cast<std::streamsize>(music.size()));
}

// The title named for preparation (a worker decodes it, as in the game) and not named (the load
// decodes it). The key is queued from another thread, as the display would queue it, while the
// frame's load is well into the decode.
static void EscapeDuringFirstFrame(const fs::path& scratch, const fs::path& home) {
    constexpr int runs = 10;
    constexpr auto intoTheDecode = std::chrono::milliseconds(300);
    constexpr int escapeKey = 1;
    fs::remove_all(scratch);
    fs::create_directories(scratch / "data");
    WriteBigImage(scratch / "data" / "title.png");
    for (bool named : {true, false}) {
        std::vector<double> ending;
        for (int run = 0; run < runs; ++run) {
            fs::current_path(scratch);
            PlatformSetWindowed(true);
            PlatformSetWindowSize(320, 180);
            PlatformSetFilesToPrepare(named ? std::vector<std::string>{"data/title.png"} : std::vector<std::string>{});
            if (PlatformStart() != 0) {
                std::printf("cannot start the kit: %s\n", PlatformStartError());
                return;
            }
            PlatformSetEndKey(escapeKey);
            std::chrono::steady_clock::time_point pressed;
            std::thread player([&] {
                std::this_thread::sleep_for(intoTheDecode);
                SDL_Event key{};
                key.type = SDL_KEYDOWN;
                key.key.state = SDL_PRESSED;
                key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                key.key.keysym.sym = SDLK_ESCAPE;
                pressed = std::chrono::steady_clock::now();
                SDL_PushEvent(&key);
            });
            PlatformPumpMessages();
            PlatformClear();
            int title = PlatformLoadImage("data/title.png", 0);
            auto gaveUp = std::chrono::steady_clock::now();
            player.join();
            if (title != -1) std::printf("  the title loaded before Escape: the decode is too quick to measure this\n");
            ending.push_back(std::chrono::duration<double, std::milli>(gaveUp - pressed).count());
            PlatformEnd();
            PlatformSetEndKey(0);
            fs::current_path(home);
        }
        std::printf("title.png 64 MP, %-21s Escape in the first frame to the load giving up %6.1f ms (median of %d)\n",
                    named ? "prepared by a worker:" : "decoded by the load:", Median(ending), runs);
    }
    PlatformSetFilesToPrepare({});
}

int main() {
    constexpr int runs = 3;
    constexpr auto workerHeadStart = std::chrono::milliseconds(300);
    fs::path scratch = fs::temp_directory_path() / ("brisk2d-end-bench-" + std::to_string(getpid()));
    fs::path home = fs::current_path();
    for (const char* name : {"big.jpg", "big.png", "long.mp3"}) {
        fs::remove_all(scratch);
        fs::create_directories(scratch / "data");
        fs::path file = scratch / "data" / name;
        if (file.extension() == ".mp3") WriteLongMp3(file);
        else WriteBigImage(file);

        std::vector<double> whole, ending;
        for (int run = 0; run < runs; ++run) {
            auto started = std::chrono::steady_clock::now();
            PreparedImage image = {nullptr, false, {0, 0, 0, 0}, ""};
            PreparedSound sound = {nullptr, 0, 0, 0, 0, ""};
            bool ok = file.extension() == ".mp3" ? DecodeSoundFile(file.string(), &sound, decodesStopping)
                                                 : PrepareImageFile(file.string(), &image, decodesStopping);
            whole.push_back(Milliseconds(started));
            if (image.pixels != nullptr) SDL_FreeSurface(image.pixels);
            SDL_free(sound.samples);
            if (!ok) std::printf("  %s did not decode: %s%s\n", name, image.failure.c_str(), sound.failure.c_str());

            fs::current_path(scratch);
            PlatformSetWindowed(true);
            PlatformSetWindowSize(320, 180);
            if (PlatformStart() != 0) {
                std::printf("cannot start the kit: %s\n", PlatformStartError());
                return 0;
            }
            std::this_thread::sleep_for(workerHeadStart);   // the worker is well into the file
            started = std::chrono::steady_clock::now();
            PlatformEnd();
            ending.push_back(Milliseconds(started));
            fs::current_path(home);
        }
        std::printf("%-9s %6.1f MB: whole decode %7.1f ms, end while a worker decodes it %6.1f ms (median of %d)\n",
                    name, static_cast<double>(fs::file_size(file)) / 1e6, Median(whole), Median(ending), runs);
    }
    EscapeDuringFirstFrame(scratch, home);
    fs::remove_all(scratch);
    return 0;
}
