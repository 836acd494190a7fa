/*
 * Turns friend-activity events into cards on the screen. In each class Create builds the card and
 * its buttons, Subscribe ties OnRequest to one event, OnRequest stores the event's data and starts
 * the show, and OnStartShowing fills in the card from what was stored. The stored fields are the
 * link between the event and the card, so they must be set before AnimateShow, and a later request
 * overwrites them. The private invitation differs from the rest in that it sets no timer and may
 * have a banner to take down before it hides.
 */
#include "social/Notifications.h"

#include <algorithm>

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "services/BannerController.h"
#include "social/SocialRules.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// Returns an empty string for a region outside the tier list, so callers can build their message
// without a check of their own. With three tiers, 0 to 2 give a name, while -1 and 3 give the
// empty string.
std::string tierName(int region) {
    const auto& tiers = StaticDataController::Instance()->mConfig.bidCards;
    return region >= 0 && region < int(tiers.size()) ? tiers[size_t(region)].mName : std::string();
}

}  // namespace

// ---------------------------------------------------------------- online

OnlineNotification::OnlineNotification() : NotificationPopup("OnlineNotification") {}
void OnlineNotification::Subscribe() { Events::RequestOnlineNotification += Handler(this, &OnlineNotification::OnRequest); }
// The handler is built again from the same object and method as in Subscribe; the two must name
// the same pair for the removal to match.
void OnlineNotification::Unsubscribe() { Events::RequestOnlineNotification -= Handler(this, &OnlineNotification::OnRequest); }

void OnlineNotification::OnRequest(const PlayerFriend& f) {
    // Keeps a copy of its own, because ShowSender takes a non-const reference and the event's
    // friend is const.
    mFriend = f;
    setAsLastSibling();
    AnimateShow();
}

void OnlineNotification::OnStartShowing() {
    // Passing true sends the copied friend's rank through CorrectRank before the avatar is shown.
    ShowSender(mFriend, true, "Error loading image: ");
    notificationMessage->text = "is online now";
    ScheduleHide();
}

void OnlineNotification::SendChallenge() { HideNotification(); }

OnlineNotification* OnlineNotification::Create(Node* parent) {
    auto* n = parent->make<OnlineNotification>();
    // Build has to come before CardButton, which attaches its buttons to the panel that Build
    // makes.
    n->Build("FRIEND ONLINE");
    n->CardButton("SendChallenge", "CHALLENGE", 1, Theme::kOrange)->addListener([n] { n->SendChallenge(); });
    n->CardButton("Later", "LATER", 0, Theme::kGrey)->addListener([n] { n->HideNotification(); });
    return n;
}

// ---------------------------------------------------------------- friend request

FriendRequestNotification::FriendRequestNotification() : NotificationPopup("FriendRequestNotification") {}
void FriendRequestNotification::Subscribe() { Events::RequestFriendNotification += Handler(this, &FriendRequestNotification::OnRequest); }
void FriendRequestNotification::Unsubscribe() { Events::RequestFriendNotification -= Handler(this, &FriendRequestNotification::OnRequest); }

void FriendRequestNotification::OnRequest(const PlayerFriend& f) {
    mFriend = f;
    setAsLastSibling();
    AnimateShow();
}

void FriendRequestNotification::OnStartShowing() {
    // Passing false leaves the rank as the request delivered it.
    ShowSender(mFriend, false, "Failed to download image: ");
    notificationMessage->text = "wants to be your friend";
    ScheduleHide();
}

void FriendRequestNotification::Accept() { HideNotification(); }

void FriendRequestNotification::Reject() {
    auto& inbox = Profile().mMessageList;
    // Both the sender and the action must match, so other messages from the same friend stay. If
    // the inbox holds another kind of message from the friend and then two requests, the second
    // entry goes and the third remains.
    auto it = std::find_if(inbox.begin(), inbox.end(), [&](const InboxMessage& m) {
        return m.mSender == mFriend.mId && m.Action == InboxEvent::AcceptFriendRequest;
    });
    // With no match find_if returns end(), which must not be passed to erase; the inbox then stays
    // as it is and the card just hides.
    if (it != inbox.end()) inbox.erase(it);
    HideNotification();
}

