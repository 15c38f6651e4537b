// SPDX-License-Identifier: Zlib
// editor.h - what the effect editor's files share. The document is the effect file's JSON, edited
// key by key as the effect key table (effects/keys.h) describes them, so a key added to the table
// gets its control without a change here. The stage plays the document over a background; the
// interface (Dear ImGui) is drawn over the picture through the platform's tool door.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "effects/format.h"
#include "effects/keys.h"

using nlohmann::json;

// ---- the document (document.cpp) -------------------------------------------------------------
extern std::string documentPath;            // as given on the command line
extern json editedEffect;                   // what the panels change; an object with "emitters"
extern std::string documentFault;           // why the document cannot be played or saved; "" when it can
extern std::string diskFault;               // why the file on disk could not be taken in; "" when it could
// Reads and checks the file; false with a one-line fault (without the path) when it is no effect.
bool OpenDocument(const std::string& path, std::string* fault);
// What a new effect can start from (presets.cpp): the last is a single plain burst.
struct EffectPreset {
    const char* name;
    const char* help;
    const char* text;                       // the file a save writes, edits in
};
extern const std::vector<EffectPreset> effectPresets;
// A file not made yet, in a folder that is there: the document starts from the last preset,
// unsaved; false with a one-line fault when the folder is missing.
bool StartNewDocument(const std::string& path, std::string* fault);
void UsePreset(const EffectPreset& preset); // the new document starts again from this one
extern bool documentIsNew;                  // started from a preset and not yet saved
bool CommitEdit();                          // a snapshot when the effect changed since the last one; true then
bool UndoEdit();                            // true when there was a step to take back
bool RedoEdit();
bool CanUndo();
bool CanRedo();
bool IsDocumentModified();                  // differs from the file as last read or saved
bool SaveDocument();                        // the file as written, edits in; false (documentFault says why) if not
bool TakeInFileChange();                    // the file changed on disk (not by our save) and was read: true
bool FileChangeWaiting();                   // a change on disk met unsaved edits: the author chooses
void TakeWaitingFileChange();               // the file's version replaces the edits (undo brings them back)
void KeepEditsOverFileChange();             // the edits stay, to be saved over the file's version
bool CheckDocument(EffectDefinition* definition); // the document as the stage plays it; false: documentFault says why
std::string DocumentText(const json& effect); // the file text the writer gives for an effect; "" when invalid
// Unsaved edits kept beside the file (PATH.unsaved) when a signal ends the editor, offered at the next open.
extern std::string recoveredText;           // the copy found at the open; "" when none is on offer
bool KeepRecoveryCopy(std::string* recoveryPath); // false when it could not be written
bool RestoreRecoveryCopy();                 // the copy becomes an edit of the document
void DiscardRecoveryCopy();                 // the copy is deleted

// ---- the file on disk (document_file_linux.cpp, document_file_windows.cpp) ----------------------------------------------------
// Read as the game reads files: regular files only, never a blocking open, within the effect
// file's size limit; false with why.
bool ReadDocumentFile(const std::string& path, std::string* bytes, std::string* why);
// Saved whole and flushed beside the file, then renamed over the file a link names, with its
// mode and owner; false with why.
bool WriteDocumentFile(const std::string& path, const std::string& bytes, std::string* why);
std::string RecoveryPath(const std::string& path);

// ---- the file's own text (file_text.cpp) -----------------------------------------------------
// The text for edited laid out as text (valid JSON) is: its key order, spacing and unchanged
// values' bytes kept, only what changed written anew.
std::string KeptText(const std::string& text, const json& edited);
std::string JsonText(const json& value);    // one line; numbers as plain decimals, 400 and 0.35

// ---- emitter list edits (emitter_list.cpp), on an effect's JSON --------------------------------
// Emitters point at each other by 1-based number (the table's EmitterNumbers keys); these keep the
// pointers on the same emitters, and drop the ones whose emitter is gone.
void AddEmitter(json& effect);                               // a plain burst at the end
void DuplicateEmitter(json& effect, size_t index);           // the copy right after it
void RemoveEmitter(json& effect, size_t index);
void MoveEmitter(json& effect, size_t from, size_t to);
json DefaultOf(const EffectKey& key);       // the key's value when absent; null when it has none

// ---- the stage (stage.cpp) -------------------------------------------------------------------
extern bool stagePaused;
extern int stageStepsWanted;                // frames to advance while paused
extern float stageTimeScale;                // effect seconds per second shown: 0.25 is slow motion
extern bool stageCircling;                  // the effect runs round a circle (for trails)
extern float backgroundColour[3];           // 0..1
extern std::string backgroundImage;         // a data/ path, or "" for the colour alone
extern bool stagePlayFailed;                // the last play gave no effect
void PlayOnStage();                         // stops what plays and starts the document afresh
void RunStageFrame();                       // background, time, motion, the effects, replay after an end
void MoveStageTo(float x, float y);         // where the effect plays, stage pixels
void StageEffectPlace(float* x, float* y);  // where it is now (on the circle while circling)
std::vector<std::string> DataImages();      // every PNG of data/, as data/ paths
int StageParticleCount();
int StagePlayingCount();
void RecordFrameTime(float frameMilliseconds, float workMilliseconds);
const std::vector<float>& FrameTimes();     // the last few seconds' frame intervals, oldest first
const std::vector<float>& WorkTimes();      // the same frames' work before the wait

// ---- the stage under the pointer (stage_view.cpp) ---------------------------------------------
// Stage pixels are the game screen's; the view shows them zoomed about the top-left corner and
// panned by so many picture pixels.
extern float stageZoom;
extern float stagePanX, stagePanY;
extern bool stageGridShown;
void SetStageZoom(float zoom);              // within the zoom's bounds
void ResetStageView();
void StagePictureFromStage(float x, float y, float* pictureX, float* pictureY);
void HandleStagePointer();                  // wheel, drags and handles on the stage; grid and handles drawn
bool StageHandleHeld();                     // a shape handle is being dragged: one edit until let go

// ---- the interface (gui.cpp, panels.cpp, key_controls.cpp, curve_editor.cpp) ----------------
bool StartGui();                            // after the framework has started
void EndGui();
void BuildGui();                            // one ImGui frame; drawn by the next present
std::string RendererName();                 // SDL's name for the renderer the picture is drawn with
bool GuiWantsKeyboard();
bool GuiWantsMouse();
extern bool quitRequested;                  // the editor's loop ends after this frame
void DrawEffectPanel();
void DrawStagePanel();
// One control for a key of the table on an object (the effect or an emitter); true when changed.
bool KeyControl(const EffectKey& key, json& object, int emitterCount);
// Curves: a number, or keys over the life (bare values or {at, value, ease}); true when changed.
bool CurveEditor(const char* id, json& value, const EffectKey& key);
bool ColourCurveEditor(const char* id, json& value);
std::string ColourText(const float rgb[3]);  // 0..1 channels as "#rrggbb"
void ColourFromText(const json& value, float rgb[3]); // white unless "#RRGGBB"
extern int pickedEmitter;                   // the emitter whose keys show, 0-based
std::string EmitterLabel(const json& emitter, size_t index); // "2  splash", or for one without a name "2  puff.png  burst 3"
// The questions (questions.cpp): a new effect's preset, a change on disk under unsaved edits.
void OfferPresets();                        // the next frames ask which preset a new effect starts from
bool AnswerQuestionKey(int scancode);       // true when the key (an SDL scancode) answered an open question
void DrawQuestions();
