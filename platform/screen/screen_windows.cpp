// SPDX-License-Identifier: Zlib
// platform/screen/screen_windows.cpp - the screen on Windows: whether Direct3D would draw on the
// CPU, the input method kept off, and the capture's directory and atomic save.
#include <windows.h>
#include <dxgi.h>
#include <imm.h>
#include <shlwapi.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "platform/system.h"
#include "platform/system_windows.h"

// Set by a test that watches the program from outside, which Windows gives no preloading for:
// BRISK_PRESENT_COUNT names a file rewritten with the pictures shown so far, BRISK_PRESENT_TIMES
// one that gets each picture's time (ms, the performance counter) on a line of its own.
static HANDLE presentCountFile = nullptr;        // null until the first picture; then a handle or INVALID_HANDLE_VALUE
static HANDLE presentTimesFile = INVALID_HANDLE_VALUE;
static long picturesShown = 0;

// A file a test named in the environment, opened for writing; INVALID_HANDLE_VALUE when none.
static HANDLE OpenProbeFile(const wchar_t* variable, DWORD disposition) {
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(variable, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void SystemPictureShown() {
    if (presentCountFile == nullptr) {
        presentCountFile = OpenProbeFile(L"BRISK_PRESENT_COUNT", CREATE_ALWAYS);
        presentTimesFile = OpenProbeFile(L"BRISK_PRESENT_TIMES", CREATE_ALWAYS);
    }
    ++picturesShown;
    DWORD written = 0;
    if (presentTimesFile != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        std::string line = std::to_string(static_cast<double>(now.QuadPart) * 1000.0 / frequency.QuadPart) + "\n";
        WriteFile(presentTimesFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    if (presentCountFile == INVALID_HANDLE_VALUE) return;
    std::string count = std::to_string(picturesShown) + "\n";
    SetFilePointer(presentCountFile, 0, nullptr, FILE_BEGIN);
    WriteFile(presentCountFile, count.data(), static_cast<DWORD>(count.size()), &written, nullptr);
}

// A write to a closed pipe fails on Windows; there is no signal to ignore.
void SystemIgnoreClosedPipes() {}

// SDL reports a window whose desktop went away as a quit; nothing more is needed to end cleanly.
void CatchLostDisplay() {}
void EndIfWaylandLost() {}

// Windows' window manager always answers a full-screen request.
bool SystemWithoutWindowManager() { return false; }

// Nothing to gain: the black image SDL shows next is on the screen as soon as a GDI fill would be.
void SystemPaintWindowBlack() {}

// An adapter that draws on the CPU: WARP or the Basic Render Driver (Windows without a GPU
// driver), or under Wine a GL on Mesa's software rasterisers.
static bool DrawsOnCpu(const DXGI_ADAPTER_DESC1& adapter) {
    constexpr UINT microsoftVendor = 0x1414, basicRenderDevice = 0x8c;
    if ((adapter.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0) return true;
    if (adapter.VendorId == microsoftVendor && adapter.DeviceId == basicRenderDevice) return true;
    std::wstring name = adapter.Description;
    for (const wchar_t* software : {L"llvmpipe", L"softpipe", L"SwiftShader"})
        if (name.find(software) != std::wstring::npos) return true;
    return false;
}

// True when DXGI lists adapters and every one of them draws on the CPU; false when there is a
// GPU, or when DXGI cannot tell (then nothing is assumed). dxgi.dll is loaded only for the
// question, as SDL loads it again for Direct3D.
static bool OnlySoftwareAdapters() {
    HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
    if (dxgi == nullptr) return false;
    using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);
    auto createFactory = reinterpret_cast<CreateFactory>(reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
    IDXGIFactory1* factory = nullptr;
    if (createFactory == nullptr || FAILED(createFactory(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
        FreeLibrary(dxgi);
        return false;
    }
    bool anyAdapter = false, allOnCpu = true;
    IDXGIAdapter1* adapter = nullptr;
    for (UINT index = 0; factory->EnumAdapters1(index, &adapter) != DXGI_ERROR_NOT_FOUND; ++index) {
        DXGI_ADAPTER_DESC1 description;
        if (SUCCEEDED(adapter->GetDesc1(&description))) {
            anyAdapter = true;
            allOnCpu = allOnCpu && DrawsOnCpu(description);
        }
        adapter->Release();
    }
    factory->Release();
    FreeLibrary(dxgi);
    return anyAdapter && allOnCpu;
}

// Wine's ntdll says it is Wine.
static bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The GL renderer's name, from a context on a hidden window of our own; "" when GL cannot say.
static std::string GlRendererName() {
    HMODULE gl = LoadLibraryW(L"opengl32.dll");
    if (gl == nullptr) return "";
    auto symbol = [gl](const char* name) { return reinterpret_cast<void*>(GetProcAddress(gl, name)); };
    auto createContext = reinterpret_cast<HGLRC(WINAPI*)(HDC)>(symbol("wglCreateContext"));
    auto makeCurrent = reinterpret_cast<BOOL(WINAPI*)(HDC, HGLRC)>(symbol("wglMakeCurrent"));
    auto deleteContext = reinterpret_cast<BOOL(WINAPI*)(HGLRC)>(symbol("wglDeleteContext"));
    auto getString = reinterpret_cast<const unsigned char*(WINAPI*)(unsigned)>(symbol("glGetString"));
    std::string name;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HDC device = window != nullptr ? GetDC(window) : nullptr;
    PIXELFORMATDESCRIPTOR wanted = {};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    int format = device != nullptr ? ChoosePixelFormat(device, &wanted) : 0;
    bool ready = createContext != nullptr && makeCurrent != nullptr && deleteContext != nullptr && getString != nullptr &&
                 format != 0 && SetPixelFormat(device, format, &wanted) != 0;
    HGLRC context = ready ? createContext(device) : nullptr;
    if (context != nullptr && makeCurrent(device, context) != 0) {
        constexpr unsigned glRenderer = 0x1F01;
        const unsigned char* renderer = getString(glRenderer);
        if (renderer != nullptr) name = reinterpret_cast<const char*>(renderer);
        makeCurrent(nullptr, nullptr);
    }
    if (context != nullptr) deleteContext(context);
    if (device != nullptr) ReleaseDC(window, device);
    if (window != nullptr) DestroyWindow(window);
    FreeLibrary(gl);
    return name;
}

// Windows: DXGI's adapters. Wine draws Direct3D through the Linux GL, and its DXGI names a
// made-up card when it does not know the renderer, so there the GL renderer itself is asked.
bool SystemGpuDrawsOnCpu() {
    if (!UnderWine()) return OnlySoftwareAdapters();
    std::string renderer = GlRendererName();
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (renderer.find(software) != std::string::npos) return true;
    return false;
}

// SDL's Direct3D 11 renderer: drawn by the GPU, and its window needs nothing of GL.
std::string SystemPreferredRenderer() { return "direct3d11"; }

std::string SystemNoDisplayReason() { return "no window could be made on this Windows desktop"; }

// No leak checker to serve.
void SystemKeepLoadedLibrariesResident() {}

// For every thread of the process, before any window exists: no input method window, ever.
void SystemDisableInputMethod() { ImmDisableIME(static_cast<DWORD>(-1)); }

bool SystemIsDirectory(const std::string& path) { return PathIsDirectoryA(path.c_str()) != FALSE; }

bool SystemCreateDirectory(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

long SystemProcessId() { return static_cast<long>(GetCurrentProcessId()); }

// A process that cannot be opened because there is none, or that has ended though something
// still holds it.
bool SystemProcessIsGone(long process) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD status = 0;
    bool ended = GetExitCodeProcess(handle, &status) != 0 && status != STILL_ACTIVE;
    CloseHandle(handle);
    return ended;
}

// Writes all the bytes, then asks for them to be on the disk.
static bool WriteAndFlush(HANDLE file, const std::vector<unsigned char>& bytes) {
    constexpr size_t largestWrite = size_t{1} << 30;
    for (size_t done = 0; done < bytes.size();) {
        DWORD wrote = 0;
        DWORD asked = static_cast<DWORD>(std::min(bytes.size() - done, largestWrite));
        if (WriteFile(file, bytes.data() + done, asked, &wrote, nullptr) == 0) return false;
        if (wrote == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += wrote;
    }
    return FlushFileBuffers(file) != 0;
}

// Written and flushed in a temporary file of the same directory, then moved over path, so an
// existing file is replaced at once and nothing half-written ever has its name.
bool SystemSaveFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                              const std::string& partStem, std::string* why) {
    constexpr int attempts = 100;
    std::wstring part;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < attempts; ++attempt) {
        part = WideFromUtf8(partStem + std::to_string(attempt));
        file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        *why = SystemErrorText(ErrnoOfWindowsError(GetLastError()));
        return false;
    }
    bool ok = WriteAndFlush(file, bytes);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    if (ok) {
        ok = MoveFileExW(part.c_str(), WideFromUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok) error = GetLastError();
    }
    if (!ok) {
        *why = SystemErrorText(ErrnoOfWindowsError(error));
        DeleteFileW(part.c_str());
    }
    return ok;
}
