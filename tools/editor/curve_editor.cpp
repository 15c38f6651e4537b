// SPDX-License-Identifier: Zlib
// curve_editor.cpp - editors for values over a particle's life: a plot of number keys (size,
// speed, alpha) and a gradient of colour keys. Keys are dragged in time and value; a double click
// adds one where it lands, a right click takes one away; the picked key's time, value and easing
// are fields below. A curve goes back to the file as a bare number, a bare list of evenly spaced
// linear keys, or {at, value, ease} keys, whichever says it with least.
#include "tools/editor/editor.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <imgui.h>
#include "effects/curves.h"

struct EditedKey {
    float at;                                   // 0..1 of the life
    json value;                                 // a number, or "#RRGGBB"
    std::string ease;                           // of the stretch to the next key
};

static std::map<std::string, int> pickedKeys;   // per editor id: the key whose fields show

// The keys a curve value holds; bare keys spread evenly from birth to death.
static std::vector<EditedKey> KeysOf(const json& value) {
    std::vector<EditedKey> keys;
    json list = value.is_array() ? value : json::array({value});
    for (size_t i = 0; i < list.size(); ++i) {
        float even = list.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(list.size() - 1);
        if (list[i].is_object())
            keys.push_back({list[i].value("at", even), list[i].value("value", json()), list[i].value("ease", "linear")});
        else
            keys.push_back({even, list[i], "linear"});
    }
    return keys;
}

// The shortest form that means the same keys.
static json ValueOf(const std::vector<EditedKey>& keys) {
    constexpr float evenTolerance = 1e-4f;
    bool bare = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        float even = keys.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(keys.size() - 1);
        bare = bare && keys[i].ease == "linear" && std::fabs(keys[i].at - even) < evenTolerance;
    }
    if (bare && keys.size() == 1) return keys[0].value;
    json list = json::array();
    for (const EditedKey& key : keys) {
        if (bare) {
            list.push_back(key.value);
            continue;
        }
        json timed = {{"at", std::round(key.at * 1000.0f) / 1000.0f}, {"value", key.value}};
        if (key.ease != "linear") timed["ease"] = key.ease;
        list.push_back(timed);
    }
    return list;
}

// How far along a stretch the value is at share t of it: the runtime's own easing, by name.
static float Eased(const std::string& ease, float t) {
    EffectKey easings{"", EffectKeyPlace::Emitter, EffectKeyKind::Choice, 0, 0, "", effectEasings, ""};
    std::vector<std::string> words = EffectKeyChoices(easings);
    size_t index = std::find(words.begin(), words.end(), ease) - words.begin();
    return index < words.size() ? Eased(static_cast<EffectEase>(index), t) : t;
}

// Where between which two keys a moment of the life falls.
static void Between(const std::vector<EditedKey>& keys, float at, size_t* from, float* share) {
    *from = 0;
    *share = 0.0f;
    if (at <= keys.front().at) return;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (at < keys[i + 1].at) {
            *from = i;
            float span = keys[i + 1].at - keys[i].at;
            *share = span > 0.0f ? Eased(keys[i].ease, (at - keys[i].at) / span) : 0.0f;
            return;
        }
    *from = keys.size() - 1;
}

static float NumberAt(const std::vector<EditedKey>& keys, float at) {
    size_t from;
    float share;
    Between(keys, at, &from, &share);
    float a = keys[from].value.is_number() ? keys[from].value.get<float>() : 0.0f;
    if (from + 1 >= keys.size()) return a;
    float b = keys[from + 1].value.is_number() ? keys[from + 1].value.get<float>() : 0.0f;
    return a + (b - a) * share;
}

static void ColourAt(const std::vector<EditedKey>& keys, float at, float rgb[3]) {
    size_t from;
    float share;
    Between(keys, at, &from, &share);
    float a[3], b[3];
    ColourFromText(keys[from].value, a);
    ColourFromText(keys[std::min(from + 1, keys.size() - 1)].value, b);
    for (int c = 0; c < 3; ++c) rgb[c] = a[c] + (b[c] - a[c]) * share;
}

// Keeps the keys in time order and the picked one picked.
static void SortKeys(std::vector<EditedKey>& keys, int* picked) {
    float pickedAt = *picked >= 0 ? keys[*picked].at : -1.0f;
    std::stable_sort(keys.begin(), keys.end(), [](const EditedKey& a, const EditedKey& b) { return a.at < b.at; });
    for (size_t i = 0; i < keys.size() && *picked >= 0; ++i)
        if (keys[i].at == pickedAt) *picked = static_cast<int>(i);
}

// A double click where no key stands adds one at the pointer's place, with the value the curve
// has there; a right click on a key removes it, unless it is the last. True when the keys changed.
static bool AddOrRemoveKey(std::vector<EditedKey>& keys, int* picked, int hovered, int mostKeys, float at,
                           const std::function<json(float)>& valueAt) {
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && hovered < 0 &&
        static_cast<int>(keys.size()) < mostKeys) {
        keys.push_back({at, valueAt(at), "linear"});
        *picked = static_cast<int>(keys.size()) - 1;
        SortKeys(keys, picked);
        return true;
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && hovered >= 0 && keys.size() > 1) {
        keys.erase(keys.begin() + hovered);
        *picked = -1;
        return true;
    }
    return false;
}

