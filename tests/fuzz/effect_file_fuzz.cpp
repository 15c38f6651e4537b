// SPDX-License-Identifier: Zlib
// effect_file_fuzz - the effect file parser on arbitrary bytes: it either gives a definition
// whose every value the runtime can play, or a one-line fault; never a crash or a hang.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "effects/format.h"

// True when both ends are finite, in order and inside the inclusive bounds; a reversed range such
// as 5 to 2 fails, and so does NaN.
static bool Within(const EffectRange& range, float low, float high) {
    return std::isfinite(range.low) && std::isfinite(range.high) && low <= range.low && range.low <= range.high &&
           range.high <= high;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EffectDefinition definition;
    std::string fault;
    if (!ParseEffectDefinition(reinterpret_cast<const char*>(data), size, &definition, &fault)) {
        // Refusing the input is a normal outcome, but the fault must then hold some text and no
        // newline.
        if (fault.empty() || fault.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    // Gathers every check below into one flag that, once false, stays false; it is acted on only
    // after the round trip.
    bool playable = definition.duration > 0 && !definition.emitters.empty() &&
                    definition.emitters.size() <= effectMostEmitters;
    for (const EmitterDefinition& emitter : definition.emitters) {
        playable = playable && emitter.burst >= 0 && emitter.burst <= effectMostParticles && emitter.frames >= 1 &&
                   emitter.frames <= effectMostFrames && Within(emitter.lifetime, 0.001f, 60.0f) &&
                   Within(emitter.startSize, 0, 4096) && !emitter.colour.empty() && !emitter.alpha.empty() &&
                   emitter.colour.size() <= effectMostKeys && emitter.alpha.size() <= effectMostKeys &&
                   std::isfinite(emitter.rate) && std::isfinite(emitter.gravity) && std::isfinite(emitter.drag);
        for (const CurveKey& key : emitter.alpha) playable = playable && key.value >= 0 && key.value <= 1;
        // Targets are indices into the definition's own emitters: with three emitters 0 to 2 pass
        // and 3 fails. An empty list passes.
        for (const std::vector<int>* targets : {&emitter.onBirth, &emitter.onDeath})
            for (int target : *targets) playable = playable && target >= 0 && target < static_cast<int>(definition.emitters.size());
        playable = playable && std::isfinite(emitter.turbulence) && emitter.turbulenceScale >= 1 && emitter.bounce >= 0 &&
                   emitter.bounce <= 1 && emitter.stretch >= 0 && emitter.maxParticles >= 1 && emitter.name.size() <= 64;
        // Key positions lie in 0 to 1 and never step back: 0, 0.5, 0.5, 1 passes, while 0.5, 0.2
        // fails. An empty size or speed curve passes here.
        for (const auto* curve : {&emitter.alpha, &emitter.sizeCurve, &emitter.speedCurve})
            for (size_t i = 0; i < curve->size(); ++i)
                playable = playable && (*curve)[i].at >= 0 && (*curve)[i].at <= 1 && (i == 0 || (*curve)[i - 1].at <= (*curve)[i].at);
    }
    // What it parsed, written back, parses to the same text again.
    std::string written = WriteEffectDefinition(definition);
    EffectDefinition again;
    // Comparing the two texts, not the definitions, lets the first writing round a value, provided
    // the second writing gives the same text.
    if (!ParseEffectDefinition(written.data(), written.size(), &again, &fault) || WriteEffectDefinition(again) != written)
        std::abort();
    if (!playable) std::abort();
    return 0;
}
