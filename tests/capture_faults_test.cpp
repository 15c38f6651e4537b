// SPDX-License-Identifier: Zlib
// capture_faults_test.cpp - F9 where the capture cannot be saved (a file in the way, a full or
// read-only disk, a file size limit, no permission): one line on stderr naming the file and why,
// nothing left in the directory, and the game goes on. Also what a killed game leaves: never a
// half-written capture, and no temporary file that the next capture does not clear.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr uintmax_t captureBytes = 54 + 1920 * 3 * 1080;
const char* const captureName = "202435_972.bmp";

int FixedMoment(DateTime* out) {
    *out = {2024, 3, 5, 9, 7, 2};
    return 0;
}

std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh working directory with stderr going to a file; the kit is started by the case.
class CaptureFaults : public testing::Test {
protected:
    void SetUp() override {
        scratch = MakeScratchDirectory("capture-faults");
        ASSERT_FALSE(scratch.empty());
        original = fs::current_path();
        fs::current_path(scratch);
        fs::create_directory(scratch / "data");    // a data directory, so that none is missed on stderr
        captureDateTimeQuery = FixedMoment;
        savedStderr = CatchStderr(scratch / "stderr.txt");
    }
    void TearDown() override {
        if (PlatformIsRunning()) PlatformEnd();
        ReleaseStderr(savedStderr);
        if (mounted) umount2((scratch / "capture").c_str(), MNT_DETACH);
        fs::current_path(original);
        std::error_code ignored;
        fs::permissions(scratch / "capture", fs::perms::owner_all, ignored);
        fs::remove_all(scratch, ignored);
    }
    void Start() {
        PlatformSetWindowed(true);
        PlatformSetWindowSize(320, 180);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        PlatformSetBackgroundColour(40, 80, 120, 0);
        PlatformClear();
    }
    std::vector<std::string> Lines() const { return CaughtLines(scratch / "stderr.txt"); }
    // Everything under capture/ but stderr's file and what the case put there.
    std::vector<std::string> Leftovers(const std::vector<std::string>& expected) const {
        std::vector<std::string> left;
        for (const std::string& name : Listing(scratch / "capture"))
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
        return left;
    }
    fs::path scratch, original;
    int savedStderr = -1;
    bool mounted = false;
};

// A tmpfs mounted on capture/ (root only): a small one fills up, a read-only one takes nothing.
bool MountCaptureFileSystem(const fs::path& scratch, const char* options, bool* mounted) {
    fs::create_directory(scratch / "capture");
    *mounted = mount("tmpfs", (scratch / "capture").c_str(), "tmpfs", 0, options) == 0;
    return *mounted;
}

struct SaveFault {
    const char* name;
    const char* reason;                         // in the line, after the file's name
    std::vector<std::string> blockers;          // what the case put in capture/, left as it was
    bool sizeLimit;                             // files of this process may not pass 1 MiB
    // Makes the fault; false (with the case skipped) where this machine cannot make it.
    bool (*make)(CaptureFaults* test, const fs::path& scratch, bool* mounted);
};
void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.name; }

