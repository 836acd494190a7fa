/*
 * Lets the player choose friends and passes their ids on with the gift mode. A request stores the
 * mode and shows the popup; OnStartShowing filters the friends into candidates, and the rows are
 * only a view of that list. candidates, selected and selectedCount_ must change together. Two
 * flags tell toggle changes made by the code from those made by the player.
 */
#include "social/SelectForGiftPopup.h"

#include <algorithm>

#include "economy/Profile.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ScrollRect.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "services/PlayFabManager.h"
#include "social/SelectedFriendUIItem.h"
#include "social/SocialRules.h"
#include "social/SocialUi.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

SelectForGiftPopup::SelectForGiftPopup() : BasePopup("SelectForGiftPopup") {}

void SelectForGiftPopup::Subscribe() { Events::RequestSendGift += Handler(this, &SelectForGiftPopup::OnRequestSendGift); }

void SelectForGiftPopup::Unsubscribe() { Events::RequestSendGift -= Handler(this, &SelectForGiftPopup::OnRequestSendGift); }

void SelectForGiftPopup::OnRequestSendGift(int m) {
    mode = m;
    setAsLastSibling();
    AnimateShow();
}

void SelectForGiftPopup::OnStartShowing() {
    const auto& friends = Profile().mFriendsList;
    const int64_t now = Ticks::Now();
    // Both modes share the filter loop below and differ only in the rule this points to.
    bool (*eligible)(const PlayerFriend&, int64_t) = nullptr;
    if (mode == 1) {
        titleText->text = "REQUEST GIFTS";
        eligible = &SocialRules::CanBeAskedForGift;
    } else if (mode == 0) {
        titleText->text = "SEND A GIFT";
        eligible = &SocialRules::CanReceiveGift;
    } else {
        return;
    }
    if (emptyText) emptyText->setActive(friends.empty());
    if (friends.empty()) return;
    candidates.clear();
    // Friends are copied, so a later change to the profile's list can't shift the indices that
    // selected relies on.
    for (const PlayerFriend& f : friends)
        if (eligible(f, now)) candidates.push_back(f);
    selected.assign(candidates.size(), true);
    selectedCount_ = candidates.size();
    showSelectAll();
    // Comes after candidates and selected are filled, because binding a row reads both by index.
    rows.reset(candidates.size());
    rows.toTop();
}

void SelectForGiftPopup::update() { rows.update(); }

void SelectForGiftPopup::OnBackKey() { OnClose(); }

void SelectForGiftPopup::showSelectAll() {
    // Setting the toggle can call OnSelectAll, which would overwrite the individual choices. With
    // three candidates and one just deselected, the toggle goes off, and without this flag the
    // other two would be deselected too.
    suppressSelectAll_ = true;
    selectAllToggle->setIsOn(selectedCount_ == candidates.size());
    suppressSelectAll_ = false;
}

void SelectForGiftPopup::onRowChanged(SelectedFriendUIItem* row, bool on) {
    if (binding_) return;
    const size_t i = rows.indexOf(row);
    // Ignores a row whose index is outside the list, and a value already stored, so the count
    // moves only on a real change.
    if (i >= selected.size() || selected[i] == on) return;
    selected[i] = on;
    on ? ++selectedCount_ : --selectedCount_;
    showSelectAll();
}

void SelectForGiftPopup::OnSelectAll(bool isOn) {
    if (suppressSelectAll_) return;
    selected.assign(candidates.size(), isOn);
    selectedCount_ = isOn ? candidates.size() : 0;
    // Rows in view still show the old choices until they are bound again.
    rows.refresh();
}

void SelectForGiftPopup::OnSend() {
    // With nobody selected the popup stays open and nothing is sent.
    if (selectedCount_ == 0) return;
    if (mode != 0 && mode != 1) return;
    // The ids are collected before AnimateHide, since OnStartHiding empties candidates and
    // selected.
    std::vector<std::string> ids;
    ids.reserve(selectedCount_);
    for (size_t i = 0; i < candidates.size(); ++i)
        if (selected[i]) ids.push_back(candidates[i].mId);
    if (PlayFabManager::Instance) PlayFabManager::Instance->SendGift(ids, mode);
    AnimateHide();
}

void SelectForGiftPopup::OnClose() { AnimateHide(); }

void SelectForGiftPopup::OnStartHiding() {
    // The rows go first, as their binding reads the two lists cleared next.
    rows.clear();
    candidates.clear();
    selected.clear();
    selectedCount_ = 0;
}

SelectForGiftPopup* SelectForGiftPopup::Create(Node* parent) {
    auto* p = parent->make<SelectForGiftPopup>();
    auto* panel = CommonPopups::Frame(p, "SEND A GIFT", {640, 1000});
    p->titleText = panel->findAs<Text>("Title");
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {280, -490}, 72, Theme::kRed);
    close->addListener([p] { p->OnClose(); });
    Theme::leftLabel(panel, "SelectAllCaption", "Select all", 30, {-100, -380}, {300, 40}, Theme::kTextDark, true);
    p->selectAllToggle = Toggle::create(panel, "SelectAll", {60, 60}, Color(255, 255, 255), Theme::kGreen, nullptr, true);
    p->selectAllToggle->position = {224, -380};
    p->selectAllToggle->onValueChanged.addListener([p](bool on) { p->OnSelectAll(on); });
    auto* list = panel->make<ScrollRect>("FriendsList");
    list->size = {590, 640};
    list->position = {0, -10};
    list->picture = ui::roundedRect(590, 640, 22, Paint(Color(236, 230, 216)));
    list->raycastTarget = true;
    list->makeContent<Node>("Content");
    p->friendsList = list;
    auto make = [p](Node* content) {
        auto* row = SelectedFriendUIItem::Create(content);
        // Added once when the row is made, not at each binding. It captures the row and no index,
        // because a row shows different candidates as the list scrolls; onRowChanged looks up the
        // current one.
        row->toggle->onValueChanged.addListener([p, row](bool on) { p->onRowChanged(row, on); });
        return row;
    };
    p->rows = RecycledRows<SelectedFriendUIItem>(list, kRowPitch, 15, make, [p](SelectedFriendUIItem* row, size_t i) {
        // Raised while the row is filled, so that setting its toggle is not taken for a choice by
        // the player.
        p->binding_ = true;
        row->UpdateUI(p->candidates[i]);
        row->UpdateUI(p->selected[i]);
        p->binding_ = false;
    });
    auto* empty = Theme::label(panel, "Empty", "You don't have any friends yet!", 30, {0, -10}, Theme::kGrey, true, {520, 60});
    p->emptyText = empty;
    auto* send = Theme::button(panel, "SendButton", "SEND", {0, 400}, {300, 100}, Theme::kGreen);
    send->addListener([p] { p->OnSend(); });
    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
