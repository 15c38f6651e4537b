// SPDX-License-Identifier: Zlib
// gui.cpp - Dear ImGui over the editor's picture, through the platform's tool door: events reach
// ImGui from the pump, the interface is built each frame and drawn by the present in window
// pixels, over the 1920x1080 picture scaled into the window. Also the editor's keys.
#include "tools/editor/editor.h"
#include <cfloat>
#include <filesystem>
#include <vector>
#include <imgui.h>
#include <imgui_internal.h>                // ClosePopupsExceptModals
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include "platform/tool_window.h"

bool quitRequested = false;
static bool guiRunning = false;
static bool askBeforeQuit = false;                  // the unsaved-changes question is open

static std::vector<SDL_Keysym> keysPressed;        // since the last frame, from the events: a tap
                                                    // shorter than a frame still counts

static void Escape();
static ImVec2 pointerAt;                            // where the last mouse event put the pointer, window pixels
static ImVec2 pressedAt;                            // where the first button press since the last frame was
static bool pointerSeen = false, pressSeen = false;

// The window's close button (or Alt+F4) is taken as Escape is: asked about unsaved changes.
static void SeeEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) keysPressed.push_back(event.key.keysym);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE && !askBeforeQuit) Escape();
    if (event.type == SDL_MOUSEMOTION) pointerAt = ImVec2(event.motion.x, event.motion.y), pointerSeen = true;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        pointerAt = ImVec2(event.button.x, event.button.y), pointerSeen = true;
    if (event.type == SDL_MOUSEBUTTONDOWN && !pressSeen) pressedAt = pointerAt, pressSeen = true;
}

// The backend reads the pointer from SDL's global state, which on X11 stops following the
// pointer while a button is held (so drags went nowhere); the events always have it. A press
// counts where it happened, and the motion after it in the same frame shows in the next.
static void PointerFromEvents() {
    ImGuiIO& io = ImGui::GetIO();
    if (pointerSeen && io.MousePos.x != -FLT_MAX) io.MousePos = pressSeen ? pressedAt : pointerAt;
    pressSeen = false;
}

