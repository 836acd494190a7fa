/*
 * Shows the profile's messages as recycled rows, or a placeholder card when there are none.
 * Everything goes through fill: onEnable calls it to start at the top, and each row calls it
 * through onRemoved after its message has left the stored inbox. Rows hold no list of their own
 * but look up message i in the profile, so the list has to be filled again after its size changes.
 * The empty state also decides whether asking friends for gifts makes sense, and the card is sized
 * to match.
 */
#include "social/FriendsInboxController.h"

#include <algorithm>

#include "economy/Profile.h"
#include "economy/Ticks.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "social/InboxListItem.h"
#include "social/SocialRules.h"
#include "social/SocialUi.h"
#include "ui/Theme.h"

using namespace engine;

void FriendsInboxController::onEnable() {
    // An exception while filling is logged and stops here, so the share buttons below are still
    // set up.
    try {
        fill(true);
    } catch (const std::exception& e) {
        Log::error(std::string("Inbox: filling stopped: ") + e.what());
    }
    SocialUi::ShowShareButtons(whatsAppButton, shareButton);
}

void FriendsInboxController::fill(bool toTop) {
    auto& profile = Profile();
    auto& inbox = profile.mMessageList;
    if (inbox.empty()) {
        // Also reached when the last message is removed while the tab is open, so the rows and the
        // list must be put away here before the placeholder takes over.
        rows.hide();
        if (placeholder) placeholder->setActive(true);
        if (messageList) messageList->setActive(false);
        const auto& friends = profile.mFriendsList;
        const int64_t now = Ticks::Now();
        // One friend who can be asked now is enough. With no friends at all any_of gives false,
        // and both the hint and its button stay hidden.
        const bool canAsk =
            std::any_of(friends.begin(), friends.end(), [&](const PlayerFriend& f) { return SocialRules::CanBeAskedForGift(f, now); });
        if (hintText) {
            hintText->text = "Request gifts and invite friends to get more gifts";
            hintText->setActive(canAsk);
        }
        if (sendRequestButton) sendRequestButton->setActive(canAsk);
        fitPlaceholder(canAsk);
        return;
    }
    if (placeholder) placeholder->setActive(false);
    if (messageList) messageList->setActive(true);
    rows.reset(inbox.size());
    // Only a fresh showing asks for the top; after a removal the jump is left out, so the player
    // is not thrown back to the first message.
    if (toTop) rows.toTop();
}

void FriendsInboxController::update() { rows.update(); }

// Without the hint and its button the empty-state card is only as tall as
// its title and envelope.
void FriendsInboxController::fitPlaceholder(bool withRequest) {
    auto* box = placeholder ? placeholder->findAs<Image>("Box") : nullptr;
    if (!box) return;
    const Vec2 size{620, withRequest ? 520.f : 330.f};
    // Create draws the box at 520, so the face is made again only when the card switches between
    // its two heights.
    if (box->size.y != size.y) {
        box->size = size;
        box->picture = Theme::panelFace(size, Theme::kPanel, 34, Theme::kGold, 4);
    }
    // Offsets count from the box's centre, so they change with its height: the title ends up 90
    // below the top edge in the tall card (260 - 170) and 80 below it in the short one (165 - 85).
    if (Node* title = box->find("Title")) title->position.y = withRequest ? -170 : -85;
    if (Node* envelope = box->find("Envelope")) envelope->position.y = withRequest ? -50 : 35;
}

void FriendsInboxController::onDisable() {
    // Put away, not destroyed (see FriendsController).
    rows.hide();
}

void FriendsInboxController::OnSendGiftRequest() { Events::RequestSendGift.Call(1); }


