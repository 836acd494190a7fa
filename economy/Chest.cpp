/*
 * Derives a chest's picture references from its kind; both frame lists are emptied first, so a
 * repeated call leaves no doubled frames.
 */
#include "economy/Chest.h"

#include "art/Art.h"

void Chest::AttachPictures() {
    mIcon = PictureRef(PictureRef::Kind::ChestIcon, mType);
    mOpenAnimation.clear();
    mCloseAnimation.clear();
    for (int f = 0; f < Art::kChestFrames; ++f) mOpenAnimation.emplace_back(PictureRef::Kind::ChestFrame, mType, f);
    for (int f = Art::kChestFrames - 1; f >= 0; --f) mCloseAnimation.emplace_back(PictureRef::Kind::ChestFrame, mType, f);
}
