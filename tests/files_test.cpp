// Path spelling: both separators, doubled ones folded; the effect runtime's file calls.
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include "platform/platform.h"

TEST(ResolvePath, FoldsSeparators) {
    struct Case { const char* written; const char* resolved; } cases[] = {
        {"data//sky.png", "data/sky.png"},
        {"data\\rock.png", "data/rock.png"},
        {"data/number.png", "data/number.png"},
        {"capture\\202435_972.bmp", "capture/202435_972.bmp"},
        {"a\\/\\b", "a/b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PlatformResolvePath(c.written), c.resolved) << c.written;
}

TEST(EffectFiles, OpenSizeReadAndMissing) {
    std::string name = "/tmp/brisk2d-files-" + std::to_string(getpid());
    const char* path = name.c_str();
    FILE* f = std::fopen(path, "wb");
    std::fputs("hello", f);
    std::fclose(f);
    EXPECT_EQ(PlatformFileSize(path), 5);
    int file = PlatformOpenFile(path, 0);
    ASSERT_NE(file, 0);
    char buffer[8] = {};
    EXPECT_EQ(PlatformReadFile(file, buffer, 5), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(PlatformCloseFile(file), 0);
    std::remove(path);
    EXPECT_EQ(PlatformOpenFile("no/such\\file.bin", 0), 0);
    EXPECT_EQ(PlatformFileSize("no/such\\file.bin"), -1);
}
