// SPDX-License-Identifier: Zlib
// key_controls.cpp - one control per key of the effect key table, chosen by the key's kind and
// bounded by its range: sliders for numbers (drag fields where the range is too wide to slide),
// low/high pairs for ranges, colour pickers, lists of choices, curves. A key left out of the file
// shows its default; the x button takes a key back out (back to its default, or unset).
#include "tools/editor/editor.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <imgui.h>
#include <imgui_stdlib.h>
#include "platform/platform.h"

// Four decimals: what a slider means, without a float's tail of digits in the file.
static json Tidy(double value) {
    constexpr double places = 10000.0;
    double rounded = std::round(value * places) / places;
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15) return static_cast<int64_t>(rounded);
    return rounded;
}

static float AsFloat(const json& value, float otherwise) {
    return value.is_number() ? value.get<float>() : otherwise;
}

// A slider where the whole range fits one, else a field dragged at a speed fitting the range.
static bool NumberField(const char* id, float* value, double low, double high) {
    constexpr double widestSlider = 1000.0;
    if (high - low <= widestSlider)
        return ImGui::SliderFloat(id, value, static_cast<float>(low), static_cast<float>(high), "%.3g");
    float speed = static_cast<float>(std::clamp((high - low) / 4000.0, 0.001, 5.0));
    return ImGui::DragFloat(id, value, speed, static_cast<float>(low), static_cast<float>(high), "%.4g",
                            ImGuiSliderFlags_AlwaysClamp);
}

// A number or [low, high]; the check box turns a fixed value into a range and back.
static bool RangeField(const EffectKey& key, json& value) {
    bool isRange = value.is_array() && value.size() == 2;
    bool changed = false;
    if (ImGui::Checkbox("##range", &isRange)) {
        value = isRange ? json::array({value, value}) : json(value.is_array() ? value[0] : value);
        changed = true;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("a range: drawn per particle between low and high");
    ImGui::SameLine();
    if (!isRange) {
        float fixed = AsFloat(value, 0.0f);
        if (NumberField("##value", &fixed, key.low, key.high)) value = Tidy(fixed), changed = true;
        return changed;
    }
    float pair[2] = {AsFloat(value[0], 0.0f), AsFloat(value[1], 0.0f)};
    float speed = static_cast<float>(std::clamp((key.high - key.low) / 4000.0, 0.001, 5.0));
    if (ImGui::DragFloatRange2("##pair", &pair[0], &pair[1], speed, static_cast<float>(key.low),
                               static_cast<float>(key.high), "low %.4g", "high %.4g", ImGuiSliderFlags_AlwaysClamp)) {
        value = json::array({Tidy(pair[0]), Tidy(std::max(pair[0], pair[1]))});
        changed = true;
    }
    return changed;
}

// "#RRGGBB" to 0..1 channels, and back.
void ColourFromText(const json& value, float rgb[3]) {
    unsigned red = 255, green = 255, blue = 255;
    if (value.is_string()) std::sscanf(value.get<std::string>().c_str(), "#%02x%02x%02x", &red, &green, &blue);
    rgb[0] = red / 255.0f;
    rgb[1] = green / 255.0f;
    rgb[2] = blue / 255.0f;
}

std::string ColourText(const float rgb[3]) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(std::lround(rgb[0] * 255.0f)),
                  static_cast<unsigned>(std::lround(rgb[1] * 255.0f)), static_cast<unsigned>(std::lround(rgb[2] * 255.0f)));
    return text;
}

// One colour, or a list of them: a swatch each, + adds one, right-click on a swatch removes it.
static bool ColoursField(const EffectKey& key, json& value) {
    json list = value.is_array() ? value : json::array({value});
    bool changed = false;
    for (size_t i = 0; i < list.size(); ++i) {
        float rgb[3];
        ColourFromText(list[i], rgb);
        ImGui::PushID(static_cast<int>(i));
        if (i > 0) ImGui::SameLine();
        if (ImGui::ColorEdit3("##colour", rgb, ImGuiColorEditFlags_NoInputs)) list[i] = ColourText(rgb), changed = true;
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && list.size() > 1) {
            list.erase(i);
            changed = true;
            ImGui::PopID();
            break;
        }
        ImGui::PopID();
    }
    if (list.size() < static_cast<size_t>(key.high)) {
        ImGui::SameLine();
        if (ImGui::SmallButton("+")) list.push_back(list.back()), changed = true;
    }
    if (changed) value = list.size() == 1 ? list[0] : list;
    return changed;
}

