/*
 * Lets the player choose friends to send a gift to or to ask for one. The request event stores the
 * mode and shows the popup; OnStartShowing then filters the friends by that mode's rule into
 * `pending`. BuildPending turns those entries into rows, a batch at once and another on each
 * update. OnSend joins the ticked rows with the entries still pending, and hiding discards both.
 * suppressSelectAll_ separates changes made by code to the select-all toggle from the player's own
 * taps.
 */
#include "social/SelectForGiftPopup.h"

#include <algorithm>

#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/ScrollRect.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "services/PlayFabManager.h"
#include "social/SelectedFriendUIItem.h"
#include "social/SocialRules.h"
#include "social/SocialUi.h"
#include "table/GameManager.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

SelectForGiftPopup::SelectForGiftPopup() : BasePopup("SelectForGiftPopup") {}

void SelectForGiftPopup::Subscribe() { Events::RequestSendGift += Handler(this, &SelectForGiftPopup::OnRequestSendGift); }

void SelectForGiftPopup::Unsubscribe() { Events::RequestSendGift -= Handler(this, &SelectForGiftPopup::OnRequestSendGift); }

void SelectForGiftPopup::OnRequestSendGift(int m) {
    // The mode has to be stored before the popup is shown, since OnStartShowing picks the title
    // and the rule from it.
    mode = m;
    setAsLastSibling();
    AnimateShow();
}

void SelectForGiftPopup::OnStartShowing() {
    const auto& friends = GameManager::Instance()->PlayerData->mFriendsList;
    // One reading of the clock serves the whole list, so every friend is judged at the same
    // moment.
    const int64_t now = Ticks::Now();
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
    items.clear();
    pending.clear();
    for (const PlayerFriend& f : friends)
        if (eligible(f, now)) pending.push_back(f);
    // For friends A, B, C the vector becomes C, B, A; taking from the back then shows A first, and
    // no removal has to shift the remaining entries.
    std::reverse(pending.begin(), pending.end());  // built from the back
    // The guard makes OnSelectAll return at once if this change notifies it. The toggle must be on
    // before BuildPending runs, because new rows copy its state.
    suppressSelectAll_ = true;
    selectAllToggle->setIsOn(true);
    suppressSelectAll_ = false;
    BuildPending(kRowsPerFrame);
}

void SelectForGiftPopup::BuildPending(size_t count) {
    // With 100 candidates, 40 rows are made on showing, 40 in the next update and 20 in the one
    // after. Once `pending` is empty the call costs next to nothing.
    for (; count > 0 && !pending.empty(); --count) {
        auto* row = SelectedFriendUIItem::Create(content);
        // The row keeps its own copy of the friend, so the entry can be popped afterwards.
        row->UpdateUI(pending.back());
        // Rows made after a select-all follow it.
        row->toggle->setIsOnWithoutNotify(selectAllToggle->isOn());
        pending.pop_back();
        // The listener is added after the row's first tick is set, so building a row does not run
        // onRowChanged.
        row->toggle->onValueChanged.addListener([this](bool) { onRowChanged(); });
        items.push_back(row);
    }
}

void SelectForGiftPopup::update() {
    BuildPending(kRowsPerFrame);
}

void SelectForGiftPopup::OnBackKey() { OnClose(); }

void SelectForGiftPopup::onRowChanged() {
    // Just the built rows are counted. Unticking one of 40 gives 39, which turns select-all off,
    // and rows built later then start unticked.
    const size_t selected = size_t(std::count_if(items.begin(), items.end(), [](auto* r) { return r->isSelected(); }));
    suppressSelectAll_ = true;
    selectAllToggle->setIsOn(selected == items.size());
    suppressSelectAll_ = false;
}

void SelectForGiftPopup::OnSelectAll(bool isOn) {
    // Changes made by onRowChanged or OnStartShowing stop here; otherwise unticking one row would
    // untick all the others.
    if (suppressSelectAll_) return;
    suppressSelectAll_ = true;
    for (auto* r : items) r->UpdateUI(isOn);
    suppressSelectAll_ = false;
}

void SelectForGiftPopup::OnSend() {
    const size_t selected = size_t(std::count_if(items.begin(), items.end(), [](auto* r) { return r->isSelected(); }));
    // With no row ticked, sending goes on only if select-all is on and candidates are still
    // waiting for their rows.
    if (selected == 0 && !(selectAllToggle->isOn() && !pending.empty())) return;
    if (mode != 0 && mode != 1) return;
    std::vector<std::string> ids;
    for (auto* r : items)
        if (r->isSelected()) ids.push_back(r->mFriend.mId);
    // Friends whose rows are not built yet count as chosen while select-all is on, so a quick tap
    // on SEND does not lose the end of a long list.
    if (selectAllToggle->isOn())
        for (const PlayerFriend& f : pending) ids.push_back(f.mId);
    if (PlayFabManager::Instance) PlayFabManager::Instance->SendGift(ids, mode);
    // Hiding comes last because OnStartHiding gives up the rows and `pending`, from which the ids
    // were copied.
    AnimateHide();
}

void SelectForGiftPopup::OnClose() { AnimateHide(); }

void SelectForGiftPopup::OnStartHiding() {
    SocialUi::DestroyRows(items, this);
    pending.clear();
}

SelectForGiftPopup* SelectForGiftPopup::Create(Node* parent) {
    auto* p = parent->make<SelectForGiftPopup>();
    auto* panel = CommonPopups::Frame(p, "SEND A GIFT", {640, 1000});
    // The title is found by its node name within the frame, and OnStartShowing uses the pointer
    // unchecked, so the two names must agree.
    p->titleText = panel->findAs<Text>("Title");
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {280, -490}, 72, Theme::kRed);
    close->addListener([p] { p->OnClose(); });
    Theme::leftLabel(panel, "SelectAllCaption", "Select all", 30, {-100, -380}, {300, 40}, Theme::kTextDark, true);
    p->selectAllToggle = Toggle::create(panel, "SelectAll", {60, 60}, Color(255, 255, 255), Theme::kGreen, nullptr, true);
    p->selectAllToggle->position = {224, -380};
    // The listener is attached after the toggle is created in the on state, so that first state
    // does not reach OnSelectAll.
    p->selectAllToggle->onValueChanged.addListener([p](bool on) { p->OnSelectAll(on); });
    auto* list = panel->make<ScrollRect>("FriendsList");
    list->size = {590, 640};
    list->position = {0, -10};
    list->picture = ui::roundedRect(590, 640, 22, Paint(Color(236, 230, 216)));
    list->raycastTarget = true;
    auto* column = list->makeContent<VerticalLayout>("Content");
    column->spacing = 10;
    column->padding = Padding(15);
    column->childAlignment = ChildAlignment::UpperCenter;
    column->fitHeight = true;
    p->content = column;
    auto* empty = Theme::label(panel, "Empty", "You don't have any friends yet!", 30, {0, -10}, Theme::kGrey, true, {520, 60});
    p->emptyText = empty;
    auto* send = Theme::button(panel, "SendButton", "SEND", {0, 400}, {300, 100}, Theme::kGreen);
    send->addListener([p] { p->OnSend(); });
    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
