// SPDX-License-Identifier: Zlib
// effects/keys.cpp - the table of effect file keys, and the look-ups the parser and an editor use:
// a key by name, the nearest name to a misspelt one, the words of a choice.
#include "effects/keys.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

using Place = EffectKeyPlace;
using Kind = EffectKeyKind;

// The header's extern declaration, included above, is what gives this const vector external
// linkage. Its elements are built during static initialisation, so other files' static
// initialisers cannot count on finding it filled. Bounds such as 16, 256 and 8000 are literals
// matching effectMostEmitters, effectMostFrames and effectMostParticles in format.h, and defaults
// such as 0.5 for bounce match the member initialisers there, so a change on one side needs the
// same change on the other. A Choice default carries JSON quotes, while the words in its choices
// column are bare.
const std::vector<EffectKey> effectKeys = {
    {"duration", Place::Effect, Kind::Number, 0.001, 600, "", "", "seconds; then the effect ends, or starts over if it loops (required)"},
    {"loop", Place::Effect, Kind::Flag, 0, 1, "false", "", "start over at the end of each duration; plays until stopped"},
    {"seed", Place::Effect, Kind::Whole, 0, 4294967295.0, "", "", "a fixed random seed: every play gives the same particles; none: the C library's rand()"},
    {"warmup", Place::Effect, Kind::Number, 0, 60, "0", "", "seconds played at once when the effect starts, so it opens already going"},
    {"timeScale", Place::Effect, Kind::Number, 0, 100, "1", "", "speed of the effect's clock: 0.5 plays it in slow motion"},
    {"emitters", Place::Effect, Kind::Emitters, 1, 16, "", "", "1 to 16 emitters, each drawn over the one before (required)"},

    {"name", Place::Emitter, Kind::Text, 1, 64, "", "", "what the emitter is called in an editor's list; none: its number"},
    {"image", Place::Emitter, Kind::Image, 1, 1024, "", "", "PNG path relative to the effect file; none: a soft round dot"},
    {"frames", Place::Emitter, Kind::Whole, 1, 256, "1", "", "the image is a strip of this many equal frames side by side"},
    {"frameRate", Place::Emitter, Kind::Number, 0, 1000, "0", "", "strip frames per second, round and round; 0: the strip once over the life"},
    {"randomFrame", Place::Emitter, Kind::Flag, 0, 1, "false", "", "each particle starts at a random frame of the strip"},
    {"blend", Place::Emitter, Kind::Choice, 0, 0, "\"alpha\"", "alpha|add", "alpha blending, or adding light (sparks, flashes)"},
    {"burst", Place::Emitter, Kind::Whole, 0, 8000, "0", "", "particles born at once when the emitter starts (or each time it is triggered)"},
    {"rate", Place::Emitter, Kind::Number, 0, 60000, "0", "", "particles born per second while the emitter emits"},
    {"delay", Place::Emitter, Kind::Number, 0, 600, "0", "", "seconds from the effect's start to the emitter's, at most the duration"},
    {"emitFor", Place::Emitter, Kind::Number, 0, 600, "", "", "seconds the rate runs for; none: to the end of the duration"},
    {"maxParticles", Place::Emitter, Kind::Whole, 1, 8000, "8000", "", "most of this emitter's particles alive at once; births past it are skipped"},
    {"lifetime", Place::Emitter, Kind::Range, 0.001, 60, "", "", "seconds each particle lives (required)"},
    {"shape", Place::Emitter, Kind::Choice, 0, 0, "\"point\"", "point|rectangle|ellipse|ring|line|edge", "where particles are born: the point, inside a rectangle or ellipse, on a ring, a line or a rectangle's edge"},
    {"shapeWidth", Place::Emitter, Kind::Number, 0, 10000, "0", "", "width of the shape in pixels (a line's length)"},
    {"shapeHeight", Place::Emitter, Kind::Number, 0, 10000, "0", "", "height of the shape in pixels"},
    {"shapeAngle", Place::Emitter, Kind::Number, -36000, 36000, "0", "", "degrees the shape is turned clockwise"},
    {"space", Place::Emitter, Kind::Choice, 0, 0, "\"local\"", "local|world", "local: particles move with the effect; world: they stay where they were born"},
    {"speed", Place::Emitter, Kind::Range, -100000, 100000, "0", "", "start speed, pixels per second"},
    {"speedCurve", Place::Emitter, Kind::Curve, 0, 100, "1", "", "factor on the speed over the life"},
    {"direction", Place::Emitter, Kind::Range, -36000, 36000, "[0, 360]", "", "start direction, degrees clockwise from the right"},
    {"radius", Place::Emitter, Kind::Range, 0, 10000, "0", "", "start distance from the birth place, along the direction"},
    {"gravity", Place::Emitter, Kind::Number, -100000, 100000, "0", "", "downward acceleration, pixels per second per second"},
    {"accelerationX", Place::Emitter, Kind::Number, -100000, 100000, "0", "", "rightward acceleration, pixels per second per second"},
    {"accelerationY", Place::Emitter, Kind::Number, -100000, 100000, "0", "", "downward acceleration added to the gravity"},
    {"radialAcceleration", Place::Emitter, Kind::Range, -100000, 100000, "0", "", "acceleration away from the effect's position (negative pulls in)"},
    {"tangentialAcceleration", Place::Emitter, Kind::Range, -100000, 100000, "0", "", "acceleration clockwise round the effect's position"},
    {"drag", Place::Emitter, Kind::Number, 0, 100, "0", "", "speed is multiplied by e^(-drag) every second"},
    {"turbulence", Place::Emitter, Kind::Number, 0, 100000, "0", "", "strength of a smooth random push that swirls the particles, pixels per second per second"},
    {"turbulenceScale", Place::Emitter, Kind::Number, 1, 10000, "100", "", "size of the turbulence's swirls in pixels"},
    {"turbulenceSpeed", Place::Emitter, Kind::Number, 0, 100, "1", "", "how fast the swirls change, times a second; 0 holds them still"},
    {"ground", Place::Emitter, Kind::Choice, 0, 0, "\"none\"", "none|line|rectangle", "what particles hit: nothing, a level line groundY below the position, or a solid rectangle"},
    {"groundX", Place::Emitter, Kind::Number, -10000, 10000, "0", "", "the rectangle's centre, pixels right of the effect's position"},
    {"groundY", Place::Emitter, Kind::Number, -10000, 10000, "0", "", "the line, or the rectangle's centre, pixels below the effect's position"},
    {"groundWidth", Place::Emitter, Kind::Number, 0, 10000, "0", "", "the rectangle's width in pixels"},
    {"groundHeight", Place::Emitter, Kind::Number, 0, 10000, "0", "", "the rectangle's height in pixels"},
    {"groundHit", Place::Emitter, Kind::Choice, 0, 0, "\"die\"", "die|bounce", "a particle that hits the ground dies there (firing onDeath there) or bounces off it"},
    {"bounce", Place::Emitter, Kind::Number, 0, 1, "0.5", "", "share of the speed a particle keeps when it bounces off the ground"},
    {"startSize", Place::Emitter, Kind::Range, 0, 4096, "16", "", "width in pixels at birth; the height keeps the image's shape"},
    {"endSize", Place::Emitter, Kind::Range, 0, 4096, "", "", "width at death, reached evenly; none: the start size"},
    {"sizeCurve", Place::Emitter, Kind::Curve, 0, 100, "1", "", "factor on the size over the life"},
    {"angle", Place::Emitter, Kind::Range, -36000, 36000, "0", "", "turn at birth, degrees clockwise"},
    {"spin", Place::Emitter, Kind::Range, -360000, 360000, "0", "", "turn per second, degrees"},
    {"align", Place::Emitter, Kind::Flag, 0, 1, "false", "", "turn each particle to its direction of travel; angle and spin add to it"},
    {"stretch", Place::Emitter, Kind::Number, 0, 10, "0", "", "drawn longer along its travel by the way it goes in this many seconds (rain, sparks)"},
    {"colour", Place::Emitter, Kind::ColourCurve, 0, 1, "\"#ffffff\"", "", "colour over the life"},
    {"alpha", Place::Emitter, Kind::Curve, 0, 1, "1", "", "opacity over the life"},
    {"palette", Place::Emitter, Kind::Colours, 1, 16, "", "", "one colour drawn per particle, multiplying the colour; none: white"},
    {"hueVariation", Place::Emitter, Kind::Number, 0, 180, "0", "", "each particle's hue turned by up to this many degrees either way"},
    {"brightnessVariation", Place::Emitter, Kind::Number, 0, 1, "0", "", "each particle's brightness multiplied by 1 plus or minus up to this"},
    {"onBirth", Place::Emitter, Kind::EmitterNumbers, 1, 16, "", "", "number (or list of numbers) of other emitters that burst where each particle is born"},
    {"onDeath", Place::Emitter, Kind::EmitterNumbers, 1, 16, "", "", "number (or list of numbers) of other emitters that burst where each particle dies"},
};

