// SPDX-License-Identifier: Zlib
// document.cpp - the effect file being edited: its JSON, the undo history (a snapshot of the JSON
// per finished edit), a new file started from a preset, saving with the file's own layout kept,
// the file followed on disk, and the check that gives the stage the definition to play.
#include "tools/editor/editor.h"
#include <cstdio>
#include <filesystem>
#include <system_error>
#include "effects/format.h"
#include "platform/platform.h"

std::string documentPath;
json editedEffect = json::object();
std::string documentFault;
std::string diskFault;
std::string recoveredText;

static std::vector<std::string> snapshots;          // dumps of editedEffect after each edit, oldest first
static size_t snapshotAt = 0;                       // the snapshot editedEffect was last committed as
static std::string savedText;                       // the file's bytes as last read or saved
static json savedEffect;                            // and their JSON
static std::filesystem::file_time_type seenModified; // the file's time when we last read or wrote it
static std::string waitingText;                     // a change on disk that met unsaved edits: its bytes
static json waitingEffect;                          // and its JSON; null when none waits
bool documentIsNew = false;

// Where a path is on disk: "data/..." where the data directory was found, as the runtime reads it.
static std::string OnDisk(const std::string& path) { return PlatformResolvePath(path.c_str()); }

static std::filesystem::file_time_type ModifiedTime(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::last_write_time(OnDisk(path), ignored);
}

// The effect's definition, or the first fault.
static bool Check(const std::string& bytes, EffectDefinition* definition, std::string* fault) {
    return ParseEffectDefinition(bytes.data(), bytes.size(), definition, fault);
}

// The file's text as an effect, kept as its author wrote it: every key it states stays, so an
// unchanged document is an unchanged file.
static bool ReadEffect(const std::string& path, json* effect, std::string* text, std::string* fault) {
    std::string bytes;
    if (!ReadDocumentFile(path, &bytes, fault)) return false;
    EffectDefinition definition;
    if (!Check(bytes, &definition, fault)) return false;
    *text = bytes;
    *effect = json::parse(bytes);
    return true;
}

bool OpenDocument(const std::string& path, std::string* fault) {
    documentPath = path;
    documentIsNew = false;
    waitingEffect = json();
    seenModified = ModifiedTime(path);
    if (!ReadEffect(path, &editedEffect, &savedText, fault)) return false;
    savedEffect = editedEffect;
    snapshots = {editedEffect.dump()};
    snapshotAt = 0;
    std::string why;
    if (!ReadDocumentFile(RecoveryPath(path), &recoveredText, &why)) recoveredText.clear();
    return true;
}

// The folder must be there; the file is made by the first save.
bool StartNewDocument(const std::string& path, std::string* fault) {
    std::filesystem::path folder = std::filesystem::path(OnDisk(path)).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        *fault = "no such file, and its folder " + folder.string() + " is not there to make it in";
        return false;
    }
    documentPath = path;
    seenModified = ModifiedTime(path);
    UsePreset(effectPresets.back());
    std::string why;
    if (!ReadDocumentFile(RecoveryPath(path), &recoveredText, &why)) recoveredText.clear();
    return true;
}

// Unsaved, with a history of its own: the preset is where undo stops.
void UsePreset(const EffectPreset& preset) {
    documentIsNew = true;
    savedText = preset.text;
    savedEffect = json();
    editedEffect = json::parse(preset.text);
    snapshots = {editedEffect.dump()};
    snapshotAt = 0;
}

// The edits go beside the file, as JSON even when they are no effect yet; nothing when unchanged.
bool KeepRecoveryCopy(std::string* recoveryPath) {
    *recoveryPath = RecoveryPath(documentPath);
    std::string why;
    return !IsDocumentModified() || WriteDocumentFile(*recoveryPath, editedEffect.dump(2) + "\n", &why);
}

// Taken in as one edit, undone like any other; the copy stays until the document is saved.
bool RestoreRecoveryCopy() {
    json effect = json::parse(recoveredText, nullptr, false);
    recoveredText.clear();
    if (!effect.is_object()) return false;
    editedEffect = effect;
    CommitEdit();
    return true;
}

