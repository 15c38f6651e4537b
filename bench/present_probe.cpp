// SPDX-License-Identifier: Zlib
// present_probe.cpp - a library preloaded into the real game (LD_PRELOAD) by play_bench.sh. It
// timestamps every present and the start-up calls worth timing, and writes what it saw when the
// program ends. It changes nothing the game does.
//
//   BRISK_PROBE_OUT           where to write the record (also OUT.scene and OUT.first)
//   BRISK_PROBE_T0            the launch time, CLOCK_REALTIME nanoseconds, taken by the script
//   BRISK_PROBE_SCENE_OFFSET  the offset of currentScene in the executable (hex, from nm)
//   BRISK_PROBE_TIMER_OFFSET  the same for chargeTimer (the countdown; the wind shows at 0)
//   BRISK_PROBE_SCORE_OFFSET  the same for score (it grows at each smash)
//
// A frame line: present time (ms since launch), process CPU (ms), textures made since the last
// present, the scene drawn, the countdown and the score. A call line: its name, and when it began and ended (ms since launch).
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <dlfcn.h>
#include <link.h>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FrameRecord {
    double presented;                           // ms since launch
    double processCpu;                          // ms of CPU, all threads
    int texturesMade;                           // since the previous present
    int scene;
    float countdown;
    int score;
};

struct CallRecord {
    const char* name;
    double began, ended;                        // ms since launch
};

std::vector<FrameRecord> frames;
std::vector<CallRecord> calls;
int texturesMade = 0;
int lastScene = -1;
const int* sceneVariable = nullptr;
const float* countdownVariable = nullptr;
const int* scoreVariable = nullptr;
long long launchNanoseconds = 0;
std::string outPath;

double Now(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

double SinceLaunch() { return (Now(CLOCK_REALTIME) - static_cast<double>(launchNanoseconds)) / 1e6; }

// The real function behind an intercepted one.
template <class F>
F* Real(F*, const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

void WriteSmallFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    if (FILE* out = std::fopen(temporary.c_str(), "w")) {
        std::fputs(text.c_str(), out);
        std::fclose(out);
        std::rename(temporary.c_str(), path.c_str());
    }
}

void Begin() {
    const char* out = std::getenv("BRISK_PROBE_OUT");
    const char* t0 = std::getenv("BRISK_PROBE_T0");
    const char* offset = std::getenv("BRISK_PROBE_SCENE_OFFSET");
    const char* timerOffset = std::getenv("BRISK_PROBE_TIMER_OFFSET");
    const char* scoreOffset = std::getenv("BRISK_PROBE_SCORE_OFFSET");
    if (out == nullptr) return;
    outPath = out;
    launchNanoseconds = t0 != nullptr ? std::atoll(t0) : static_cast<long long>(Now(CLOCK_REALTIME));
    frames.reserve(200000);
    calls.reserve(256);
    calls.push_back({"probe loaded", SinceLaunch(), SinceLaunch()});
    if (offset != nullptr) {
        uintptr_t base = 0;
        dl_iterate_phdr([](dl_phdr_info* info, size_t, void* found) {
            *static_cast<uintptr_t*>(found) = info->dlpi_addr;  // the executable comes first
            return 1;
        }, &base);
        sceneVariable = reinterpret_cast<const int*>(base + std::strtoull(offset, nullptr, 16));
        if (timerOffset != nullptr && *timerOffset != '\0')
            countdownVariable = reinterpret_cast<const float*>(base + std::strtoull(timerOffset, nullptr, 16));
        if (scoreOffset != nullptr && *scoreOffset != '\0')
            scoreVariable = reinterpret_cast<const int*>(base + std::strtoull(scoreOffset, nullptr, 16));
    }
}

void End() {
    if (outPath.empty()) return;
    long peakKib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0) peakKib = std::atol(line + 6);
        std::fclose(status);
    }
    FILE* out = std::fopen(outPath.c_str(), "w");
    if (out == nullptr) return;
    std::fprintf(out, "peak_kib %ld\n", peakKib);
    for (const CallRecord& call : calls) std::fprintf(out, "call %s|%.3f|%.3f\n", call.name, call.began, call.ended);
    for (const FrameRecord& frame : frames)
        std::fprintf(out, "frame %.3f %.3f %d %d %.1f %d\n", frame.presented, frame.processCpu, frame.texturesMade,
                     frame.scene, frame.countdown, frame.score);
    std::fclose(out);
}

// Defined after the globals above, so it starts after them and ends before them.
struct ProbeLifetime {
    ProbeLifetime() { Begin(); }
    ~ProbeLifetime() { End(); }
} probeLifetime;

