/*
 * Turns a picture reference into a picture on demand, and into and out of a short text such as
 * "Pawn:3:1". Parse and ToText share the kNames table, so a text written by one can be read by the
 * other. get() hands the one or two numbers to the matching Art function.
 */
#include "economy/PictureRef.h"

#include <array>
#include <charconv>
#include <string_view>

#include "art/Art.h"

namespace {

struct KindName {
    PictureRef::Kind kind;
    std::string_view name;
    // How many numbers follow the name in the text, 1 or 2.
    int args;
};

// None and Held have no row, so ToText gives an empty string for them. A new kind needs a row
// here, a larger array size and a case in get().
constexpr std::array<KindName, 12> kNames{{
    {PictureRef::Kind::DiceFace, "DiceFace", 2},
    {PictureRef::Kind::DiceRoll, "DiceRoll", 2},
    {PictureRef::Kind::DiceIcon, "DiceIcon", 1},
    {PictureRef::Kind::Pawn, "Pawn", 2},
    {PictureRef::Kind::PawnIcon, "PawnIcon", 1},
    {PictureRef::Kind::Avatar, "Avatar", 1},
    {PictureRef::Kind::BotAvatar, "BotAvatar", 1},
    {PictureRef::Kind::Frame, "Frame", 1},
    {PictureRef::Kind::ChestIcon, "ChestIcon", 1},
    {PictureRef::Kind::ChestFrame, "ChestFrame", 2},
    {PictureRef::Kind::TierEmblem, "TierEmblem", 1},
    {PictureRef::Kind::Emoji, "Emoji", 1},
}};

// The whole text must be one number: "12x" and "" both fail.
bool parseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

}  // namespace

engine::PicturePtr PictureRef::get() const {
    switch (kind_) {
        case Kind::None: return nullptr;
        case Kind::Held: return held_;
        case Kind::DiceFace: return Art::DiceFace(a_, b_);
        case Kind::DiceRoll: return Art::DiceRollFrame(a_, b_);
        case Kind::DiceIcon: return Art::DiceIcon(a_);
        case Kind::Pawn: return Art::Pawn(a_, b_);
        case Kind::PawnIcon: return Art::PawnIcon(a_);
        case Kind::Avatar: return Art::Avatar(a_);
        case Kind::BotAvatar: return Art::BotAvatar(a_);
        case Kind::Frame: return Art::Frame(a_);
        case Kind::ChestIcon: return Art::ChestIcon(a_);
        case Kind::ChestFrame: return Art::ChestFrame(a_, b_);
        case Kind::TierEmblem: return Art::TierEmblem(a_);
        case Kind::Emoji: return Art::Emoji(a_);
    }
    return nullptr;
}

PictureRef PictureRef::Parse(const std::string& text) {
    std::string_view s = text;
    const size_t c1 = s.find(':');
    if (c1 == std::string_view::npos) return {};
    const std::string_view name = s.substr(0, c1);
    std::string_view rest = s.substr(c1 + 1);
    for (const auto& k : kNames) {
        if (k.name != name) continue;
        int a = 0, b = 0;
        if (k.args == 1) {
            // Here `rest` must be a single number, so "Avatar:3:1" gives an empty reference.
            if (!parseInt(rest, a)) return {};
        } else {
            const size_t c2 = rest.find(':');
            // "Pawn:3:1" leaves "3:1" as `rest`, which splits into a = 3 and b = 1.
            if (c2 == std::string_view::npos || !parseInt(rest.substr(0, c2), a) || !parseInt(rest.substr(c2 + 1), b)) return {};
        }
        return PictureRef(k.kind, a, b);
    }
    return {};
}

std::string PictureRef::ToText() const {
    for (const auto& k : kNames) {
        if (k.kind != kind_) continue;
        std::string out = std::string(k.name) + ":" + std::to_string(a_);
        if (k.args == 2) out += ":" + std::to_string(b_);
        return out;
    }
    return {};
}