// The picked key's time and easing (and value, through the caller's field) under the curve.
static bool KeyFields(std::vector<EditedKey>& keys, int* picked) {
    if (*picked < 0 || *picked >= static_cast<int>(keys.size())) return false;
    EditedKey& key = keys[*picked];
    bool changed = false;
    ImGui::SetNextItemWidth(120.0f * ImGui::GetIO().FontGlobalScale);
    if (ImGui::SliderFloat("at##key", &key.at, 0.0f, 1.0f, "%.3f")) changed = true;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110.0f * ImGui::GetIO().FontGlobalScale);
    if (ImGui::BeginCombo("ease##key", key.ease.c_str())) {
        EffectKey easings{"", EffectKeyPlace::Emitter, EffectKeyKind::Choice, 0, 0, "", effectEasings, ""};
        for (const std::string& word : EffectKeyChoices(easings))
            if (ImGui::Selectable(word.c_str(), word == key.ease)) key.ease = word, changed = true;
        ImGui::EndCombo();
    }
    if (changed) SortKeys(keys, picked);
    return changed;
}

// A number as a person reads it: 2, 0.35, 1.25e+03.
static std::string Short(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// The value where a reader looks for it, top left: under the pointer while it is over the plot,
// else the held value or how it runs from birth to death. The axis's ends, faint, on the right.
static void PlotLabels(ImDrawList* draw, ImVec2 origin, ImVec2 size, const std::vector<EditedKey>& keys, float low, float high) {
    const ImU32 valueColour = IM_COL32(230, 230, 235, 255), axisColour = IM_COL32(120, 120, 130, 255);
    std::string text;
    if (ImGui::IsItemHovered()) {
        float at = std::clamp((ImGui::GetIO().MousePos.x - origin.x) / size.x, 0.0f, 1.0f);
        text = "at " + Short(at) + " of the life: " + Short(NumberAt(keys, at));
    } else if (keys.size() == 1) {
        text = Short(NumberAt(keys, 0.0f)) + " all its life";
    } else {
        text = Short(NumberAt(keys, 0.0f)) + " at birth, " + Short(NumberAt(keys, 1.0f)) + " at death";
    }
    draw->AddText(ImVec2(origin.x + 4, origin.y + 2), valueColour, text.c_str());
    std::string top = Short(high), bottom = Short(low);
    float lineHeight = ImGui::GetTextLineHeight();
    draw->AddText(ImVec2(origin.x + size.x - ImGui::CalcTextSize(top.c_str()).x - 4, origin.y + 2), axisColour, top.c_str());
    draw->AddText(ImVec2(origin.x + size.x - ImGui::CalcTextSize(bottom.c_str()).x - 4, origin.y + size.y - lineHeight - 2),
                  axisColour, bottom.c_str());
}

bool CurveEditor(const char* id, json& value, const EffectKey& key) {
    constexpr int mostKeys = 16, samples = 64;
    std::vector<EditedKey> keys = KeysOf(value);
    int& picked = pickedKeys.try_emplace(id, -1).first->second;
    float biggest = 0.0f;
    for (const EditedKey& k : keys) biggest = std::max(biggest, k.value.is_number() ? k.value.get<float>() : 0.0f);
    float low = static_cast<float>(key.low);
    float high = std::min(static_cast<float>(key.high), std::max(key.high <= 1.0 ? 1.0f : 2.0f, biggest * 1.25f));
    float scale = ImGui::GetIO().FontGlobalScale;
    ImVec2 size(ImGui::GetContentRegionAvail().x - 40.0f * scale, 70.0f * scale);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(id, size);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    auto toScreen = [&](float at, float v) {
        return ImVec2(origin.x + at * size.x, origin.y + size.y - (v - low) / (high - low) * size.y);
    };
    draw->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), IM_COL32(30, 30, 36, 255));
    PlotLabels(draw, origin, size, keys, low, high);
    for (int s = 0; s < samples; ++s) {
        float a = static_cast<float>(s) / samples, b = static_cast<float>(s + 1) / samples;
        draw->AddLine(toScreen(a, NumberAt(keys, a)), toScreen(b, NumberAt(keys, b)), IM_COL32(255, 200, 80, 255), 2.0f);
    }
    bool changed = false;
    ImVec2 mouse = ImGui::GetIO().MousePos;
    int hovered = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        ImVec2 point = toScreen(keys[i].at, keys[i].value.is_number() ? keys[i].value.get<float>() : 0.0f);
        if (std::hypot(point.x - mouse.x, point.y - mouse.y) < 8.0f * scale) hovered = static_cast<int>(i);
        draw->AddCircleFilled(point, 5.0f * scale, static_cast<int>(i) == picked ? IM_COL32(255, 255, 255, 255) : IM_COL32(255, 200, 80, 255));
    }
    if (ImGui::IsItemActivated()) picked = hovered;
    if (ImGui::IsItemActive() && picked >= 0 && picked < static_cast<int>(keys.size()) &&
        (ImGui::GetIO().MouseDelta.x != 0.0f || ImGui::GetIO().MouseDelta.y != 0.0f)) {
        keys[picked].at = std::clamp((mouse.x - origin.x) / size.x, 0.0f, 1.0f);
        float v = low + (origin.y + size.y - mouse.y) / size.y * (high - low);
        keys[picked].value = std::round(std::clamp(v, low, high) * 1000.0f) / 1000.0f;
        SortKeys(keys, &picked);
        changed = true;
    }
    float at = std::clamp((mouse.x - origin.x) / size.x, 0.0f, 1.0f);
    changed = AddOrRemoveKey(keys, &picked, hovered, mostKeys, at,
                             [&](float t) { return json(std::round(NumberAt(keys, t) * 1000.0f) / 1000.0f); }) || changed;
    if (picked >= static_cast<int>(keys.size())) picked = -1;
    if (picked >= 0) {
        changed = KeyFields(keys, &picked) || changed;
        float v = keys[picked].value.is_number() ? keys[picked].value.get<float>() : 0.0f;
        ImGui::SameLine();
        ImGui::SetNextItemWidth(120.0f * scale);
        if (ImGui::DragFloat("value##key", &v, (high - low) / 400.0f, low, static_cast<float>(key.high), "%.3g",
                             ImGuiSliderFlags_AlwaysClamp))
            keys[picked].value = std::round(v * 1000.0f) / 1000.0f, changed = true;
    }
    if (changed) value = ValueOf(keys);
    return changed;
}

