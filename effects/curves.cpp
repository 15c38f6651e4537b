// SPDX-License-Identifier: Zlib
// effects/curves.cpp - evaluating keyed curves with easing. A curve has at most 16 keys, so a
// walk from the front finds the stretch t falls in as fast as anything cleverer.
#include "effects/curves.h"

// In and out are quadratic: cheap, and as much shaping as a particle's life shows.
float Eased(EffectEase ease, float share) {
    switch (ease) {
    case EffectEase::In: return share * share;
    case EffectEase::Out: return 1.0f - (1.0f - share) * (1.0f - share);
    case EffectEase::InOut:
        return share < 0.5f ? 2.0f * share * share : 1.0f - 2.0f * (1.0f - share) * (1.0f - share);
    case EffectEase::Step: return 0.0f;
    case EffectEase::Linear: break;
    }
    return share;
}

// The stretch [keys[index], keys[index + 1]] holding t and the eased share along it; index is
// the last key (and the share 0) when t is at or past it.
template <class Key>
static size_t Stretch(const std::vector<Key>& keys, float t, float* share) {
    *share = 0.0f;
    if (t <= keys[0].at) return 0;
    size_t index = 0;
    while (index + 1 < keys.size() && keys[index + 1].at <= t) ++index;
    if (index + 1 == keys.size()) return index;
    float span = keys[index + 1].at - keys[index].at;
    *share = Eased(keys[index].ease, (t - keys[index].at) / span);
    return index;
}

// A single key is held; more are blended along the stretch t falls in.
float CurveAt(const std::vector<CurveKey>& keys, float t, float whenEmpty) {
    if (keys.empty()) return whenEmpty;
    if (keys.size() == 1) return keys[0].value;
    float share;
    size_t index = Stretch(keys, t, &share);
    if (share == 0.0f) return keys[index].value;
    return keys[index].value + (keys[index + 1].value - keys[index].value) * share;
}

// As CurveAt, channel by channel.
EffectColour ColourAt(const std::vector<ColourKey>& keys, float t) {
    if (keys.size() == 1) return keys[0].value;
    float share;
    size_t index = Stretch(keys, t, &share);
    const EffectColour& a = keys[index].value;
    if (share == 0.0f) return a;
    const EffectColour& b = keys[index + 1].value;
    return {a.red + (b.red - a.red) * share, a.green + (b.green - a.green) * share, a.blue + (b.blue - a.blue) * share};
}
