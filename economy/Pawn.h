#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "economy/PictureRef.h"

enum class PawnType : int32_t { Classic = 0, Palladium = 1, Silver = 2, Gold = 3, Ruthenium = 4, Iridium = 5, Platinum = 6, Rhodium = 7 };

// One pawn design of the catalogue, and the player's entry for it.
struct Pawn {
    int id = 0;
    std::string mName;
    PawnType mType = PawnType::Classic;
    PictureRef mIcon;
    std::vector<PictureRef> mColors;  // by seat colour number (0 yellow, 1 blue, 2 red, 3 green)
    int mPiecesCount = 0;
    int mPieces = 4;
    int mColor = 0;

    // The pawn picture of a seat colour; none for a colour the design lacks.
    engine::PicturePtr getSprite(int color) const;

    int mCount() const { return mPieces > 0 ? mPiecesCount / mPieces : 0; }
    bool IsRevealed() const { return mCount() > 0; }
    bool isLocked() const { return mCount() <= 0; }
    bool InUse() const;
    int mPiecesPrice() const { return static_cast<int>(mType) * 5 + 30; }

    // Fills the icon and colour pictures of design `id`.
    void AttachPictures();
};