static void DrawInterface() {
    if (guiRunning) ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

bool StartGui() {
    SDL_Window* window = ToolWindow();
    SDL_Renderer* renderer = ToolRenderer();
    if (window == nullptr || renderer == nullptr) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;           // the layout is the editor's own, every time
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.97f;
    ImGui::GetIO().FontGlobalScale = 1.25f;
    if (!ImGui_ImplSDL2_InitForSDLRenderer(window) || !ImGui_ImplSDLRenderer_Init(renderer)) return false;
    SDL_ShowCursor(SDL_ENABLE);                     // the kit hides it for the game
    SDL_StartTextInput();                           // and turns text input off
    SetToolEventHook(SeeEvent);
    SetToolOverlayHook(DrawInterface);
    guiRunning = true;
    return true;
}

void EndGui() {
    if (!guiRunning) return;
    SetToolEventHook(nullptr);
    SetToolOverlayHook(nullptr);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    guiRunning = false;
}

std::string RendererName() {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(ToolRenderer(), &info) == 0 ? info.name : "unknown";
}

bool GuiWantsKeyboard() { return ImGui::GetIO().WantCaptureKeyboard; }
bool GuiWantsMouse() { return ImGui::GetIO().WantCaptureMouse; }

// Escape: the open question is cancelled, else the editor quits, asking first when unsaved.
static void Escape() {
    if (askBeforeQuit) askBeforeQuit = false;
    else if (IsDocumentModified()) askBeforeQuit = true;
    else quitRequested = true;
}

// A list of choices is open (a popup that is none of the editor's questions): Escape closes it.
static bool ListOpen() {
    return !askBeforeQuit && recoveredText.empty() && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

// One key pressed; control: with Ctrl (or Ctrl+Shift).
static void HandleKey(SDL_Scancode key, bool control, bool shift) {
    if (!control && AnswerQuestionKey(key)) return;
    if (control && key == SDL_SCANCODE_S) SaveDocument();
    if (control && ((key == SDL_SCANCODE_Z && shift) || key == SDL_SCANCODE_Y) && RedoEdit()) PlayOnStage();
    if (control && key == SDL_SCANCODE_Z && !shift && UndoEdit()) PlayOnStage();
    if (control) return;
    if (key == SDL_SCANCODE_SPACE) PlayOnStage();
    if (key == SDL_SCANCODE_P) stagePaused = !stagePaused;
    if (key == SDL_SCANCODE_PERIOD || key == SDL_SCANCODE_RIGHT) stagePaused = true, ++stageStepsWanted;
    if (key == SDL_SCANCODE_ESCAPE && ListOpen()) ImGui::ClosePopupsExceptModals();
    else if (key == SDL_SCANCODE_ESCAPE) Escape();
    if (key == SDL_SCANCODE_G) stageGridShown = !stageGridShown;
    if (key == SDL_SCANCODE_HOME) ResetStageView();
    if (!recoveredText.empty() && key == SDL_SCANCODE_R && RestoreRecoveryCopy()) PlayOnStage();
    if (!recoveredText.empty() && key == SDL_SCANCODE_D) DiscardRecoveryCopy();
}

// The editor's keys, unless a text field has them: Ctrl+S save, Ctrl+Z undo, Ctrl+Y or
// Ctrl+Shift+Z redo, Space play again, P pause, . or Right one frame, G the grid, Home the view
// as the game's screen, Escape quit.
static void HandleKeys() {
    std::vector<SDL_Keysym> keys;
    keys.swap(keysPressed);
    if (ImGui::GetIO().WantTextInput) return;
    for (const SDL_Keysym& key : keys)
        HandleKey(key.scancode, (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_SHIFT) != 0);
}

// Quitting with unsaved changes asks first.
static void DrawQuitQuestion() {
    if (askBeforeQuit) ImGui::OpenPopup("Unsaved changes");
    if (!ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("%s has changes that are not saved.", documentPath.c_str());
    if (ImGui::Button("Save and quit")) {
        askBeforeQuit = false;
        quitRequested = SaveDocument();             // a refused save leaves the editor open, saying why
    }
    ImGui::SameLine();
    if (ImGui::Button("Quit without saving")) quitRequested = true;
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) askBeforeQuit = false;
    if (!askBeforeQuit) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Edits an earlier editor kept when a signal ended it: R takes them in, D deletes them.
static void DrawRecoveryOffer() {
    if (recoveredText.empty()) return;
    ImGui::OpenPopup("Unsaved changes kept");
    if (!ImGui::BeginPopupModal("Unsaved changes kept", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("Changes to %s were kept in %s when the editor was ended.", documentPath.c_str(),
                RecoveryPath(documentPath).c_str());
    bool restore = ImGui::Button("Restore them (R)");
    ImGui::SameLine();
    bool discard = ImGui::Button("Delete them (D)");
    if (restore && RestoreRecoveryCopy()) PlayOnStage();
    if (discard) DiscardRecoveryCopy();
    if (recoveredText.empty()) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// "fire.json - brisk2D effect editor", with ", changed" after the name while unsaved.
static void ShowTitle() {
    static std::string shown;
    std::string name = std::filesystem::path(documentPath).filename().string();
    std::string title = name + (IsDocumentModified() ? ", changed" : "") + " - brisk2D effect editor";
    if (title == shown) return;
    SDL_SetWindowTitle(ToolWindow(), title.c_str());
    shown = title;
}

void BuildGui() {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    PointerFromEvents();
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(1.0f, 1.0f);   // the renderer draws in window pixels
    ImGui::NewFrame();
    HandleKeys();
    HandleStagePointer();
    DrawEffectPanel();
    DrawStagePanel();
    DrawQuitQuestion();
    DrawRecoveryOffer();
    DrawQuestions();
    ImGui::Render();
    ShowTitle();
}