bool ColourCurveEditor(const char* id, json& value) {
    constexpr int mostKeys = 16, samples = 48;
    std::vector<EditedKey> keys = KeysOf(value);
    int& picked = pickedKeys.try_emplace(id, -1).first->second;
    float scale = ImGui::GetIO().FontGlobalScale;
    ImVec2 size(ImGui::GetContentRegionAvail().x - 40.0f * scale, 34.0f * scale);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(id, size);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float barHeight = size.y - 12.0f * scale;
    for (int s = 0; s < samples; ++s) {
        float a = static_cast<float>(s) / samples, b = static_cast<float>(s + 1) / samples, left[3], right[3];
        ColourAt(keys, a, left);
        ColourAt(keys, b, right);
        ImU32 l = ImGui::ColorConvertFloat4ToU32(ImVec4(left[0], left[1], left[2], 1));
        ImU32 r = ImGui::ColorConvertFloat4ToU32(ImVec4(right[0], right[1], right[2], 1));
        draw->AddRectFilledMultiColor(ImVec2(origin.x + a * size.x, origin.y), ImVec2(origin.x + b * size.x, origin.y + barHeight), l, r, r, l);
    }
    ImVec2 mouse = ImGui::GetIO().MousePos;
    int hovered = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        float x = origin.x + keys[i].at * size.x;
        if (std::fabs(x - mouse.x) < 7.0f * scale) hovered = static_cast<int>(i);
        ImU32 colour = static_cast<int>(i) == picked ? IM_COL32(255, 255, 255, 255) : IM_COL32(160, 160, 170, 255);
        draw->AddTriangleFilled(ImVec2(x, origin.y + barHeight), ImVec2(x - 6 * scale, origin.y + size.y),
                                ImVec2(x + 6 * scale, origin.y + size.y), colour);
    }
    bool changed = false;
    if (ImGui::IsItemActivated()) picked = hovered;
    if (ImGui::IsItemActive() && picked >= 0 && picked < static_cast<int>(keys.size()) && ImGui::GetIO().MouseDelta.x != 0.0f) {
        keys[picked].at = std::clamp((mouse.x - origin.x) / size.x, 0.0f, 1.0f);
        SortKeys(keys, &picked);
        changed = true;
    }
    float at = std::clamp((mouse.x - origin.x) / size.x, 0.0f, 1.0f);
    changed = AddOrRemoveKey(keys, &picked, hovered, mostKeys, at, [&](float t) {
        float rgb[3];
        ColourAt(keys, t, rgb);
        return json(ColourText(rgb));
    }) || changed;
    if (picked >= static_cast<int>(keys.size())) picked = -1;
    if (picked >= 0) {
        float rgb[3];
        ColourFromText(keys[picked].value, rgb);
        if (ImGui::ColorEdit3("##keycolour", rgb, ImGuiColorEditFlags_NoInputs)) keys[picked].value = ColourText(rgb), changed = true;
        ImGui::SameLine();
        changed = KeyFields(keys, &picked) || changed;
    }
    if (changed) value = ValueOf(keys);
    return changed;
}
