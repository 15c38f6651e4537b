// SPDX-License-Identifier: Zlib
// editor_document_test.cpp - the effect editor's document without its window: emitters moved,
// copied and removed keep their pointers to each other (onBirth, onDeath) on the same emitters;
// undo and redo; saving with only the edited value changed; the file followed on disk, where the
// editor's own save must not come back as a change, a broken file must not replace the document,
// nor a change under unsaved edits replace them unasked; a new effect from a preset. The file is
// read as the game reads its files and saved without losing anything of the author's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "effects/cost.h"
#include "effects/format.h"
#include "tools/editor/editor.h"

namespace {

// Three emitters told apart by their burst; 1 bursts where each of its particles dies into 3,
// and 2 where each of its particles is born into 3 and 1 (a list).
json ThreeEmitters() {
    return json::parse(R"({"duration": 1, "emitters": [
        {"burst": 1, "lifetime": 1, "onDeath": 3},
        {"burst": 2, "lifetime": 1, "onBirth": [3, 1]},
        {"burst": 3, "lifetime": 1}]})");
}

// Each emitter as its burst and pointers only.
json Shape(const json& effect) {
    json shape = json::array();
    for (const json& emitter : effect["emitters"]) {
        json kept = {{"burst", emitter["burst"]}};
        for (const char* pointer : {"onBirth", "onDeath"})
            if (emitter.contains(pointer)) kept[pointer] = emitter[pointer];
        shape.push_back(kept);
    }
    return shape;
}

TEST(EditorEmitterList, PointersFollowTheirEmittersAndDropWhenTheyGo) {
    struct Case {
        const char* what;
        void (*edit)(json& effect);
        const char* expected;
    } cases[] = {
        {"last moved first", [](json& e) { MoveEmitter(e, 2, 0); },
         R"([{"burst":3},{"burst":1,"onDeath":1},{"burst":2,"onBirth":[1,2]}])"},
        {"first moved last", [](json& e) { MoveEmitter(e, 0, 2); },
         R"([{"burst":2,"onBirth":[2,3]},{"burst":3},{"burst":1,"onDeath":2}])"},
        {"pointed-at emitter removed", [](json& e) { RemoveEmitter(e, 2); },
         R"([{"burst":1},{"burst":2,"onBirth":[1]}])"},
        {"first removed", [](json& e) { RemoveEmitter(e, 0); },
         R"([{"burst":2,"onBirth":[2]},{"burst":3}])"},
        {"every emitter of a list removed", [](json& e) { RemoveEmitter(e, 2), RemoveEmitter(e, 0); },
         R"([{"burst":2}])"},
        {"copy points where its original does", [](json& e) { DuplicateEmitter(e, 0); },
         R"([{"burst":1,"onDeath":4},{"burst":1,"onDeath":4},{"burst":2,"onBirth":[4,1]},{"burst":3}])"},
        {"out-of-range move changes nothing", [](json& e) { MoveEmitter(e, 1, 3); },
         R"([{"burst":1,"onDeath":3},{"burst":2,"onBirth":[3,1]},{"burst":3}])"},
    };
    for (const Case& c : cases) {
        json effect = ThreeEmitters();
        c.edit(effect);
        EXPECT_EQ(Shape(effect), json::parse(c.expected)) << c.what;
        EffectDefinition definition;
        std::string fault, text = effect.dump();
        EXPECT_TRUE(ParseEffectDefinition(text.data(), text.size(), &definition, &fault)) << c.what << ": " << fault;
    }
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream whole;
    whole << file.rdbuf();
    return whole.str();
}