// PNG files beside the effect file, as the file names them.
static std::vector<std::string> ImagesBesideDocument() {
    std::vector<std::string> names;
    std::filesystem::path directory = std::filesystem::path(PlatformResolvePath(documentPath.c_str())).parent_path();
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(directory.empty() ? "." : directory, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        if (entry->path().extension() == ".png") names.push_back(entry->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The stock images (data/effects/*.png) as a file elsewhere names them: relative to its folder,
// which the runtime allows for images inside the data folder. None for a file in data/effects.
static std::vector<std::string> StockImagesFromDocument() {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path stock = fs::absolute(PlatformResolvePath("data/effects"), error).lexically_normal();
    fs::path folder = fs::absolute(PlatformResolvePath(documentPath.c_str()), error).lexically_normal().parent_path();
    std::vector<std::string> names;
    if (error || folder == stock) return names;
    for (auto entry = fs::directory_iterator(stock, error); !error && entry != fs::directory_iterator(); entry.increment(error))
        if (entry->path().extension() == ".png") names.push_back(entry->path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// The soft dot, the images beside the file, then the stock images.
static bool ImageField(json& object, const EffectKey& key) {
    std::string current = object.contains(key.name) && object[key.name].is_string() ? object[key.name].get<std::string>() : "";
    bool changed = false;
    if (ImGui::BeginCombo("##image", current.empty() ? "(soft dot)" : current.c_str(), ImGuiComboFlags_HeightLarge)) {
        if (ImGui::Selectable("(soft dot)", current.empty())) object.erase(key.name), changed = true;
        for (const std::string& name : ImagesBesideDocument())
            if (ImGui::Selectable(name.c_str(), name == current)) object[key.name] = name, changed = true;
        std::vector<std::string> stock = StockImagesFromDocument();
        if (!stock.empty()) ImGui::TextDisabled("stock images, in data/effects:");
        for (const std::string& name : stock)
            if (ImGui::Selectable(name.c_str(), name == current)) object[key.name] = name, changed = true;
        ImGui::EndCombo();
    }
    return changed;
}

// The 1-based emitter numbers a key holds: one number, or a list of them.
static std::vector<int> NumbersOf(const json& object, const EffectKey& key) {
    std::vector<int> numbers;
    auto found = object.find(key.name);
    if (found == object.end()) return numbers;
    for (const json& item : found->is_array() ? *found : json::array({*found}))
        if (item.is_number_integer()) numbers.push_back(item.get<int>());
    return numbers;
}

// Emitter numbers, none, one or several: a tick list that stays open while emitters are ticked;
// one is written as a number, more as a list in the order they were ticked.
static bool EmitterNumbersField(json& object, const EffectKey& key, int emitterCount) {
    std::vector<int> numbers = NumbersOf(object, key);
    const json& emitters = editedEffect["emitters"];
    auto title = [&](int number) {
        size_t index = static_cast<size_t>(number - 1);
        return index < emitters.size() ? EmitterLabel(emitters[index], index) : std::to_string(number);
    };
    std::string shown;
    for (int number : numbers) shown += (shown.empty() ? "" : ", ") + title(number);
    bool changed = false;
    if (ImGui::BeginCombo("##emitters", numbers.empty() ? "(none)" : shown.c_str())) {
        if (ImGui::Selectable("(none)", numbers.empty())) numbers.clear(), changed = true;
        for (int number = 1; number <= emitterCount; ++number) {
            auto ticked = std::find(numbers.begin(), numbers.end(), number);
            if (!ImGui::Selectable(title(number).c_str(), ticked != numbers.end(), ImGuiSelectableFlags_DontClosePopups)) continue;
            if (ticked != numbers.end()) numbers.erase(ticked);
            else numbers.push_back(number);
            changed = true;
        }
        ImGui::EndCombo();
    }
    if (!changed) return false;
    if (numbers.empty()) object.erase(key.name);
    else object[key.name] = numbers.size() == 1 ? json(numbers[0]) : json(numbers);
    return true;
}

// A line of text of at most the key's length (cut at a whole character); emptied, the key goes.
static bool TextField(json& object, const EffectKey& key) {
    std::string text = object.contains(key.name) && object[key.name].is_string() ? object[key.name].get<std::string>() : "";
    ImGui::PushItemWidth(-40.0f * ImGui::GetIO().FontGlobalScale);
    bool edited = ImGui::InputTextWithHint("##text", "(none)", &text);
    ImGui::PopItemWidth();
    if (!edited) return false;
    size_t most = static_cast<size_t>(key.high);
    if (text.size() > most) {
        while (most > 0 && (static_cast<unsigned char>(text[most]) & 0xC0) == 0x80) --most;
        text.resize(most);
    }
    if (text.empty()) object.erase(key.name);
    else object[key.name] = text;
    return true;
}

// The value a key without a default starts from when it is first set.
static json FirstValue(const EffectKey& key) {
    double start = std::clamp(0.0, key.low, key.high);
    switch (key.kind) {
    case EffectKeyKind::Colours: return "#ffffff";
    case EffectKeyKind::Range: return json::array({Tidy(start), Tidy(start)});
    default: return Tidy(start);
    }
}

// The control for a value that is there (written, or its default), by kind.
static bool ValueControl(const EffectKey& key, json& value) {
    switch (key.kind) {
    case EffectKeyKind::Number: {
        float number = AsFloat(value, 0.0f);
        if (!NumberField("##number", &number, key.low, key.high)) return false;
        value = Tidy(number);
        return true;
    }
    case EffectKeyKind::Whole: {
        int64_t whole = value.is_number() ? value.get<int64_t>() : 0;
        int64_t low = static_cast<int64_t>(key.low), high = static_cast<int64_t>(key.high);
        float speed = static_cast<float>(std::clamp((key.high - key.low) / 2000.0, 0.05, 1000.0));
        if (!ImGui::DragScalar("##whole", ImGuiDataType_S64, &whole, speed, &low, &high, nullptr,
                               ImGuiSliderFlags_AlwaysClamp))
            return false;
        value = whole;
        return true;
    }
    case EffectKeyKind::Range: return RangeField(key, value);
    case EffectKeyKind::Flag: {
        bool flag = value.is_boolean() && value.get<bool>();
        if (!ImGui::Checkbox("##flag", &flag)) return false;
        value = flag;
        return true;
    }
    case EffectKeyKind::Choice: {
        std::string current = value.is_string() ? value.get<std::string>() : "";
        bool changed = false;
        if (ImGui::BeginCombo("##choice", current.c_str())) {
            for (const std::string& word : EffectKeyChoices(key))
                if (ImGui::Selectable(word.c_str(), word == current)) value = word, changed = true;
            ImGui::EndCombo();
        }
        return changed;
    }
    case EffectKeyKind::Colours: return ColoursField(key, value);
    case EffectKeyKind::ColourCurve: return ColourCurveEditor(key.name, value);
    case EffectKeyKind::Curve: return CurveEditor(key.name, value, key);
    default: return false;
    }
}

bool KeyControl(const EffectKey& key, json& object, int emitterCount) {
    constexpr float labelWidth = 190.0f;
    if (key.kind == EffectKeyKind::Emitters) return false;        // the emitter list has its own panel
    ImGui::PushID(key.name);
    auto found = object.find(key.name);
    bool written = found != object.end();
    json defaultValue = DefaultOf(key);
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(written ? ImVec4(1, 1, 1, 1) : ImVec4(0.6f, 0.6f, 0.6f, 1), "%s", key.name);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", key.help);
    ImGui::SameLine(labelWidth * ImGui::GetIO().FontGlobalScale);
    bool changed = false;
    if (key.kind == EffectKeyKind::Image) changed = ImageField(object, key);
    else if (key.kind == EffectKeyKind::EmitterNumbers) changed = EmitterNumbersField(object, key, emitterCount);
    else if (key.kind == EffectKeyKind::Text) changed = TextField(object, key);
    else if (!written && defaultValue.is_null()) {
        if (ImGui::SmallButton("set")) object[key.name] = FirstValue(key), changed = true;
        ImGui::SameLine();
        ImGui::TextDisabled("(unset)");
    } else {
        json value = written ? *found : defaultValue;
        ImGui::PushItemWidth(-40.0f * ImGui::GetIO().FontGlobalScale);
        if (ValueControl(key, value)) object[key.name] = value, changed = true;
        ImGui::PopItemWidth();
        if (written) {
            ImGui::SameLine();
            if (ImGui::SmallButton("x")) object.erase(key.name), changed = true;
            if (ImGui::IsItemHovered()) ImGui::SetTooltip(defaultValue.is_null() ? "unset" : "back to the default");
        }
    }
    ImGui::PopID();
    return changed;
}