// A walk of the table: some sixty keys, looked up once per key of a file.
const EffectKey* FindEffectKey(EffectKeyPlace place, const std::string& name) {
    // The match is exact and case matters, so "Burst" is not found here though ClosestEffectKey
    // would offer "burst" for it. The returned pointer refers to an element of the constant table,
    // so it stays valid while the table exists and must not be freed.
    for (const EffectKey& key : effectKeys)
        if (key.place == place && name == key.name) return &key;
    // Null is the ordinary answer for an unknown name, or for a name that belongs to the other
    // place; test for it before use.
    return nullptr;
}

// Edits (insert, delete, change, swap of neighbours) between two words, ignoring case.
static size_t EditDistance(const std::string& a, const std::string& b) {
    // tolower is undefined for negative values other than EOF, and a plain char holding a UTF-8
    // byte can be negative, hence the casts.
    auto same = [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); };
    // cost[i][j] is the fewest edits that turn the first i characters of a into the first j of b.
    // The extra row and column stand for the empty prefix.
    std::vector<std::vector<size_t>> cost(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Reaching an empty word from i characters takes i deletions.
    for (size_t i = 0; i <= a.size(); ++i) cost[i][0] = i;
    // Likewise, building j characters from nothing takes j insertions. These borders also make the
    // result right when either word is empty.
    for (size_t j = 0; j <= b.size(); ++j) cost[0][j] = j;
    // Rows go top down and cells left to right, so the neighbours each cell reads are already
    // final.
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            // The three candidates are dropping a's character, inserting b's, and pairing the two,
            // which is free when they match and costs 1 when they differ.
            cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // A swap counts as one edit instead of two: for "rtae" against "rate", cell (3, 3)
            // becomes cost[1][1] + 1 = 1. The tests on i and j come first because the indices are
            // unsigned and would wrap below zero. A swapped pair cannot be edited again, so "ca"
            // to "abc" costs 3.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
        }
    return cost[a.size()][b.size()];
}

