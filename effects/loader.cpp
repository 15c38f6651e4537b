// SPDX-License-Identifier: Zlib
// effects/loader.cpp - reads an effect file and its PNG images the one way the runtime reads files:
// open through the open callback, size through the size callback, the platform's file read for
// that many bytes, close. The images' bytes go to the platform, which decodes them as it does every
// image (keying, edge bleeding, the memo of bad files and its warning) into images the effect owns.
//
// Sizes are checked before anything is allocated, and a PNG's stated width and height before it
// is decoded, so a damaged or hostile file costs at most the limits in loader.h.
#include "effects/loader.h"
#include <cstring>
#include <filesystem>
#include <map>
#include "platform/big_endian.h"
#include "platform/platform.h"

namespace {

// Images of a kit that has since ended went with it; releasing their handles then does nothing.
void ReleaseLoadedEffect(LoadedEffect* effect) {
    for (int image : effect->images) PlatformReleaseImage(image);
    delete effect;
}

bool ReadThroughCallbacks(const std::string& path, int64_t mostBytes, EffectOpenCallback openFile,
                          EffectSizeCallback fileSize, std::vector<char>* bytes, std::string* fault) {
    int file = openFile(path.c_str());
    if (file == 0) {
        *fault = "cannot be opened (missing or unreadable)";
        return false;
    }
    int64_t size = fileSize(path.c_str());
    if (size < 0 || size > mostBytes) {
        PlatformCloseFile(file);
        *fault = size < 0 ? "its size cannot be read"
                          : "is " + std::to_string(size) + " bytes, more than the " + std::to_string(mostBytes) + " allowed";
        return false;
    }
    bytes->resize(static_cast<size_t>(size));
    int64_t read = size == 0 ? 0 : PlatformReadFile(file, bytes->data(), size);
    PlatformCloseFile(file);
    if (read != size) {
        *fault = "only " + std::to_string(read < 0 ? 0 : read) + " of its " + std::to_string(size) + " bytes could be read";
        return false;
    }
    return true;
}

// The PNG signature and a header whose sides the runtime is willing to decode.
bool CheckPngHeader(const std::vector<char>& bytes, std::string* fault) {
    constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    constexpr size_t headerEnd = 24;        // signature, chunk length and type, width, height
    if (bytes.size() < headerEnd || std::memcmp(bytes.data(), signature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        *fault = "is not a PNG file";
        return false;
    }
    const auto* header = reinterpret_cast<const uint8_t*>(bytes.data());
    uint32_t width = BigEndian(header + 16, 4), height = BigEndian(header + 20, 4);
    if (width == 0 || height == 0 || width > effectMostImageSide || height > effectMostImageSide) {
        *fault = "is " + std::to_string(width) + "x" + std::to_string(height) + " pixels; sides of 1 to " +
                 std::to_string(effectMostImageSide) + " are allowed";
        return false;
    }
    return true;
}

// Hands a PNG's bytes to the platform; its image handle, or -1 with the fault.
int DecodeImage(const std::string& path, const std::vector<char>& bytes, int* width, int* height, std::string* fault) {
    if (!CheckPngHeader(bytes, fault)) return -1;
    int image = PlatformLoadImageFromBytes(path.c_str(), bytes.data(), static_cast<int64_t>(bytes.size()));
    if (image == -1 || PlatformGetImageSize(image, width, height) != 0) {
        *fault = "cannot be decoded";
        return -1;
    }
    return image;
}

// The directory part of path, with its separator ("" when it has none).
std::string DirectoryOf(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

// Whether path, once "data/" is placed, lies inside folder (both taken from the working directory).
bool Inside(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path full = fs::absolute(PlatformResolvePath(path.c_str()), ignored).lexically_normal();
    fs::path within = fs::absolute(PlatformResolvePath(folder.c_str()), ignored).lexically_normal();
    fs::path rest = full.lexically_relative(within);
    return !rest.empty() && *rest.begin() != "..";
}

// An image is read from the effect's own folder or the data folder, never elsewhere: a file
// handed around cannot make the program read what it names outside them.
bool ImageAllowed(const std::string& effectPath, const std::string& image) {
    bool absolute = image[0] == '/' || image[0] == '\\' || image.find(':') != std::string::npos;
    std::string folder = DirectoryOf(effectPath).empty() ? "." : DirectoryOf(effectPath);
    return !absolute && (Inside(folder + "/" + image, folder) || Inside(folder + "/" + image, "data"));
}

}  // namespace

std::shared_ptr<const LoadedEffect> LoadEffectFile(const std::string& path, EffectOpenCallback openFile,
                                                   EffectSizeCallback fileSize, std::string* fault) {
    if (!PlatformIsRunning() || openFile == nullptr || fileSize == nullptr) {
        *fault = "the effect runtime is not running";
        return nullptr;
    }
    std::vector<char> bytes;
    EffectDefinition definition;
    if (!ReadThroughCallbacks(path, effectMostFileBytes, openFile, fileSize, &bytes, fault)) return nullptr;
    if (!ParseEffectDefinition(bytes.data(), bytes.size(), &definition, fault)) return nullptr;
    return LoadEffectImages(path, definition, openFile, fileSize, fault);
}

std::shared_ptr<const LoadedEffect> LoadEffectImages(const std::string& path, const EffectDefinition& definition,
                                                     EffectOpenCallback openFile, EffectSizeCallback fileSize,
                                                     std::string* fault) {
    if (!PlatformIsRunning() || openFile == nullptr || fileSize == nullptr) {
        *fault = "the effect runtime is not running";
        return nullptr;
    }
    std::vector<char> bytes;
    std::shared_ptr<LoadedEffect> effect(new LoadedEffect{definition, {}, {}}, ReleaseLoadedEffect);
    std::map<std::string, EmitterLook> images;  // image path -> its look, each read once
    for (size_t i = 0; i < effect->definition.emitters.size(); ++i) {
        const EmitterDefinition& emitter = effect->definition.emitters[i];
        EmitterLook look = {-1, 0, 0, 0};
        if (!emitter.image.empty()) {
            std::string imagePath = DirectoryOf(path) + emitter.image;
            auto known = images.find(imagePath);
            if (!ImageAllowed(path, emitter.image)) {
                *fault = "image " + emitter.image + " is outside the effect's folder and the data folder";
                return nullptr;
            }
            if (known != images.end()) look = known->second;
            else {
                std::string imageFault;
                int width = 0, height = 0;
                if (!ReadThroughCallbacks(imagePath, effectMostImageBytes, openFile, fileSize, &bytes, &imageFault) ||
                    (look.image = DecodeImage(imagePath, bytes, &width, &height, &imageFault)) == -1) {
                    *fault = "image " + imagePath + " " + imageFault;
                    return nullptr;
                }
                effect->images.push_back(look.image);
                look.imageWidth = width;
                look.cellWidth = width;
                look.cellHeight = height;
                images[imagePath] = look;
            }
            if (look.imageWidth < emitter.frames) {
                *fault = "image " + imagePath + " is " + std::to_string(look.imageWidth) +
                         " pixels wide, too narrow for " + std::to_string(emitter.frames) + " frames";
                return nullptr;
            }
            look.cellWidth = look.imageWidth / emitter.frames;
        }
        effect->looks.push_back(look);
    }
    return effect;
}
