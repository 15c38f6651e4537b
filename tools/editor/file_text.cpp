// SPDX-License-Identifier: Zlib
// file_text.cpp - the text a save writes: the file as its author wrote it, with only the values
// that were edited written anew. Keys keep their order and their spacing, values that did not
// change keep their bytes, a key added goes where the key table puts it among its neighbours, and
// numbers are written as plain decimals with the fewest digits that read back the same.
#include "tools/editor/editor.h"
#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

struct Member;

// One value of the text: its bytes, and an object's members or an array's elements in order.
struct Span {
    size_t begin = 0, end = 0;
    std::vector<Member> members;
};

struct Member {
    size_t begin = 0, keyEnd = 0;       // where the member starts; after its key (arrays: the same)
    std::string key;
    Span value;
};

size_t SkipSpace(const std::string& text, size_t at) {
    while (at < text.size() && text[at] != '\0' && std::strchr(" \t\r\n", text[at])) ++at;
    return at;
}

// Past the closing quote of the string starting at the opening one.
size_t StringEnd(const std::string& text, size_t at) {
    for (++at; text[at] != '"'; ++at)
        if (text[at] == '\\') ++at;
    return at + 1;
}

// The value starting at at; the text is valid JSON.
Span Scan(const std::string& text, size_t at) {
    Span span;
    span.begin = at;
    char opening = text[at];
    if (opening == '{' || opening == '[') {
        char closing = opening == '{' ? '}' : ']';
        at = SkipSpace(text, at + 1);
        while (text[at] != closing) {
            Member member;
            member.begin = member.keyEnd = at;
            if (opening == '{') {
                member.keyEnd = StringEnd(text, at);
                member.key = json::parse(text.substr(at, member.keyEnd - at)).get<std::string>();
                at = SkipSpace(text, SkipSpace(text, member.keyEnd) + 1);   // past the colon
            }
            member.value = Scan(text, at);
            at = SkipSpace(text, member.value.end);
            if (text[at] == ',') at = SkipSpace(text, at + 1);
            span.members.push_back(std::move(member));
        }
        span.end = at + 1;
    } else if (opening == '"') {
        span.end = StringEnd(text, at);
    } else {
        while (at < text.size() && !std::strchr(",]} \t\r\n", text[at])) ++at;
        span.end = at;
    }
    return span;
}

std::string Bytes(const std::string& text, size_t begin, size_t end) { return text.substr(begin, end - begin); }

// Where a fresh object's key goes: the key table's order, then a curve key's at, value, ease.
size_t KeyRank(const std::string& name) {
    for (size_t i = 0; i < effectKeys.size(); ++i)
        if (name == effectKeys[i].name) return i;
    static const char* curveKeyOrder[] = {"at", "value", "ease"};
    for (size_t i = 0; i < std::size(curveKeyOrder); ++i)
        if (name == curveKeyOrder[i]) return effectKeys.size() + i;
    return effectKeys.size() + std::size(curveKeyOrder);
}

// How many of two objects' keys hold the same value: which old element a changed one was.
size_t Likeness(const json& a, const json& b) {
    if (!a.is_object() || !b.is_object()) return a.type() == b.type() ? 1 : 0;
    size_t same = 0;
    for (auto& [name, value] : a.items())
        if (b.contains(name) && b[name] == value) ++same;
    return same;
}

std::string Patched(const std::string& text, const Span& span, const json& edited);

// A member or element as it goes out: its text, after the separator that came before it in the
// file (so a line break stays with the line it starts); none for one that was first or is new.
struct Piece {
    std::string lead, body;
    bool hasLead = false;
};

// The separator between the file's members i - 1 and i.
std::string Separator(const std::string& text, const Span& span, size_t i) {
    return Bytes(text, span.members[i - 1].value.end, span.members[i].begin);
}

// Pieces between the old opening and closing; a piece without a separator of its own takes the
// file's first one.
std::string Laid(const std::string& text, const Span& span, const std::vector<Piece>& pieces) {
    if (pieces.empty()) return Bytes(text, span.begin, span.begin + 1) + Bytes(text, span.end - 1, span.end);
    const std::vector<Member>& old = span.members;
    std::string opening = Bytes(text, span.begin, old.front().begin);
    std::string plain = old.size() > 1 ? Separator(text, span, 1) : opening.size() > 1 ? "," + opening.substr(1) : ", ";
    std::string laid = opening + pieces[0].body;
    for (size_t i = 1; i < pieces.size(); ++i) laid += (pieces[i].hasLead ? pieces[i].lead : plain) + pieces[i].body;
    return laid + Bytes(text, old.back().value.end, span.end);
}

