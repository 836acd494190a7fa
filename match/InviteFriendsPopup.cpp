/*
 * Shows a room code with a scrolling list of friends to invite. A request stores the code and
 * starts the show; OnStartShowing then sizes the invited flags and the recycled rows to the
 * profile's friend list. Rows are reused while scrolling, so the flags, indexed like that list,
 * are what remembers an invitation. A press on a row's button updates the row at once and reports
 * back through OnInvited, and hiding clears both rows and flags.
 */
#include "match/InviteFriendsPopup.h"

#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "match/MatchController.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

InviteFriendsPopup::InviteFriendsPopup() : BasePopup("InviteFriendsPopup") {}

void InviteFriendsPopup::Subscribe() { Events::RequestInvite += Handler(this, &InviteFriendsPopup::OnRequestInvite); }

void InviteFriendsPopup::Unsubscribe() { Events::RequestInvite -= Handler(this, &InviteFriendsPopup::OnRequestInvite); }

// The code is stored before the show starts because OnStartShowing and the row filling read it
// from the member.
void InviteFriendsPopup::OnRequestInvite(const std::string& roomCode) {
    mRoomCode = roomCode;
    AnimateShow();
}

void InviteFriendsPopup::OnStartShowing() {
    PlayerText::Show(roomCodeText, mRoomCode);
    const auto& friends = Profile().mFriendsList;
    if (emptyText) emptyText->setActive(friends.empty());
    // Reset ahead of the rows, so that rows filled from here on read this opening's flags and not
    // the last one's.
    invited.assign(friends.size(), false);
    rows.reset(friends.size());
    rows.toTop();
}

void InviteFriendsPopup::OnStartHiding() {
    rows.clear();
    invited.clear();
}

// Lets the recycled list follow the scroll position.
void InviteFriendsPopup::update() { rows.update(); }

void InviteFriendsPopup::OnInvited(size_t index) {
    // Hiding empties the flags, so a press that arrives afterwards has an index out of range and
    // is ignored.
    if (index < invited.size()) invited[index] = true;
}

void InviteFriendsPopup::OnShare() { MatchController::ShareRoomCode(mRoomCode); }

void InviteFriendsPopup::OnClose() { AnimateHide(); }

// The node names given in `make` are the ones `fill` looks up, so the two must be changed
// together.
InviteFriendsPopup::ItemKind InviteFriendsPopup::DefaultItem() {
    ItemKind kind;
    kind.make = [](Node* list) {
        auto* row = list->make<Image>("Friend", Theme::panelFace({540, 110}, Color(236, 232, 250), 22), Vec2{540, 110});
        auto* avatar = row->make<Image>("Avatar", nullptr, Vec2{80, 80});
        avatar->position = {-214, -3};
        auto* fr = row->make<Image>("Frame", nullptr, Vec2{104, 104});
        fr->position = avatar->position;
        Theme::label(row, "Name", "", 28, {-24, -20}, Theme::kTextDark, true, {230, 36})->alignment = TextAlign::Left;
        Theme::label(row, "Status", "", 22, {-24, 18}, Theme::kGrey, false, {230, 30})->alignment = TextAlign::Left;
        Theme::button(row, "InviteButton", "INVITE", {180, -3}, {150, 70}, Theme::kGreen, 28);
        return row;
    };
    // Runs again whenever a row is given another friend, so it must set everything that differs
    // between friends, including the state of a button the previous friend left as SENT.
    kind.fill = [](Node* row, const PlayerFriend& f, const std::string& roomId, bool sent, std::function<void()> onInvite) {
        const Config& cfg = StaticDataController::Instance()->mConfig;
        row->name = "Friend_" + f.mId;
        if (auto* avatar = row->findAs<Image>("Avatar")) avatar->picture = cfg.GetAvatar(f.mAvatar);
        if (auto* frame = row->findAs<Image>("Frame")) frame->picture = cfg.GetFrame(f.mFrame);
        PlayerText::Show(row->findAs<Text>("Name"), f.mName.empty() ? f.mId : f.mName);
        if (auto* status = row->findAs<Text>("Status")) {
            status->text = f.isOnline ? "Online" : "Offline";
            status->color = f.isOnline ? Color(40, 160, 60) : Theme::kGrey;
        }
        auto* invite = row->findAs<Button>("InviteButton");
        if (!invite) return;
        invite->interactable = !sent;
        if (invite->label) invite->label->text = sent ? "SENT" : "INVITE";
        // Without this a reused row would keep its earlier listeners, and one press would also
        // invite the friends it showed before.
        invite->onClick.removeAllListeners();
        // Copied because `f` is a reference that need not outlive this call, while the listener
        // runs at some later press.
        const std::string id = f.mId;
        invite->addListener([invite, id, roomId, onInvite] {
            // No room service carries the invitation; the row only shows it went.
            Log::info("Invited " + id + " to room " + roomId);
            // Changes the visible row straight away; `onInvite` sets the flag from which the row
            // is refilled when it scrolls back.
            invite->interactable = false;
            if (invite->label) invite->label->text = "SENT";
            if (onInvite) onInvite();
        });
    };
    return kind;
}

InviteFriendsPopup* InviteFriendsPopup::Create(Node* parent) {
    auto* p = parent->make<InviteFriendsPopup>();
    auto* panel = CommonPopups::Frame(p, "INVITE FRIENDS", {620, 920});
    auto* code = panel->make<Image>("RoomCode", ui::pill(420, 70, Color(34, 44, 104)), Vec2{420, 70});
    code->position = {0, -330};
    Theme::label(code, "Caption", "ROOM", 24, {-150, 0}, Color(255, 226, 140), true, {90, 30});
    p->roomCodeText = Theme::label(code, "Code", "", 36, {40, 0}, Theme::kText, true, {280, 50});

    p->friendsList = panel->make<ScrollRect>("FriendsList");
    p->friendsList->size = {560, 520};
    p->friendsList->position = {0, 0};
    // The background is transparent but still a raycast target, so pointer input between the rows
    // reaches the list.
    p->friendsList->color = Color(0, 0, 0, 0);
    p->friendsList->raycastTarget = true;
    p->itemList = p->friendsList->makeContent<Node>("Content");
    // `Item` is looked up inside the callbacks, not here, so a row kind installed after this popup
    // was created is still used for rows made or filled later.
    p->rows = RecycledRows<Node>(
        p->friendsList, kRowPitch, 10, [](Node* list) { return (Item.make ? Item : DefaultItem()).make(list); },
        [p](Node* row, size_t i) {
            const auto& friends = Profile().mFriendsList;
            // The list is read afresh for each fill and may have become shorter than when the rows
            // were counted.
            if (i >= friends.size()) return;
            // The conditional yields a temporary copy in either case, and the const reference
            // keeps it alive to the end of the callback.
            const ItemKind& kind = Item.fill ? Item : DefaultItem();
            // The invite callback holds the friend's index and not the row, since the row may show
            // someone else by then.
            kind.fill(row, friends[i], p->mRoomCode, i < p->invited.size() && p->invited[i], [p, i] { p->OnInvited(i); });
        });
    p->emptyText = Theme::label(panel, "Empty", "No friends yet. Share the room code instead!", 28, {0, 0},
                                Theme::kGrey, true, {520, 80});
    p->emptyText->wrap = true;

    p->shareButton = Theme::button(panel, "ShareButton", "SHARE CODE", {0, 360}, {340, 104}, Theme::kBlue);
    p->shareButton->addListener([p] { p->OnShare(); });
    p->closeButton = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {276, -450}, 76, Theme::kRed);
    p->closeButton->addListener([p] { p->OnClose(); });
    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