// Close enough: a third of the known name's letters at most, so "sped" finds "speed" but "x"
// finds nothing. Very long names are not compared (they are no one's typing).
std::string ClosestEffectKey(EffectKeyPlace place, const std::string& name) {
    // The cap loses no suggestion. The longest key has 22 letters and so allows 7 edits, while a
    // name over 64 bytes is more than 40 insertions or deletions away from it; only the work of
    // filling large tables is saved.
    constexpr size_t longestCompared = 64;
    if (name.size() > longestCompared) return "";
    std::string best;
    // Starting at the largest value lets the first key that passes the closeness test win.
    size_t bestDistance = SIZE_MAX;
    for (const EffectKey& key : effectKeys) {
        // Keys of the other place would be wrong advice: "seed" written in an emitter is answered
        // with "speed", one insertion away, not with the effect's own "seed".
        if (key.place != place) continue;
        size_t distance = EditDistance(name, key.name);
        // For "speed", one edit passes (3 <= 5) and two fail (6 > 5). An empty name is as far from
        // a key as the key is long, so it never passes. The strict comparison keeps the earlier
        // table entry on a tie.
        if (distance < bestDistance && distance * 3 <= std::strlen(key.name)) {
            best = key.name;
            bestDistance = distance;
        }
    }
    // Still empty if no key passed.
    return best;
}

// The '|'-separated words of the key's choices.
std::vector<std::string> EffectKeyChoices(const EffectKey& key) {
    std::vector<std::string> words;
    std::string text = key.choices;
    // Empty choices, as on keys of other kinds, skip the loop and give an empty list. The test is
    // "less than" because start ends one past the text's size after the last word.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('|', start);
        // The last word has no bar after it. Left as npos, end + 1 would wrap to 0 and the loop
        // would start over without end.
        if (end == std::string::npos) end = text.size();
        // With "alpha|add", the first pass takes 5 characters from 0, the second 3 from 6, and
        // start then becomes 10, past the size of 9.
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}
