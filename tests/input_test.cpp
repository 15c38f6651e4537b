// SPDX-License-Identifier: Zlib
// input_test.cpp - the input snapshot against the real platform layer: SDL events go through
// SDL's own queue and the message pump, pads are SDL's virtual joysticks.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"

static void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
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

INSTANTIATE_TEST_SUITE_P(
    Space, KeyEdges,
    testing::Values(EdgeCase{"HeldFromTheFirstFrame", {"D", "", "", ""}, {true, false, false, false}},
                    EdgeCase{"DownUpDown", {"D", "U", "D"}, {true, false, true}},
                    EdgeCase{"TapBetweenSnapshotsIsNeverSeen", {"DU", "", ""}, {false, false, false}},
                    EdgeCase{"ReleaseAndPressBetweenSnapshots", {"D", "UD", ""}, {true, false, false}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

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
