/*
 * Hosts the three friends tabs and keeps one of them active while the page is shown. Opening the
 * page goes through OnStartShowing to ShowTab, which enables the chosen tab and so triggers its
 * own onEnable filling; hiding ends with all three disabled. The page also listens for the
 * challenge and private-game events that its own tabs can raise, and closes itself when one
 * arrives.
 */
#include "social/FriendsPage.h"

#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "social/FriendsController.h"
#include "social/FriendsGiftController.h"
#include "social/FriendsInboxController.h"
#include "social/OnlineFriends.h"
#include "ui/ScreenHeader.h"
#include "ui/Theme.h"

using namespace engine;

void FriendsPage::Subscribe() {
    Events::RequestFriends += Handler(this, &FriendsPage::OnRequestFriends);
    Events::RequestChallengeConfig += Handler(this, &FriendsPage::OnChallengeConfig);
    Events::RequestPrivateConfig += Handler(this, &FriendsPage::OnPrivateConfig);
}

void FriendsPage::Unsubscribe() {
    Events::RequestFriends -= Handler(this, &FriendsPage::OnRequestFriends);
    Events::RequestChallengeConfig -= Handler(this, &FriendsPage::OnChallengeConfig);
    Events::RequestPrivateConfig -= Handler(this, &FriendsPage::OnPrivateConfig);
}

void FriendsPage::OnRequestFriends() { Show(); }

void FriendsPage::OnStartShowing() {
    if (coinsText) coinsText->text = Format::Amount(Profile().Coins());
    // tab keeps its value while the page is hidden, so it opens again on the tab used last.
    ShowTab(tab);
}

void FriendsPage::OnFinishHiding() {
    // Disabling the tabs runs their onDisable hooks, so the rows are put away, and the next
    // showing enables a tab afresh.
    friends->setActive(false);
    gifts->setActive(false);
    inbox->setActive(false);
}

void FriendsPage::ShowTab(int index) {
    // An index outside 0 to 2 falls back to the friends tab, so -1 and 3 both give 0 and the array
    // accesses below stay in range.
    tab = index < kFriendsTab || index > kInboxTab ? kFriendsTab : index;
    // Must stay in the order of the Tab enum, which is also the order of the captions in Create.
    Node* pages[] = {friends, gifts, inbox};
    // Off first, so a tab shown again fills afresh.
    for (int i = 0; i < 3; ++i)
        if (i != tab) pages[i]->setActive(false);
    // The chosen tab is switched off as well, since it may be active already and would otherwise
    // not get a new onEnable.
    pages[tab]->setActive(false);
    pages[tab]->setActive(true);
    for (int i = 0; i < 3; ++i)
        tabButtons[size_t(i)]->picture = Theme::buttonFace({220, 80}, i == tab ? Theme::kOrange : Color(70, 84, 150), 24);
}

void FriendsPage::OnBack() { InstantHide(); }

void FriendsPage::OnChallengeConfig(const PlayerFriend&, const PicturePtr&) {
    // The event can arrive while the page is closed, and then there is nothing to hide.
    if (isShown()) InstantHide();
}

void FriendsPage::OnPrivateConfig(int) {
    if (isShown()) InstantHide();
}

void FriendsPage::OnBackKey() { OnBack(); }

FriendsPage* FriendsPage::Create(Node* parent) {
    auto* p = parent->make<FriendsPage>();
    p->size = {720, 1280};
    p->pivot = {0, 0};
    auto* bg = Theme::background(p, Color(30, 100, 170), Color(14, 30, 80));
    bg->raycastTarget = true;
    Button* back = nullptr;
    // Fills in back and coinsText through its parameters, so the listener can be added only after
    // this call.
    ScreenHeader::Create(p, "Friends", back, p->coinsText);
    back->addListener([p] { p->OnBack(); });

    const char* captions[] = {"FRIENDS", "GIFTS", "INBOX"};
    for (int i = 0; i < 3; ++i) {
        auto* b = Theme::button(p, std::string("Tab") + captions[i], captions[i], {130 + i * 230.f, 190}, {220, 80},
                                Theme::kOrange, 30);
        // i is captured by value, so each button keeps its own tab number after the loop has
        // ended.
        b->addListener([p, i] { p->ShowTab(i); });
        p->tabButtons.push_back(b);
    }
    // Needs the loop above to have run, as the badge hangs on the friends tab's button.
    p->onlineBadge = OnlineFriends::AttachTo(p->tabButtons[0], {96, -34});

    p->friends = FriendsController::Create(p);
    p->gifts = FriendsGiftController::Create(p);
    p->inbox = FriendsInboxController::Create(p);
    p->friends->setActive(false);
    p->gifts->setActive(false);
    p->inbox->setActive(false);
    p->Deactivate();
    return p;
}