FriendRequestNotification* FriendRequestNotification::Create(Node* parent) {
    auto* n = parent->make<FriendRequestNotification>();
    n->Build("FRIEND REQUEST");
    n->CardButton("Reject", "REJECT", 0, Theme::kRed)->addListener([n] { n->Reject(); });
    n->CardButton("Accept", "ACCEPT", 1, Theme::kGreen)->addListener([n] { n->Accept(); });
    return n;
}

// ---------------------------------------------------------------- challenge

ChallengeNotification::ChallengeNotification() : NotificationPopup("ChallengeNotification") {}
void ChallengeNotification::Subscribe() { Events::RequestChallengeNotification += Handler(this, &ChallengeNotification::OnRequest); }
void ChallengeNotification::Unsubscribe() { Events::RequestChallengeNotification -= Handler(this, &ChallengeNotification::OnRequest); }

void ChallengeNotification::OnRequest(const PlayerFriend& f, int region, GameMode mode) {
    mFriend = f;
    // Stored without a range check; tierName and AcceptChallenge each test it before they index
    // the tier list.
    mRegion = region;
    // AcceptChallenge sets the type, the fee and the region but not the mode, so the mode has to
    // be in place from here.
    GameManager::Instance()->Mode = mode;
    setAsLastSibling();
    AnimateShow();
}

void ChallengeNotification::OnStartShowing() {
    // For a region outside the list the tier name is empty and the text ends after "in ".
    notificationMessage->text = "Challenged you in " + tierName(mRegion);
    ShowSender(mFriend, true, "Error loading image: ");
    ScheduleHide();
}

void ChallengeNotification::AcceptChallenge() {
    const auto& tiers = StaticDataController::Instance()->mConfig.bidCards;
    // Tested before GameManager is touched, so a challenge with an unknown tier leaves its type,
    // fee and region unchanged. The card still closes and the log gets a warning with the number
    // received.
    if (mRegion < 0 || mRegion >= int(tiers.size())) {
        Log::warning("Challenge from " + mFriend.mId + " names no known tier (" + std::to_string(mRegion) + "); not started");
        HideNotification();
        return;
    }
    // The event brings no room id, so the name is derived from the challenger alone: a sender with
    // id 42 gives CH-42.
    const std::string room = "CH-" + mFriend.mId;
    GameManager* gm = GameManager::Instance();
    // The match settings are written before RequestGameMatch is called, so that its handlers find
    // them in place.
    gm->Type = GameType::Challange;
    gm->JoinedByID = false;
    // The range check above makes this index valid; an mRegion of 2 takes the fee of the third
    // tier.
    gm->PayoutCoins = tiers[size_t(mRegion)].entryFee;
    gm->mRegion = mRegion;
    Events::RequestGameMatch.Call(room);
    Log::info("roomID= " + room);
    HideNotification();
}

ChallengeNotification* ChallengeNotification::Create(Node* parent) {
    auto* n = parent->make<ChallengeNotification>();
    n->Build("CHALLENGE");
    // Declining sends nothing and leaves the match settings alone; it only cancels the timer and
    // hides.
    n->CardButton("Decline", "LATER", 0, Theme::kGrey)->addListener([n] { n->HideNotification(); });
    n->CardButton("AcceptChallenge", "PLAY", 1, Theme::kGreen)->addListener([n] { n->AcceptChallenge(); });
    return n;
}

// ---------------------------------------------------------------- challenge accepted

ChallengeAcceptNotification::ChallengeAcceptNotification() : NotificationPopup("ChallengeAcceptNotification") {}
void ChallengeAcceptNotification::Subscribe() {
    Events::RequestChallengeAcceptedNotification += Handler(this, &ChallengeAcceptNotification::OnRequest);
}
void ChallengeAcceptNotification::Unsubscribe() {
    Events::RequestChallengeAcceptedNotification -= Handler(this, &ChallengeAcceptNotification::OnRequest);
}

