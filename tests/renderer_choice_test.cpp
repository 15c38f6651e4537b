// SPDX-License-Identifier: Zlib
// renderer_choice_test.cpp - which renderer the start makes, on SDL's offscreen driver:
// SDL_RENDER_DRIVER makes exactly that one, on a window made for it, or the start fails saying
// so; with GL known to run on the CPU the software renderer is made; without any GL library the
// start still finds a renderer that works.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdlib>
#include <ostream>
#include <string>
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

std::string MadeRenderer() {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(platformRenderer, &info) == 0 ? info.name : "";
}

bool StartWindowed() {
    PlatformSetWindowed(true);
    PlatformSetWindowSize(320, 180);
    return PlatformStart() == 0;
}

class Forced : public testing::TestWithParam<const char*> {};

// Every renderer SDL offers here is made when named, a GL one on a window made for GL.
TEST_P(Forced, MakesExactlyTheNamedRenderer) {
    const std::string name = GetParam();
    setenv("SDL_RENDER_DRIVER", name.c_str(), 1);
    ASSERT_TRUE(StartWindowed()) << PlatformStartError();
    EXPECT_EQ(MadeRenderer(), name);
    bool glWindow = (SDL_GetWindowFlags(platformWindow) & SDL_WINDOW_OPENGL) != 0;
    EXPECT_EQ(glWindow, name != "software");
    PlatformClear();
    PlatformPresent();
    PlatformEnd();
}

INSTANTIATE_TEST_SUITE_P(Renderers, Forced, testing::Values("software", "opengl", "opengles2"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A name SDL does not know ends the start with a reason naming it and what there is.
TEST(ForcedRenderer, UnknownNameFailsSayingWhatIsOffered) {
    setenv("SDL_RENDER_DRIVER", "nonexistent", 1);
    EXPECT_FALSE(StartWindowed());
    std::string error = PlatformStartError();
    EXPECT_NE(error.find("SDL_RENDER_DRIVER=nonexistent"), std::string::npos) << error;
    EXPECT_NE(error.find("software"), std::string::npos) << error;
    EXPECT_FALSE(PlatformIsRunning());
}

// A named renderer that cannot be made is not quietly replaced by another one.
TEST(ForcedRenderer, OneThatCannotBeMadeFailsTheStart) {
    setenv("SDL_RENDER_DRIVER", "opengles2", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1", 1);
    EXPECT_FALSE(StartWindowed());
    std::string error = PlatformStartError();
    EXPECT_NE(error.find("cannot create a renderer: opengles2: "), std::string::npos) << error;
    EXPECT_EQ(error.find("software"), std::string::npos) << error;
}

// Where GL runs on the CPU and the window holds its own image, software rendering is chosen.
TEST(RendererChoice, SoftwareWhereGlRunsOnTheCpu) {
    unsetenv("SDL_RENDER_DRIVER");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ASSERT_TRUE(StartWindowed()) << PlatformStartError();
    EXPECT_EQ(MadeRenderer(), "software");
    EXPECT_EQ(SDL_GetWindowFlags(platformWindow) & SDL_WINDOW_OPENGL, 0u);
    PlatformEnd();
}

// With no GL library to load, whatever the machine prefers, some renderer is still made.
TEST(RendererChoice, NoGlLibrariesStillStarts) {
    unsetenv("SDL_RENDER_DRIVER");
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1", 1);
    setenv("SDL_VIDEO_GL_DRIVER", "/nonexistent/libGL.so.1", 1);
    ASSERT_TRUE(StartWindowed()) << PlatformStartError();
    EXPECT_EQ(MadeRenderer(), "software");
    PlatformEnd();
}

}  // namespace
