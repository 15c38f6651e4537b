// SPDX-License-Identifier: Zlib
// panels.cpp - the editor's two windows: the effect (file, save, undo, faults, the effect's keys,
// the emitter list and the picked emitter's keys) on the left, and the stage (playback, motion,
// background, particle count and frame times) on the right. Edits are committed to the undo
// history when the control lets go, and the stage plays the changed effect.
#include "tools/editor/editor.h"
#include "effects/cost.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <imgui.h>

int pickedEmitter = 0;
static int framesSinceLivePlay = 0;             // while a control is held, the stage replays now and then

// A short name for an emitter in the list: its number and name, or without a name its image (or
// dot), blend and how it emits.
std::string EmitterLabel(const json& emitter, size_t index) {
    if (emitter.contains("name") && emitter["name"].is_string()) return std::to_string(index + 1) + "  " + emitter["name"].get<std::string>();
    std::string label = std::to_string(index + 1) + "  " + emitter.value("image", std::string("(dot)"));
    if (emitter.value("blend", std::string("alpha")) == "add") label += "  add";
    if (emitter.contains("burst")) label += "  burst " + emitter["burst"].dump();
    if (emitter.contains("rate")) label += "  rate " + emitter["rate"].dump();
    return label;
}

// A line in a colour, wrapped at the panel's edge rather than cut off there.
static void WrappedText(const ImVec4& colour, const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

// Add, copy, remove and move buttons under the list; true when the list changed.
static bool EmitterButtons(json& emitters) {
    constexpr size_t mostEmitters = 16;
    size_t count = emitters.size();
    bool changed = false;
    ImGui::BeginDisabled(count >= mostEmitters);
    if (ImGui::Button("Add")) AddEmitter(editedEffect), pickedEmitter = static_cast<int>(count), changed = true;
    ImGui::SameLine();
    if (ImGui::Button("Copy")) DuplicateEmitter(editedEffect, pickedEmitter), ++pickedEmitter, changed = true;
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(count <= 1);
    if (ImGui::Button("Remove")) {
        RemoveEmitter(editedEffect, pickedEmitter);
        pickedEmitter = std::min(pickedEmitter, static_cast<int>(count) - 2);
        changed = true;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(pickedEmitter == 0);
    if (ImGui::Button("Up")) MoveEmitter(editedEffect, pickedEmitter, pickedEmitter - 1), --pickedEmitter, changed = true;
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(pickedEmitter + 1 >= static_cast<int>(count));
    if (ImGui::Button("Down")) MoveEmitter(editedEffect, pickedEmitter, pickedEmitter + 1), ++pickedEmitter, changed = true;
    ImGui::EndDisabled();
    return changed;
}

static void FileBar() {
    std::string name = std::filesystem::path(documentPath).filename().string();
    ImGui::Text("%s%s", name.c_str(), IsDocumentModified() ? "  (changed)" : "");
    if (ImGui::Button("Save")) SaveDocument();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Ctrl+S: the file as it was written, with only the edited values changed");
    ImGui::SameLine();
    ImGui::BeginDisabled(!CanUndo());
    if (ImGui::Button("Undo") && UndoEdit()) PlayOnStage();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!CanRedo());
    if (ImGui::Button("Redo") && RedoEdit()) PlayOnStage();
    ImGui::EndDisabled();
    ImVec4 red(1.0f, 0.45f, 0.4f, 1.0f);
    if (!documentFault.empty()) WrappedText(red, documentFault);
    if (!diskFault.empty()) WrappedText(red, diskFault);
    if (stagePlayFailed && documentFault.empty()) WrappedText(red, "cannot play this effect: see the terminal");
}

// The effect's own keys, then the emitters; true when anything changed this frame.
static bool EffectControls() {
    bool changed = false;
    json& emitters = editedEffect["emitters"];
    int emitterCount = static_cast<int>(emitters.size());
    if (ImGui::CollapsingHeader("Effect", ImGuiTreeNodeFlags_DefaultOpen))
        for (const EffectKey& key : effectKeys)
            if (key.place == EffectKeyPlace::Effect) changed = KeyControl(key, editedEffect, emitterCount) || changed;
    if (!ImGui::CollapsingHeader("Emitters", ImGuiTreeNodeFlags_DefaultOpen)) return changed;
    pickedEmitter = std::clamp(pickedEmitter, 0, std::max(0, emitterCount - 1));
    for (size_t i = 0; i < emitters.size(); ++i)
        if (ImGui::Selectable(EmitterLabel(emitters[i], i).c_str(), pickedEmitter == static_cast<int>(i)))
            pickedEmitter = static_cast<int>(i);
    changed = EmitterButtons(emitters) || changed;
    if (emitters.empty()) return changed;
    ImGui::Separator();
    json& emitter = emitters[pickedEmitter];
    ImGui::Text("Emitter %s", EmitterLabel(emitter, static_cast<size_t>(pickedEmitter)).c_str());
    for (const EffectKey& key : effectKeys)
        if (key.place == EffectKeyPlace::Emitter) changed = KeyControl(key, emitter, emitterCount) || changed;
    return changed;
}

void DrawEffectPanel() {
    constexpr float panelWidth = 640.0f;
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(panelWidth * io.FontGlobalScale, io.DisplaySize.y), ImGuiCond_Always);
    ImGui::Begin("Effect", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoTitleBar);
    FileBar();
    ImGui::Separator();
    ImGui::BeginChild("keys");
    bool changed = EffectControls();
    ImGui::EndChild();
    ImGui::End();
    // A held slider replays now and then, so the change shows while it is made; letting go commits it.
    constexpr int framesBetweenLivePlays = 20;
    ++framesSinceLivePlay;
    if (ImGui::IsAnyItemActive() || StageHandleHeld()) {
        if (changed && framesSinceLivePlay >= framesBetweenLivePlays) PlayOnStage(), framesSinceLivePlay = 0;
    } else if (CommitEdit()) {
        PlayOnStage();
    }
}

