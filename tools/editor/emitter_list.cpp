// SPDX-License-Identifier: Zlib
// emitter_list.cpp - adding, copying, removing and moving emitters in an effect's JSON. Emitters
// name each other by 1-based number (onBirth, onDeath: the table's EmitterNumbers keys), so each
// change renumbers those pointers (a number or a list of them) to follow their emitters, and drops
// those left pointing nowhere.
#include "tools/editor/editor.h"
#include <algorithm>

// Puts the emitters in a new order, given as old positions (-1 for a new one: taken from extras
// in turn), and renumbers the pointers between them.
static void Reorder(json& effect, const std::vector<int>& order, std::vector<json> extras) {
    json& emitters = effect["emitters"];
    std::vector<int> newNumber(emitters.size(), 0);     // 1-based; 0 for an emitter left out
    json reordered = json::array();
    size_t nextExtra = 0;
    for (size_t place = 0; place < order.size(); ++place) {
        if (order[place] < 0) {
            reordered.push_back(extras[nextExtra++]);
            continue;
        }
        reordered.push_back(emitters[order[place]]);
        if (newNumber[order[place]] == 0) newNumber[order[place]] = static_cast<int>(place) + 1;
    }
    for (json& emitter : reordered) {
        if (!emitter.is_object()) continue;
        for (const EffectKey& key : effectKeys) {
            if (key.place != EffectKeyPlace::Emitter || key.kind != EffectKeyKind::EmitterNumbers) continue;
            auto found = emitter.find(key.name);
            if (found == emitter.end() || !(found->is_number_integer() || found->is_array())) continue;
            auto renumbered = [&](const json& number) {
                int old = number.is_number_integer() ? number.get<int>() : 0;
                return old >= 1 && old <= static_cast<int>(newNumber.size()) ? newNumber[old - 1] : 0;
            };
            json kept = json::array();
            for (const json& number : found->is_array() ? *found : json::array({*found}))
                if (renumbered(number) != 0) kept.push_back(renumbered(number));
            if (kept.empty()) emitter.erase(key.name);
            else *found = found->is_array() ? kept : kept[0];
        }
    }
    emitters = reordered;
}

// The identity order of an effect's emitters.
static std::vector<int> Order(const json& effect) {
    std::vector<int> order(effect["emitters"].size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    return order;
}

void AddEmitter(json& effect) {
    if (!effect.contains("emitters") || !effect["emitters"].is_array()) effect["emitters"] = json::array();
    effect["emitters"].push_back({{"burst", 30}, {"lifetime", json::array({0.5, 1.0})},
                                  {"speed", json::array({100, 300})}});
}

// The copy points where its original points; both are renumbered alike, being the same old JSON.
void DuplicateEmitter(json& effect, size_t index) {
    std::vector<int> order = Order(effect);
    if (index >= order.size()) return;
    json copy = effect["emitters"][index];
    order.insert(order.begin() + static_cast<long>(index) + 1, -1);
    Reorder(effect, order, {copy});
}

void RemoveEmitter(json& effect, size_t index) {
    std::vector<int> order = Order(effect);
    if (index >= order.size()) return;
    order.erase(order.begin() + static_cast<long>(index));
    Reorder(effect, order, {});
}

// The emitter at from ends up at to; the ones between shift by one.
void MoveEmitter(json& effect, size_t from, size_t to) {
    std::vector<int> order = Order(effect);
    if (from >= order.size() || to >= order.size() || from == to) return;
    int moved = order[from];
    order.erase(order.begin() + static_cast<long>(from));
    order.insert(order.begin() + static_cast<long>(to), moved);
    Reorder(effect, order, {});
}

json DefaultOf(const EffectKey& key) {
    if (key.byDefault[0] == '\0') return nullptr;
    return json::parse(key.byDefault, nullptr, false);
}
