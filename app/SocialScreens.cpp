/*
 * Fills a scene's canvas with the social popups and notifications. Each of the two entry points
 * first looks for one named node and returns when it is already there, which guards against
 * filling a canvas twice. The menu's version also sets how InviteFriendsPopup makes and fills its
 * rows.
 */
#include "app/SocialScreens.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "match/InviteFriendsPopup.h"
#include "social/EditProfileController.h"
#include "social/FriendInvaiteItem.h"
#include "social/FriendsPage.h"
#include "social/Notifications.h"
#include "social/OnlineFriends.h"
#include "social/OpponentProfileController.h"
#include "social/PlayerProfileController.h"
#include "social/PlayerProfileInfo.h"
#include "social/ProfilePictureController.h"
#include "social/SelectForGiftPopup.h"
#include "social/SocialService.h"

using namespace engine;

namespace SocialScreens {

namespace {

// The fill step gets its row back as a plain Node, so it casts and leaves a node of another type
// untouched. Neither function captures anything, so the stored pair keeps no pointer into a scene.
InviteFriendsPopup::ItemKind inviteRow() {
    InviteFriendsPopup::ItemKind kind;
    kind.make = [](Node* list) -> Node* { return FriendInvaiteItem::Create(list); };
    kind.fill = [](Node* node, const PlayerFriend& f, const std::string& roomId, bool invited,
                   std::function<void()> onInvite) {
        auto* row = dynamic_cast<FriendInvaiteItem*>(node);
        if (!row) return;
        // The row is named by its friend's id: id 42 gives Friend_42.
        row->name = "Friend_" + f.mId;
        row->UpdateUI(f, roomId);
        row->onInvited = std::move(onInvite);
        if (invited && row->inviteButton) row->inviteButton->setActive(false);
    };
    return kind;
}

}  // namespace

void AddTo(Node* canvas) {
    if (!canvas || canvas->find("FriendsPage")) return;
    SocialService::Ensure();
    InviteFriendsPopup::Item = inviteRow();
    // The badge and the friends button are optional: a canvas without them still gets the popups
    // below.
    if (auto* badge = canvas->findAs<Button>("MainMenu/Header/PlayerBadge"))
        ProfilePictureController::AttachTo(badge, badge->findAs<Image>("Avatar"), badge->findAs<Image>("Frame"));

    if (Node* friendsButton = canvas->find("MainMenu/Pages/Home/TopButtons/Friends"))
        OnlineFriends::AttachTo(friendsButton, {34, -34});

    FriendsPage::Create(canvas);
    PlayerProfileController::Create(canvas);
    OpponentProfileController::Create(canvas);
    PlayerProfileInfo::Create(canvas);
    SelectForGiftPopup::Create(canvas);
    EditProfileController::Create(canvas);
    OnlineNotification::Create(canvas);
    FriendRequestNotification::Create(canvas);
    ChallengeNotification::Create(canvas);
    ChallengeAcceptNotification::Create(canvas);
    PrivateGameInvitationPopup::Create(canvas);
}

void AddToTable(Node* canvas) {
    if (!canvas || canvas->find("PlayerProfileInfo")) return;
    PlayerProfileInfo::Create(canvas);
    PlayAgainRequestNotification::Create(canvas);
}

}  // namespace SocialScreens
