/*
 * Turns the profile's friends list into scrolling rows by way of an index list: Refill works out
 * which entries pass the search and stores their indices in shown, and the fill callback set in
 * Create looks up each row's friend through it. Enabling the tab, typing in the search field and
 * the update event all lead to Refill, so the filter and the row count are renewed together. The
 * create and join buttons set the game type and then raise an event for another screen to answer.
 */
#include "social/FriendsController.h"

#include <algorithm>

#include "economy/Profile.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/TextRules.h"
#include "social/FriendListItem.h"
#include "social/SocialUi.h"
#include "table/GameManager.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// Hands out the profile's own list, not a copy, so a level corrected by FriendListItem::UpdateUI
// is corrected in the profile too.
std::vector<PlayerFriend>& profileFriends() { return Profile().mFriendsList; }

}  // namespace

FriendsController::FriendsController() : Base("FriendsController") {
    // Subscribed from construction to destruction, not just while the tab is enabled, which is why
    // OnUpdateFriends has to test for visibility itself.
    Events::RequestUpdateFriends += Handler(this, &FriendsController::OnUpdateFriends);
}

FriendsController::~FriendsController() { Events::RequestUpdateFriends -= Handler(this, &FriendsController::OnUpdateFriends); }

void FriendsController::onEnable() {
    removeMode = false;
    // Without notification, since a change event would run FilterFriends and fill the list once
    // more just before the Refill below.
    if (searchField) searchField->setTextWithoutNotify("");
    Refill();
    SocialUi::ShowShareButtons(whatsAppButton, shareButton);
}

void FriendsController::onDisable() {
    // The rows stay for the next showing and are filled afresh then: a node
    // destroyed from a disable hook while the scene changes would be freed
    // with the scene before the engine's sweep reaches it.
    rows.hide();
    shown.clear();
}

void FriendsController::Refill() {
    const auto& list = profileFriends();
    // Judged on the whole list, not on the filtered one: a search that matches nobody leaves the
    // rows empty but does not bring up the "No friends yet" text.
    if (placeholder) placeholder->setActive(list.empty());
    if (removeButton) removeButton->setActive(!list.empty());
    shown.clear();
    // Folded once, matched against each folded name: "ö" finds "Ömer".
    const std::string search = TextRules::Folded(searchField ? searchField->text() : std::string());
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].mName.empty()) continue;
        if (!search.empty() && TextRules::Folded(list[i].mName).find(search) == std::string::npos) continue;
        // Stores the place in the profile's list, not the row number. With the names "Ann", "" and
        // "Bob" and no search, shown becomes {0, 2}, so row 1 shows list entry 2.
        shown.push_back(i);
    }
    // Comes last because filling row i reads shown[i], so the indices must be complete before the
    // rows are reset.
    rows.reset(shown.size());
}

void FriendsController::update() { rows.update(); }

void FriendsController::OnRemove() {
    removeMode = !removeMode;
    // Switches the rows that exist now; rows filled later take the mode from the callback in
    // Create.
    for (auto* r : rows.rows()) r->SetFroRemove(removeMode);
}

void FriendsController::OnCreateGame() {
    // Set before the event, so its listeners already find the private type. The argument tells the
    // two buttons apart: 1 to create, 2 to join.
    GameManager::Instance()->Type = GameType::Private;
    Events::RequestPrivateConfig.Call(1);
}

void FriendsController::OnJoinGame() {
    GameManager::Instance()->Type = GameType::Private;
    Events::RequestPrivateConfig.Call(2);
}

void FriendsController::FilterFriends() { Refill(); }

void FriendsController::OnUpdateFriends() {
    // A hidden tab can skip the update, because onEnable fills the list from the profile anyway.
    if (!activeInHierarchy()) return;
    // The list may have changed size (a friend removed): fill again where it stands.
    Refill();
}

// The activeSelf test passes over rows that are put away, which may still carry the id of a friend
// they showed earlier.
FriendListItem* FriendsController::RowOf(const std::string& friendId) const {
    for (auto* r : rows.rows())
        if (r->activeSelf() && r->mFriendId == friendId) return r;
    return nullptr;
}

FriendsController* FriendsController::Create(Node* parent) {
    auto* c = parent->make<FriendsController>();
    c->size = {720, 1080};
    c->position = {360, 740};

    c->searchField = InputField::create(c, "SearchField", {460, 76}, "Search friends", 30);
    c->searchField->position = {-110, -470};
    c->searchField->onValueChanged.addListener([c](const std::string&) { c->FilterFriends(); });
    c->removeButton = Theme::button(c, "RemoveButton", "REMOVE", {250, -470}, {190, 76}, Theme::kRed, 26);
    c->removeButton->addListener([c] { c->OnRemove(); });

    c->friendsList = c->make<ScrollRect>("FriendsList");
    c->friendsList->size = {690, 780};
    c->friendsList->position = {0, -20};
    c->friendsList->picture = ui::roundedRect(690, 780, 24, Paint(Color(20, 28, 80, 200)));
    c->friendsList->raycastTarget = true;
    c->content = c->friendsList->makeContent<Node>("Content");
    c->rows = RecycledRows<FriendListItem>(c->friendsList, kRowPitch, 10, &FriendListItem::Create,
                                           [c](FriendListItem* row, size_t i) {
                                               row->removeMode = c->removeMode;
                                               row->UpdateUI(profileFriends()[c->shown[i]]);
                                           });

    auto* empty = c->make<Node>("Placeholder");
    empty->position = {0, -60};
    Theme::label(empty, "Title", "No friends yet", 40, {0, -40}, Theme::kGold, true, {600, 60});
    auto* hint = Theme::label(empty, "Hint", "Invite your friends to play together!", 28, {0, 20}, Theme::kText, false,
                              {600, 80});
    hint->wrap = true;
    c->placeholder = empty;

    auto* create = Theme::button(c, "CreateGame", "CREATE", {-230, 440}, {210, 90}, Theme::kBlue, 30);
    create->addListener([c] { c->OnCreateGame(); });
    auto* join = Theme::button(c, "JoinGame", "JOIN", {0, 440}, {210, 90}, Theme::kPurple, 30);
    join->addListener([c] { c->OnJoinGame(); });
    c->whatsAppButton = Theme::button(c, "WhatsAppButton", "WHATSAPP", {230, 440}, {210, 90}, Theme::kGreen, 28);
    c->whatsAppButton->addListener([] { SocialUi::InviteWhatsAppFriends(); });
    c->shareButton = Theme::button(c, "ShareButton", "INVITE", {230, 440}, {210, 90}, Theme::kGreen, 30);
    c->shareButton->addListener([] { SocialUi::InviteFriends(); });
    return c;
}