// What the effect last played (or refused) can cost a frame, against the runtime's limit.
static void StageCostLine() {
    const ImVec4 red = {1.0f, 0.45f, 0.4f, 1.0f};
    double share = effectLoadCost.pixels / effectMostFramePixels * 100.0;
    char line[128];
    std::snprintf(line, sizeof line, "cost: up to %.0f particles, %.0f%% of the pixels a frame affords",
                  effectLoadCost.particles, share);
    WrappedText(share > 100.0 ? red : ImGui::GetStyleColorVec4(ImGuiCol_Text), line);
}

// The frame intervals and the work in them, as a graph with their medians.
static void FrameGraph() {
    auto median = [](std::vector<float> values) {
        if (values.empty()) return 0.0f;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    const std::vector<float>& frames = FrameTimes();
    const std::vector<float>& work = WorkTimes();
    std::string frameLabel = "frame " + std::to_string(median(frames)).substr(0, 5) + " ms";
    std::string workLabel = "work " + std::to_string(median(work)).substr(0, 5) + " ms";
    constexpr float leastTop = 34.0f;                    // two frames at sixty a second
    float top = leastTop;
    for (float value : frames) top = std::max(top, value * 1.1f);
    ImVec2 graph(ImGui::GetContentRegionAvail().x, 60.0f * ImGui::GetIO().FontGlobalScale);
    ImGui::PlotLines("##frames", frames.data(), static_cast<int>(frames.size()), 0, frameLabel.c_str(), 0.0f, top, graph);
    ImGui::PlotLines("##work", work.data(), static_cast<int>(work.size()), 0, workLabel.c_str(), 0.0f, top, graph);
}

// Zoom, the grid and the way back to the game's screen, and a line on what the pointer does.
static void ViewControls() {
    float percent = stageZoom * 100.0f;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    if (ImGui::SliderFloat("zoom", &percent, 10.0f, 1000.0f, "%.0f%%", ImGuiSliderFlags_Logarithmic))
        SetStageZoom(percent / 100.0f);
    ImGui::SameLine();
    ImGui::Checkbox("grid", &stageGridShown);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("G: lines every 10 pixels of the game's screen (or 20, 40...), its edge in yellow");
    ImGui::SameLine();
    if (ImGui::Button("reset view")) ResetStageView();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Home: zoom 100%%, the stage is the game's screen");
    WrappedText(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled),
                "drag: move the effect; white squares: size the shape; wheel: zoom; right button: pan");
}

void DrawStagePanel() {
    constexpr float panelWidth = 430.0f;
    ImGuiIO& io = ImGui::GetIO();
    float width = panelWidth * io.FontGlobalScale;
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - width, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Always);
    ImGui::Begin("Stage", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    if (ImGui::Button("Play again")) PlayOnStage();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Space");
    ImGui::SameLine();
    if (ImGui::Button(stagePaused ? "Resume" : "Pause")) stagePaused = !stagePaused;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("P");
    ImGui::SameLine();
    if (ImGui::Button("Step")) stagePaused = true, ++stageStepsWanted;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip(". or Right: one frame");
    ImGui::SliderFloat("time scale", &stageTimeScale, 0.05f, 4.0f, "%.2f", ImGuiSliderFlags_Logarithmic);
    ImGui::Checkbox("run round a circle", &stageCircling);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("drag on the stage to move the effect");
    ViewControls();
    ImGui::ColorEdit3("background", backgroundColour);
    static std::vector<std::string> images = DataImages();
    if (ImGui::BeginCombo("image", backgroundImage.empty() ? "(colour only)" : backgroundImage.c_str(), ImGuiComboFlags_HeightLargest)) {
        if (ImGui::Selectable("(colour only)", backgroundImage.empty())) backgroundImage.clear();
        for (const std::string& image : images)
            if (ImGui::Selectable(image.c_str(), image == backgroundImage)) backgroundImage = image;
        ImGui::EndCombo();
    }
    ImGui::Text("particles %d   playing %d", StageParticleCount(), StagePlayingCount());
    StageCostLine();
    static const std::string renderer = RendererName();
    WrappedText(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled),
                "frame times on the " + renderer + " renderer, this panel's drawing included");
    FrameGraph();
    ImGui::End();
}
