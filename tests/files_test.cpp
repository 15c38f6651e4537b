// SPDX-License-Identifier: Zlib
// Path spelling: both separators, doubled ones folded; where data/ is looked for; the effect
// runtime's file calls.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include "platform/platform.h"

namespace fs = std::filesystem;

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

// The working directory's data/ wins over any beside the program; of those, the installed
// layout wins over the build tree's; with none anywhere the answer is empty.
TEST(FindDataDirectory, WorkingDirectoryFirstThenInstalledThenBuildTree) {
    char pattern[] = "/tmp/brisk2d-datadir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern, original = fs::current_path();
    const fs::path program = root / "prefix" / "bin" / "brisk2d";   // only its name is used
    const fs::path installed = root / "prefix" / "share" / "brisk2d" / "data";
    const fs::path buildTree = root / "prefix" / "data";
    struct Case {
        const char* name;
        bool inWorkingDirectory, beside, inBuildTree;
        std::string expected;
    } cases[] = {
        {"all three", true, true, true, "data"},
        {"working directory only", true, false, false, "data"},
        {"installed and build tree", false, true, true, installed.string()},
        {"build tree only", false, false, true, buildTree.string()},
        {"none", false, false, false, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "work");
        if (c.inWorkingDirectory) fs::create_directory(root / "work" / "data");
        if (c.beside) fs::create_directories(installed);
        if (c.inBuildTree) fs::create_directories(buildTree);
        fs::current_path(root / "work");
        EXPECT_EQ(PlatformFindDataDirectory(program.string()), c.expected) << c.name;
        EXPECT_EQ(PlatformFindDataDirectory(""), c.inWorkingDirectory ? "data" : "") << c.name;
        fs::current_path(original);
    }
    // A plain file named data is not a data directory.
    fs::create_directories(buildTree);
    std::fclose(std::fopen((root / "work" / "data").c_str(), "w"));
    fs::current_path(root / "work");
    EXPECT_EQ(PlatformFindDataDirectory(program.string()), buildTree.string());
    fs::current_path(original);
    fs::remove_all(root);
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