// A file in a scratch directory that another program rewrites; each write gets a later time,
// so the change shows however coarse the file system's clock is.
class EditorDocument : public testing::Test {
protected:
    std::filesystem::path directory, file;
    std::filesystem::file_time_type stamp = std::filesystem::file_time_type::clock::now();
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() /
                    ("brisk2d-editor-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
        file = directory / "effect.json";
        WriteByAnotherProgram(ThreeEmitters().dump(2));
        std::string fault;
        ASSERT_TRUE(OpenDocument(file.string(), &fault)) << fault;
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    void WriteByAnotherProgram(const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        stamp += std::chrono::seconds(2);
        std::filesystem::last_write_time(file, stamp);
    }
};

TEST_F(EditorDocument, SavesOnlyTheEditedValueAndDoesNotTakeItsOwnSaveBackIn) {
    std::string before = ReadAll(file);
    editedEffect["duration"] = 2.5;
    ASSERT_TRUE(CommitEdit());
    EXPECT_TRUE(IsDocumentModified());
    ASSERT_TRUE(SaveDocument()) << documentFault;
    EXPECT_FALSE(IsDocumentModified());
    EXPECT_FALSE(TakeInFileChange());
    std::string expected = before;
    const std::string was = "\"duration\": 1,";
    expected.replace(expected.find(was), was.size(), "\"duration\": 2.5,");
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_TRUE(UndoEdit());
    EXPECT_EQ(editedEffect["duration"], 1);
}

TEST_F(EditorDocument, RefusesToSaveAnEffectThatDoesNotLoad) {
    std::string before = ReadAll(file);
    editedEffect["emitters"][0]["lifetime"] = json::array({2, 1});
    EXPECT_FALSE(SaveDocument());
    EXPECT_NE(documentFault.find("lifetime"), std::string::npos) << documentFault;
    EXPECT_EQ(ReadAll(file), before);
}

TEST_F(EditorDocument, ChangeOnDiskIsTakenInAsAnEditThatCanBeUndone) {
    json changed = ThreeEmitters();
    changed["duration"] = 4;
    WriteByAnotherProgram(changed.dump());
    ASSERT_TRUE(TakeInFileChange());
    EXPECT_EQ(editedEffect["duration"], 4);
    EXPECT_FALSE(IsDocumentModified());
    EXPECT_TRUE(UndoEdit());
    EXPECT_EQ(editedEffect["duration"], 1);
    EXPECT_TRUE(IsDocumentModified());
}

TEST_F(EditorDocument, BrokenFileOnDiskLeavesTheDocumentAndSaysWhy) {
    editedEffect["duration"] = 3;
    CommitEdit();
    WriteByAnotherProgram(R"({"duration": 1, "emitters": [{"lifetime": 1, "sped": 4}]})");
    EXPECT_FALSE(TakeInFileChange());
    EXPECT_NE(diskFault.find("did you mean 'speed'"), std::string::npos) << diskFault;
    EXPECT_EQ(editedEffect["duration"], 3);
    WriteByAnotherProgram(ThreeEmitters().dump());  // what it held when read: the edit stays
    EXPECT_FALSE(TakeInFileChange());
    EXPECT_EQ(diskFault, "");
    EXPECT_EQ(editedEffect["duration"], 3);
    json changed = ThreeEmitters();
    changed["duration"] = 5;
    WriteByAnotherProgram(changed.dump());
    EXPECT_FALSE(TakeInFileChange()) << "a real change meets the unsaved edit: the author is asked";
    EXPECT_TRUE(FileChangeWaiting());
    EXPECT_EQ(editedEffect["duration"], 3);
}

// A change on disk under unsaved edits replaces nothing until the author says which to keep;
// either answer can be saved, and taking the file's can be undone.
TEST_F(EditorDocument, ChangeOnDiskUnderUnsavedEditsWaitsForTheAuthorsAnswer) {
    struct Case {
        const char* what;
        void (*answer)();
        int durationAfter;
        bool modifiedAfter;
        const char* savedLine;                      // the file after Ctrl+S: the other program's layout kept
    } cases[] = {
        {"take the file's", TakeWaitingFileChange, 4, false, R"({"duration":4,"emitters":)"},
        {"keep the edits", KeepEditsOverFileChange, 3, true, R"({"duration":3,"emitters":)"},
        {"save without answering", [] { ASSERT_TRUE(SaveDocument()) << documentFault; }, 3, false, "{\n  \"duration\": 3,"},
    };
    // The file as given, opened, its duration edited to 3 and left unsaved; then another program
    // saves it with a duration of 4.
    auto editThenChangeOnDisk = [&](const std::string& text) {
        WriteByAnotherProgram(text);
        std::string fault;
        ASSERT_TRUE(OpenDocument(file.string(), &fault)) << fault;
        editedEffect["duration"] = 3;
        CommitEdit();
        json changed = ThreeEmitters();
        changed["duration"] = 4;
        WriteByAnotherProgram(changed.dump());
    };
    for (const Case& c : cases) {
        editThenChangeOnDisk(ThreeEmitters().dump(2));
        EXPECT_FALSE(TakeInFileChange()) << c.what;
        ASSERT_TRUE(FileChangeWaiting()) << c.what;
        EXPECT_EQ(editedEffect["duration"], 3) << c.what << ": nothing replaced while the question is open";
        c.answer();
        EXPECT_FALSE(FileChangeWaiting()) << c.what;
        EXPECT_EQ(editedEffect["duration"], c.durationAfter) << c.what;
        EXPECT_EQ(IsDocumentModified(), c.modifiedAfter) << c.what;
        EXPECT_FALSE(TakeInFileChange()) << c.what << ": the same change is not asked about again";
        ASSERT_TRUE(SaveDocument()) << c.what << ": " << documentFault;
        EXPECT_EQ(ReadAll(file).rfind(c.savedLine, 0), 0u) << c.what << ": " << ReadAll(file);
    }
    editThenChangeOnDisk(ThreeEmitters().dump());
    TakeInFileChange();
    TakeWaitingFileChange();
    ASSERT_TRUE(UndoEdit());
    EXPECT_EQ(editedEffect["duration"], 3) << "Ctrl+Z brings back the edits the file's version replaced";
    EXPECT_TRUE(IsDocumentModified());
}

// Every preset is an effect the runtime plays within a frame's means, and a new document saved
// unchanged writes the preset's text as it stands; a new file needs its folder.
TEST_F(EditorDocument, NewEffectStartsFromAPresetAndTheFirstSaveMakesTheFile) {
    ASSERT_GE(effectPresets.size(), 6u);
    for (const EffectPreset& preset : effectPresets) {
        EffectDefinition definition;
        std::string fault, text = preset.text;
        ASSERT_TRUE(ParseEffectDefinition(text.data(), text.size(), &definition, &fault)) << preset.name << ": " << fault;
        EffectCost cost = FrameCost(definition, {}, 8000);
        EXPECT_LE(cost.pixels, effectMostFramePixels) << preset.name;
        EXPECT_LE(cost.warmupWork, effectMostWarmupWork) << preset.name;

        std::filesystem::path made = directory / (std::string(preset.name) + ".json");
        ASSERT_TRUE(StartNewDocument(made.string(), &fault)) << fault;
        UsePreset(preset);
        EXPECT_TRUE(IsDocumentModified()) << preset.name << ": unsaved until the first save";
        EXPECT_FALSE(TakeInFileChange()) << preset.name << ": no file yet is no change";
        ASSERT_TRUE(SaveDocument()) << preset.name << ": " << documentFault;
        EXPECT_EQ(ReadAll(made), preset.text) << preset.name;
        EXPECT_FALSE(IsDocumentModified());
        EXPECT_FALSE(documentIsNew);
    }
    std::string fault;
    EXPECT_FALSE(StartNewDocument((directory / "missing" / "new.json").string(), &fault));
    EXPECT_NE(fault.find("missing"), std::string::npos) << fault;
}

TEST_F(EditorDocument, UndoTakesBackAnEditUnderWayAndANewEditDropsTheRedo) {
    editedEffect["duration"] = 2;                   // not committed: a slider still held
    EXPECT_TRUE(CanUndo());
    ASSERT_TRUE(UndoEdit());
    EXPECT_EQ(editedEffect["duration"], 1);
    ASSERT_TRUE(RedoEdit());
    EXPECT_EQ(editedEffect["duration"], 2);
    ASSERT_TRUE(UndoEdit());
    editedEffect["loop"] = true;
    CommitEdit();
    EXPECT_FALSE(CanRedo());
    EXPECT_FALSE(RedoEdit());
    ASSERT_TRUE(UndoEdit());
    EXPECT_FALSE(UndoEdit());
    EXPECT_EQ(editedEffect, ThreeEmitters());
}

// What is put where the document should be: read as the game would (never a blocking open,
// never past the effect file's size limit), refused with the reason.
TEST_F(EditorDocument, OpensOnlyRegularFilesWithinTheLimitAndSaysWhy) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        void (*make)(const fs::path& at);
        const char* reason;
    } cases[] = {
        {"a FIFO with no writer", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.string().c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "not a regular file"},
        {"a directory", [](const fs::path& at) { fs::create_directory(at); }, "a directory"},
        {"missing", [](const fs::path&) {}, "No such file"},
        {"over 1 MiB", [](const fs::path& at) { std::ofstream(at) << "{\"duration\": 1" << std::string(1 << 20, ' ') << "}"; },
         "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        fs::path at = directory / "other.json";
        fs::remove_all(at);
        c.make(at);
        std::string fault;
        EXPECT_FALSE(OpenDocument(at.string(), &fault)) << c.what;
        EXPECT_NE(fault.find(c.reason), std::string::npos) << c.what << ": " << fault;
    }
}