// Times one call of the real function.
template <class F, class... A>
auto Timed(const char* name, F real, A... arguments) {
    double began = SinceLaunch();
    auto result = real(arguments...);
    if (calls.size() < calls.capacity()) calls.push_back({name, began, SinceLaunch()});
    return result;
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto real = Real(&SDL_RenderPresent, "SDL_RenderPresent");
    if (frames.empty()) {
        Timed("SDL_RenderPresent", [&](SDL_Renderer* r) { real(r); return 0; }, renderer);
    } else {
        real(renderer);
    }
    if (outPath.empty()) return;
    int scene = sceneVariable != nullptr ? *sceneVariable : -1;
    float countdown = countdownVariable != nullptr ? *countdownVariable : 0.0f;
    int score = scoreVariable != nullptr ? *scoreVariable : 0;
    frames.push_back({SinceLaunch(), Now(CLOCK_PROCESS_CPUTIME_ID) / 1e6, texturesMade, scene, countdown, score});
    texturesMade = 0;
    if (frames.size() == 1) WriteSmallFile(outPath + ".first", std::to_string(frames[0].presented) + "\n");
    if (scene != lastScene) WriteSmallFile(outPath + ".scene", std::to_string(scene) + "\n");
    lastScene = scene;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    static auto real = Real(&SDL_CreateTexture, "SDL_CreateTexture");
    ++texturesMade;
    return Timed("SDL_CreateTexture", real, renderer, format, access, w, h);
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    static auto real = Real(&SDL_CreateTextureFromSurface, "SDL_CreateTextureFromSurface");
    ++texturesMade;
    return Timed("SDL_CreateTextureFromSurface", real, renderer, surface);
}

int SDL_Init(Uint32 flags) {
    static auto real = Real(&SDL_Init, "SDL_Init");
    return Timed("SDL_Init", real, flags);
}

int SDL_InitSubSystem(Uint32 flags) {
    static auto real = Real(&SDL_InitSubSystem, "SDL_InitSubSystem");
    return Timed(flags & SDL_INIT_AUDIO ? "SDL_InitSubSystem(audio)" : "SDL_InitSubSystem", real, flags);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static auto real = Real(&SDL_CreateWindow, "SDL_CreateWindow");
    return Timed("SDL_CreateWindow", real, title, x, y, w, h, flags);
}

int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    static auto real = Real(&SDL_SetWindowFullscreen, "SDL_SetWindowFullscreen");
    return Timed("SDL_SetWindowFullscreen", real, window, flags);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    static auto real = Real(&SDL_CreateRenderer, "SDL_CreateRenderer");
    return Timed("SDL_CreateRenderer", real, window, index, flags);
}

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    static auto real = Real(&Mix_OpenAudio, "Mix_OpenAudio");
    return Timed("Mix_OpenAudio", real, frequency, format, channels, chunksize);
}

int Mix_Init(int flags) {
    static auto real = Real(&Mix_Init, "Mix_Init");
    return Timed("Mix_Init", real, flags);
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* source, int freeSource) {
    static auto real = Real(&Mix_LoadWAV_RW, "Mix_LoadWAV_RW");
    return Timed("Mix_LoadWAV_RW", real, source, freeSource);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
    static auto real = Real(&Mix_PlayChannelTimed, "Mix_PlayChannelTimed");
    return Timed("Mix_PlayChannel", real, channel, chunk, loops, ticks);
}

TTF_Font* TTF_OpenFontIndexDPIRW(SDL_RWops* source, int freeSource, int size, long index, unsigned int hdpi,
                                 unsigned int vdpi) {
    static auto real = Real(&TTF_OpenFontIndexDPIRW, "TTF_OpenFontIndexDPIRW");
    return Timed("TTF_OpenFont", real, source, freeSource, size, index, hdpi, vdpi);
}

TTF_Font* TTF_OpenFontIndex(const char* file, int size, long index) {
    static auto real = Real(&TTF_OpenFontIndex, "TTF_OpenFontIndex");
    return Timed("TTF_OpenFont", real, file, size, index);
}

TTF_Font* TTF_OpenFont(const char* file, int size) {
    static auto real = Real(&TTF_OpenFont, "TTF_OpenFont");
    return Timed("TTF_OpenFont", real, file, size);
}

FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
    static auto real = Real(&FcFontMatch, "FcFontMatch");
    return Timed("FcFontMatch", real, config, pattern, result);
}

// Draws are queued and run when the target changes: before the first present, this is where
// the first frame is drawn.
int SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    static auto real = Real(&SDL_SetRenderTarget, "SDL_SetRenderTarget");
    if (!frames.empty()) return real(renderer, texture);
    return Timed("SDL_SetRenderTarget", real, renderer, texture);
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color colour) {
    static auto real = Real(&TTF_RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
    return Timed("TTF_RenderUTF8_Blended", real, font, text, colour);
}

FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
    static auto real = Real(&FcConfigSubstitute, "FcConfigSubstitute");
    return Timed("FcConfigSubstitute", real, config, pattern, kind);
}

int TTF_Init() {
    static auto real = Real(&TTF_Init, "TTF_Init");
    return Timed("TTF_Init", real);
}

}  // extern "C"