// Members in the file's order, a removed one left out with the separator before it; an added one
// goes before the first member the key table puts after it, on a line like that one's.
std::string PatchedObject(const std::string& text, const Span& span, const json& edited) {
    std::vector<Piece> pieces;
    std::vector<size_t> ranks;
    for (size_t i = 0; i < span.members.size(); ++i) {
        const Member& member = span.members[i];
        auto found = edited.find(member.key);
        if (found == edited.end()) continue;
        // A key written twice means its last value; the earlier one stays as it was.
        bool last = std::none_of(span.members.begin() + static_cast<long>(i) + 1, span.members.end(),
                                 [&](const Member& other) { return other.key == member.key; });
        Piece piece;
        piece.hasLead = i > 0;
        if (i > 0) piece.lead = Separator(text, span, i);
        piece.body = last ? Bytes(text, member.begin, member.value.begin) + Patched(text, member.value, *found)
                          : Bytes(text, member.begin, member.value.end);
        pieces.push_back(piece);
        ranks.push_back(KeyRank(member.key));
    }
    const Member& first = span.members.front();
    std::string colon = Bytes(text, first.keyEnd, first.value.begin);
    for (auto& [name, value] : edited.items()) {
        bool known = std::any_of(span.members.begin(), span.members.end(), [&](const Member& m) { return m.key == name; });
        if (known) continue;
        size_t rank = KeyRank(name);
        size_t at = static_cast<size_t>(std::find_if(ranks.begin(), ranks.end(), [&](size_t r) { return r > rank; }) - ranks.begin());
        Piece piece;
        piece.body = json(name).dump() + colon + JsonText(value);
        const Piece* like = at < pieces.size() ? &pieces[at] : pieces.empty() ? nullptr : &pieces.back();
        if (like != nullptr) piece.lead = like->lead, piece.hasLead = like->hasLead;
        pieces.insert(pieces.begin() + static_cast<long>(at), piece);
        ranks.insert(ranks.begin() + static_cast<long>(at), rank);
    }
    if (!pieces.empty()) pieces[0].hasLead = false;
    return Laid(text, span, pieces);
}

// An element equal to an old one keeps its bytes; a changed one is patched from the old one it
// most resembles (its own place first), so an emitter moved or copied keeps its layout.
std::string PatchedArray(const std::string& text, const Span& span, const json& edited) {
    std::vector<json> old;
    for (const Member& member : span.members) old.push_back(json::parse(Bytes(text, member.value.begin, member.value.end)));
    std::vector<bool> used(old.size(), false);
    std::vector<Piece> pieces(edited.size());
    std::vector<bool> done(edited.size(), false);
    for (size_t i = 1; i < edited.size() && i < old.size(); ++i) pieces[i].lead = Separator(text, span, i), pieces[i].hasLead = true;
    for (size_t i = 0; i < edited.size(); ++i) {
        size_t match = i < old.size() && !used[i] && old[i] == edited[i] ? i : old.size();
        for (size_t k = 0; match == old.size() && k < old.size(); ++k)
            if (!used[k] && old[k] == edited[i]) match = k;
        if (match == old.size()) continue;
        used[match] = done[i] = true;
        pieces[i].body = Bytes(text, span.members[match].value.begin, span.members[match].value.end);
    }
    for (size_t i = 0; i < edited.size(); ++i) {
        if (done[i]) continue;
        auto score = [&](size_t k) { return std::tuple(Likeness(old[k], edited[i]), !used[k], k == i); };
        size_t best = old.size();
        for (size_t k = 0; k < old.size(); ++k)
            if (old[k].type() == edited[i].type() && (best == old.size() || score(k) > score(best))) best = k;
        if (best == old.size()) {
            pieces[i].body = JsonText(edited[i]);
            continue;
        }
        used[best] = true;
        pieces[i].body = Patched(text, span.members[best].value, edited[i]);
    }
    return Laid(text, span, pieces);
}

// The old bytes when the value is unchanged; a container patched member by member; else anew.
std::string Patched(const std::string& text, const Span& span, const json& edited) {
    std::string bytes = Bytes(text, span.begin, span.end);
    json old = json::parse(bytes);
    if (old == edited) return bytes;
    if (span.members.empty() || old.type() != edited.type()) return JsonText(edited);
    return edited.is_object() ? PatchedObject(text, span, edited) : PatchedArray(text, span, edited);
}

}  // namespace

// On one line, as the format's writer spells values: "[28, 40]", {"at": 0.25, "value": 1}.
std::string JsonText(const json& value) {
    if (value.is_number_float()) return EffectNumberText(value.get<float>());
    if (value.is_array()) {
        std::string text = "[";
        for (size_t i = 0; i < value.size(); ++i) text += (i == 0 ? "" : ", ") + JsonText(value[i]);
        return text + "]";
    }
    if (value.is_object()) {
        std::vector<std::string> names;
        for (auto& [name, member] : value.items()) names.push_back(name);
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return KeyRank(a) < KeyRank(b); });
        std::string text = "{";
        for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + json(names[i]).dump() + ": " + JsonText(value[names[i]]);
        return text + "}";
    }
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string KeptText(const std::string& text, const json& edited) {
    json old = json::parse(text, nullptr, false);
    if (old.is_discarded()) return JsonText(edited) + "\n";
    size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;      // a byte-order mark, kept
    Span root = Scan(text, SkipSpace(text, begin));
    return Bytes(text, 0, root.begin) + Patched(text, root, edited) + Bytes(text, root.end, text.size());
}