// The save replaces the file a link names, as its owner left it, and says why when it cannot.
TEST_F(EditorDocument, SaveKeepsModeOwnerAndLinkAndNamesWhyItFailed) {
    namespace fs = std::filesystem;
    struct stat before;
    ASSERT_EQ(chmod(file.string().c_str(), 0600), 0);
    ASSERT_EQ(stat(file.string().c_str(), &before), 0);
    fs::path link = directory / "link.json";
    fs::create_symlink(file.filename(), link);
    std::string fault;
    ASSERT_TRUE(OpenDocument(link.string(), &fault)) << fault;
    std::ofstream(file.string() + ".saving") << "left by an editor killed while saving";
    editedEffect["duration"] = 2;
    ASSERT_TRUE(SaveDocument()) << documentFault;
    struct stat after;
    ASSERT_EQ(stat(file.string().c_str(), &after), 0);
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_NE(ReadAll(file).find("\"duration\": 2"), std::string::npos) << "the file it names has the edit";
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_FALSE(fs::exists(file.string() + ".saving")) << "a stale .saving is cleared";

    fs::create_directory(file.string() + ".saving");   // in the way, and not ours to remove
    fs::create_directory(file.string() + ".saving/inside");
    editedEffect["duration"] = 3;
    EXPECT_FALSE(SaveDocument());
    EXPECT_NE(documentFault.find(": "), std::string::npos) << documentFault;
    EXPECT_NE(documentFault.find("Is a directory"), std::string::npos) << documentFault;
    EXPECT_NE(ReadAll(file).find("\"duration\": 2"), std::string::npos) << "the file is left as it was";
}

// Edits kept when a signal ended the editor come back as an edit at the next open, until saved.
TEST_F(EditorDocument, RecoveryCopyIsOfferedAtTheNextOpenAndGoesWithTheSave) {
    std::string recovery;
    editedEffect["duration"] = 7;
    ASSERT_TRUE(KeepRecoveryCopy(&recovery));
    EXPECT_EQ(recovery, std::filesystem::canonical(file).string() + ".unsaved");
    std::string fault;
    ASSERT_TRUE(OpenDocument(file.string(), &fault)) << fault;
    EXPECT_EQ(editedEffect["duration"], 1) << "the file as it is on disk first";
    ASSERT_FALSE(recoveredText.empty()) << "the copy is on offer";
    ASSERT_TRUE(RestoreRecoveryCopy());
    EXPECT_EQ(editedEffect["duration"], 7);
    EXPECT_TRUE(IsDocumentModified());
    ASSERT_TRUE(SaveDocument()) << documentFault;
    EXPECT_FALSE(std::filesystem::exists(recovery));
    ASSERT_TRUE(OpenDocument(file.string(), &fault)) << fault;
    EXPECT_TRUE(recoveredText.empty());
}

}  // namespace
