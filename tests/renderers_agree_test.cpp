// SPDX-License-Identifier: Zlib
// renderers_agree_test.cpp - the same frames of the game, drawn by each renderer SDL offers on this
// machine, against the software renderer's frames, pixel by pixel: the five screens, scrolling
// layers at fractional positions, the spinning ball, the scaled rocks and trees, the wobbling
// prompt, and the picture shown in a window of another shape. Each renderer draws in a child
// process of its own, so every one starts from the same fresh game state.
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "game/game.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tests/support/read_back.h"

namespace {

// Bilinear filtering of turned and scaled sprites, and blending, are computed differently by SDL's
// software blitters and by a GL driver: edges of turned sprites differ by up to 8 levels of 255
// (llvmpipe), flat and blended areas by 1 to 3. A sprite placed half a pixel off, or a frame
// drawn another way, differs by far more.
constexpr int channelTolerance = 16;
constexpr int windowWidth = 1000, windowHeight = 700;   // the picture scaled to 1000x563, bars above and below

struct Frame {
    std::string name;
    int width, height;
    std::vector<Uint32> pixels;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// A frame goes down the pipe as its name (32 bytes), its size and its pixels, opaque ARGB.
// A window of another size than the picture: the software renderer draws into a picture of the
// kit's own, which present puts into the window's image; the GL renderers into the window itself.
void SendFrame(int fd, const char* name, int width, int height) {
    // The software renderer's picture is in the window's image; GL's is read from its target.
    SDL_RendererInfo made;
    bool software = SDL_GetRendererInfo(platformRenderer, &made) == 0 && std::strcmp(made.name, "software") == 0;
    std::vector<Uint32> pixels = software ? ReadWindow(width, height) : std::vector<Uint32>();
    if (pixels.empty()) pixels = ReadPicture(0, 0, width, height);
    char label[32] = {};
    std::strncpy(label, name, sizeof label - 1);
    int size[2] = {width, height};
    WriteAll(fd, label, sizeof label);
    WriteAll(fd, size, sizeof size);
    WriteAll(fd, pixels.data(), pixels.size() * 4);
}

void GreyFrame() {
    PlatformSetBackgroundColour(128, 128, 128, 0);
    PlatformClear();
    GameFrame();
}

// The child: starts the framework on the renderer, names the renderer it got, then sends frames.
[[noreturn]] void DrawFramesOn(const char* renderer, int fd) {
    setenv("SDL_RENDER_DRIVER", renderer, 1);
    InitializeFramework();
    char made[32] = {};
    SDL_RendererInfo info;
    if (!frameworkStartFailed && SDL_GetRendererInfo(platformRenderer, &info) == 0)
        std::strncpy(made, info.name, sizeof made - 1);
    WriteAll(fd, made, sizeof made);
    if (made[0] == '\0') _exit(1);

    ChangeScene(Title);
    GreyFrame();
    SendFrame(fd, "title", pictureWidth, pictureHeight);
    score = 123456789;
    ChangeScene(Score);
    GreyFrame();
    SendFrame(fd, "score", pictureWidth, pictureHeight);
    ChangeScene(Result);
    GreyFrame();
    SendFrame(fd, "result", pictureWidth, pictureHeight);

    // Speeds that put the layers at fractions of a pixel and turn the ball visibly every frame.
    scrollSpeed = 3.7f;
    spinSpeed = 0.13f;
    chargeRate = 37.0f;
    // Only some frames are drawn and sent; the others update the game without drawing.
    ChangeScene(Charge);
    for (int frame = 1; currentScene == Charge && frame <= 700; ++frame) {
        if (frame != 1 && frame % 97 != 0) { UpdateScene(); continue; }
        GreyFrame();
        SendFrame(fd, ("charge " + std::to_string(frame)).c_str(), pictureWidth, pictureHeight);
    }
    ChangeScene(Break);
    for (int frame = 1; currentScene == Break && frame <= 400; ++frame) {
        if (frame % 53 != 0) { UpdateScene(); continue; }
        GreyFrame();
        SendFrame(fd, ("break " + std::to_string(frame)).c_str(), pictureWidth, pictureHeight);
    }
    ShutdownFramework();

    // The title again, shown in a window of another shape: scaled down, with black bars.
    PlatformSetWindowed(true);
    PlatformSetWindowSize(windowWidth, windowHeight);
    if (PlatformStart() == 0) {
        ChangeScene(Result);
        ChangeScene(Title);
        GreyFrame();
        PlatformPresent();
        // The offscreen driver's window is a pixel buffer, whose picture a present leaves in place.
        SDL_SetRenderTarget(platformRenderer, nullptr);
        SendFrame(fd, "title in a 1000x700 window", windowWidth, windowHeight);
        PlatformReleaseAllImages();
        PlatformReleaseAllFonts();
        PlatformEnd();
    }
    close(fd);
    _exit(0);
}

struct DrawingChild {
    pid_t child = -1;
    int fd = -1;
    std::string made;                       // the renderer the child got
};

DrawingChild Start(const char* renderer) {
    DrawingChild run;
    int ends[2];
    if (pipe(ends) != 0) return run;
    run.child = fork();
    if (run.child == 0) {
        close(ends[0]);
        DrawFramesOn(renderer, ends[1]);
    }
    close(ends[1]);
    run.fd = ends[0];
    char made[32] = {};
    if (ReadAll(run.fd, made, sizeof made)) run.made = made;
    return run;
}

bool Receive(const DrawingChild& run, Frame* frame) {
    char label[32];
    int size[2];
    if (!ReadAll(run.fd, label, sizeof label) || !ReadAll(run.fd, size, sizeof size)) return false;
    frame->name = std::string(label, strnlen(label, sizeof label));
    frame->width = size[0];
    frame->height = size[1];
    frame->pixels.resize(static_cast<size_t>(size[0]) * size[1]);
    return ReadAll(run.fd, frame->pixels.data(), frame->pixels.size() * 4);
}

void Finish(DrawingChild& run) {
    if (run.fd >= 0) close(run.fd);
    if (run.child > 0) waitpid(run.child, nullptr, 0);
}

int ChannelDifference(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift : {16, 8, 0})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

class Renderers : public testing::TestWithParam<const char*> {};

TEST_P(Renderers, DrawTheGameLikeTheSoftwareRenderer) {
    const char* renderer = GetParam();
    DrawingChild reference = Start("software");
    DrawingChild other = Start(renderer);
    if (reference.made != "software" || other.made != renderer) {
        std::string referenceMade = reference.made, otherMade = other.made;
        Finish(reference);
        Finish(other);
        ASSERT_EQ(referenceMade, "software") << "the software renderer is always there";
        GTEST_SKIP() << "renderer " << renderer << " cannot be made on this machine (the platform started "
                     << (otherMade.empty() ? "nothing" : otherMade) << ")";
    }
    std::cout << "[ renderer ] " << renderer << " against software" << std::endl;
    int frames = 0;
    Frame expected, got;
    while (Receive(reference, &expected)) {
        ASSERT_TRUE(Receive(other, &got)) << renderer << " sent no frame " << expected.name;
        ASSERT_EQ(got.name, expected.name);
        ASSERT_EQ(got.pixels.size(), expected.pixels.size());
        int worst = 0;
        size_t worstAt = 0, beyond = 0;
        for (size_t i = 0; i < got.pixels.size(); ++i) {
            int difference = ChannelDifference(got.pixels[i], expected.pixels[i]);
            beyond += difference > channelTolerance;
            if (difference > worst) worst = difference, worstAt = i;
        }
        EXPECT_LE(worst, channelTolerance)
            << expected.name << ": " << beyond << " pixels differ by more than " << channelTolerance
            << ", the most at (" << worstAt % expected.width << ", " << worstAt / expected.width << ") by " << worst;
        std::cout << "  " << expected.name << ": largest difference " << worst << std::endl;
        if (got.width == windowWidth) {
            // Bars of 68 rows above and below the picture; the title's sky in the middle.
            EXPECT_EQ(got.pixels[10 * windowWidth + 500], 0xFF000000u) << renderer;
            EXPECT_EQ(got.pixels[(windowHeight - 10) * windowWidth + 500], 0xFF000000u) << renderer;
            EXPECT_EQ(got.pixels[350 * windowWidth + 500], expected.pixels[350 * windowWidth + 500]) << renderer;
            EXPECT_NE(got.pixels[350 * windowWidth + 500], 0xFF000000u) << renderer;
            EXPECT_NE(got.pixels[80 * windowWidth + 500], 0xFF000000u) << renderer;
        }
        ++frames;
    }
    Finish(reference);
    Finish(other);
    EXPECT_EQ(frames, 18) << "frames compared";
}

INSTANTIATE_TEST_SUITE_P(EveryOther, Renderers, testing::Values("opengl", "opengles2"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
