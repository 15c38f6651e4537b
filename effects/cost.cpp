// SPDX-License-Identifier: Zlib
// effects/cost.cpp - what an effect can cost a frame, worked out from its definition before it is
// played: the most particles alive at once (bursts, rates and sub-emitter fan-out over a life,
// within each emitter's own limit) times the most pixels each can cover, a stretched one along the
// fastest it can go. The runtime refuses an effect past the limit, so a legal
// but absurd file cannot stall a frame for seconds.
#include "effects/cost.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double frameSeconds = 1.0 / 60.0;
constexpr double screenPixels = double{pictureWidth} * pictureHeight;   // the back buffer: a quad is clipped to it

// The largest value a factor curve reaches (1 without one).
double MostOf(const std::vector<CurveKey>& curve) {
    double most = curve.empty() ? 1.0 : 0.0;
    for (const CurveKey& key : curve) most = std::max(most, static_cast<double>(key.value));
    return most;
}

// Particles the emitter can give birth to within any stretch of seconds of effect time. A
// sub-emitter's births are its burst for each birth or death of the emitters that fire it; the
// chains cannot loop (the parser refuses that), so this ends.
double Births(const EffectDefinition& effect, int emitter, double seconds) {
    const EmitterDefinition& own = effect.emitters[emitter];
    if (IsSubEmitter(effect, emitter)) {
        double births = 0.0;
        for (int other = 0; other < static_cast<int>(effect.emitters.size()); ++other) {
            const EmitterDefinition& parent = effect.emitters[other];
            auto fires = [emitter](const std::vector<int>& targets) { return std::find(targets.begin(), targets.end(), emitter) != targets.end(); };
            if (fires(parent.onBirth)) births += own.burst * Births(effect, other, seconds);
            if (fires(parent.onDeath)) births += own.burst * Births(effect, other, seconds + parent.lifetime.high);
        }
        return births;
    }
    double bursts = effect.loop ? std::ceil(seconds / effect.duration) + 1.0 : 1.0;
    return own.burst * bursts + own.rate * seconds + (own.rate > 0 ? 1.0 : 0.0);   // the rate's carry
}

// The largest of a range's two ends, either way.
double Farthest(const EffectRange& range) { return std::max(std::fabs(range.low), std::fabs(range.high)); }

// The fastest one of the emitter's particles can go: its start speed, plus every push at its
// most, all the same way, for its longest life (drag and bounces only slow it).
double MostSpeed(const EmitterDefinition& emitter) {
    constexpr double noiseMostEachWay = 1.0;
    double push = std::fabs(emitter.accelerationX) + std::fabs(emitter.gravity + emitter.accelerationY) +
                  Farthest(emitter.radialAcceleration) + Farthest(emitter.tangentialAcceleration) +
                  std::sqrt(2.0) * noiseMostEachWay * emitter.turbulence;
    return (Farthest(emitter.speed) + push * emitter.lifetime.high) * MostOf(emitter.speedCurve);
}

// Pixels one of the emitter's particles can cover, clipped to the back buffer; a stretched one is
// longer by the way it goes in its stretch.
double MostPixels(const EmitterDefinition& emitter, double heightPerWidth) {
    double width = std::max(emitter.startSize.high, emitter.endSizeGiven ? emitter.endSize.high : 0.0f) * MostOf(emitter.sizeCurve);
    double length = width + (emitter.stretch > 0.0f ? MostSpeed(emitter) * emitter.stretch : 0.0);
    return std::min(length * width * heightPerWidth, screenPixels);
}

}  // namespace

EffectCost FrameCost(const EffectDefinition& effect, const std::vector<double>& heightPerWidth, int capacity) {
    // A particle born in a step is drawn in that step's frame even when its life is shorter.
    double step = frameSeconds * effect.timeScale;
    struct Share { double alive, pixels; };
    std::vector<Share> shares;
    for (int e = 0; e < static_cast<int>(effect.emitters.size()); ++e) {
        const EmitterDefinition& emitter = effect.emitters[e];
        double alive = std::min(Births(effect, e, emitter.lifetime.high + step), static_cast<double>(capacity));
        alive = std::min(alive, static_cast<double>(emitter.maxParticles));
        double aspect = e < static_cast<int>(heightPerWidth.size()) ? heightPerWidth[e] : 1.0;
        shares.push_back({alive, MostPixels(emitter, aspect)});
    }
    // The capacity is shared: the room left goes to the largest particles first.
    std::sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) { return a.pixels > b.pixels; });
    EffectCost cost = {0.0, 0.0, 0.0};
    for (const Share& share : shares) {
        double alive = std::min(share.alive, capacity - cost.particles);
        cost.particles += alive;
        cost.pixels += alive * share.pixels;
    }
    double warmup = effect.loop ? effect.warmup : std::min(effect.warmup, effect.duration);
    cost.warmupWork = cost.particles * std::round(warmup / frameSeconds);
    return cost;
}
