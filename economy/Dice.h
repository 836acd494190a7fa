#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "economy/PictureRef.h"

// Rarity class of a dice design (the pawn classes share the values).
enum class DiceType : int32_t { Classic = 0, Palladium = 1, Silver = 2, Gold = 3, Ruthenium = 4, Iridium = 5, Platinum = 6, Rhodium = 7 };

// One face of a dice design.
struct DiceSide {
    PictureRef mValueSprite;  // the face showing its value
    PictureRef mAnimSprite;   // the face while rolling
    int mValue = 1;
    int Probability = 100;    // 0..100, shown as a bar on the information panels
};

// One dice design of the catalogue, and the player's entry for it.
struct Dice {
    int id = 0;
    std::string mName;
    DiceType mType = DiceType::Classic;
    PictureRef mIcon;
    int mPiecesCount = 0;  // pieces collected
    int mPieces = 6;       // pieces of one complete design
    float mBooster = 0.15f;
    std::vector<DiceSide> mSides;

    // Complete sets held (0 for a design authored with no pieces).
    int mCount() const { return mPieces > 0 ? mPiecesCount / mPieces : 0; }
    bool IsRevealed() const { return mCount() > 0; }
    bool isLocked() const { return mCount() <= 0; }
    // The design is the player's dice in use.
    bool InUse() const;
    // Coins per spare piece.
    int mPiecesPrice() const { return static_cast<int>(mType) * 5 + 50; }

    // Fills the face, roll and icon pictures of design `id` (drawn on first use).
    void AttachPictures();
};
