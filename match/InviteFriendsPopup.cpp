/*
 * Shows a popup with a room code and one row per friend, opened by the RequestInvite event. The
 * handler stores the code, and OnStartShowing then fills the label and builds the rows from the
 * player's friend list; OnStartHiding destroys them again. Rows therefore live for one opening and
 * carry the code they were built with. Create builds the fixed parts and wires the buttons before
 * the popup is first shown.
 */
#include "match/InviteFriendsPopup.h"

#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "match/MatchController.h"
#include "table/GameManager.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

InviteFriendsPopup::InviteFriendsPopup() : BasePopup("InviteFriendsPopup") {}

void InviteFriendsPopup::Subscribe() { Events::RequestInvite += Handler(this, &InviteFriendsPopup::OnRequestInvite); }

void InviteFriendsPopup::Unsubscribe() { Events::RequestInvite -= Handler(this, &InviteFriendsPopup::OnRequestInvite); }

void InviteFriendsPopup::OnRequestInvite(const std::string& roomCode) {
    // Stored before the show animation starts, because OnStartShowing reads it for the label and
    // for every row.
    mRoomCode = roomCode;
    AnimateShow();
}

void InviteFriendsPopup::OnStartShowing() {
    if (roomCodeText) roomCodeText->text = mRoomCode;
    const auto& friends = GameManager::Instance()->PlayerData->mFriendsList;
    if (emptyText) emptyText->setActive(friends.empty());
    // Without friends there are no rows to build, and the empty text takes the place of the list.
    if (friends.empty()) return;
    for (Node* n : items) n->destroy();
    items.clear();
    for (const PlayerFriend& f : friends) {
        // A maker set in CreateItem replaces the default row. When it returns null the friend
        // simply gets no row, so items holds real nodes only.
        Node* row = CreateItem ? CreateItem(itemList, f, mRoomCode) : CreateDefaultItem(itemList, f, mRoomCode);
        if (row) items.push_back(row);
    }
    if (friendsList) friendsList->setScrollOffset({0, 0});
}

void InviteFriendsPopup::OnStartHiding() {
    // Destroy first, then clear: items would otherwise keep pointers to nodes that are gone, and
    // the next opening would destroy them a second time.
    for (Node* n : items) n->destroy();
    items.clear();
}

void InviteFriendsPopup::OnShare() { MatchController::ShareRoomCode(mRoomCode); }

void InviteFriendsPopup::OnClose() { AnimateHide(); }

Node* InviteFriendsPopup::CreateDefaultItem(Node* list, const PlayerFriend& f, const std::string& roomId) {
    // Positions count from the middle of the 540 wide row. The avatar at -214 covers -254 to -174,
    // the name at -24 covers -139 to 91 and the button at 180 covers 105 to 255, so a wider name
    // box would run under the button.
    auto* row = list->make<Image>("Friend_" + f.mId, Theme::panelFace({540, 110}, Color(236, 232, 250), 22), Vec2{540, 110});
    const Config& cfg = StaticDataController::Instance()->mConfig;
    auto* avatar = row->make<Image>("Avatar", cfg.GetAvatar(f.mAvatar), Vec2{80, 80});
    avatar->position = {-214, -3};
    if (auto frame = cfg.GetFrame(f.mFrame)) {
        auto* fr = row->make<Image>("Frame", frame, Vec2{104, 104});
        fr->position = avatar->position;
    }
    auto* name = Theme::label(row, "Name", f.mName.empty() ? f.mId : f.mName, 28, {-24, -20}, Theme::kTextDark, true,
                              {230, 36});
    name->alignment = TextAlign::Left;
    auto* status = Theme::label(row, "Status", f.isOnline ? "Online" : "Offline", 22, {-24, 18},
                                f.isOnline ? Color(40, 160, 60) : Theme::kGrey, false, {230, 30});
    status->alignment = TextAlign::Left;
    auto* invite = Theme::button(row, "InviteButton", "INVITE", {180, -3}, {150, 70}, Theme::kGreen, 28);
    // The listener outlives this call, so it holds its own copies of the id and the room code
    // instead of a reference into the friend list.
    const std::string id = f.mId;
    invite->addListener([invite, id, roomId] {
        // No room service carries the invitation; the row only shows it went.
        Log::info("Invited " + id + " to room " + roomId);
        // One invitation per row: the button stays off until the next opening builds a fresh row.
        invite->interactable = false;
        if (invite->label) invite->label->text = "SENT";
    });
    return row;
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
    p->friendsList->color = Color(0, 0, 0, 0);
    p->friendsList->raycastTarget = true;
    auto* content = p->friendsList->makeContent<VerticalLayout>("Content");
    content->spacing = 12;
    content->padding = Padding(10);
    content->childAlignment = ChildAlignment::UpperCenter;
    content->fitHeight = true;
    p->itemList = content;
    p->emptyText = Theme::label(panel, "Empty", "No friends yet. Share the room code instead!", 28, {0, 0},
                                Theme::kGrey, true, {520, 80});
    p->emptyText->wrap = true;

    p->shareButton = Theme::button(panel, "ShareButton", "SHARE CODE", {0, 360}, {340, 104}, Theme::kBlue);
    p->shareButton->addListener([p] { p->OnShare(); });
    p->closeButton = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {276, -450}, 76, Theme::kRed);
    p->closeButton->addListener([p] { p->OnClose(); });
    p->hideTime = 0.2f;
    // The popup starts hidden and waits for a request.
    p->Deactivate();
    return p;
}
