/*
 * Draws one frame card from the player's profile and lets a tap select the frame or ask to unlock
 * it. Create builds the parts and then calls OnUpdate, which reads the lock state and the frame in
 * use. OnClick changes only the profile and raises events; the card's own marker moves at the next
 * OnUpdate.
 */
#include "social/FrameItem.h"

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "framework/Events.h"
#include "social/CollectionCard.h"

using namespace engine;

void FrameItem::OnUpdate() {
    auto& profile = Profile();
    // A frame missing from the profile's list keeps its last lock state, locked at first.
    for (const UserAvatarFrame& f : profile.userAvatarFrames)
        if (f.id == mId) {
            isLocked = f.isLocked;
            break;
        }
    isSelected = mId == profile.AvatarFrameIndex();
    if (lockObj) lockObj->setActive(isLocked);
    if (selectorObj) selectorObj->setActive(isSelected);
}

void FrameItem::OnClick() {
    if (isLocked) {
        // The leading 1 tells a frame from an avatar, which sends 0.
        Events::RequestItemLocked.Call(1, mId, mPrice);
        return;
    }
    if (isSelected) return;
    Profile().AvatarFrameIndex(mId);
    Events::RequestProfileUpdateUI.Call();
    Events::RequestUpdateUI.Call();
}

FrameItem* FrameItem::Create(Node* parent, int id, int price) {
    auto* item = parent->make<FrameItem>();
    item->name = "Frame_" + std::to_string(id);
    item->mId = id;
    item->mPrice = price;
    const Config& cfg = StaticDataController::Instance()->mConfig;
    // A silhouette shows through the frame so its shape reads.
    auto* face = item->make<Image>("Face", Art::Avatar(0), Vec2{86, 86});
    face->color = Color(255, 255, 255, 90);
    item->frameImg = item->make<Image>("Frame", cfg.GetFrame(id), Vec2{122, 122});
    CollectionCard::Build(item, item->lockObj, item->selectorObj);
    item->addListener([item] { item->OnClick(); });
    item->OnUpdate();
    return item;
}
