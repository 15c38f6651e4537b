// SPDX-License-Identifier: Zlib
// effects/drawing.cpp - turns particles into textured, coloured quads: its cell of the strip,
// turned by its angle (and to its travel when aligned or stretched), sized and coloured for its age,
// a stretched one drawn longer along its travel by the way it goes in its stretch, and hands
// each emitter's batch to PlatformDrawQuads. The only way the effects draw.
#include "effects/drawing.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "effects/cost.h"
#include "effects/curves.h"
#include "platform/platform.h"

namespace {

constexpr float radiansPerDegree = 3.14159265f / 180.0f;
std::vector<QuadVertex> corners;            // reused by every batch

// A 0..1 value as a colour byte, clamped: tints and brightness may carry it past 1.
uint8_t Channel(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The colour turned round the colour wheel by degrees, keeping its saturation and value (so
// grey stays grey and a full red stays full, only changing hue).
EffectColour TurnHue(const EffectColour& colour, float degrees) {
    float most = std::max({colour.red, colour.green, colour.blue});
    float least = std::min({colour.red, colour.green, colour.blue});
    float chroma = most - least;
    if (chroma <= 0.0f) return colour;
    float hue;                              // sixths of the wheel, 0..6
    if (most == colour.red) hue = std::fmod((colour.green - colour.blue) / chroma + 6.0f, 6.0f);
    else if (most == colour.green) hue = (colour.blue - colour.red) / chroma + 2.0f;
    else hue = (colour.red - colour.green) / chroma + 4.0f;
    hue = std::fmod(hue + degrees / 60.0f + 12.0f, 6.0f);
    // Each channel's distance round the wheel from its own peak decides how much of the chroma it gets.
    auto channel = [&](float peak) {
        float away = std::fabs(std::fmod(hue - peak + 9.0f, 6.0f) - 3.0f);   // 0..3 sixths
        return least + chroma * std::clamp(2.0f - away, 0.0f, 1.0f);
    };
    return {channel(0.0f), channel(2.0f), channel(4.0f)};
}

// The strip cell the particle shows now.
int FrameOf(const Particle& particle, const EmitterDefinition& emitter, float t) {
    if (emitter.frames <= 1) return 0;
    if (emitter.frameRate > 0) return (particle.frame + static_cast<int>(particle.age * emitter.frameRate)) % emitter.frames;
    if (emitter.randomFrame) return particle.frame;
    return std::min(emitter.frames - 1, static_cast<int>(t * static_cast<float>(emitter.frames)));
}

// Adds one particle's quad at (centreX, centreY), 2D screen pixels, unless it cannot be seen.
void AddQuad(const Particle& particle, const EmitterDefinition& emitter, const EmitterLook& look,
             const InstanceLook& instanceLook, float centreX, float centreY, float toBufferX, float toBufferY) {
    float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    float alpha = CurveAt(emitter.alpha, t, 1.0f) * instanceLook.alpha;
    float width = (particle.startSize + (particle.endSize - particle.startSize) * t) * instanceLook.scale;
    if (!emitter.sizeCurve.empty()) width *= CurveAt(emitter.sizeCurve, t, 1.0f);
    if (alpha <= 0.0f || width <= 0.0f) return;
    EffectColour colour = ColourAt(emitter.colour, t);
    colour = {colour.red * particle.tint.red, colour.green * particle.tint.green, colour.blue * particle.tint.blue};
    if (particle.hueTurn != 0.0f) colour = TurnHue(colour, particle.hueTurn);
    uint8_t red = Channel(colour.red * instanceLook.red), green = Channel(colour.green * instanceLook.green);
    uint8_t blue = Channel(colour.blue * instanceLook.blue), opacity = Channel(alpha);
    int frame = FrameOf(particle, emitter, t);
    float left = 0.0f, right = 1.0f;
    if (look.image != -1) {
        left = static_cast<float>(frame * look.cellWidth) / static_cast<float>(look.imageWidth);
        right = static_cast<float>((frame + 1) * look.cellWidth) / static_cast<float>(look.imageWidth);
    }
    float halfWidth = width / 2;
    float halfHeight = look.image != -1 ? halfWidth * look.cellHeight / look.cellWidth : halfWidth;
    if (emitter.stretch > 0.0f) {
        float pace = emitter.speedCurve.empty() ? 1.0f : CurveAt(emitter.speedCurve, t, 1.0f);
        float speed = std::sqrt(particle.velocityX * particle.velocityX + particle.velocityY * particle.velocityY) * pace;
        halfWidth += speed * emitter.stretch * instanceLook.scale / 2;
    }
    // Clipped to the back buffer, a quad costs at most its area there.
    double pixels = std::min(4.0 * halfWidth * toBufferX * halfHeight * toBufferY, double{pictureWidth} * pictureHeight);
    if (pixels > framePixelsLeft) return;
    framePixelsLeft -= pixels;
    float degrees = particle.angle;
    if (emitter.align || emitter.stretch > 0.0f) degrees += std::atan2(particle.velocityY, particle.velocityX) / radiansPerDegree;
    float cosine = std::cos(degrees * radiansPerDegree), sine = std::sin(degrees * radiansPerDegree);
    const float cornerX[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
    const float cornerY[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    const float cornerU[4] = {left, right, right, left};
    const float cornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        float x = centreX + cornerX[k] * cosine - cornerY[k] * sine;
        float y = centreY + cornerX[k] * sine + cornerY[k] * cosine;
        corners.push_back({x * toBufferX, y * toBufferY, cornerU[k], cornerV[k], red, green, blue, opacity});
    }
}

}  // namespace

double framePixelsLeft = effectsMostFramePixels;

void DrawInstance(const LoadedEffect& effect, const EffectInstance& instance, const InstanceLook& look,
                  int screenWidth, int screenHeight) {
    float toBufferX = pictureWidth / static_cast<float>(screenWidth);   // the back buffer, which quads are placed in
    float toBufferY = pictureHeight / static_cast<float>(screenHeight);
    for (size_t e = 0; e < effect.definition.emitters.size(); ++e) {
        const EmitterDefinition& emitter = effect.definition.emitters[e];
        corners.clear();
        for (const Particle& particle : instance.particles) {
            if (particle.emitter != static_cast<int>(e)) continue;
            // Scale reaches the distances from the effect's position; world-space particles are
            // kept in screen pixels, local ones from the position.
            float fromX = emitter.worldSpace ? particle.x - instance.x : particle.x;
            float fromY = emitter.worldSpace ? particle.y - instance.y : particle.y;
            AddQuad(particle, emitter, effect.looks[e], look, instance.x + fromX * look.scale,
                    instance.y + fromY * look.scale, toBufferX, toBufferY);
        }
        if (!corners.empty())
            PlatformDrawQuads(effect.looks[e].image, corners.data(), static_cast<int>(corners.size() / 4), emitter.additive);
    }
}
