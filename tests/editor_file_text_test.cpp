// SPDX-License-Identifier: Zlib
// editor_file_text_test.cpp - what the effect editor writes: the file as its author laid it out,
// with only the edited values written anew (keys in the file's order, defaults it states kept,
// line breaks where they were), and every sample effect opened and saved unchanged byte for byte.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "effects/format.h"
#include "tools/editor/editor.h"

namespace {

// Laid out by hand: two keys a line, a default stated ("shape": "point"), a wrapped list, 1.0.
const std::string handWritten = R"({
  "duration": 1.0,
  "emitters": [
    { "burst": 30, "lifetime": [0.3, 0.6], "shape": "point",
      "speed": [400, 900], "colour": ["#ffffff", "#ff8a3d",
                                      "#802000"], "alpha": [1, 0] },
    { "burst": 3, "lifetime": 0.3, "startSize": 6 }
  ]
}
)";

// What an effect's text means to the runtime, in the writer's words.
std::string Meaning(const std::string& text) {
    EffectDefinition definition;
    std::string fault;
    if (!ParseEffectDefinition(text.data(), text.size(), &definition, &fault)) return fault;
    return WriteEffectDefinition(definition);
}

TEST(EditorFileText, OnlyTheEditedValuesChange) {
    struct Case {
        const char* what;
        void (*edit)(json& effect);
        const char* was;                    // the part of the text that changes, once
        const char* becomes;
    } cases[] = {
        {"nothing edited", [](json&) {}, "", ""},
        {"one number of a range", [](json& e) { e["emitters"][0]["speed"][1] = 950; }, "[400, 900]", "[400, 950]"},
        {"a slider's float, as a person writes it", [](json& e) { e["emitters"][0]["lifetime"][1] = 0.35f; },
         "[0.3, 0.6]", "[0.3, 0.35]"},
        {"a whole number", [](json& e) { e["duration"] = 2.0; }, "1.0", "2"},
        {"a value the same as read keeps its bytes", [](json& e) { e["duration"] = 1; }, "", ""},
        {"a fixed value made a range", [](json& e) { e["emitters"][1]["lifetime"] = {0.3, 0.5}; },
         "\"lifetime\": 0.3,", "\"lifetime\": [0.3, 0.5],"},
        {"a colour in a wrapped list", [](json& e) { e["emitters"][0]["colour"][2] = "#000000"; }, "\"#802000\"", "\"#000000\""},
        {"a key taken out with the separator before it",
         [](json& e) { e["emitters"][0].erase("shape"); }, ", \"shape\": \"point\"", ""},
        {"the first key taken out", [](json& e) { e["emitters"][1].erase("burst"); }, "\"burst\": 3, ", ""},
        {"a key added where the key table puts it", [](json& e) { e["emitters"][1]["speed"] = 100; },
         "\"lifetime\": 0.3,", "\"lifetime\": 0.3, \"speed\": 100,"},
        {"a key added before all", [](json& e) { e["emitters"][1]["image"] = "spark.png"; },
         "{ \"burst\": 3,", "{ \"image\": \"spark.png\", \"burst\": 3,"},
        {"an effect key added on a line of its own", [](json& e) { e["loop"] = true; },
         "\"duration\": 1.0,", "\"duration\": 1.0,\n  \"loop\": true,"},
        {"a curve given keys over the life", [](json& e) { e["emitters"][1]["alpha"] = {{{"value", 1}, {"at", 0}}, {{"at", 1}, {"ease", "in"}, {"value", 0.0f}}}; },
         "\"startSize\": 6 }", "\"startSize\": 6, \"alpha\": [{\"at\": 0, \"value\": 1}, {\"at\": 1, \"value\": 0, \"ease\": \"in\"}] }"},
        {"an emitter copied takes its original's layout", [](json& e) { e["emitters"].push_back(e["emitters"][1]); },
         "\"startSize\": 6 }", "\"startSize\": 6 },\n    { \"burst\": 3, \"lifetime\": 0.3, \"startSize\": 6 }"},
        {"a name added first", [](json& e) { e["emitters"][1]["name"] = "embers"; },
         "{ \"burst\": 3,", "{ \"name\": \"embers\", \"burst\": 3,"},
        {"a sub-emitter list added last", [](json& e) { e["emitters"][0]["onDeath"] = {2}; },
         "\"alpha\": [1, 0] },", "\"alpha\": [1, 0], \"onDeath\": [2] },"},
        {"a ground added in the table's place", [](json& e) { e["emitters"][1]["ground"] = "line", e["emitters"][1]["groundY"] = 200; },
         "\"lifetime\": 0.3,", "\"lifetime\": 0.3, \"ground\": \"line\", \"groundY\": 200,"},
        {"the first emitter removed", [](json& e) { e["emitters"].erase(0); },
         "{ \"burst\": 30, \"lifetime\": [0.3, 0.6], \"shape\": \"point\",\n      \"speed\": [400, 900], \"colour\": [\"#ffffff\", \"#ff8a3d\",\n"
         "                                      \"#802000\"], \"alpha\": [1, 0] },\n    ", ""},
    };
    for (const Case& c : cases) {
        json effect = json::parse(handWritten);
        c.edit(effect);
        std::string expected = handWritten;
        if (c.was[0] != '\0') {
            size_t at = expected.find(c.was);
            ASSERT_NE(at, std::string::npos) << c.what;
            expected.replace(at, std::strlen(c.was), c.becomes);
        }
        std::string text = KeptText(handWritten, effect);
        EXPECT_EQ(text, expected) << c.what;
        EXPECT_EQ(Meaning(text), Meaning(effect.dump())) << c.what << ": the text reads as the edited effect";
    }
}

