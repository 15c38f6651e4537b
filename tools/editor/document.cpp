// SPDX-License-Identifier: Zlib
// document.cpp - the effect file being edited: its JSON, the undo history (a snapshot of the JSON
// per finished edit), saving with the file's own layout kept, the file followed on disk, and the
// check that gives the stage the definition to play.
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
    seenModified = ModifiedTime(path);
    if (!ReadEffect(path, &editedEffect, &savedText, fault)) return false;
    savedEffect = editedEffect;
    snapshots = {editedEffect.dump()};
    snapshotAt = 0;
    std::string why;
    if (!ReadDocumentFile(RecoveryPath(path), &recoveredText, &why)) recoveredText.clear();
    return true;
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
    savedText = text;
    seenModified = ModifiedTime(documentPath);
    editedEffect = savedEffect = json::parse(text);
    snapshots[snapshotAt] = editedEffect.dump();
    CommitEdit();
    return true;
}

// A file that now fails leaves the document as it is and says why; one that reads the same as
// the document was saved adds nothing. A change taken in can be undone like an edit.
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
    savedText = text;                               // later saves keep this layout
    if (effect == savedEffect) return false;
    editedEffect = savedEffect = effect;
    CommitEdit();
    return true;
}

bool CheckDocument(EffectDefinition* definition) {
    documentFault.clear();
    return Check(editedEffect.dump(), definition, &documentFault);
}
