// SPDX-License-Identifier: Zlib
// draw_list_test.cpp - what each of the five screens asks the framework to draw, call by call, in
// chosen frames of one scripted session: the first frame of a visit, frames where an animation
// strip steps, the frames around the end of the countdown, frames after the layers wrapped, and
// first frames of later visits, which show what carries over. Every expected value is worked out
// from the scenes' tables and steps, with the arithmetic beside it.
//
// The kit is not started (as in game_flow_test), so nothing reaches a screen and a whole session
// takes a moment; the lists are the game's own DrawTexture, DrawTextureEx and DrawText calls.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "game/game.h"

namespace {

// ---- the session ------------------------------------------------------------------------------

// A frame of the session: the scene drawn, its visit (1 for the first) and the frame within the
// visit (0 for the first frame drawn in it, which for Charge and Break comes before any update).
struct Moment {
    SceneId scene;
    int visit;
    int frame;
};

bool operator==(const Moment& a, const Moment& b) {
    return a.scene == b.scene && a.visit == b.visit && a.frame == b.frame;
}

// A key held down in the frame that follows `after`; every other frame holds no key.
struct Press {
    Moment after;
    KeyCode key;
};

// Title, a look at the score screen, a game of five throws with Space hammered twice in the second
// charge, the result screen, the score screen again, and the first frames of a second game.
// Without Space the first charge lasts 3718 updates (the countdown 10000 - 3k is -2 at update
// 3334; the ball then moves 5 a frame and passes 1920 on its 385th move). Two presses at updates
// 1 and 4 leave scrollSpeed 3 and chargeRate 5: the second charge's countdown 9985 - 5(k - 4) is
// exactly 0 at update 2001 and the charge lasts 2385 updates; the third to fifth, at 10000 - 5k,
// last 2384. Every Break visit lasts 464 updates.
const Press sessionKeys[] = {
    {{Title, 1, 1}, KeyS},
    {{Score, 1, 1}, KeyT},
    {{Title, 2, 0}, KeyZ},
    {{Charge, 2, 0}, KeySpace},                 // update 1 of the second charge
    {{Charge, 2, 3}, KeySpace},                 // update 4
    {{Result, 1, 1}, KeyT},
    {{Title, 3, 0}, KeyS},
    {{Score, 2, 1}, KeyT},
    {{Title, 4, 0}, KeyZ},                      // a new game: roundCount is 5
};

// One call as the framework reported it.
struct Drawn {
    DrawCallKind kind;
    std::string name;
    Vector2 position;
    Color color;
    SpriteRect source;
    Vector2 anchor;
    Vector2 scale;
    float rotation;
    int32_t textSize;
};

std::vector<Drawn> drawnThisFrame;

void Record(const DrawCall& call) {
    drawnThisFrame.push_back({call.kind, *call.name, call.position, call.color, call.source, call.anchor, call.scale,
                              call.rotation, call.textSize});
}

Moment shown = {Startup, 0, 0};                 // the frame drawn last
int visits[Charge + 1] = {};

// Plays the session on from where it stands until `target` has been drawn; its calls are then in
// drawnThisFrame. False when the session ends first (the table asks for frames out of order).
bool PlayTo(const Moment& target) {
    if (currentScene == Startup) ChangeScene(Title);  // as start-up does before the first frame
    for (int frames = 0; !(shown == target); ++frames) {
        if (frames > 100000) return false;
        std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
        std::memset(currentKeys, 0, sizeof currentKeys);
        for (const Press& press : sessionKeys) {
            if (press.after == shown) currentKeys[press.key] = 1;
        }
        drawnThisFrame.clear();
        DrawRecorder = Record;
        GameFrame();
        DrawRecorder = nullptr;
        if (currentScene != shown.scene) {
            shown = {currentScene, ++visits[currentScene], 0};
        } else {
            ++shown.frame;
        }
    }
    return true;
}

// ---- expected rows -----------------------------------------------------------------------------

// One expected call. Positions and rotations are doubles written as the arithmetic gives them.
struct Expected {
    DrawCallKind kind;
    std::string name;
    double x;
    double y;
    Color color;
    SpriteRect source;
    Vector2 anchor;
    Vector2 scale;
    double rotation;
    int32_t textSize;
    double slack;                               // how far x may drift; 0 is exact
};

// The sky moves scrollSpeed / 1.5 a frame, a third of a pixel that a 32-bit float cannot hold;
// thousands of such steps drift up to 0.08 px from the exact thirds. 0.25 still fails a pixel.
constexpr double skyDrift = 0.25;
// Rotations are sines and long 32-bit sums; the wobble with pi instead of 3.14 is 1e-5 off at 5
// degrees already, so 1e-6 lets through only the last bits of a float.
constexpr double rotationSlack = 1e-6;

constexpr Color white = 0xFFFFFFFF;
constexpr Color black = 0xFF000000;

Expected Image(const std::string& path, double x, double y) {
    return {TextureDraw, path, x, y, white, {0, 0, 0, 0}, {0, 0}, {1, 1}, 0, 0, 0};
}

Expected Region(const std::string& path, double x, double y, Color color, SpriteRect source, Vector2 anchor,
                Vector2 scale, double rotation) {
    return {TextureExDraw, path, x, y, color, source, anchor, scale, rotation, 0, 0};
}

Expected Text(int32_t size, const std::string& text, double x, double y, Color color) {
    return {TextDraw, text, x, y, color, {0, 0, 0, 0}, {0, 0}, {1, 1}, 0, size, 0};
}

// The cells of the four-frame strips: 512x512 (hammering effect, wind, hit) and 256x512 (broken target).
const SpriteRect wide[4] = {{0, 0, 512, 512}, {512, 0, 1024, 512}, {1024, 0, 1536, 512}, {1536, 0, 2048, 512}};
const SpriteRect tall[4] = {{0, 0, 256, 512}, {256, 0, 512, 512}, {512, 0, 768, 512}, {768, 0, 1024, 512}};

// The landscape and the ball, shared by both halves of a throw.
Expected Sky(double x) {
    Expected sky = Image("data//sky.png", x, 0);
    sky.slack = skyDrift;
    return sky;
}
Expected Field(double x) { return Image("data//field.png", x, 0); }
Expected Ball(double x, double rotation) {
    return Region("data\\ball2.png", x, 412, white, {0, 0, 256, 256}, {128, 128}, {1, 1}, rotation);
}
Expected Wind(double x, SpriteRect cell) { return Region("data\\wind.png", x, 284, white, cell, {0, 0}, {1, 1}, 0); }

// The charge scene's own sprites: rocks and trees hang from their bottom-right corner at half size.
Expected Rock(double x) {
    return Region("data\\rock.png", x, 55, white, {0, 0, 512, 720}, {512, 720}, {0.5f, 0.5f}, 0);
}
Expected Tree(double x) {
    return Region("data\\tree.png", x, 30, white, {0, 0, 512, 720}, {512, 720}, {0.5f, 0.5f}, 0);
}
Expected MashEffect(SpriteRect cell) {
    return Region("data//rendaE.png", 704, 100, white, cell, {0, 0}, {1, 1}, 0);
}
Expected Prompt(double rotation) {
    return Region("data//spase_rennda.png", 704, 200, white, {0, 0, 512, 256}, {256, 128}, {1, 1}, rotation);
}

// The break scene's targets: intact, or broken with the hit effect over them.
Expected Target(double x) { return Image("data\\breakobj1.png", x, 190); }
Expected Broken(double x, SpriteRect cell) {
    return Region("data\\break1.png", x, 190, white, cell, {0, 0}, {1, 1}, 0);
}
Expected Hit(double x, SpriteRect cell) { return Region("data\\hit1.png", x, 190, white, cell, {0, 0}, {1, 1}, 0); }

// A score digit: a 32x48 cell of the strip, black, top at y 400.
Expected Digit(double x, SpriteRect cell) {
    return Region("data/number.png", x, 400, black, cell, {0, 0}, {1, 1}, 0);
}

// The prompt's tilt after its wobble angle reached `degrees`: sin(degrees * 3.14 / 180) * 0.25 in
// double precision, kept as a float.
double Wobble(double degrees) { return static_cast<float>(std::sin(degrees * 3.14 / 180.0) * 0.25); }

// spinSpeed after one more Space press: 0.01 added to the widened value, kept as a float.
float Faster(float speed) { return static_cast<float>(static_cast<double>(speed) + 0.01); }
const float spin1 = 0.01f;                      // the start value
const float spin2 = Faster(spin1);              // after one press
const float spin3 = Faster(spin2);              // after two

// spinAngle from 0 after runs of updates, each adding its speed to the 32-bit angle.
double Spun(std::initializer_list<std::pair<int, float>> runs) {
    float angle = 0;
    for (const auto& [updates, speed] : runs) {
        for (int i = 0; i < updates; ++i) angle += speed;
    }
    return angle;
}

// ---- the one comparison ------------------------------------------------------------------------

const char* KindName(DrawCallKind kind) {
    return kind == TextureDraw ? "DrawTexture" : kind == TextureExDraw ? "DrawTextureEx" : "DrawText";
}

std::string Describe(DrawCallKind kind, const std::string& name, double x, double y, Color color,
                     const SpriteRect& source, const Vector2& anchor, const Vector2& scale, double rotation,
                     int32_t textSize) {
    std::ostringstream out;
    out.precision(9);
    out << KindName(kind) << " " << (kind == TextDraw ? std::to_string(textSize) + " " : "") << '"' << name << "\" at ("
        << x << ", " << y << ")";
    if (kind == TextureDraw) return out.str();
    out << std::hex << " colour 0x" << color << std::dec;
    if (kind == TextDraw) return out.str();
    out << " source (" << source.left << ", " << source.top << ", " << source.right << ", " << source.bottom
        << ") anchor (" << anchor.x << ", " << anchor.y << ") scale (" << scale.x << ", " << scale.y << ") rotation "
        << rotation;
    return out.str();
}

std::string Describe(const Expected& e) {
    return Describe(e.kind, e.name, e.x, e.y, e.color, e.source, e.anchor, e.scale, e.rotation, e.textSize);
}

std::string Describe(const Drawn& d) {
    return Describe(d.kind, d.name, d.position.x, d.position.y, d.color, d.source, d.anchor, d.scale, d.rotation,
                    d.textSize);
}

bool Matches(const Expected& e, const Drawn& d) {
    const bool sameRect = e.source.left == d.source.left && e.source.top == d.source.top &&
                          e.source.right == d.source.right && e.source.bottom == d.source.bottom;
    const bool xFits = e.slack == 0 ? d.position.x == e.x : std::fabs(d.position.x - e.x) <= e.slack;
    return e.kind == d.kind && e.name == d.name && xFits && d.position.y == e.y && e.color == d.color && sameRect &&
           e.anchor.x == d.anchor.x && e.anchor.y == d.anchor.y && e.scale.x == d.scale.x &&
           e.scale.y == d.scale.y && std::fabs(d.rotation - e.rotation) <= rotationSlack && e.textSize == d.textSize;
}

// A frame of the session and the calls it must make, in order.
struct Checkpoint {
    const char* what;
    Moment at;
    std::vector<Expected> rows;
};

// Plays the session through each checkpoint in turn and compares that frame's calls row by row.
void ExpectDrawLists(const std::vector<Checkpoint>& table) {
    for (const Checkpoint& checkpoint : table) {
        SCOPED_TRACE(checkpoint.what);
        ASSERT_TRUE(PlayTo(checkpoint.at)) << "the session never drew this frame";
        const size_t rows = std::max(checkpoint.rows.size(), drawnThisFrame.size());
        for (size_t i = 0; i < rows; ++i) {
            const bool expected = i < checkpoint.rows.size(), drawn = i < drawnThisFrame.size();
            if (expected && drawn && Matches(checkpoint.rows[i], drawnThisFrame[i])) continue;
            ADD_FAILURE() << "call " << i << "\n  expected " << (expected ? Describe(checkpoint.rows[i]) : "nothing")
                          << "\n  drawn    " << (drawn ? Describe(drawnThisFrame[i]) : "nothing");
        }
    }
}

// ---- the five screens --------------------------------------------------------------------------

// Near layers move scrollSpeed a frame and the sky two thirds of it; a copy that goes below -1920
// moves on by 3840, so after the first wrap a copy stands in [-1920, 1920). The ball turns by
// spinSpeed an update, the hammering strip steps every 6th update, the wind every 21st, and the
// prompt's wobble angle rises 5 degrees on every draw. Positions, strips and the wobble carry over
// from visit to visit; the countdown, the ball and the wind start again on entry.
TEST(DrawList, ChargeScene) {
    ExpectDrawLists({
        {"first charge, entry frame: every start value", {Charge, 1, 0},
         {Sky(0), Sky(1920), Field(0), Field(1920), Rock(100), Rock(2820), Tree(680), Tree(1870),
          Ball(0, 0),
          MashEffect(wide[0]),
          Prompt(Wobble(5))}},                  // the first draw: 5 degrees

        {"first charge, update 5: the hammering strip has not stepped yet", {Charge, 1, 5},
         {Sky(-10 / 3.0), Sky(1920 - 10 / 3.0),  // 5 * 2/3
          Field(-5), Field(1915), Rock(95), Rock(2815), Tree(675), Tree(1865),
          Ball(0, Spun({{5, spin1}})),
          MashEffect(wide[0]),                  // counter 5
          Prompt(Wobble(30))}},                 // draw 6

        {"first charge, update 6: the hammering strip steps", {Charge, 1, 6},
         {Sky(-4), Sky(1916), Field(-6), Field(1914), Rock(94), Rock(2814), Tree(674), Tree(1864),
          Ball(0, Spun({{6, spin1}})),
          MashEffect(wide[1]),                  // counter 6 > 5: frame 1
          Prompt(Wobble(35))}},

        {"first charge, update 1921: field A has wrapped", {Charge, 1, 1921},
         {Sky(-3842 / 3.0), Sky(1920 - 3842 / 3.0),  // 1921 * 2/3 = 1280.667
          Field(1919),                          // -1921 < -1920: + 3840
          Field(-1),                            // 1920 - 1921
          Rock(-1821), Rock(899),               // 100 - 1921, 2820 - 1921
          Tree(-1241), Tree(-51),               // 680 - 1921, 1870 - 1921
          Ball(0, Spun({{1921, spin1}})),
          MashEffect(wide[0]),                  // 1921 = 6 * 320 + 1; 320 mod 4 = 0
          Prompt(Wobble(9610))}},               // draw 1922

        {"first charge, update 3333: the last countdown frame (10000 - 9999 = 1)", {Charge, 1, 3333},
         {Sky(3840 - 2222), Sky(1920 - 2222),   // 3333 * 2/3 = 2222; A wrapped at update 2881
          Field(3840 - 3333), Field(1920 - 3333),
          Rock(100 - 3333 + 3840), Rock(2820 - 3333),  // A wrapped at 2021
          Tree(680 - 3333 + 3840), Tree(1870 - 3333),  // A wrapped at 2601
          Ball(0, Spun({{3333, spin1}})),
          MashEffect(wide[3]),                  // 3333 = 6 * 555 + 3; 555 mod 4 = 3
          Prompt(Wobble(16670))}},              // draw 3334

        {"first charge, update 3334: the countdown is over (-2), wind instead of prompt", {Charge, 1, 3334},
         {Sky(3840 - 6668 / 3.0), Sky(1920 - 6668 / 3.0),
          Field(3840 - 3334), Field(1920 - 3334),
          Rock(100 - 3334 + 3840), Rock(2820 - 3334),
          Tree(680 - 3334 + 3840), Tree(1870 - 3334),
          Ball(5, Spun({{3334, spin1}})),       // the ball moves in the same update
          Wind(-295, wide[2]), Wind(-470, wide[2])}},  // 3334 = 21 * 158 + 16; 158 mod 4 = 2

        {"first charge, update 3339: the wind strip steps", {Charge, 1, 3339},
         {Sky(3840 - 2226), Sky(1920 - 2226),
          Field(3840 - 3339), Field(1920 - 3339),
          Rock(100 - 3339 + 3840), Rock(2820 - 3339),
          Tree(680 - 3339 + 3840), Tree(1870 - 3339),
          Ball(30, Spun({{3339, spin1}})),      // 6 moves
          Wind(-270, wide[3]), Wind(-445, wide[3])}},  // 3339 = 21 * 159; 159 mod 4 = 3

        {"first charge, update 3717: the ball at exactly 1920 stays", {Charge, 1, 3717},
         {Sky(3840 - 2478), Sky(1920 - 2478),
          Field(3840 - 3717), Field(1920 - 3717),
          Rock(100 - 3717 + 3840), Rock(2820 - 3717),
          Tree(680 - 3717 + 3840), Tree(1870 - 3717),
          Ball(1920, Spun({{3717, spin1}})),    // 384 moves of 5
          Wind(-300 + 1920, wide[1]), Wind(-475 + 1920, wide[1])}},  // 3717 = 21 * 177; 177 mod 4 = 1

        {"second charge, entry frame: landscape, strips and wobble carry over", {Charge, 2, 0},
         {Sky(3840 - 7436 / 3.0), Sky(1920 - 7436 / 3.0),  // 3718 updates * 2/3
          Field(3840 - 3718), Field(1920 - 3718),
          Rock(100 - 3718 + 3840), Rock(2820 - 3718),
          Tree(680 - 3718 + 3840), Tree(1870 - 3718),
          Ball(0, Spun({{3718 + 464, spin1}})),  // the Break updates turned it too
          MashEffect(wide[3]),                  // 3718 = 6 * 619 + 4; 619 mod 4 = 3
          Prompt(Wobble(18595))}},              // draw 3719

        {"second charge, update 1 with Space: this update still scrolls at 1", {Charge, 2, 1},
         {Sky(3840 - 7438 / 3.0), Sky(1920 - 7438 / 3.0),
          Field(3840 - 3719), Field(1920 - 3719),
          Rock(100 - 3719 + 3840), Rock(2820 - 3719),
          Tree(680 - 3719 + 3840), Tree(1870 - 3719),
          Ball(0, Spun({{4183, spin1}})),
          MashEffect(wide[3]),                  // counter 5
          Prompt(Wobble(18600))}},

        {"second charge, update 2: scrolling at 2, the strip steps on its carried count", {Charge, 2, 2},
         {Sky(3840 - 7438 / 3.0 - 4 / 3.0), Sky(1920 - 7438 / 3.0 - 4 / 3.0),
          Field(3840 - 3721), Field(1920 - 3721),
          Rock(100 - 3721 + 3840), Rock(2820 - 3721),
          Tree(680 - 3721 + 3840), Tree(1870 - 3721),
          Ball(0, Spun({{4183, spin1}, {1, spin2}})),
          MashEffect(wide[0]),                  // counter 6 > 5: frame 3 + 1 = 0
          Prompt(Wobble(18605))}},

        // Near layers by update 2000: 3718 + 1 + 2 * 3 + 3 * 1996 = 9713; sky 7436/3 + 2/3 + 4 + 3992.
        {"second charge, update 2000: the last countdown frame (9985 - 5 * 1996 = 5)", {Charge, 2, 2000},
         {Sky(2 * 3840 - (7438 / 3.0 + 3996)), Sky(3840 + 1920 - (7438 / 3.0 + 3996)),
          Field(3 * 3840 - 9713), Field(2 * 3840 - 9713 + 1920),
          Rock(3 * 3840 - 9713 + 100), Rock(2 * 3840 - 9713 + 2820),
          Tree(2 * 3840 - 9713 + 680), Tree(2 * 3840 - 9713 + 1870),
          Ball(0, Spun({{4183, spin1}, {3, spin2}, {1996, spin3}})),
          MashEffect(wide[1]),                  // 3718 + 2000 = 6 * 953; 953 mod 4 = 1
          Prompt(Wobble(28595))}},              // draw 3718 + 2001

        {"second charge, update 2001: the countdown at exactly 0 shows prompt and wind", {Charge, 2, 2001},
         {Sky(2 * 3840 - (7438 / 3.0 + 3998)), Sky(3840 + 1920 - (7438 / 3.0 + 3998)),
          Field(3 * 3840 - 9716), Field(2 * 3840 - 9716 + 1920),
          Rock(3 * 3840 - 9716 + 100), Rock(2 * 3840 - 9716 + 2820),
          Tree(2 * 3840 - 9716 + 680), Tree(2 * 3840 - 9716 + 1870),
          Ball(5, Spun({{4183, spin1}, {3, spin2}, {1997, spin3}})),
          MashEffect(wide[1]),                  // 5719 = 6 * 953 + 1
          Prompt(Wobble(28600)),
          Wind(-295, wide[0]), Wind(-470, wide[0])}},  // 5719 = 21 * 272 + 7; 272 mod 4 = 0

        // After five charges of 3718, 2385, 2384, 2384 and 2384 updates: near layers moved
        // 3718 + (1 + 6 + 3 * 2381) + 3 * 3 * 2384 = 32324, the sky 7436/3 + 2/3 + 4 + 2 * 2381 +
        // 3 * 2 * 2384 = 21549 1/3, and there were 13255 updates and as many draws.
        {"second game, entry frame: spin starts again, the rest carries over", {Charge, 6, 0},
         {Sky(6 * 3840 - 21549 - 1 / 3.0), Sky(5 * 3840 - 21549 - 1 / 3.0 + 1920),
          Field(8 * 3840 - 32324), Field(8 * 3840 - 32324 + 1920),
          Rock(8 * 3840 - 32324 + 100), Rock(8 * 3840 - 32324 + 2820),
          Tree(8 * 3840 - 32324 + 680), Tree(8 * 3840 - 32324 + 1870),
          Ball(0, 0),
          MashEffect(wide[1]),                  // 13255 = 6 * 2209 + 1; 2209 mod 4 = 1
          Prompt(Wobble(66280))}},              // draw 13256

        {"second game, update 1: scrolling at 1 again", {Charge, 6, 1},
         {Sky(6 * 3840 - 21550), Sky(5 * 3840 - 21550 + 1920),
          Field(8 * 3840 - 32325), Field(8 * 3840 - 32325 + 1920),
          Rock(8 * 3840 - 32325 + 100), Rock(8 * 3840 - 32325 + 2820),
          Tree(8 * 3840 - 32325 + 680), Tree(8 * 3840 - 32325 + 1870),
          Ball(0, Spun({{1, spin1}})),
          MashEffect(wide[1]),                  // counter 2
          Prompt(Wobble(66285))}},
    });
}

// The break scene keeps its own landscape, apart from the charge's. Targets start at
// 1920 + 2000i and move 30 a frame, the ball starts at -100 and moves 3; a target breaks once
// target x - 3 <= ball x + 256. The hit strips step every 11th update, the wind every 21st,
// counted on across visits. The first three visits scroll at 1, 3 and 3.
TEST(DrawList, BreakScene) {
    ExpectDrawLists({
        {"first break, entry frame: every target intact at its start", {Break, 1, 0},
         {Sky(0), Sky(1920), Field(0), Field(1920),
          Ball(-100, Spun({{3718, spin1}})),   // as the charge left it
          Wind(-400, wide[0]), Wind(-650, wide[0]),
          Target(1920), Target(3920), Target(5920), Target(7920), Target(9920), Target(11920), Target(13920)}},

        {"first break, update 53: one frame before the first target breaks", {Break, 1, 53},
         {Sky(-106 / 3.0), Sky(1920 - 106 / 3.0), Field(-53), Field(1867),
          Ball(59, Spun({{3771, spin1}})),     // -100 + 3 * 53
          Wind(-241, wide[2]), Wind(-491, wide[2]),  // 53 = 21 * 2 + 11
          Target(330),                          // 1920 - 1590; 327 > 59 + 256
          Target(2330), Target(4330), Target(6330), Target(8330), Target(10330), Target(12330)}},

        {"first break, update 54: the first target breaks, the hit over it", {Break, 1, 54},
         {Sky(-36), Sky(1884), Field(-54), Field(1866),
          Ball(62, Spun({{3772, spin1}})),
          Wind(-238, wide[2]), Wind(-488, wide[2]),
          Broken(300, tall[0]), Hit(300, wide[0]),  // 297 <= 318; 54 = 11 * 4 + 10; 4 mod 4 = 0
          Target(2300), Target(4300), Target(6300), Target(8300), Target(10300), Target(12300)}},

        {"first break, update 55: the hit strip steps", {Break, 1, 55},
         {Sky(-110 / 3.0), Sky(1920 - 110 / 3.0), Field(-55), Field(1865),
          Ball(65, Spun({{3773, spin1}})),
          Wind(-235, wide[2]), Wind(-485, wide[2]),
          Broken(270, tall[1]), Hit(270, wide[1]),  // 55 = 11 * 5; 5 mod 4 = 1
          Target(2270), Target(4270), Target(6270), Target(8270), Target(10270), Target(12270)}},

        {"first break, update 463: the last frame, every target broken", {Break, 1, 463},
         {Sky(-926 / 3.0), Sky(1920 - 926 / 3.0), Field(-463), Field(1457),
          Ball(1289, Spun({{4181, spin1}})),   // -100 + 1389
          Wind(989, wide[2]), Wind(739, wide[2]),  // 463 = 21 * 22 + 1; 22 mod 4 = 2
          // 1920 + 2000i - 13890; 463 = 11 * 42 + 1; 42 mod 4 = 2
          Broken(-11970, tall[2]), Hit(-11970, wide[2]), Broken(-9970, tall[2]), Hit(-9970, wide[2]),
          Broken(-7970, tall[2]), Hit(-7970, wide[2]), Broken(-5970, tall[2]), Hit(-5970, wide[2]),
          Broken(-3970, tall[2]), Hit(-3970, wide[2]), Broken(-1970, tall[2]), Hit(-1970, wide[2]),
          Broken(30, tall[2]), Hit(30, wide[2])}},

        {"second break, entry frame: landscape and wind strip carry over", {Break, 2, 0},
         {Sky(-928 / 3.0), Sky(1920 - 928 / 3.0), Field(-464), Field(1456),
          Ball(-100, Spun({{4183, spin1}, {3, spin2}, {2381, spin3}})),
          Wind(-400, wide[2]), Wind(-650, wide[2]),  // 464 = 21 * 22 + 2
          Target(1920), Target(3920), Target(5920), Target(7920), Target(9920), Target(11920), Target(13920)}},

        {"second break, update 54: the hit strip on its carried count", {Break, 2, 54},
         {Sky(-928 / 3.0 - 108), Sky(1920 - 928 / 3.0 - 108),  // 54 * 3/1.5
          Field(-464 - 162), Field(1456 - 162),
          Ball(62, Spun({{4183, spin1}, {3, spin2}, {2435, spin3}})),
          Wind(-238, wide[0]), Wind(-488, wide[0]),  // 518 = 21 * 24 + 14; 24 mod 4 = 0
          Broken(300, tall[3]), Hit(300, wide[3]),  // 518 = 11 * 47 + 1; 47 mod 4 = 3
          Target(2300), Target(4300), Target(6300), Target(8300), Target(10300), Target(12300)}},

        // Field A: -464 - 3 * 464 = -1856, below -1920 at update 22 (-1922 + 3840 = 1918).
        // Sky A: -928/3 - 928 - 2 * 342 = -1921 1/3 at update 342: + 3840.
        {"third break, update 342: sky and field A have wrapped", {Break, 3, 342},
         {Sky(3840 - 928 / 3.0 - 928 - 684), Sky(1920 - 928 / 3.0 - 928 - 684),
          Field(1918 - 3 * 320), Field(1456 - 1392 - 1026),
          Ball(926, Spun({{4183, spin1}, {3, spin2}, {2381 + 464 + 2384 + 342, spin3}})),
          Wind(626, wide[0]), Wind(376, wide[0]),  // 928 + 342 = 1270 = 21 * 60 + 10
          // 1920 + 2000i - 10260; reach 1182; 1270 = 11 * 115 + 5; 115 mod 4 = 3
          Broken(-8340, tall[3]), Hit(-8340, wide[3]), Broken(-6340, tall[3]), Hit(-6340, wide[3]),
          Broken(-4340, tall[3]), Hit(-4340, wide[3]), Broken(-2340, tall[3]), Hit(-2340, wide[3]),
          Broken(-340, tall[3]), Hit(-340, wide[3]),
          Target(1660), Target(3660)}},
    });
}

const std::string caption =                     // "（サンプル）タイトルシーン [Zでゲームセレクトへ]", Shift-JIS
    "\x81\x69\x83\x54\x83\x93\x83\x76\x83\x8b\x81\x6a\x83\x5e\x83\x43\x83\x67\x83\x8b\x83\x56\x81\x5b"
    "\x83\x93\x20\x5b\x5a\x82\xc5\x83\x51\x81\x5b\x83\x80\x83\x5a\x83\x8c\x83\x4e\x83\x67\x82\xd6\x5d";

const std::vector<Expected> titleScreen = {
    Image("data//title.png", 0, 0), Image("data//game_start.png", 480, 700), Image("data//high_score.png", 1060, 700),
    Text(32, caption, 0, 0, white)};

TEST(DrawList, TitleScreen) {
    ExpectDrawLists({
        {"the program's first frame", {Title, 1, 0}, titleScreen},
        {"the second frame", {Title, 1, 1}, titleScreen},
        {"back from the score screen", {Title, 2, 0}, titleScreen},
        {"back from the result screen", {Title, 3, 0}, titleScreen},
        {"before the second game", {Title, 4, 0}, titleScreen},
    });
}

const std::vector<Expected> resultScreen = {
    Image("data//result.png", 0, 0), Image("data//result_retry_he.png", 1000, 600),
    Image("data//result_title_he.png", 350, 600)};

TEST(DrawList, ResultScreen) {
    ExpectDrawLists({
        {"entered in the frame the fifth throw ends", {Result, 1, 0}, resultScreen},
        {"the next frame", {Result, 1, 1}, resultScreen},
    });
}

// Digits lowest first from x 750 - 32 leftwards, top at 400; digit d is the cell 32d..32d + 32.
TEST(DrawList, ScoreScreen) {
    const std::vector<Expected> noPoints = {
        Image("data\\score_back.png", 0, 0),
        Digit(718, {0, 0, 32, 48}),
        Text(40, "PUSH T ->TITLE", 680, 500, black)};
    const std::vector<Expected> oneGame = {     // 5 throws * 159900 = 799500
        Image("data\\score_back.png", 0, 0),
        Digit(718, {0, 0, 32, 48}),
        Digit(686, {0, 0, 32, 48}),
        Digit(654, {160, 0, 192, 48}),          // 5
        Digit(622, {288, 0, 320, 48}),          // 9
        Digit(590, {288, 0, 320, 48}),
        Digit(558, {224, 0, 256, 48}),          // 7
        Text(40, "PUSH T ->TITLE", 680, 500, black)};
    ExpectDrawLists({
        {"before any game, entered with S", {Score, 1, 0}, noPoints},
        {"the next frame", {Score, 1, 1}, noPoints},
        {"after one game: the points carry over", {Score, 2, 0}, oneGame},
        {"the next frame", {Score, 2, 1}, oneGame},
    });
}

}  // namespace
