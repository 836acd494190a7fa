/*
 * Decides on each showing which gift buttons are offered and fits the card around them. onEnable
 * asks SocialRules for the state of the tab from the friends list and the current time, applies it
 * to the buttons and the hint, and then lets fitCard lay everything out. The buttons send nothing
 * themselves: both raise the same event with a different number.
 */
#include "social/FriendsGiftController.h"

#include <vector>

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/Ticks.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "social/SocialRules.h"
#include "social/SocialUi.h"
#include "ui/Theme.h"

using namespace engine;

void FriendsGiftController::onEnable() {
    const auto tab = SocialRules::GiftsTabFor(Profile().mFriendsList, Ticks::Now());
    if (sendGiftButton) sendGiftButton->setActive(tab.sendVisible);
    if (sendRequestButton) sendRequestButton->setActive(tab.requestVisible);
    if (hintText) hintText->text = tab.hint;
    // Has to follow the setActive calls above, since fitCard counts the buttons by their active
    // state.
    fitCard();
    SocialUi::ShowShareButtons(whatsAppButton, shareButton);
}

// The card keeps its top edge and is as tall as what it shows: the buttons
// that are offered sit one under the other below the hint.
void FriendsGiftController::fitCard() {
    auto* card = findAs<Image>("Card");
    if (!card) return;
    constexpr float kTop = -470;  // in this tab's space
    std::vector<Node*> buttons;
    for (Node* b : {static_cast<Node*>(sendGiftButton), static_cast<Node*>(sendRequestButton)})
        if (b && b->activeSelf()) buttons.push_back(b);
    // The height follows the number of offered buttons: 540 for none, 660 for one, 760 for both.
    const float height = buttons.empty() ? 540.f : buttons.size() == 1 ? 660.f : 760.f;
    // The panel face is drawn for an exact size, so it is made again only when the height really
    // changes.
    if (card->size.y != height) {
        card->size = {card->size.x, height};
        card->picture = Theme::panelFace(card->size, Theme::kPanel, 34, Theme::kGold, 4);
    }
    // Positions refer to a node's centre, so half the height is added to hold the top edge still:
    // at 760 the centre lies at -90, at 660 at -140.
    card->position.y = kTop + height / 2;
    // Places measured from the card's top edge.
    auto place = [&](Node* n, float fromTop) {
        // Turns a distance from the top edge into an offset from the card's centre: in a card 760
        // tall, the title's 340 becomes -40.
        if (n) n->position.y = fromTop - height / 2;
    };
    place(card->find("Glow"), 180);
    place(card->find("Gift"), 180);
    place(card->find("Title"), 340);
    place(hintText, 430);
    // Buttons are placed by their rank among the active ones, so a lone request button moves up to
    // 570, where the send button would be. With a height of 96, a step of 110 leaves a gap of 14.
    for (size_t i = 0; i < buttons.size(); ++i) place(buttons[i], 570 + 110 * float(i));
}

// 0 stands for sending gifts and 1 for asking for them; the inbox tab raises the same event with
// 1.
void FriendsGiftController::OnSendGift() { Events::RequestSendGift.Call(0); }

void FriendsGiftController::OnSendGiftRequest() { Events::RequestSendGift.Call(1); }

FriendsGiftController* FriendsGiftController::Create(Node* parent) {
    auto* c = parent->make<FriendsGiftController>();
    c->size = {720, 1080};
    c->position = {360, 740};
    // The card and its children start out in the two-button layout, the same places fitCard works
    // out for a height of 760.
    auto* card = c->make<Image>("Card", Theme::panelFace({640, 760}, Theme::kPanel, 34, Theme::kGold, 4), Vec2{640, 760});
    card->position = {0, -90};
    auto* glow = card->make<Image>("Glow", ui::circle(300, Paint::radial({150, 150}, 150, Color(255, 230, 140), Color(255, 230, 140, 0))),
                                   Vec2{300, 300});
    glow->position = {0, -200};
    auto* gift = card->make<Image>("Gift", Art::ChestIcon(1), Vec2{220, 220});
    gift->position = {0, -200};
    gift->preserveAspect = true;
    Theme::label(card, "Title", "FREE GIFTS", 46, {0, -40}, Theme::kOrange, true, {560, 60});
    c->hintText = Theme::label(card, "Hint", "", 30, {0, 50}, Theme::kTextDark, false, {560, 120});
    c->hintText->wrap = true;
    c->sendGiftButton = Theme::button(card, "SendGiftButton", "SEND GIFTS", {0, 190}, {400, 96}, Theme::kGreen, 34);
    c->sendGiftButton->addListener([c] { c->OnSendGift(); });
    c->sendRequestButton = Theme::button(card, "SendRequestButton", "ASK FOR GIFTS", {0, 300}, {400, 96}, Theme::kBlue, 34);
    c->sendRequestButton->addListener([c] { c->OnSendGiftRequest(); });
    c->whatsAppButton = Theme::button(c, "WhatsAppButton", "INVITE ON WHATSAPP", {0, 440}, {460, 90}, Theme::kGreen, 30);
    c->whatsAppButton->addListener([] { SocialUi::InviteWhatsAppFriends(); });
    c->shareButton = Theme::button(c, "ShareButton", "INVITE FRIENDS", {0, 440}, {460, 90}, Theme::kPurple, 30);
    c->shareButton->addListener([] { SocialUi::InviteFriends(); });
    return c;
}
