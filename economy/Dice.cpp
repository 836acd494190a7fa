/*
 * Compares a dice design with the player's choice and assigns its icon and face picture
 * references.
 */
#include "economy/Dice.h"

#include "art/Art.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"

bool Dice::InUse() const {
    const auto profile = ProfileStore();
    // Without a profile object, the stored index decides.
    return id == (profile ? profile->DiceIndex() : PlayerData::StoredInt("PLAYER_DICE", 0));
}

void Dice::AttachPictures() {
    mIcon = PictureRef(PictureRef::Kind::DiceIcon, id);
    for (size_t i = 0; i < mSides.size(); ++i) {
        mSides[i].mValueSprite = PictureRef(PictureRef::Kind::DiceFace, id, mSides[i].mValue);
        // Roll frames repeat when a design has more sides than kDiceRollFrames.
        mSides[i].mAnimSprite = PictureRef(PictureRef::Kind::DiceRoll, id, static_cast<int>(i % Art::kDiceRollFrames));
    }
}