// Emitters swapped keep their own layouts, each with the other's place.
TEST(EditorFileText, MovedEmittersKeepTheirLayouts) {
    json effect = json::parse(handWritten);
    MoveEmitter(effect, 1, 0);
    std::string text = KeptText(handWritten, effect);
    EXPECT_NE(text.find("[\n    { \"burst\": 3, \"lifetime\": 0.3, \"startSize\": 6 },\n    { \"burst\": 30,"), std::string::npos)
        << text;
}

// A key the file states twice means its last value: that one is edited, and a removal takes both.
TEST(EditorFileText, KeyWrittenTwiceChangesWhereItIsRead) {
    const std::string twice = R"({"duration": 1, "emitters": [{"lifetime": 1, "burst": 2, "burst": 5}]})";
    json effect = json::parse(twice);
    effect["emitters"][0]["burst"] = 6;
    EXPECT_EQ(KeptText(twice, effect), R"({"duration": 1, "emitters": [{"lifetime": 1, "burst": 2, "burst": 6}]})");
    effect["emitters"][0].erase("burst");
    EXPECT_EQ(KeptText(twice, effect), R"({"duration": 1, "emitters": [{"lifetime": 1}]})");
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream whole;
    whole << file.rdbuf();
    return whole.str();
}

// Through the editor's own open and save, on copies in a scratch directory (images and all).
TEST(EditorFileText, EverySampleOpenedAndSavedIsTheSameBytes) {
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("brisk2d-samples-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::copy("data/effects", scratch);
    int samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
        if (entry.path().extension() != ".json") continue;
        ++samples;
        std::string before = ReadAll(entry.path()), fault;
        ASSERT_TRUE(OpenDocument(entry.path().string(), &fault)) << entry.path() << ": " << fault;
        EXPECT_FALSE(IsDocumentModified());
        ASSERT_TRUE(SaveDocument()) << entry.path() << ": " << documentFault;
        EXPECT_EQ(ReadAll(entry.path()), before) << entry.path();
    }
    std::filesystem::remove_all(scratch);
    EXPECT_GE(samples, 3);
}

}  // namespace
