// SPDX-License-Identifier: Zlib
// stage_view.cpp - the stage under the pointer: zoom (the wheel, about the pointer), pan (the right
// or middle button held), a grid in game-screen pixels, and handles on the picked emitter's shape.
// The middle square moves the effect, the side and corner squares size the shape (symmetric about
// its centre, along its own turned axes), and a drag anywhere else on the stage moves the effect
// there. A held handle is one edit: committed when it is let go.
#include "tools/editor/editor.h"
#include <algorithm>
#include <cmath>
#include <imgui.h>
#include "platform/picture.h"
#include "platform/tool_window.h"

float stageZoom = 1.0f;
float stagePanX = 0.0f, stagePanY = 0.0f;
bool stageGridShown = false;

namespace {


// A handle: where it sits on the shape, in half-widths and half-heights along the shape's axes.
struct Handle {
    int alongX, alongY;
};
constexpr Handle shapeHandles[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr Handle lineHandles[] = {{1, 0}, {-1, 0}};
enum class Held { Nothing, Effect, Shape, View };

Held held = Held::Nothing;
Handle heldHandle{0, 0};
ImVec2 pressedAt;                                   // where the pan's button went down, window pixels
ImVec2 grabbedOff;                                  // the pointer's offset from the held handle's true place
float panAtPress[2];                                // and the pan then
int framesSinceReplay = 0;

// The 1920x1080 picture's place in the window: its scale, and the letterbox's left and top.
struct Letterbox {
    float scale, left, top;
};

// Where the present puts the picture in the window this frame.
Letterbox PictureInWindow() {
    int width = 0, height = 0;
    SDL_GetWindowSize(ToolWindow(), &width, &height);
    float scale = std::min(static_cast<float>(width) / pictureWidth, static_cast<float>(height) / pictureHeight);
    return {scale, (width - pictureWidth * scale) / 2.0f, (height - pictureHeight * scale) / 2.0f};
}

// A stage point (game-screen pixels) in the window, through the zoom and pan.
ImVec2 WindowFromStage(float x, float y) {
    Letterbox box = PictureInWindow();
    return ImVec2(box.left + (x * stageZoom + stagePanX) * box.scale, box.top + (y * stageZoom + stagePanY) * box.scale);
}

// A window point back on the stage.
ImVec2 StageFromWindow(ImVec2 at) {
    Letterbox box = PictureInWindow();
    if (box.scale <= 0.0f) return ImVec2(0, 0);
    return ImVec2(((at.x - box.left) / box.scale - stagePanX) / stageZoom, ((at.y - box.top) / box.scale - stagePanY) / stageZoom);
}

// The picked emitter's shape as the file states it, or its defaults.
struct Shape {
    std::string kind;
    float width, height, degrees;
};

// The emitter picked in the list, as the document holds it; null when there is none.
json* PickedEmitter() {
    if (!editedEffect.contains("emitters") || !editedEffect["emitters"].is_array()) return nullptr;
    json& emitters = editedEffect["emitters"];
    if (pickedEmitter < 0 || pickedEmitter >= static_cast<int>(emitters.size()) || !emitters[pickedEmitter].is_object())
        return nullptr;
    return &emitters[pickedEmitter];
}

// A number of the picked emitter as the file states it; 0 when it states none.
float PickedNumber(const json& emitter, const char* key) {
    auto found = emitter.find(key);
    return found != emitter.end() && found->is_number() ? found->get<float>() : 0.0f;
}

// Its shape, width, height and turn, defaults filled in.
Shape PickedShape() {
    json* emitter = PickedEmitter();
    if (emitter == nullptr) return {"point", 0, 0, 0};
    auto number = [&](const char* key) { return PickedNumber(*emitter, key); };
    auto kind = emitter->find("shape");
    return {kind != emitter->end() && kind->is_string() ? kind->get<std::string>() : "point", number("shapeWidth"),
            number("shapeHeight"), number("shapeAngle")};
}

// The handles a shape has: none for a point, the two ends of a line, else sides and corners.
std::vector<Handle> HandlesOf(const Shape& shape) {
    if (shape.kind == "point") return {};
    if (shape.kind == "line") return {std::begin(lineHandles), std::end(lineHandles)};
    return {std::begin(shapeHandles), std::end(shapeHandles)};
}

// The shape's axes in the window, per stage pixel: x along its width, y along its height.
void ShapeAxes(const Shape& shape, ImVec2* alongX, ImVec2* alongY) {
    float radians = shape.degrees * 3.14159265f / 180.0f, perPixel = stageZoom * PictureInWindow().scale;
    *alongX = ImVec2(std::cos(radians) * perPixel, std::sin(radians) * perPixel);
    *alongY = ImVec2(-std::sin(radians) * perPixel, std::cos(radians) * perPixel);
}

// Where a handle is on the shape, but never closer to the centre than leastReach window pixels
// (drawn and taken 16 out, so that the handles of a shape of size 0 can be told apart).
constexpr float handleLeastReach = 16.0f;
ImVec2 HandlePlace(const Shape& shape, Handle handle, ImVec2 centre, float leastReach = handleLeastReach) {
    ImVec2 alongX, alongY;
    ShapeAxes(shape, &alongX, &alongY);
    float perPixel = stageZoom * PictureInWindow().scale;
    float reachX = std::max(shape.width / 2.0f * perPixel, leastReach) / perPixel;
    float reachY = std::max(shape.height / 2.0f * perPixel, leastReach) / perPixel;
    return ImVec2(centre.x + handle.alongX * reachX * alongX.x + handle.alongY * reachY * alongY.x,
                  centre.y + handle.alongX * reachX * alongX.y + handle.alongY * reachY * alongY.y);
}

// The effect's centre, where the shape is centred, in the window.
ImVec2 EffectCentreInWindow() {
    float x, y;
    StageEffectPlace(&x, &y);
    return WindowFromStage(x, y);
}

// The handle within reach of the pointer, corners first; false when none is.
bool HandleUnder(ImVec2 pointer, Handle* found) {
    constexpr float grip = 10.0f;
    Shape shape = PickedShape();
    ImVec2 centre = EffectCentreInWindow();
    std::vector<Handle> handles = HandlesOf(shape);
    std::stable_sort(handles.begin(), handles.end(), [](Handle a, Handle b) {
        return (a.alongX != 0 && a.alongY != 0) > (b.alongX != 0 && b.alongY != 0);
    });
    for (Handle handle : handles) {
        ImVec2 at = HandlePlace(shape, handle, centre);
        if (std::fabs(at.x - pointer.x) <= grip && std::fabs(at.y - pointer.y) <= grip) {
            *found = handle;
            return true;
        }
    }
    return false;
}


// The held handle follows the pointer: the shape's half-size along each axis it moves is the
// pointer's distance from the centre along that axis. True when the shape changed.
bool SizeShape(ImVec2 pointer) {
    constexpr float largest = 10000.0f;
    json* emitter = PickedEmitter();
    if (emitter == nullptr) return false;
    Shape shape = PickedShape();
    ImVec2 centre = EffectCentreInWindow(), alongX, alongY;
    ShapeAxes(shape, &alongX, &alongY);
    float perPixel = stageZoom * PictureInWindow().scale;
    if (perPixel <= 0.0f) return false;
    ImVec2 offset(pointer.x - grabbedOff.x - centre.x, pointer.y - grabbedOff.y - centre.y);
    auto half = [&](ImVec2 axis) { return std::fabs(offset.x * axis.x + offset.y * axis.y) / (perPixel * perPixel); };
    bool changed = false;
    auto set = [&](const char* key, float size) {
        json value = static_cast<int64_t>(std::lround(std::clamp(size, 0.0f, largest)));   // whole pixels, as people write sizes
        if (emitter->contains(key) && (*emitter)[key] == value) return;
        (*emitter)[key] = value;
        changed = true;
    };
    if (heldHandle.alongX != 0) set("shapeWidth", 2.0f * half(alongX));
    if (heldHandle.alongY != 0) set("shapeHeight", 2.0f * half(alongY));
    return changed;
}

// The picked emitter's ground, where its particles die or bounce: a level line across the stage
// groundY below the effect, or its rectangle. It moves with the effect and is never turned.
void DrawGround(ImDrawList* draw, ImVec2 centre) {
    const ImU32 ground = IM_COL32(255, 170, 70, 210);
    json* emitter = PickedEmitter();
    auto kind = emitter != nullptr ? emitter->find("ground") : editedEffect.end();
    if (emitter == nullptr || kind == emitter->end() || !kind->is_string()) return;
    float perPixel = stageZoom * PictureInWindow().scale;
    float x = centre.x + PickedNumber(*emitter, "groundX") * perPixel, y = centre.y + PickedNumber(*emitter, "groundY") * perPixel;
    if (*kind == "line") {
        draw->AddLine(ImVec2(0.0f, y), ImVec2(ImGui::GetIO().DisplaySize.x, y), ground, 2.0f);
    } else if (*kind == "rectangle") {
        float w = PickedNumber(*emitter, "groundWidth") / 2.0f * perPixel, h = PickedNumber(*emitter, "groundHeight") / 2.0f * perPixel;
        draw->AddRect(ImVec2(x - w, y - h), ImVec2(x + w, y + h), ground, 0.0f, 0, 2.0f);
    }
}

// The shape's outline and handles, the effect's centre square, over the picture.
void DrawHandles() {
    constexpr int ellipseSegments = 64;
    const ImU32 outline = IM_COL32(120, 200, 255, 200), grip = IM_COL32(255, 255, 255, 230), rim = IM_COL32(20, 60, 100, 255);
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    Shape shape = PickedShape();
    ImVec2 centre = EffectCentreInWindow(), alongX, alongY;
    ShapeAxes(shape, &alongX, &alongY);
    DrawGround(draw, centre);
    auto at = [&](float x, float y) {
        return ImVec2(centre.x + x * alongX.x + y * alongY.x, centre.y + x * alongX.y + y * alongY.y);
    };
    float w = shape.width / 2.0f, h = shape.height / 2.0f;
    if (shape.kind == "line") {
        draw->AddLine(at(-w, 0), at(w, 0), outline, 2.0f);
    } else if (shape.kind == "ellipse" || shape.kind == "ring") {
        std::vector<ImVec2> points;
        for (int i = 0; i < ellipseSegments; ++i) {
            float turn = 2.0f * 3.14159265f * i / ellipseSegments;
            points.push_back(at(w * std::cos(turn), h * std::sin(turn)));
        }
        draw->AddPolyline(points.data(), ellipseSegments, outline, ImDrawFlags_Closed, 2.0f);
    } else if (shape.kind != "point") {
        draw->AddQuad(at(-w, -h), at(w, -h), at(w, h), at(-w, h), outline, 2.0f);
    }
    auto square = [&](ImVec2 p, float half) {
        draw->AddRectFilled(ImVec2(p.x - half, p.y - half), ImVec2(p.x + half, p.y + half), grip);
        draw->AddRect(ImVec2(p.x - half, p.y - half), ImVec2(p.x + half, p.y + half), rim);
    };
    for (Handle handle : HandlesOf(shape)) square(HandlePlace(shape, handle, centre), 5.0f);
    draw->AddCircle(centre, 7.0f, grip, 0, 2.0f);
}

// Lines every so many stage pixels, the spacing doubled until they are far enough apart to read,
// every fifth brighter, and the game screen's edge.
void DrawGrid() {
    constexpr float leastSpacing = 12.0f;
    Letterbox box = PictureInWindow();
    float spacing = 10.0f;
    while (spacing * stageZoom * box.scale < leastSpacing) spacing *= 2.0f;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    ImVec2 from = StageFromWindow(ImVec2(box.left, box.top));
    ImVec2 to = StageFromWindow(ImVec2(box.left + pictureWidth * box.scale, box.top + pictureHeight * box.scale));
    ImVec2 windowTop = WindowFromStage(0, 0);
    float top = box.top, bottom = box.top + pictureHeight * box.scale, left = box.left, right = box.left + pictureWidth * box.scale;
    for (float x = std::floor(from.x / spacing) * spacing; x <= to.x; x += spacing) {
        bool major = std::fmod(std::fabs(x), spacing * 5.0f) < 0.5f;
        float wx = WindowFromStage(x, 0).x;
        draw->AddLine(ImVec2(wx, top), ImVec2(wx, bottom), major ? IM_COL32(255, 255, 255, 60) : IM_COL32(255, 255, 255, 22));
    }
    for (float y = std::floor(from.y / spacing) * spacing; y <= to.y; y += spacing) {
        bool major = std::fmod(std::fabs(y), spacing * 5.0f) < 0.5f;
        float wy = WindowFromStage(0, y).y;
        draw->AddLine(ImVec2(left, wy), ImVec2(right, wy), major ? IM_COL32(255, 255, 255, 60) : IM_COL32(255, 255, 255, 22));
    }
    ImVec2 screenEnd = WindowFromStage(pictureWidth, pictureHeight);
    draw->AddRect(windowTop, screenEnd, IM_COL32(255, 220, 120, 120), 0.0f, 0, 1.5f);
}

// The wheel zooms about the point under the pointer, which stays where it is.
void ZoomAt(ImVec2 pointer, float wheel) {
    constexpr float stepFactor = 1.15f;
    ImVec2 under = StageFromWindow(pointer);
    SetStageZoom(stageZoom * std::pow(stepFactor, wheel));
    ImVec2 now = WindowFromStage(under.x, under.y);
    Letterbox box = PictureInWindow();
    if (box.scale > 0.0f) stagePanX += (pointer.x - now.x) / box.scale, stagePanY += (pointer.y - now.y) / box.scale;
}

}  // namespace

// Between a tenth and ten times the game's screen.
void SetStageZoom(float zoom) {
    constexpr float leastZoom = 0.1f, mostZoom = 10.0f;
    stageZoom = std::clamp(zoom, leastZoom, mostZoom);
}

// Zoom 1 and no pan: the stage is the game's screen again.
void ResetStageView() {
    stageZoom = 1.0f;
    stagePanX = stagePanY = 0.0f;
}

// A stage point in the 1920x1080 picture the runtime draws into.
void StagePictureFromStage(float x, float y, float* pictureX, float* pictureY) {
    *pictureX = x * stageZoom + stagePanX;
    *pictureY = y * stageZoom + stagePanY;
}

// While true the panel holds back the commit, so that the whole drag is one edit.
bool StageHandleHeld() { return held == Held::Shape; }

// Each frame, after ImGui has decided what the pointer is over: grid, handles, then the pointer's work.
void HandleStagePointer() {
    constexpr int framesBetweenReplays = 20;
    ImGuiIO& io = ImGui::GetIO();
    ImVec2 pointer = io.MousePos;
    if (stageGridShown) DrawGrid();
    DrawHandles();
    bool overStage = !io.WantCaptureMouse;
    if (held == Held::Nothing && overStage) {
        Handle under{0, 0};
        bool onHandle = HandleUnder(pointer, &under);
        if (onHandle) ImGui::SetMouseCursor(under.alongX != 0 && under.alongY != 0 ? ImGuiMouseCursor_ResizeNWSE
                                            : under.alongX != 0                       ? ImGuiMouseCursor_ResizeEW
                                                                                      : ImGuiMouseCursor_ResizeNS);
        if (io.MouseWheel != 0.0f) ZoomAt(pointer, io.MouseWheel);
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            // Taken a little off its middle, a handle keeps that offset: a click alone changes nothing.
            held = onHandle ? Held::Shape : Held::Effect;
            heldHandle = under;
            ImVec2 truePlace = HandlePlace(PickedShape(), under, EffectCentreInWindow(), 0.0f);
            grabbedOff = ImVec2(pointer.x - truePlace.x, pointer.y - truePlace.y);
        } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) || ImGui::IsMouseClicked(ImGuiMouseButton_Middle))
            held = Held::View, pressedAt = pointer, panAtPress[0] = stagePanX, panAtPress[1] = stagePanY;
    }
    bool down = ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseDown(ImGuiMouseButton_Right) ||
                ImGui::IsMouseDown(ImGuiMouseButton_Middle);
    if (!down) {
        held = Held::Nothing;
        return;
    }
    ++framesSinceReplay;
    if (held == Held::Effect) {
        ImVec2 at = StageFromWindow(pointer);
        MoveStageTo(at.x, at.y);
    } else if (held == Held::Shape && SizeShape(pointer) && framesSinceReplay >= framesBetweenReplays) {
        PlayOnStage();
        framesSinceReplay = 0;
    } else if (held == Held::View) {
        // From where the button went down, not frame by frame: the press's frame has a jump in it.
        Letterbox box = PictureInWindow();
        if (box.scale <= 0.0f) return;
        stagePanX = panAtPress[0] + (pointer.x - pressedAt.x) / box.scale;
        stagePanY = panAtPress[1] + (pointer.y - pressedAt.y) / box.scale;
    }
}
