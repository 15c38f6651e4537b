// SPDX-License-Identifier: Zlib
// input_test.cpp - the input snapshot against the real platform layer: SDL events go through
// SDL's own queue and the message pump, pads are SDL's virtual joysticks.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"

namespace {

static void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

static void PushKeyRepeat(SDL_Scancode scancode) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = 1;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

// The window gains or loses the keyboard, as the window system says it.
static void PushFocus(bool gained) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

static void PushMouseButton(int button, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

// What happens between two frames, then the frame's pump and snapshot.
static void Frame() {
    PlatformPumpMessages();
    TakeInputSnapshot();
}

class Input : public testing::Test {
protected:
    void SetUp() override {
        InitializeFramework();
        ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    }
    void TearDown() override { ShutdownFramework(); }
};

// ---- key edges -------------------------------------------------------------------------------

struct EdgeCase {
    const char* name;
    std::vector<std::string> eventsBeforeFrame;  // "D" key down, "U" key up, in order
    std::vector<bool> triggered;                 // IsKeyTriggered(Space) in each frame
};

void PrintTo(const EdgeCase& edge, std::ostream* out) { *out << edge.name; }

class KeyEdges : public Input, public testing::WithParamInterface<EdgeCase> {};

TEST_P(KeyEdges, TriggerOnTheDownEdgeOnly) {
    const EdgeCase& edge = GetParam();
    for (size_t frame = 0; frame < edge.eventsBeforeFrame.size(); ++frame) {
        for (char what : edge.eventsBeforeFrame[frame]) PushKey(SDL_SCANCODE_SPACE, what == 'D');
        Frame();
        EXPECT_EQ(IsKeyTriggered(KeySpace), edge.triggered[frame]) << "frame " << frame + 1;
        EXPECT_EQ(IsKeyTriggered(KeySpace), edge.triggered[frame]) << "asked twice, frame " << frame + 1;
    }
}

// A tap between two snapshots is seen down in one of them; a release and a press between two
// snapshots that both would find the key down show as up, then down, so the press counts.
INSTANTIATE_TEST_SUITE_P(
    Space, KeyEdges,
    testing::Values(EdgeCase{"HeldFromTheFirstFrame", {"D", "", "", ""}, {true, false, false, false}},
                    EdgeCase{"DownUpDown", {"D", "U", "D"}, {true, false, true}},
                    EdgeCase{"TapBetweenSnapshotsIsSeenOnce", {"DU", "", ""}, {true, false, false}},
                    EdgeCase{"TwoTapsBetweenSnapshotsCountOnce", {"DUDU", "", "", "D"}, {true, false, false, true}},
                    EdgeCase{"ReleaseAndPressBetweenSnapshots", {"D", "UD", "", ""}, {true, false, true, false}},
                    EdgeCase{"TapWhileHeldIsCountedLate", {"D", "UDU", "", ""}, {true, false, true, false}},
                    EdgeCase{"TapThenHoldInOneFrame", {"DUD", "", "", "U"}, {true, false, true, false}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Hammering faster than the frames: while presses are waiting the snapshots alternate down and
// up, the most they can count, and what is left over is counted in the frames after.
TEST_F(Input, HammeringCountsInEveryOtherFrame) {
    const std::vector<std::string> hammering = {"DU", "D", "UDU", "DUD", "U", "DUDUDU", "", "D", "UD", "U", "", "", ""};
    std::string seen;
    for (const std::string& between : hammering) {
        for (char what : between) PushKey(SDL_SCANCODE_SPACE, what == 'D');
        Frame();
        seen += IsKeyTriggered(KeySpace) ? 'T' : '.';
    }
    EXPECT_EQ(seen, "T.T.T.T.T.T..");
}

// previousKeys is last frame's currentKeys, whole.
TEST_F(Input, PreviousKeysAreLastFramesKeys) {
    PushKey(SDL_SCANCODE_Z, true);
    PushKey(SDL_SCANCODE_F9, true);
    Frame();
    uint8_t lastFrame[256];
    std::memcpy(lastFrame, currentKeys, sizeof lastFrame);
    PushKey(SDL_SCANCODE_Z, false);
    Frame();
    EXPECT_EQ(std::memcmp(previousKeys, lastFrame, sizeof lastFrame), 0);
    EXPECT_EQ(currentKeys[KeyZ], 0);
    EXPECT_EQ(currentKeys[KeyF9], 1);
    EXPECT_FALSE(IsKeyTriggered(KeyF9));
}

// Losing the focus lets go of the keys; their repeats do not press them again, and a key acts
// again only when it is pressed anew.
TEST_F(Input, LosingTheFocusLetsKeysGo) {
    PushKey(SDL_SCANCODE_Z, true);
    Frame();
    EXPECT_TRUE(IsKeyTriggered(KeyZ));
    EXPECT_TRUE(PlatformHasInputFocus());
    PushFocus(false);
    Frame();
    EXPECT_FALSE(PlatformHasInputFocus());
    EXPECT_EQ(currentKeys[KeyZ], 0);
    PushFocus(true);
    PushKeyRepeat(SDL_SCANCODE_Z);
    Frame();
    EXPECT_EQ(currentKeys[KeyZ], 0);
    PushKey(SDL_SCANCODE_Z, false);
    PushKey(SDL_SCANCODE_Z, true);
    Frame();
    EXPECT_TRUE(IsKeyTriggered(KeyZ));
}

// ---- key table -------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    KeyCode code;
};
void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

class KeyTable : public Input, public testing::WithParamInterface<KeyCase> {};

// A key press lands in exactly the entry of its code.
TEST_P(KeyTable, PressLandsOnItsCode) {
    PushKey(GetParam().scancode, true);
    Frame();
    for (int code = 0; code < 256; ++code) EXPECT_EQ(currentKeys[code], code == GetParam().code ? 1 : 0) << code;
    EXPECT_EQ(PlatformKeyCodeFromScancode(GetParam().scancode), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(TheSevenKeys, KeyTable,
                         testing::Values(KeyCase{"Escape", SDL_SCANCODE_ESCAPE, KeyEscape},
                                         KeyCase{"R", SDL_SCANCODE_R, KeyR}, KeyCase{"T", SDL_SCANCODE_T, KeyT},
                                         KeyCase{"S", SDL_SCANCODE_S, KeyS}, KeyCase{"Z", SDL_SCANCODE_Z, KeyZ},
                                         KeyCase{"Space", SDL_SCANCODE_SPACE, KeySpace},
                                         KeyCase{"F9", SDL_SCANCODE_F9, KeyF9}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// No two keys share a code, so no key can stand in for another.
TEST(KeyTableWhole, NoTwoKeysShareACode) {
    std::vector<int> owner(256, -1);
    int mapped = 0;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        int code = PlatformKeyCodeFromScancode(scancode);
        if (code == 0) continue;
        ASSERT_LT(code, 256);
        EXPECT_EQ(owner[code], -1) << "scancodes " << owner[code] << " and " << scancode << " share " << code;
        owner[code] = scancode;
        ++mapped;
    }
    EXPECT_GE(mapped, 104);                      // a full-size keyboard
}

// ---- mouse -----------------------------------------------------------------------------------

TEST_F(Input, MouseButtonsLandOnTheirBits) {
    const struct { int button; int32_t bit; } buttons[] = {
        {SDL_BUTTON_LEFT, 1 << 0}, {SDL_BUTTON_RIGHT, 1 << 1}, {SDL_BUTTON_MIDDLE, 1 << 2},
        {SDL_BUTTON_X1, 1 << 3}, {SDL_BUTTON_X2, 1 << 4},
    };
    for (const auto& entry : buttons) {
        PushMouseButton(entry.button, true);
        Frame();
        EXPECT_EQ(mouseButtons, entry.bit) << "button " << entry.button;
        PushMouseButton(entry.button, false);
        Frame();
        EXPECT_EQ(mouseButtons, 0);
    }
}

// ---- pads ------------------------------------------------------------------------------------

TEST(PadLayout, TwentySixPackedBytesInXInputOrder) {
    EXPECT_EQ(sizeof(PadState), 26u);
    EXPECT_EQ(offsetof(PadState, buttons), 0u);
    EXPECT_EQ(offsetof(PadState, leftTrigger), 16u);
    EXPECT_EQ(offsetof(PadState, rightTrigger), 17u);
    EXPECT_EQ(offsetof(PadState, thumbLX), 18u);
    EXPECT_EQ(offsetof(PadState, thumbLY), 20u);
    EXPECT_EQ(offsetof(PadState, thumbRX), 22u);
    EXPECT_EQ(offsetof(PadState, thumbRY), 24u);
    EXPECT_EQ(sizeof(PadRecord), sizeof(PadState));
}

static bool AllZero(const PadState& pad) {
    static const PadState zero = {};
    return std::memcmp(&pad, &zero, sizeof pad) == 0;
}

static SDL_Joystick* AttachVirtual(SDL_JoystickType type) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    return SDL_JoystickOpen(index);               // our own handle, to move its buttons and axes
}

class Pads : public Input {
protected:
    void SetUp() override {
        Input::SetUp();
        if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real pad is plugged in";
    }
};

TEST_F(Pads, NoPadLeavesBothTablesZero) {
    Frame();
    Frame();
    EXPECT_EQ(PlatformGetPadCount(), 0);
    for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(AllZero(currentPads[slot]) && AllZero(previousPads[slot]));
}

// A controller reads in XInput's terms: its button bits, triggers 0..255, stick y positive up.
TEST_F(Pads, ControllerReadsInXInputTerms) {
    SDL_Joystick* joystick = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    Frame();                                      // plugged in; SDL takes its first axis values
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);     // pushed fully up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, 32767);     // fully down
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 1234);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame();
    ASSERT_EQ(PlatformGetPadCount(), 1);
    const PadState& pad = currentPads[0];
    for (int bit = 0; bit < 16; ++bit) EXPECT_EQ(pad.buttons[bit], bit == 0 || bit == 9 || bit == 12 ? 1 : 0) << bit;
    EXPECT_EQ(pad.leftTrigger, 0);
    EXPECT_EQ(pad.rightTrigger, 255);
    EXPECT_EQ(pad.thumbLX, 1234);
    EXPECT_EQ(pad.thumbLY, 32767);
    EXPECT_EQ(pad.thumbRY, -32767);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    Frame();
    EXPECT_EQ(previousPads[0].buttons[12], 1);
    EXPECT_EQ(currentPads[0].buttons[12], 0);
    SDL_JoystickClose(joystick);
}

// Controllers count first; a joystick without the controller layout comes after and reads zeros.
TEST_F(Pads, OtherJoysticksComeAfterAndReadZeros) {
    SDL_Joystick* plain = AttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN);
    SDL_Joystick* controller = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    SDL_JoystickSetVirtualButton(plain, 0, 1);
    SDL_JoystickSetVirtualAxis(plain, 0, 20000);
    SDL_JoystickSetVirtualButton(controller, SDL_CONTROLLER_BUTTON_B, 1);
    Frame();
    ASSERT_EQ(PlatformGetPadCount(), 2);
    EXPECT_EQ(currentPads[0].buttons[13], 1);
    EXPECT_TRUE(AllZero(currentPads[1]));
    PadRecord record;
    std::memset(&record, 0xFF, sizeof record);
    EXPECT_EQ(PlatformGetPadState(2, &record), -1);
    EXPECT_EQ(PlatformGetPadState(3, &record), -1);
    SDL_JoystickClose(plain);
    SDL_JoystickClose(controller);
}

// When a pad goes away, the slots past the new count keep what they last held.
TEST_F(Pads, SlotsPastTheCountKeepTheirContents) {
    SDL_Joystick* joystick = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
    Frame();
    Frame();
    ASSERT_EQ(currentPads[0].buttons[15], 1);
    int index = -1;
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
        if (SDL_JoystickGetDeviceInstanceID(device) == SDL_JoystickInstanceID(joystick)) index = device;
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    Frame();
    EXPECT_EQ(PlatformGetPadCount(), 0);
    EXPECT_EQ(currentPads[0].buttons[15], 1);
    EXPECT_EQ(previousPads[0].buttons[15], 1);
}

// ---- a controller stands for keys -------------------------------------------------------------

static const KeyCode gameKeys[] = {KeyEscape, KeyR, KeyT, KeyS, KeyZ, KeySpace, KeyF9};

static std::string TriggeredKeys() {
    std::string names;
    const char* keyNames[] = {"Escape", "R", "T", "S", "Z", "Space", "F9"};
    for (size_t k = 0; k < std::size(gameKeys); ++k)
        if (IsKeyTriggered(gameKeys[k])) names += std::string(names.empty() ? "" : " ") + keyNames[k];
    return names;
}

struct PadKeyCase {
    const char* name;
    SDL_GameControllerButton button;
    const char* keys;                            // the keys it triggers, as TriggeredKeys names them
};
void PrintTo(const PadKeyCase& padKey, std::ostream* out) { *out << padKey.name; }

class PadKeys : public Pads, public testing::WithParamInterface<PadKeyCase> {};

// A button goes down as its keys, once however long it is held, and again when pressed anew.
TEST_P(PadKeys, ButtonTriggersItsKeys) {
    SDL_Joystick* joystick = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    Frame();
    SDL_JoystickSetVirtualButton(joystick, GetParam().button, 1);
    Frame();
    EXPECT_EQ(TriggeredKeys(), GetParam().keys);
    Frame();
    EXPECT_EQ(TriggeredKeys(), "") << "held";
    SDL_JoystickSetVirtualButton(joystick, GetParam().button, 0);
    Frame();
    SDL_JoystickSetVirtualButton(joystick, GetParam().button, 1);
    Frame();
    EXPECT_EQ(TriggeredKeys(), GetParam().keys) << "pressed again";
    SDL_JoystickClose(joystick);
}

INSTANTIATE_TEST_SUITE_P(
    StandardController, PadKeys,
    testing::Values(PadKeyCase{"A", SDL_CONTROLLER_BUTTON_A, "Z Space"}, PadKeyCase{"B", SDL_CONTROLLER_BUTTON_B, "T"},
                    PadKeyCase{"X", SDL_CONTROLLER_BUTTON_X, "R"}, PadKeyCase{"Y", SDL_CONTROLLER_BUTTON_Y, "S"},
                    PadKeyCase{"Back", SDL_CONTROLLER_BUTTON_BACK, "Escape"},
                    PadKeyCase{"Start", SDL_CONTROLLER_BUTTON_START, ""},
                    PadKeyCase{"LeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""}),
    [](const testing::TestParamInfo<PadKeyCase>& info) { return std::string(info.param.name); });

// A press and release of A between two snapshots starts a game all the same: it reads down in
// one snapshot, in the pad table and as its keys.
TEST_F(Pads, TapBetweenSnapshotsIsSeenOnce) {
    SDL_Joystick* joystick = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    Frame();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_PumpEvents();                             // SDL sees it down, no snapshot yet
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    Frame();
    EXPECT_EQ(currentPads[0].buttons[12], 1);
    EXPECT_EQ(TriggeredKeys(), "Z Space");
    Frame();
    EXPECT_EQ(currentPads[0].buttons[12], 0);
    EXPECT_EQ(TriggeredKeys(), "");
    SDL_JoystickClose(joystick);
}

// The keyboard keeps its keys: Z held on the keyboard and A pressed meanwhile is one press.
TEST_F(Pads, KeyAndButtonTogetherCountOnce) {
    SDL_Joystick* joystick = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    PushKey(SDL_SCANCODE_Z, true);
    Frame();
    EXPECT_EQ(TriggeredKeys(), "Z");
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_EQ(TriggeredKeys(), "Space");
    PushKey(SDL_SCANCODE_Z, false);
    Frame();
    EXPECT_EQ(currentKeys[KeyZ], 1);              // A still holds it
    SDL_JoystickClose(joystick);
}

// Buttons act only in the window that has the focus; one held while the focus came back acts
// only after it has been let go.
TEST_F(Pads, ButtonsBelongToTheFocusedWindow) {
    SDL_Joystick* joystick = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    Frame();
    PushFocus(false);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
    Frame();
    EXPECT_EQ(currentPads[0].buttons[5], 1);      // the pad table reads it all the same
    EXPECT_EQ(TriggeredKeys(), "") << "without the focus";
    PushFocus(true);
    Frame();
    EXPECT_EQ(TriggeredKeys(), "") << "held since before the focus came";
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 0);
    Frame();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
    Frame();
    EXPECT_EQ(TriggeredKeys(), "Escape");
    SDL_JoystickClose(joystick);
}

}  // namespace