namespace {

// A closed letter: the body, its folded sides and the flap, drawn once.
engine::PicturePtr EnvelopePicture() {
    // Kept for the life of the program and shared by later callers, so the letter is painted only
    // on the first call.
    static engine::PicturePtr pic;
    if (pic) return pic;
    pic = std::make_shared<engine::Picture>(170, 124, "envelope");
    engine::Painter p(*pic);
    const engine::Rect body{6, 6, 158, 112};
    // Painted from back to front, each shape covering the ones before it. This first one is the
    // shadow, the body's shape moved 2 right and 4 down.
    p.fillRoundRect({8, 10, 158, 112}, 14, engine::Paint(engine::Color(0, 0, 0, 40)));
    p.fillRoundRect(body, 14, engine::Paint(engine::Color(244, 236, 218)));
    p.fillPolygon({{10, 112}, {85, 58}, {160, 112}}, engine::Paint(engine::Color(232, 220, 196)));
    p.fillPolygon({{8, 12}, {85, 72}, {162, 12}}, engine::Paint(engine::Color(214, 228, 246)));
    p.line({10, 112}, {72, 66}, 4, engine::Paint(Theme::kBlue), true);
    p.line({160, 112}, {98, 66}, 4, engine::Paint(Theme::kBlue), true);
    p.strokePolyline({{10, 12}, {85, 72}, {160, 12}}, 5, engine::Paint(Theme::kBlue), false, true);
    p.strokeRoundRect(body, 14, 5, engine::Paint(Theme::kBlue));
    // The seal comes last so that it covers the tip of the flap, where the two blue lines meet at
    // (85, 72).
    p.fillCircle({85, 66}, 11, engine::Paint(engine::Color(220, 60, 60)));
    pic->touch();
    return pic;
}

}  // namespace

FriendsInboxController* FriendsInboxController::Create(Node* parent) {
    auto* c = parent->make<FriendsInboxController>();
    c->size = {720, 1080};
    c->position = {360, 740};
    c->messageList = c->make<ScrollRect>("MessageList");
    c->messageList->size = {690, 860};
    c->messageList->position = {0, -60};
    c->messageList->picture = ui::roundedRect(690, 860, 24, Paint(Color(20, 28, 80, 200)));
    c->messageList->raycastTarget = true;
    c->content = c->messageList->makeContent<Node>("Content");
    // Wraps InboxListItem::Create so that every row made for this list gets its onRemoved hook;
    // without it a removed message would leave a gap until the next fill.
    auto make = [c](Node* content) {
        auto* row = InboxListItem::Create(content);
        // A removed message takes its row's place away: the rows below move up.
        row->onRemoved = [c] { c->fill(false); };
        return row;
    };
    c->rows = RecycledRows<InboxListItem>(c->messageList, kRowPitch, 15, make, [](InboxListItem* row, size_t i) {
        // The message is looked up in the profile each time a row is filled, so i is valid only
        // while the row count given to reset matches the inbox.
        row->UpdateUI(Profile().mMessageList[i]);
    });

    auto* empty = c->make<Node>("Placeholder");
    empty->position = {0, -120};
    // Built in the tall layout with hint and button; fitPlaceholder shrinks it when nobody can be
    // asked.
    auto* box = empty->make<Image>("Box", Theme::panelFace({620, 520}, Theme::kPanel, 34, Theme::kGold, 4), Vec2{620, 520});
    Theme::label(box, "Title", "Your inbox is empty", 40, {0, -170}, Theme::kOrange, true, {560, 60});
    auto* envelope = box->make<Image>("Envelope", EnvelopePicture(), Vec2{170, 124});
    envelope->position = {0, -50};
    c->hintText = Theme::label(box, "Hint", "", 28, {0, 60}, Theme::kTextDark, false, {540, 80});
    c->hintText->wrap = true;
    c->sendRequestButton = Theme::button(box, "SendRequestButton", "ASK FOR GIFTS", {0, 170}, {380, 92}, Theme::kBlue, 32);
    c->sendRequestButton->addListener([c] { c->OnSendGiftRequest(); });
    c->placeholder = empty;

    c->whatsAppButton = Theme::button(c, "WhatsAppButton", "INVITE ON WHATSAPP", {0, 440}, {460, 90}, Theme::kGreen, 30);
    c->whatsAppButton->addListener([] { SocialUi::InviteWhatsAppFriends(); });
    c->shareButton = Theme::button(c, "ShareButton", "INVITE FRIENDS", {0, 440}, {460, 90}, Theme::kPurple, 30);
    c->shareButton->addListener([] { SocialUi::InviteFriends(); });
    return c;
}
