#pragma once
#include <memory>
#include <string>

#include "engine/Picture.h"

// A catalogue picture named by what it shows; it is drawn (by Art) the first
// time somebody asks for it, so loading the catalogues costs nothing. It can
// also hold a ready picture. Converts to engine::PicturePtr wherever one is
// expected.
class PictureRef {
public:
    enum class Kind { None, Held, DiceFace, DiceRoll, DiceIcon, Pawn, PawnIcon, Avatar, BotAvatar, Frame, ChestIcon, ChestFrame, TierEmblem, Emoji };

    PictureRef() = default;
    PictureRef(engine::PicturePtr p) : kind_(p ? Kind::Held : Kind::None), held_(std::move(p)) {}
    PictureRef(Kind k, int a, int b = 0) : kind_(k), a_(a), b_(b) {}

    engine::PicturePtr get() const;
    operator engine::PicturePtr() const { return get(); }
    engine::Picture* operator->() const { return get().get(); }
    explicit operator bool() const { return get() != nullptr; }

    Kind kind() const { return kind_; }
    // Text form used by the configuration asset: "DiceFace:3:1", "Avatar:7";
    // unknown text gives no picture.
    static PictureRef Parse(const std::string& text);
    std::string ToText() const;
    bool operator==(const PictureRef& o) const { return kind_ == o.kind_ && a_ == o.a_ && b_ == o.b_ && held_ == o.held_; }

private:
    Kind kind_ = Kind::None;
    int a_ = 0, b_ = 0;
    engine::PicturePtr held_;
};
