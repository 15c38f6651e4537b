// SPDX-License-Identifier: Zlib
// questions.cpp - what the editor asks its author: which preset a new effect starts from, and
// which to keep when the file changed on disk under unsaved edits. Each answer has a key too.
#include "tools/editor/editor.h"
#include <string>
#include <imgui.h>
#include <SDL_scancode.h>

static bool choosingPreset = false;

// Called once for a new file, before the first frame.
void OfferPresets() { choosingPreset = true; }

// The new document starts again from a preset, shown at once.
static void ChoosePreset(size_t index) {
    UsePreset(effectPresets[index]);
    PlayOnStage();
    choosingPreset = false;
}

// The file's version replaces the edits, and plays.
static void TakeFileChange() {
    TakeWaitingFileChange();
    PlayOnStage();
}

// 1 to 6 pick a preset, Escape keeps the plain burst; K keeps the edits over a change on disk,
// T takes the file's. True when the key answered an open question.
bool AnswerQuestionKey(int scancode) {
    if (choosingPreset) {
        if (scancode == SDL_SCANCODE_ESCAPE) choosingPreset = false;
        for (size_t i = 0; i < effectPresets.size(); ++i)
            if (scancode == SDL_SCANCODE_1 + static_cast<int>(i)) ChoosePreset(i);
        return true;
    }
    if (FileChangeWaiting()) {
        if (scancode == SDL_SCANCODE_K) KeepEditsOverFileChange();
        if (scancode == SDL_SCANCODE_T) TakeFileChange();
        return true;
    }
    return false;
}

// The presets, a button and a line each, in a window over the middle of the stage.
static void DrawPresetChooser() {
    if (!choosingPreset) return;
    ImGui::OpenPopup("New effect");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("New effect", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("%s is a new file. Start from:", documentPath.c_str());
    for (size_t i = 0; i < effectPresets.size(); ++i) {
        std::string label = std::to_string(i + 1) + "  " + effectPresets[i].name;
        if (ImGui::Button(label.c_str(), ImVec2(160.0f * ImGui::GetIO().FontGlobalScale, 0))) ChoosePreset(i);
        ImGui::SameLine();
        ImGui::TextDisabled("%s", effectPresets[i].help);
    }
    ImGui::TextDisabled("Ctrl+S makes the file; until then nothing is written.");
    if (!choosingPreset) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Keep mine or take the file's, asked while a change on disk waits.
static void DrawFileChangeQuestion() {
    if (!FileChangeWaiting()) return;
    ImGui::OpenPopup("Changed on disk");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("Changed on disk", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("Another program saved %s, and this editor has changes that are not saved.", documentPath.c_str());
    if (ImGui::Button("Keep my changes (K)")) KeepEditsOverFileChange();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("they stay unsaved; Ctrl+S then writes them over the file");
    ImGui::SameLine();
    if (ImGui::Button("Take the file's (T)")) TakeFileChange();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Ctrl+Z brings your changes back");
    if (!FileChangeWaiting()) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Whichever question is open, each frame.
void DrawQuestions() {
    DrawPresetChooser();
    DrawFileChangeQuestion();
}
