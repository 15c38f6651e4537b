// SPDX-License-Identifier: Zlib
// Path spelling: both separators, doubled ones folded; where data/ is looked for; the effect
// runtime's file calls.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include "platform/platform.h"
#include "tests/support/scratch.h"

namespace {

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

// An installed program reads its own data and nothing else, even with a data/ where it runs; a
// program from the build tree reads the working directory's data/ first, then the repository's.
TEST(FindDataDirectory, InstalledAloneElseWorkingDirectoryThenBuildTree) {
    const fs::path root = MakeScratchDirectory("datadir"), original = fs::current_path();
    ASSERT_FALSE(root.empty());
    const std::string installedData = "share/brisk2d/data";
    const fs::path installed = root / "prefix" / installedData;
    const fs::path buildTree = root / "prefix" / "data";
    struct Case {
        const char* name;
        const char* programDirectory;       // bin and games alike: only its parent counts
        bool inWorkingDirectory, beside, inBuildTree;
        std::string expected;
    } cases[] = {
        {"installed beats an unrelated data/ where it runs", "games", true, true, true, installed.string()},
        {"installed, from bin", "bin", true, true, false, installed.string()},
        {"build tree: working directory first", "build", true, false, true, "data"},
        {"working directory only", "build", true, false, false, "data"},
        {"build tree only", "build", false, false, true, buildTree.string()},
        {"none", "build", false, false, false, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "work");
        if (c.inWorkingDirectory) fs::create_directory(root / "work" / "data");
        if (c.beside) fs::create_directories(installed);
        if (c.inBuildTree) fs::create_directories(buildTree);
        fs::current_path(root / "work");
        const fs::path program = root / "prefix" / c.programDirectory / "brisk2d";   // only its name is used
        EXPECT_EQ(PlatformFindDataDirectory(program.string(), "data", installedData), c.expected) << c.name;
        EXPECT_EQ(PlatformFindDataDirectory("", "data", installedData), c.inWorkingDirectory ? "data" : "") << c.name;
        fs::current_path(original);
    }
    // A folder that holds the program and its data (the Windows zip): that data, whatever else there is.
    fs::create_directories(root / "prefix" / "unpacked" / "data");
    fs::create_directories(root / "work" / "data");
    fs::current_path(root / "work");
    EXPECT_EQ(PlatformFindDataDirectory((root / "prefix" / "unpacked" / "brisk2d").string(), "data", installedData),
              (root / "prefix" / "unpacked" / "data").string());
    fs::current_path(original);
    fs::remove_all(root / "work" / "data");
    // A plain file named data is not a data directory.
    fs::create_directories(buildTree);
    std::fclose(std::fopen((root / "work" / "data").string().c_str(), "w"));
    fs::current_path(root / "work");
    EXPECT_EQ(PlatformFindDataDirectory((root / "prefix" / "build" / "brisk2d").string(), "data", installedData),
              buildTree.string());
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

}  // namespace
