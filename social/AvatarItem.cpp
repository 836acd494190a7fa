/*
 * Draws one avatar card from the player's profile and turns a tap into a change of avatar or a
 * request to unlock it. Create builds the child images before its first OnUpdate, which fills in
 * the lock, the marker and the frame. A tap writes the profile first and raises the two update
 * events after it, so their listeners can read the new choice.
 */
#include "social/AvatarItem.h"

#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "framework/Events.h"
#include "social/CollectionCard.h"

using namespace engine;

void AvatarItem::OnUpdate() {
    auto& profile = Profile();
    const int inUse = profile.AvatarIndex();
    // An id with no entry in the profile keeps its last lock state, which starts as locked.
    for (const UserAvatar& a : profile.userAvatars)
        if (a.id == mId) {
            isLocked = a.isLocked;
            break;
        }
    isSelected = mId == inUse;
    if (lockObj) lockObj->setActive(isLocked);
    if (selectorObj) selectorObj->setActive(isSelected);
    if (frameImg) frameImg->picture = StaticDataController::Instance()->mConfig.GetFrame(profile.AvatarFrameIndex());
}

void AvatarItem::OnClick() {
    if (isLocked) {
        // The leading 0 stands for an avatar; a frame card sends 1 here.
        Events::RequestItemLocked.Call(0, mId, mPrice);
        return;
    }
    if (isSelected) return;
    Profile().AvatarIndex(mId);
    Events::RequestProfileUpdateUI.Call();
    Events::RequestUpdateUI.Call();
}

AvatarItem* AvatarItem::Create(Node* parent, int id, int price) {
    auto* item = parent->make<AvatarItem>();
    item->name = "Avatar_" + std::to_string(id);
    item->mId = id;
    item->mPrice = price;
    const Config& cfg = StaticDataController::Instance()->mConfig;
    item->avatarImg = item->make<Image>("Avatar", cfg.GetAvatar(id), Vec2{92, 92});
    item->frameImg = item->make<Image>("Frame", nullptr, Vec2{122, 122});
    CollectionCard::Build(item, item->lockObj, item->selectorObj);
    item->addListener([item] { item->OnClick(); });
    item->OnUpdate();
    return item;
}
