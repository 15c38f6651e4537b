// SPDX-License-Identifier: Zlib
// effects/keys.h - every key an effect file may hold, in one table: its name, where it goes (the
// effect or an emitter), its kind, its range, its default and one line of help. The parser takes
// names, kinds and ranges from here, the writer its defaults, and an editor can walk it to offer
// a control per key. docs/effects.md is the long form of the same table.
#pragma once
#include <string>
#include <vector>

enum class EffectKeyPlace {
    Effect,                                 // the file's top-level object
    Emitter,                                // each object of "emitters"
};

enum class EffectKeyKind {
    Number,                                 // a number within [low, high]
    Whole,                                  // a whole number within [low, high]
    Range,                                  // a number or [low, high], drawn per particle
    Flag,                                   // true or false
    Choice,                                 // one of the words in choices
    Image,                                  // a PNG path relative to the effect file
    Colours,                                // "#RRGGBB" or a list of them (drawn per particle)
    ColourCurve,                            // "#RRGGBB", or keys over the life: bare or {at, value, ease}
    Curve,                                  // a number, or keys over the life: bare or {at, value, ease}
    Text,                                   // a string of low to high bytes on one line
    EmitterNumbers,                         // 1-based number of another emitter of the same effect, or a list of them
    Emitters,                               // the list of emitter objects
};

struct EffectKey {
    const char* name;                       // as written in the file
    EffectKeyPlace place;
    EffectKeyKind kind;
    double low;                             // numbers, ranges and curve values stay within [low, high]
    double high;
    const char* byDefault;                  // the value when absent, as JSON text; "" when required or none
    const char* choices;                    // Choice: the words, separated by '|'; otherwise ""
    const char* help;                       // one line for a reader or an editor's tooltip
};

// Every key, the effect's first, then the emitter's in the order the writer puts them.
extern const std::vector<EffectKey> effectKeys;

// The key of that name at that place; null when there is none.
const EffectKey* FindEffectKey(EffectKeyPlace place, const std::string& name);
// The known key at that place closest to a misspelt name, or "" when none is close enough.
std::string ClosestEffectKey(EffectKeyPlace place, const std::string& name);
// The words of a Choice key, in the table's order.
std::vector<std::string> EffectKeyChoices(const EffectKey& key);

// Easings a curve key may give the stretch from itself to the next key.
constexpr const char* effectEasings = "linear|in|out|inOut|step";