void DiscardRecoveryCopy() {
    recoveredText.clear();
    std::remove(RecoveryPath(documentPath).c_str());
}

bool CommitEdit() {
    constexpr size_t mostSnapshots = 500;
    std::string dump = editedEffect.dump();
    if (dump == snapshots[snapshotAt]) return false;
    snapshots.resize(snapshotAt + 1);               // a new edit drops what could be redone
    snapshots.push_back(dump);
    if (snapshots.size() > mostSnapshots) snapshots.erase(snapshots.begin());
    snapshotAt = snapshots.size() - 1;
    return true;
}

// An edit still under way is committed first, so that it is the step taken back.
bool UndoEdit() {
    CommitEdit();
    if (snapshotAt == 0) return false;
    editedEffect = json::parse(snapshots[--snapshotAt]);
    return true;
}

bool RedoEdit() {
    if (CommitEdit() || snapshotAt + 1 >= snapshots.size()) return false;
    editedEffect = json::parse(snapshots[++snapshotAt]);
    return true;
}

bool CanUndo() { return snapshotAt > 0 || editedEffect.dump() != snapshots[snapshotAt]; }
bool CanRedo() { return snapshotAt + 1 < snapshots.size() && editedEffect.dump() == snapshots[snapshotAt]; }

bool IsDocumentModified() { return editedEffect != savedEffect; }

// The file as last read or saved with the edited values written anew; afterwards the document
// holds what the text reads as.
bool SaveDocument() {
    EffectDefinition definition;
    if (!Check(editedEffect.dump(), &definition, &documentFault)) return false;
    std::string text = KeptText(savedText, editedEffect);
    if (!Check(text, &definition, &documentFault)) return false;
    std::string why;
    if (!WriteDocumentFile(documentPath, text, &why)) {
        documentFault = "cannot write " + documentPath + ": " + why;
        return false;
    }
    std::remove(RecoveryPath(documentPath).c_str());   // the edits it kept are in the file now
    documentIsNew = false;
    waitingEffect = json();                         // saving is an answer too: the edits win
    savedText = text;
    seenModified = ModifiedTime(documentPath);
    editedEffect = savedEffect = json::parse(text);
    snapshots[snapshotAt] = editedEffect.dump();
    CommitEdit();
    return true;
}

// A file that now fails leaves the document as it is and says why; one that reads the same as
// the document was saved adds nothing; one that meets unsaved edits waits for the author to say
// which to keep. A change taken in can be undone like an edit.
bool TakeInFileChange() {
    std::filesystem::file_time_type modified = ModifiedTime(documentPath);
    if (modified == seenModified) return false;
    seenModified = modified;
    json effect;
    std::string text, fault;
    if (!ReadEffect(documentPath, &effect, &text, &fault)) {
        diskFault = "the file on disk: " + fault;
        return false;
    }
    diskFault.clear();
    if (effect == savedEffect) {
        savedText = text;                           // later saves keep this layout
        return false;
    }
    if (IsDocumentModified() && effect != editedEffect) {
        waitingText = text;
        waitingEffect = effect;
        return false;
    }
    waitingEffect = json();
    savedText = text;
    editedEffect = savedEffect = effect;
    documentIsNew = false;
    CommitEdit();
    return true;
}

// A change read from disk waits for the author's answer.
bool FileChangeWaiting() { return !waitingEffect.is_null(); }

// The edits become an undo step, then the file's version is the document, saved as it is.
void TakeWaitingFileChange() {
    if (!FileChangeWaiting()) return;
    CommitEdit();                                   // the edits under way are a step to come back to
    savedText = waitingText;
    editedEffect = savedEffect = waitingEffect;
    waitingEffect = json();
    documentIsNew = false;
    CommitEdit();
}

// The file's layout is kept for the save that will write the edits over it.
void KeepEditsOverFileChange() {
    if (!FileChangeWaiting()) return;
    savedText = waitingText;
    savedEffect = waitingEffect;
    waitingEffect = json();
    documentIsNew = false;
}

bool CheckDocument(EffectDefinition* definition) {
    documentFault.clear();
    return Check(editedEffect.dump(), definition, &documentFault);
}