class SaveFaults : public CaptureFaults, public testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaults, OneLineNamingTheFileAndWhyAndNothingLeft) {
    const SaveFault& fault = GetParam();
    if (!fault.make(this, scratch, &mounted)) GTEST_SKIP() << fault.name << " cannot be made here";
    Start();
    rlimit original = {};
    getrlimit(RLIMIT_FSIZE, &original);
    if (fault.sizeLimit) {
        signal(SIGXFSZ, SIG_IGN);               // the write fails instead of the process dying
        rlimit limited = {1 << 20, original.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    CaptureScreen();
    setrlimit(RLIMIT_FSIZE, &original);

    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    std::string expected = std::string(PlatformProgramName()) + ": cannot save capture/" + captureName + ": ";
    EXPECT_EQ(lines[0].rfind(expected, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(fault.reason, expected.size()), std::string::npos) << lines[0];
    if (fs::is_directory(scratch / "capture")) {
        EXPECT_EQ(Leftovers(fault.blockers), std::vector<std::string>{});
    }
    // The game goes on: the next frame draws and presents.
    EXPECT_EQ(PlatformPumpMessages(), 0);
    PlatformClear();
    PlatformPresent();
}

INSTANTIATE_TEST_SUITE_P(
    Capture, SaveFaults,
    testing::Values(
        SaveFault{"FileNamedCapture", "Not a directory", {}, false,
                  [](CaptureFaults*, const fs::path& scratch, bool*) {
                      std::ofstream(scratch / "capture") << "in the way";
                      return true;
                  }},
        SaveFault{"DirectoryNamedLikeTheCapture", "Is a directory", {captureName}, false,
                  [](CaptureFaults*, const fs::path& scratch, bool*) {
                      return fs::create_directories(scratch / "capture" / captureName);
                  }},
        SaveFault{"FullDisk", "No space left on device", {}, false,
                  [](CaptureFaults*, const fs::path& scratch, bool* mounted) {
                      return MountCaptureFileSystem(scratch, "size=1m", mounted);
                  }},
        SaveFault{"ReadOnlyDisk", "Read-only file system", {}, false,
                  [](CaptureFaults*, const fs::path& scratch, bool* mounted) {
                      fs::create_directory(scratch / "capture");
                      *mounted = mount("tmpfs", (scratch / "capture").c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0;
                      return *mounted;
                  }},
        SaveFault{"FileSizeLimit", "File too large", {}, true,
                  [](CaptureFaults*, const fs::path& scratch, bool*) { return fs::create_directory(scratch / "capture"); }},
        SaveFault{"UnwritableDirectory", "Permission denied", {}, false,
                  [](CaptureFaults*, const fs::path& scratch, bool*) {
                      if (geteuid() == 0) return false;           // permissions do not bind root
                      fs::create_directory(scratch / "capture");
                      fs::permissions(scratch / "capture", fs::perms::owner_read | fs::perms::owner_exec);
                      return true;
                  }}),
    [](const testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

// Temporaries of games that are gone are cleared by the next capture; one of a game still
// running (this test's parent stands in for it) is left to it.
TEST_F(CaptureFaults, LeftoversOfGoneGamesAreClearedByTheNextCapture) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    fs::create_directory(scratch / "capture");
    std::string goneName = ".brisk2d-part-" + std::to_string(gone) + "-0";
    std::string runningName = ".brisk2d-part-" + std::to_string(getppid()) + "-0";
    std::ofstream(scratch / "capture" / goneName) << "half a capture";
    std::ofstream(scratch / "capture" / runningName) << "a capture being written";
    Start();
    CaptureScreen();
    EXPECT_EQ(Listing(scratch / "capture"), (std::vector<std::string>{runningName, captureName}));
    EXPECT_EQ(fs::file_size(scratch / "capture" / captureName), captureBytes);
    EXPECT_EQ(Lines(), std::vector<std::string>{});
}

// A game killed while it captures again and again: the capture's name only ever holds a whole
// file, and the next capture leaves nothing of the killed game behind.
TEST_F(CaptureFaults, KilledWhileCapturingLeavesOnlyWholeFiles) {
    fs::create_directory(scratch / "capture");
    pid_t game = fork();
    if (game == 0) {
        PlatformSetWindowed(true);
        PlatformSetWindowSize(320, 180);
        if (PlatformStart() != 0) _exit(1);
        for (;;) CaptureScreen();
    }
    ASSERT_GT(game, 0);
    // Let it finish a few captures, so the kill lands somewhere in the middle of one.
    constexpr int capturesBeforeTheKill = 3;
    struct stat previous = {};
    for (int seen = 0; seen < capturesBeforeTheKill;) {
        struct stat status;
        bool fresh = stat((scratch / "capture" / captureName).c_str(), &status) == 0 &&
                     (status.st_ino != previous.st_ino || status.st_ctim.tv_nsec != previous.st_ctim.tv_nsec ||
                      status.st_ctim.tv_sec != previous.st_ctim.tv_sec);
        if (fresh) {
            previous = status;
            ++seen;
        }
        ASSERT_EQ(waitpid(game, nullptr, WNOHANG), 0) << "the capturing game ended by itself";
        usleep(1000);
    }
    kill(game, SIGKILL);
    ASSERT_EQ(waitpid(game, nullptr, 0), game);
    EXPECT_EQ(fs::file_size(scratch / "capture" / captureName), captureBytes);
    for (const std::string& name : Listing(scratch / "capture"))
        EXPECT_TRUE(name == captureName || name.rfind(".brisk2d-part-" + std::to_string(game) + "-", 0) == 0) << name;
    Start();
    CaptureScreen();
    EXPECT_EQ(Listing(scratch / "capture"), std::vector<std::string>{captureName});
}

}  // namespace
