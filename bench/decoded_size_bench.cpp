// SPDX-License-Identifier: Zlib
// decoded_size_bench.cpp - how much memory the data directory's images and sounds take once
// decoded as the game holds them (ARGB8888 texels; samples in the mixer's 44.1 kHz 16-bit
// stereo), and the peak resident memory that leaves for everything else under a 40 MiB allowance.
#include <cstdio>
#include <filesystem>
#include <string>
#include "platform/internal.h"

int main() {
    constexpr double mebibyte = 1024.0 * 1024.0;
    constexpr double allowanceMebibytes = 40;
    constexpr int mixRate = 44100, mixChannels = 2;
    double imageBytes = 0, soundBytes = 0;
    int images = 0, sounds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BRISK_DATA_DIR)) {
        std::string path = entry.path().string();
        PreparedImage image;
        PreparedSound sound;
        if (entry.path().extension() == ".png" && PrepareImageFile(path, &image, decodesStopping)) {
            imageBytes += static_cast<double>(image.pixels->pitch) * image.pixels->h;
            ++images;
            SDL_FreeSurface(image.pixels);
        } else if (IsPreparableSound(path) && DecodeSoundFile(path, &sound, decodesStopping) &&
                   ConvertSound(&sound, mixRate, AUDIO_S16SYS, mixChannels, decodesStopping)) {
            soundBytes += sound.length;
            ++sounds;
            SDL_free(sound.samples);
        }
    }
    std::printf("decoded data: %d images %.1f MiB + %d sounds %.1f MiB = %.1f MiB; "
                "peak resident allowed at %.0f MiB more: %.1f MiB\n",
                images, imageBytes / mebibyte, sounds, soundBytes / mebibyte, (imageBytes + soundBytes) / mebibyte,
                allowanceMebibytes, (imageBytes + soundBytes) / mebibyte + allowanceMebibytes);
    return 0;
}