void ChallengeAcceptNotification::OnRequest(const PlayerFriend& f, const std::string& roomId, int region, GameMode mode) {
    // The request's values are copied, since the references last only for the call while the card
    // is filled during the show.
    mFriend = f;
    mRoomID = roomId;
    mRegion = region;
    GameManager::Instance()->Mode = mode;
    setAsLastSibling();
    AnimateShow();
}

void ChallengeAcceptNotification::OnStartShowing() {
    notificationMessage->text = "Accepted your Challenge in " + tierName(mRegion);
    // The rank is not corrected here, unlike on the online and challenge cards.
    ShowSender(mFriend, false, "Failed to load image: ");
    ScheduleHide();
}

void ChallengeAcceptNotification::PlayNow() { HideNotification(); }

ChallengeAcceptNotification* ChallengeAcceptNotification::Create(Node* parent) {
    auto* n = parent->make<ChallengeAcceptNotification>();
    n->Build("CHALLENGE ACCEPTED");
    n->CardButton("Later", "LATER", 0, Theme::kGrey)->addListener([n] { n->HideNotification(); });
    n->CardButton("PlayNow", "PLAY NOW", 1, Theme::kGreen)->addListener([n] { n->PlayNow(); });
    return n;
}

// ---------------------------------------------------------------- private game invitation

PrivateGameInvitationPopup::PrivateGameInvitationPopup() : NotificationPopup("PrivateGameInvitationPopup") {}
void PrivateGameInvitationPopup::Subscribe() {
    Events::RequestPrivateGameInvitation += Handler(this, &PrivateGameInvitationPopup::OnRequest);
}
void PrivateGameInvitationPopup::Unsubscribe() {
    Events::RequestPrivateGameInvitation -= Handler(this, &PrivateGameInvitationPopup::OnRequest);
}

void PrivateGameInvitationPopup::OnRequest(const PlayerFriend& f, const std::string& roomId, GameMode mode) {
    mFriend = f;
    mRoomID = roomId;
    GameManager::Instance()->Mode = mode;
    // The banner slot is optional. When there is one it is brought up with the card, and
    // HideNotification takes it down again.
    if (BannerConPCinvitation) BannerConPCinvitation->ShowAdsOnDemand();
    setAsLastSibling();
    AnimateShow();
}

// Makes no call to ScheduleHide, so hideLater stays empty and no delay ends this card.
void PrivateGameInvitationPopup::OnStartShowing() {
    if (payoutCoinsText) payoutCoinsText->text = "200";
    ShowSender(mFriend, true, "Failed to load image: ");
    // Read after ShowSender, which passes mRank to CorrectRank; written earlier, the badge would
    // show the rank as it was before that step.
    if (playerLevel) playerLevel->text = std::to_string(mFriend.mRank);
    notificationMessage->text = "invites you to play";
}

// Names the base version, which bypasses the override below: the card hides at once and HideAds is
// not called.
void PrivateGameInvitationPopup::AcceptChallenge() { NotificationPopup::HideNotification(); }

// Without a banner the card hides at once. With one, the hide waits until HideAds runs the
// callback, so the card stays up until then.
void PrivateGameInvitationPopup::HideNotification() {
    if (!BannerConPCinvitation) {
        NotificationPopup::HideNotification();
        return;
    }
    // The callback may run after this popup is gone. A weak pointer does not keep the popup alive
    // but tells the callback whether it may still use this.
    std::weak_ptr<void> alive = lifeToken();
    BannerConPCinvitation->HideAds([this, alive] {
        // The qualified call goes straight to the base; the virtual one would come back to this
        // override and ask for HideAds again.
        if (!alive.expired()) NotificationPopup::HideNotification();
    }, false);
}

