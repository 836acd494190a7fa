/*
 * Finds the pictures of a pawn design and tells whether the player has selected it.
 */
#include "economy/Pawn.h"

#include "economy/PlayerData.h"
#include "economy/Profile.h"

engine::PicturePtr Pawn::getSprite(int color) const {
    if (color < 0 || color >= static_cast<int>(mColors.size())) return nullptr;
    return mColors[static_cast<size_t>(color)].get();
}

bool Pawn::InUse() const {
    // Without a profile the stored selection decides.
    const auto profile = ProfileStore();
    return id == (profile ? profile->PawnIndex() : PlayerData::StoredInt("PLAYER_PAWN", 0));
}

void Pawn::AttachPictures() {
    mIcon = PictureRef(PictureRef::Kind::PawnIcon, id);
    // Cleared first, so a repeated call still leaves four colours.
    mColors.clear();
    for (int c = 0; c < 4; ++c) mColors.emplace_back(PictureRef::Kind::Pawn, id, c);
}
