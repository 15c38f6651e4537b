// SPDX-License-Identifier: Zlib
// What the kit does in Windows' own way (platform/*/*_windows.cpp): device names refused as
// Linux refuses FIFOs, wide paths, binary reads, the capture's atomic replace, stale temporaries
// told by their writer's process, the program's name. Built only for Windows.
#if defined(_WIN32)
#include <gtest/gtest.h>
#include <windows.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory of the case's own under the temporary directory.
class WindowsFiles : public testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("brisk2d-" + std::to_string(GetCurrentProcessId()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch);
        ASSERT_TRUE(fs::create_directories(scratch));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    std::string Utf8(const fs::path& path) { return reinterpret_cast<const char*>(path.u8string().c_str()); }
    fs::path scratch;
};

// Devices answer to their names in every directory; none is opened for reading, and none is
// taken for a missing file, so a load says what Linux says of a FIFO.
TEST_F(WindowsFiles, DeviceNamesAreNoRegularFiles) {
    struct Case { std::string path; const char* why; } cases[] = {
        {"NUL", "not a regular file"},
        {"CON", "not a regular file"},
        {Utf8(scratch / "NUL"), "not a regular file"},
        {Utf8(scratch), "a directory, not a file"},
        {Utf8(scratch / "missing.png"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_LT(OpenRegularFile(c.path, &why), 0) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(PlatformOpenFile(c.path.c_str(), 0), 0) << c.path;
        EXPECT_EQ(PlatformFileSize(c.path.c_str()), -1) << c.path;
        bool missing = std::string(c.why) == "No such file or directory";
        EXPECT_EQ(StampFile(c.path).error != 0, missing) << c.path;
    }
}

// A path with letters outside the ANSI code page reaches the file; its bytes come back exactly,
// carriage returns and Ctrl-Z included, and its stamp follows a change of its time.
TEST_F(WindowsFiles, WidePathReadInBinary) {
    const fs::path file = scratch / fs::path(L"\u30BF\u30A4\u30C8\u30EB-\u00E9\u0142.bin");
    const std::string bytes = "line\r\nend\x1A" "after";
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<Uint8> read;
    std::string why;
    ASSERT_TRUE(ReadRegularFile(Utf8(file), 1 << 20, &read, &why)) << why;
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    EXPECT_EQ(PlatformFileSize(Utf8(file).c_str()), static_cast<int64_t>(bytes.size()));
    int handle = PlatformOpenFile(Utf8(file).c_str(), 0);
    ASSERT_NE(handle, 0);
    char streamed[64];
    EXPECT_EQ(PlatformReadFile(handle, streamed, sizeof streamed), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(std::string(streamed, bytes.size()), bytes);
    PlatformCloseFile(handle);
    FileStamp before = StampFile(Utf8(file));
    EXPECT_EQ(before.size, static_cast<int64_t>(bytes.size()));
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    EXPECT_FALSE(SameStamp(before, StampFile(Utf8(file))));
}

// An existing capture is replaced whole, and no temporary is left beside it; the editor's rename
// replaces too, which rename() would refuse.
TEST_F(WindowsFiles, SaveAndRenameReplaceAnExistingFile) {
    const fs::path target = scratch / "capture.bmp";
    std::ofstream(target, std::ios::binary) << "an older and longer capture";
    const std::vector<unsigned char> bytes = {'B', 'M', '\r', '\n', 0x1A, 0};
    std::string why;
    ASSERT_TRUE(SystemSaveFileAtomically(Utf8(target), bytes, Utf8(scratch / ".brisk2d-part-1-"), &why)) << why;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(scratch)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);
    const fs::path moved = scratch / "moved.bmp";
    std::ofstream(moved, std::ios::binary) << "to be replaced";
    EXPECT_TRUE(PlatformReplaceFile(Utf8(target).c_str(), Utf8(moved).c_str()));
    std::ifstream saved(moved, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(SystemSaveFileAtomically(Utf8(scratch / "none" / "capture.bmp"), bytes,
                                          Utf8(scratch / "none" / ".brisk2d-part-1-"), &why));
    EXPECT_EQ(why, "No such file or directory");
}

// A temporary's writer is gone once it has ended, even while a handle to it keeps its id taken;
// this process is not.
TEST(WindowsProcesses, EndedWriterIsGone) {
    EXPECT_FALSE(SystemProcessIsGone(SystemProcessId()));
    wchar_t command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION child = {};
    ASSERT_NE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &start, &child), 0);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(SystemProcessIsGone(static_cast<long>(child.dwProcessId)));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

// Lines on stderr start with the module's name as a Linux program's would, without ".exe".
TEST(WindowsProgram, NameAndPathOfTheModule) {
    EXPECT_STREQ(PlatformProgramName(), "brisk2d-tests");
    std::string path = PlatformProgramPath();
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), ".exe");
    EXPECT_TRUE(fs::is_regular_file(fs::u8path(path)));
}

// Every line goes, dated, to the program's log under %LOCALAPPDATA%\brisk2d as well, appended
// to what other runs wrote; an alert in a console program shows no box, so it does not wait.
TEST(WindowsProgram, LinesGoToTheLogInLocalAppData) {
    std::string token = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
    PlatformReport("log check %s: C:\\Jeux \xc3\xa9t\xc3\xa9\\data", token.c_str());
    PlatformAlert("log check %s: alert", token.c_str());
    std::string log = SystemReportLogPath();
    EXPECT_NE(log.find("\\AppData\\Local\\brisk2d\\brisk2d-tests.log"), std::string::npos) << log;
    std::ifstream file(fs::u8path(log), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string stamp = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ";
    for (std::string line : {"brisk2d-tests: log check " + token + ": C:\\\\Jeux \xc3\xa9t\xc3\xa9\\\\data",
                             "brisk2d-tests: log check " + token + ": alert"}) {
        EXPECT_TRUE(std::regex_search(text.str(), std::regex("(^|\\n)" + stamp + line + "\r\n")))
            << line << "\nnot in:\n" << text.str();
    }
}

}  // namespace
#endif