PrivateGameInvitationPopup* PrivateGameInvitationPopup::Create(Node* parent) {
    auto* n = parent->make<PrivateGameInvitationPopup>();
    n->Build("PRIVATE GAME");
    // Makes room for the payout pill. Build's label is 400 wide around x = 90 and spans -110 to
    // 290; 250 wide around 15 keeps the left edge at -110 and ends at 140, just short of the pill,
    // which starts at 220 - 75 = 145.
    n->notificationMessage->size = {250, 40};
    n->notificationMessage->position = {15, -16};
    n->notificationMessage->text = "invites you to play";
    auto* pot = n->panel->make<Image>("Payout", ui::pill(150, 46, Paint(Color(34, 44, 104))), Vec2{150, 46});
    pot->position = {220, -16};
    auto* coin = pot->make<Image>("Coin", Art::CoinIcon(), Vec2{38, 38});
    coin->position = {-46, 0};
    n->payoutCoinsText = Theme::label(pot, "Amount", "200", 26, {18, 0}, Theme::kGold, true, {90, 34});
    auto* plate = n->panel->make<Image>("LevelPlate", ui::circle(44, Paint(Theme::kPurple), 3, Color(255, 255, 255)),
                                        Vec2{44, 44});
    // Gives x = -340 + 140 = -200. The avatar is 116 wide around x = -250, so the badge sits on
    // its lower right corner.
    plate->position = {-NotificationPopup::kCard.x / 2 + 140, 62};
    n->playerLevel = Theme::label(plate, "Level", "1", 22, {0, 0}, Theme::kText, true, {40, 32});
    n->playerLevel->bestFit = true;  // a level of four or more digits still fits its badge
    n->playerLevel->minFontSize = 9;
    // A virtual call, so declining goes through the override that takes the banner down first.
    n->CardButton("Decline", "DECLINE", 0, Theme::kRed)->addListener([n] { n->HideNotification(); });
    n->CardButton("AcceptChallenge", "JOIN", 1, Theme::kGreen)->addListener([n] { n->AcceptChallenge(); });
    return n;
}

// ---------------------------------------------------------------- play again

PlayAgainRequestNotification::PlayAgainRequestNotification() : NotificationPopup("PlayAgainRequestNotification") {}
void PlayAgainRequestNotification::Subscribe() {
    Events::RequestPlayAgainNotification += Handler(this, &PlayAgainRequestNotification::OnRequest);
}
void PlayAgainRequestNotification::Unsubscribe() {
    Events::RequestPlayAgainNotification -= Handler(this, &PlayAgainRequestNotification::OnRequest);
}

void PlayAgainRequestNotification::OnRequest(PlayerController* seat) {
    // Keeps the pointer and not a copy, so the seat must still exist when OnStartShowing reads it.
    mPlayer = seat;
    setAsLastSibling();
    AnimateShow();
}

void PlayAgainRequestNotification::OnStartShowing() {
    // With no seat the card keeps the pictures and the name it had, while the message and the
    // timer still apply.
    if (mPlayer) {
        // A seat without a picture of its own gets the first avatar, and likewise the first frame
        // below.
        Image_Avatar->picture = mPlayer->mAvatar ? mPlayer->mAvatar : Art::Avatar(0);
        Image_Frame->picture = mPlayer->mFrame ? mPlayer->mFrame : Art::Frame(0);
        SocialRules::CorrectRank(mPlayer->mRank);
        mPlayer->ShowName(playerName);
    }
    notificationMessage->text = "wants to play again";
    ScheduleHide();
}

void PlayAgainRequestNotification::Accept() { HideNotification(); }
void PlayAgainRequestNotification::Reject() { HideNotification(); }

PlayAgainRequestNotification* PlayAgainRequestNotification::Create(Node* parent) {
    auto* n = parent->make<PlayAgainRequestNotification>();
    // As on the other cards, the panel must exist before the buttons are added; the two slots then
    // put NO on the left and PLAY AGAIN on the right.
    n->Build("REMATCH");
    n->CardButton("Reject", "NO", 0, Theme::kRed)->addListener([n] { n->Reject(); });
    n->CardButton("Accept", "PLAY AGAIN", 1, Theme::kGreen)->addListener([n] { n->Accept(); });
    return n;
}
