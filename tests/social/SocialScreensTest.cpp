// The friends page, the gift popup, the notifications and the profile
// screens on the real menu scene: empty states without social.json, rows,
// hints and toasts with the fixture next to this file, the timed challenge,
// the unlock panel, the short card and the name editor.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "app/AppHarness.h"
#include "art/Art.h"
#include "economy/Config.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "match/InviteFriendsPopup.h"
#include "match/MatchController.h"
#include "social/AvatarItem.h"
#include "social/EditProfileController.h"
#include "social/FrameItem.h"
#include "social/FriendInvaiteItem.h"
#include "social/FriendListItem.h"
#include "social/FriendsController.h"
#include "social/FriendsGiftController.h"
#include "social/FriendsInboxController.h"
#include "social/FriendsPage.h"
#include "social/InboxListItem.h"
#include "social/Notifications.h"
#include "social/OnlineFriends.h"
#include "social/OpponentProfileController.h"
#include "social/PlayerProfileController.h"
#include "social/PlayerProfileInfo.h"
#include "social/SelectForGiftPopup.h"
#include "social/SelectedFriendUIItem.h"
#include "social/SocialService.h"
#include "social/SocialUi.h"
#include "table/GameManager.h"
#include "tests/engine/TinyServer.h"
#include "tests/ui/LayoutCheck.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;

namespace {

// __FILE__ is the path the compiler was given, so the source tree has to be at that path while the
// tests run.
const fs::path kFixture = fs::path(__FILE__).parent_path() / "social.json";
// The fixture's last-seen instants are read against this moment.
const int64_t kNow = Ticks::FromDate(2026, 12, 25, 12);

// Base of the tests: boot() starts one game per test, screen() reaches its controllers by node
// path, and TearDown() puts back the process-wide state that would otherwise leak into the next
// test. A test usually fires an event or clicks a button, lets the game run for some frames or
// seconds, and then reads the controllers' nodes directly.
class SocialScreensTest : public ::testing::Test {
protected:
    // The running game is destroyed before the data it works on is reset, and its data directory
    // is deleted last.
    void TearDown() override {
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        // Without this the moment pinned in boot() would stay in force for later tests of the same
        // process.
        Ticks::SetNowForTesting(std::nullopt);
        // FixtureInboxGiftsAndShares replaces this hook with one that says yes to a share target;
        // the answer goes back to no here.
        SocialUi::HasShareTarget = [](const std::string&) { return false; };
        // dir is empty after a boot() without a file, and then there is nothing to delete.
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Boots the game; with `social` a copy of that file is its social.json.
    void boot(const fs::path& social = {}) {
        // The profile is reset and the clock pinned before the harness exists, so start-up already
        // works with a clean player and with kNow. The last-seen texts and the remaining gift time
        // in the tests are exact because of that.
        GameManager::Instance()->resetAllDataOnLogout();
        Ticks::SetNowForTesting(kNow);
        AppHarness::Options o;
        // Without a file the options keep their default data directory and dir stays empty, which
        // TearDown() checks.
        if (!social.empty()) {
            std::random_device rd;
            // The random suffix keeps test processes running side by side out of each other's
            // directory.
            dir = fs::temp_directory_path() / ("ludo-social-" + std::to_string(rd()));
            fs::create_directories(dir);
            // The copy gets the fixed name whatever the source file is called, so a test can pass
            // a file it wrote itself, and changes made by the game don't touch the fixture in the
            // source tree.
            fs::copy_file(social, dir / "social.json");
            o.dataDir = dir.string();
        }
        h = std::make_unique<AppHarness>(o);
        // A fatal assertion needs a void function, so boot() can't return a value. On failure it
        // leaves boot() and not the calling test.
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
    }

    template <class T>
    T* screen(const std::string& path) const {
        // The path is relative to the canvas. A node of another type gives null, so a wrong T or a
        // changed hierarchy shows up as a null pointer in the test.
        return dynamic_cast<T*>(h->find("CanvasManager/" + path));
    }
    FriendsPage* page() const { return screen<FriendsPage>("FriendsPage"); }
    PlayerData& profile() const { return *GameManager::Instance()->PlayerData; }

    // Opens the friends page and then switches to the tab, with frames after each step so that the
    // page and its rows can follow. It may be called again while the page is open: tests that push
    // friends straight into the profile do so to have the tab take them in.
    void openTab(int tab) {
        Events::RequestFriends.Call();
        h->frames(2);
        page()->ShowTab(tab);
        h->frames(2);
    }

    // Held by pointer because the options are known only in boot(), and because TearDown() must
    // end the game before resetting the rest.
    std::unique_ptr<AppHarness> h;
    // The temporary data directory of this test, or empty when boot() made none.
    fs::path dir;
};

TEST_F(SocialScreensTest, WithoutSocialFileEveryTabShowsItsEmptyState) {
    boot();
    EXPECT_TRUE(profile().mFriendsList.empty());
    EXPECT_FALSE(h->active("CanvasManager/MainMenu/Pages/Home/TopButtons/Friends/OnlineFriends/OnlineBadge"));
    ASSERT_TRUE(h->tap("CanvasManager/MainMenu/Pages/Home/TopButtons/Friends"));
    h->frames(2);
    ASSERT_TRUE(page()->isShown());

    FriendsController* list = page()->friends;
    EXPECT_TRUE(list->placeholder->activeSelf());
    EXPECT_TRUE(list->shown.empty());
    EXPECT_TRUE(list->rows.rows().empty());
    EXPECT_FALSE(page()->onlineBadge->badge->activeSelf());

    openTab(FriendsPage::kGiftsTab);
    FriendsGiftController* gifts = page()->gifts;
    EXPECT_EQ(gifts->hintText->text, "You don't have any friends yet!");
    EXPECT_FALSE(gifts->sendGiftButton->activeSelf());
    EXPECT_FALSE(gifts->sendRequestButton->activeSelf());

    openTab(FriendsPage::kInboxTab);
    FriendsInboxController* inbox = page()->inbox;
    EXPECT_TRUE(inbox->placeholder->activeSelf());
    EXPECT_FALSE(inbox->messageList->activeSelf());
    EXPECT_FALSE(inbox->hintText->activeSelf());
    EXPECT_FALSE(inbox->sendRequestButton->activeSelf());

    // The argument chooses the popup's purpose: 1 asks friends for gifts, 0 sends them, as the
    // gift test further down shows.
    Events::RequestSendGift.Call(1);
    h->run(0.5f);
    auto* popup = screen<SelectForGiftPopup>("SelectForGiftPopup");
    EXPECT_EQ(popup->titleText->text, "REQUEST GIFTS");
    EXPECT_TRUE(popup->rows.rows().empty());
    EXPECT_TRUE(popup->emptyText->activeSelf());
}

TEST_F(SocialScreensTest, FixtureFillsTheRowsWithStatusLevelAndGiftTimer) {
    boot(kFixture);
    // One friend without an id is left out; a mended one keeps its id as its name.
    ASSERT_EQ(profile().mFriendsList.size(), 5u);
    // Lena had a gift an hour ago; the others never.
    h->engine().prefs().SetString("f-lena_LAST_GIFT_TIME", Ticks::ToText(Ticks::Now() - Ticks::PerHour));
    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    openTab(FriendsPage::kFriendsTab);
    FriendsController* list = page()->friends;
    EXPECT_FALSE(list->placeholder->activeSelf());

    struct Row {
        const char* id;
        const char* name;
        const char* level;
        const char* status;
        // True while the wait after a gift is running: the timer is visible, and a click on the
        // gift button answers with a toast.
        bool giftWaits;
    };
    // The texts are compared to the letter, spaces included. The status with the leading space
    // also serves below as the mark of the one row whose online indicator must be lit.
    const Row rows[] = {
        {"f-maya", "Maya", "14", " is Online", false},
        {"f-omar", "Omar", "1", "Last seen 3 hours ago", false},
        {"f-lena", "Lena", "31", "Last seen 3 days ago", true},
        {"f-ravi", "Ravi", "1", "Last seen 30 Minutes ago", false},
        {"f-kai", "f-kai", "3", "Last seen  Minutes ago", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        FriendListItem* row = list->RowOf(r.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nameText->text, r.name);
        EXPECT_EQ(row->levelText->text, r.level);
        EXPECT_EQ(row->statusText->text, r.status);
        EXPECT_EQ(row->onlineIndicator->activeSelf(), std::string(r.status) == " is Online");
        EXPECT_EQ(row->giftTimer->activeSelf(), r.giftWaits);
        // The spy counts over the whole loop, so each row is judged by the difference its own
        // click makes.
        const int before = toasts.count;
        row->giftButton->invokeClick();
        EXPECT_EQ(toasts.count - before, r.giftWaits ? 1 : 0);
    }
    // Lena's toast is still the last one because the clicks on Ravi and Kai after her raise none.
    // One hour of a twelve hour wait has passed, which leaves 11h, and the pinned clock keeps
    // minutes and seconds at 0.
    EXPECT_EQ(PlayerText::Plain(std::get<0>(toasts.last)), "Wait 11h 0m 0s to resend the gift to Lena");
    // Rank 0 is shown as 1 and kept as 1.
    EXPECT_EQ(profile().mFriendsList[1].mRank, 1);

    // Remove mode swaps the row buttons; the remove question names the friend.
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> confirm(Events::RequestConfirmPopup);
    // OnRemove() is a toggle: this call enters remove mode and the second one below leaves it
    // again.
    list->OnRemove();
    FriendListItem* omar = list->RowOf("f-omar");
    EXPECT_TRUE(omar->removeButton->activeSelf());
    EXPECT_FALSE(omar->challengeButton->activeSelf());
    EXPECT_FALSE(omar->giftButton->activeSelf());
    omar->removeButton->invokeClick();
    // The spy keeps the whole question: title, message and the function to run on yes. The click
    // alone removes nobody, so the test can leave remove mode first and give the answer
    // afterwards.
    EXPECT_EQ(std::get<0>(confirm.last), "Confirm!");
    EXPECT_EQ(PlayerText::Plain(std::get<1>(confirm.last)), "Are you sure you want to remove Omar from friend list?");
    list->OnRemove();
    EXPECT_TRUE(omar->giftButton->activeSelf());
    // Confirming takes the friend off the list for this run; the rows follow.
    std::get<2>(confirm.last)();
    // The rows are brought up to date within a frame. The omar pointer should not be used after
    // this, since its row may be gone or show another friend.
    h->frames(1);
    EXPECT_EQ(profile().mFriendsList.size(), 4u);
    EXPECT_EQ(list->RowOf("f-omar"), nullptr);
    EXPECT_EQ(list->shown.size(), 4u);

    // The filter keeps names that contain the search, in any case.
    list->searchField->setText("AY");
    h->frames(1);
    // Of Maya, Lena, Ravi and f-kai, only Maya contains "ay", so the upper-case search must leave
    // one row.
    EXPECT_EQ(list->shown.size(), 1u);
    EXPECT_NE(list->RowOf("f-maya"), nullptr);
    EXPECT_EQ(list->RowOf("f-omar"), nullptr);
    list->searchField->setText("");
    h->frames(1);
    EXPECT_EQ(list->shown.size(), 4u);

    // Challenge hands the friend to the challenge setup and steps aside.
    EventSpy<PlayerFriend, engine::PicturePtr> challenge(Events::RequestChallengeConfig);
    list->RowOf("f-lena")->challengeButton->invokeClick();
    EXPECT_EQ(std::get<0>(challenge.last).mId, "f-lena");
    EXPECT_NE(std::get<1>(challenge.last), nullptr);
    h->frames(2);
    EXPECT_FALSE(page()->isShown());
}

TEST_F(SocialScreensTest, FixtureInboxGiftsAndShares) {
    boot(kFixture);
    openTab(FriendsPage::kGiftsTab);
    EXPECT_EQ(page()->gifts->hintText->text, "You can send free gifts to your friends once per day.");
    EXPECT_TRUE(page()->gifts->sendGiftButton->activeSelf());
    EXPECT_TRUE(page()->gifts->sendRequestButton->activeSelf());

    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    page()->gifts->whatsAppButton->invokeClick();  // hidden: the plain share is shown instead
    EXPECT_FALSE(page()->gifts->whatsAppButton->activeSelf());
    SocialUi::InviteWhatsAppFriends();
    // The hook still says no, so the direct invitation ends in this toast and nothing is shared.
    EXPECT_EQ(std::get<0>(toasts.last), "WhatsApp not installed");
    // The hook is asked with the target's package name; answering yes to this one makes the same
    // call take the sharing path.
    SocialUi::HasShareTarget = [](const std::string& t) { return t == "com.whatsapp"; };
    SocialUi::InviteWhatsAppFriends();
    EXPECT_EQ(std::get<0>(toasts.last), "Share result: Shared");
    // The complete text is compared, including the line break after the store link.
    EXPECT_EQ(h->engine().device.lastShared(), "Let's Play " + Config::ProductName + " with me!\n" +
                                                   Config::StoreLink() + "\n");
    // The plain share reports no result: the toast count must stay where the WhatsApp invitation
    // left it.
    const int before = toasts.count;
    SocialUi::InviteFriends();
    EXPECT_EQ(toasts.count, before);
    // rfind with position 0 can match only at the very start, so this is a starts-with check.
    EXPECT_EQ(h->engine().device.lastShared().rfind("Come Play ", 0), 0u);

    openTab(FriendsPage::kInboxTab);
    FriendsInboxController* inbox = page()->inbox;
    ASSERT_EQ(inbox->rows.rows().size(), 3u);
    // The button text follows the kind of message, in fixture order: a coin gift, a friend request
    // and a gift request. Only the friend request, at index 1, can be rejected.
    const char* buttons[] = {"Collect", "Accept", "Send"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inbox->rows.rows()[i]->actionButton->label->text, buttons[i]);
        EXPECT_EQ(inbox->rows.rows()[i]->rejectButton->activeSelf(), i == 1);
    }
    EXPECT_EQ(inbox->rows.rows()[1]->levelText->text, "1");
    // Omar's friend request and Lena's gift request share Id 2: rejecting one takes both.
    inbox->rows.rows()[1]->rejectButton->invokeClick();
    // The inbox tab removes by Id, so one click takes the list from 3 messages to 1. The reject
    // button of the notification goes by sender and kind instead, as a later test shows.
    ASSERT_EQ(profile().mMessageList.size(), 1u);
    EXPECT_EQ(profile().mMessageList[0].Id, 1);
    // The shortened inbox must already be in the preferences, without a save step by the test. The
    // quotes in the search pin the kept message as a complete string value.
    const auto stored = h->engine().prefs().GetString("INBOX_MESSAGES");
    EXPECT_NE(stored.find("\"Sent you 500 coins!\""), std::string::npos);
    EXPECT_EQ(stored.find("Asks you for a gift"), std::string::npos);

    // The gift popup: every candidate selected; one row off turns select-all off.
    Events::RequestSendGift.Call(0);
    h->run(0.5f);
    auto* popup = screen<SelectForGiftPopup>("SelectForGiftPopup");
    EXPECT_EQ(popup->titleText->text, "SEND A GIFT");
    ASSERT_EQ(popup->rows.rows().size(), 5u);
    EXPECT_TRUE(popup->selectAllToggle->isOn());
    // UpdateUI() changes one row's choice and makes the select-all toggle follow it.
    popup->rows.rows()[2]->UpdateUI(false);
    EXPECT_FALSE(popup->selectAllToggle->isOn());
    // The toggle has just gone off because of row 2, and that must not clear the other rows.
    // Switching the toggle off directly, as done a few steps below, does clear them all.
    EXPECT_TRUE(popup->rows.rows()[0]->isSelected());
    popup->rows.rows()[2]->UpdateUI(true);
    EXPECT_TRUE(popup->selectAllToggle->isOn());
    popup->selectAllToggle->setIsOn(false);
    for (auto* row : popup->rows.rows()) EXPECT_FALSE(row->isSelected());
    popup->OnSend();  // nothing selected: stays
    // The popup gets the same time that closes it after a successful send, so one that closed by
    // mistake would be caught.
    h->run(0.5f);
    EXPECT_TRUE(popup->isShown());
    popup->rows.rows()[3]->UpdateUI(true);
    popup->OnSend();
    h->run(0.5f);
    EXPECT_FALSE(popup->isShown());
}

TEST_F(SocialScreensTest, TimedChallengeShowsHidesAndWhenAcceptedStartsMatchmakingAtTheTierFee) {
    boot(kFixture);
    auto* note = screen<ChallengeNotification>("ChallengeNotification");
    auto* online = screen<OnlineNotification>("OnlineNotification");
    // The fixture's challenge comes on a timer. Waiting until it is visible, for at most 5
    // seconds, makes the moment it appears the zero point for the durations below.
    ASSERT_TRUE(h->runUntil([&] { return note->isShown(); }, 5));
    const auto& tiers = StaticDataController::Instance()->mConfig.bidCards;
    EXPECT_EQ(note->notificationMessage->text, "Challenged you in " + tiers[0].mName);
    EXPECT_EQ(note->playerName->text, "Lena");
    // The challenge's game mode is already set while the notification is only being shown, before
    // anyone accepts.
    EXPECT_EQ(GameManager::Instance()->Mode, GameMode::Quick);
    EXPECT_TRUE(online->isShown());  // Omar came online a second earlier
    // 9.5 seconds after appearing it must still be there, and one second later, at 10.5, it must
    // be gone. The two checks enclose the 10 second limit without depending on a single frame.
    h->run(9.5f);
    EXPECT_TRUE(note->isShown());
    h->run(1);
    EXPECT_FALSE(note->isShown());
    EXPECT_FALSE(online->isShown());

    // A button ends it early and its timer with it: a new one 5 s later stays its full 10 s.
    PlayerFriend lena = profile().mFriendsList[2];
    // The second argument is the index of the bid tier and the third the game mode. Tier 1 differs
    // from the fixture's tier 0, so the fee checked after accepting can't be a leftover of the
    // first challenge.
    Events::RequestChallengeNotification.Call(lena, 1, GameMode::Classic);
    h->run(0.5f);
    note->HideNotification();
    // Counted from the first call, the early close is at 0.5 s and the second call at 5.5 s. A
    // timer left over from the first would fire at about 10 s. The check comes at 11.5 s, after
    // that moment but well before the second notification's own end at about 15.5 s.
    h->run(5);
    Events::RequestChallengeNotification.Call(lena, 1, GameMode::Classic);
    h->run(6);
    EXPECT_TRUE(note->isShown());

    // Spied from just before the tap, so the count of 1 belongs to this acceptance.
    EventSpy<std::string> match(Events::RequestGameMatch);
    ASSERT_TRUE(h->tap("CanvasManager/ChallengeNotification/Panel/AcceptChallenge"));
    h->frames(2);
    EXPECT_EQ(match.count, 1);
    // The match name is built from the challenger's id, with "CH-" in front.
    EXPECT_EQ(std::get<0>(match.last), "CH-f-lena");
    GameManager* gm = GameManager::Instance();
    EXPECT_EQ(gm->Type, GameType::Challange);
    EXPECT_FALSE(gm->JoinedByID);
    // The tier index ends up in mRegion, and the payout is that tier's entry fee.
    EXPECT_EQ(gm->mRegion, 1);
    EXPECT_EQ(gm->PayoutCoins, tiers[1].entryFee);
    EXPECT_TRUE(screen<MatchController>("MatchController")->isShown());
    h->run(0.5f);
    EXPECT_FALSE(note->isShown());
}

TEST_F(SocialScreensTest, InviteToRoomListsFriendsWithTheirOnlineState) {
    boot(kFixture);
    // The room code travels from the event through the popup into each row, where mRoomId is
    // checked below.
    Events::RequestInvite.Call("QX7P2");
    // Half a second lets the popup open and still lies before the moment Omar comes online. A
    // longer wait here would change the status expected for him.
    h->run(0.5f);
    auto* popup = screen<InviteFriendsPopup>("InviteFriendsPopup");
    ASSERT_EQ(popup->rows.rows().size(), 5u);
    // What a row shows for the online state: the word and the colour of the status image have to
    // agree. The table covers Maya, Omar and Lena, the first three in list order.
    struct Row {
        const char* status;
        engine::Color color;
    };
    // Omar only comes online a second after start.
    const Row rows[] = {{"Online", FriendInvaiteItem::kOnlineColor}, {"Offline", FriendInvaiteItem::kOfflineColor},
                        {"Offline", FriendInvaiteItem::kOfflineColor}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        auto* row = dynamic_cast<FriendInvaiteItem*>(popup->rows.rows()[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->statusText->text, rows[i].status);
        EXPECT_EQ(row->statusImage->color, rows[i].color);
        EXPECT_EQ(row->mRoomId, "QX7P2");
    }
    auto* omar = dynamic_cast<FriendInvaiteItem*>(popup->rows.rows()[1]);
    EXPECT_EQ(omar->levelText->text, "1");
    // Sending the invitation hides the button, so the same row can't send a second one.
    omar->inviteButton->invokeClick();
    EXPECT_FALSE(omar->inviteButton->activeSelf());
}

TEST_F(SocialScreensTest, RejectingAFriendRequestTakesOnlyThatFriendsFirstRequest) {
    boot(kFixture);
    auto* note = screen<FriendRequestNotification>("FriendRequestNotification");
    struct Case {
        const char* sender;
        // The cases share one profile and run in order. Lena has no friend request, so the inbox
        // stays at 3. Omar's is taken, leaving 2, and Lena's gift request stays although it has
        // the same Id. The second time nothing of Omar's kind is left, and the count stays at 2.
        size_t inboxAfter;
    };
    // Omar sent the only friend request; Lena's message asks for a gift.
    for (const Case& c : {Case{"f-lena", 3}, Case{"f-omar", 2}, Case{"f-omar", 2}}) {
        SCOPED_TRACE(c.sender);
        // The result is dereferenced at once, so a sender named in the table has to be a friend in
        // the fixture.
        Events::RequestFriendNotification.Call(*SocialService::FindFriend(c.sender));
        h->run(0.5f);
        ASSERT_TRUE(note->isShown());
        ASSERT_TRUE(h->tap("CanvasManager/FriendRequestNotification/Panel/Reject"));
        h->run(0.5f);
        EXPECT_FALSE(note->isShown());
        EXPECT_EQ(profile().mMessageList.size(), c.inboxAfter);
    }
}

TEST_F(SocialScreensTest, CollectionsPutTheOneInUseFirstAndUnlockWithExactlyThePrice) {
    boot();
    // Set before the popup opens, because the collections are expected to be arranged by the
    // avatar in use at that time.
    profile().AvatarIndex(2);
    Events::RequestPlayerProfile.Call();
    h->run(0.5f);
    auto* pc = PlayerProfileController::instance;
    ASSERT_NE(pc, nullptr);
    ASSERT_FALSE(pc->avatarItems.empty());
    EXPECT_EQ(pc->avatarsContainer->child(0)->name, "Avatar_2");
    // Behind the one in use the rest follow from index 0. No frame was chosen, so the frames start
    // with 0.
    EXPECT_EQ(pc->avatarsContainer->child(1)->name, "Avatar_0");
    EXPECT_EQ(pc->framesContainer->child(0)->name, "Frame_0");

    // A locked avatar opens the panel with its own price.
    pc->ShowTab(1);
    AvatarItem* locked = nullptr;
    // There is no break, so this takes the last locked avatar of the collection; any locked one
    // would do.
    for (auto* a : pc->avatarItems)
        if (a->isLocked) locked = a;
    ASSERT_NE(locked, nullptr);
    const int price = locked->mPrice;
    locked->invokeClick();
    ASSERT_TRUE(pc->itemLockedPopUp->activeSelf());
    EXPECT_EQ(pc->priceText->text, std::to_string(price));
    EXPECT_EQ(pc->mItemText->text, "Avatar");

    struct Case {
        const char* what;
        int gems;
        bool unlocks;
    };
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> asks(Events::RequestConfirmPopup);
    // The order matters: being one gem short has to leave the avatar locked and the panel open, so
    // that the second round can press the same button with the full price.
    for (const Case& c : {Case{"one gem short", price - 1, false}, Case{"exactly the price", price, true}}) {
        SCOPED_TRACE(c.what);
        // With an argument Gems() sets the balance, without one it reads it.
        profile().Gems(c.gems);
        const int asked = asks.count;
        pc->Button_UnlockItem->invokeClick();
        // A purchase takes the full price and leaves 0; a refused one leaves the price less one
        // untouched.
        EXPECT_EQ(profile().Gems(), c.unlocks ? 0 : c.gems);
        // Short: told so, with the way to the shop.
        EXPECT_EQ(asks.count - asked, c.unlocks ? 0 : 1);
        if (!c.unlocks) {
            EXPECT_EQ(std::get<0>(asks.last), "Not enough gems");
            EXPECT_EQ(std::get<1>(asks.last), "You need 1 gem more. Open the shop?");
        }
        EXPECT_EQ(pc->itemLockedPopUp->activeSelf(), !c.unlocks);
        bool open = false;
        // The profile's own list is asked, not the item on the screen. Comparison binds tighter
        // than &&, so for the refused purchase the lock alone makes open false, while for the
        // completed one the avatar has to be both unlocked and revealed.
        for (const auto& a : profile().AvatarsList())
            if (a.id == locked->mId) open = !a.isLocked && a.isRevealed == c.unlocks;
        EXPECT_EQ(open, c.unlocks);
    }
    EXPECT_EQ(profile().AvatarIndex(), 2);  // unlocking does not put it in use
    EXPECT_FALSE(locked->lockObj->activeSelf());
    EXPECT_FALSE(locked->isSelected);
    // The same click that opened the price panel while the avatar was locked now puts it in use.
    locked->invokeClick();
    EXPECT_EQ(profile().AvatarIndex(), locked->mId);
    EXPECT_TRUE(locked->selectorObj->activeSelf());

    // A bought frame is put in use at once.
    FrameItem* frame = nullptr;
    for (auto* f : pc->frameItems)
        if (f->isLocked) frame = f;
    ASSERT_NE(frame, nullptr);
    // Five gems more than the price, so the balance left over shows that exactly the price was
    // taken.
    profile().Gems(frame->mPrice + 5);
    pc->ShowTab(2);
    frame->invokeClick();
    ASSERT_TRUE(pc->itemLockedPopUp->activeSelf());
    pc->Button_UnlockItem->invokeClick();
    EXPECT_EQ(profile().Gems(), 5);
    EXPECT_EQ(profile().AvatarFrameIndex(), frame->mId);
    EXPECT_TRUE(frame->isSelected);
}

TEST_F(SocialScreensTest, ShortCardOfAComputerOpponentFromItsRecords) {
    boot();
    Opponent bot;
    // An opponent made by hand, without a name. Its records are text, as the assignments below
    // show, and the card has to turn them into numbers.
    bot.mId = "_BOT_7";
    bot.data["PLAYER_LEVEL"].Value = "6";
    bot.data["PLAYER_XP"].Value = "400";
    bot.data["GAMES_PLAYED"].Value = "8";
    bot.data["TWO_PLAYER_WINS"].Value = "1";
    // The card finds an opponent by its id in this list, so the list is filled before the card is
    // asked for.
    GameManager::Instance()->mOpponents = {bot};
    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    auto* card = screen<PlayerProfileInfo>("PlayerProfileInfo");

    Events::RequestPlayerInfo.Call("_BOT_7");
    h->run(0.5f);
    ASSERT_TRUE(card->isShown());
    EXPECT_FALSE(card->mLoading->activeSelf());
    // With no name given, the name shown is "Guest_" and the id. The id starts with an underscore
    // itself, hence the two in a row.
    EXPECT_EQ(card->userNameText->text, "Guest__BOT_7");
    EXPECT_EQ(card->userIdText->text, "Guest__BOT_7");
    EXPECT_EQ(card->userLevelText->text, "6");
    // Progress is counted within the current level: the total of 400 XP appears as 70 of the 165
    // this level takes.
    EXPECT_EQ(card->userLevelProgressText->text, "70/165");
    EXPECT_EQ(card->userGamesWonText->text, "1 out of 8");
    // 1 win in 8 games is 12.5 percent, shown as 12.
    EXPECT_EQ(card->userWinRateText->text, "12%");
    EXPECT_EQ(card->userWorldRankingsText->text, "-");
    card->OnClose();
    h->run(0.5f);

    // Records from outside may hold any count: the sum of wins is held at the top.
    GameManager::Instance()->mOpponents[0].data["TWO_PLAYER_WINS"].Value = std::to_string(INT_MAX);
    // The two kinds of win are added up, and two values of INT_MAX don't fit in an int. The sum
    // stays at 2147483647, equal to the games played, so the rate is 100%.
    GameManager::Instance()->mOpponents[0].data["FOUR_PLAYER_WINS"].Value = std::to_string(INT_MAX);
    GameManager::Instance()->mOpponents[0].data["GAMES_PLAYED"].Value = std::to_string(INT_MAX);
    Events::RequestPlayerInfo.Call("_BOT_7");
    h->run(0.5f);
    EXPECT_EQ(card->userGamesWonText->text, "2147483647 out of 2147483647");
    EXPECT_EQ(card->userWinRateText->text, "100%");
    card->OnClose();
    h->run(0.5f);

    // No opponent has this id, so the request ends in a toast and the card, closed above, stays
    // closed.
    Events::RequestPlayerInfo.Call("_BOT_9");
    h->run(0.5f);
    EXPECT_EQ(std::get<0>(toasts.last), "Unable get user data.\nTry again later!");
    EXPECT_FALSE(card->isShown());

    // The player's own id is not among the opponents; for it the card is filled from the local
    // profile.
    Events::RequestPlayerInfo.Call(profile().PlayerID());
    h->run(0.5f);
    EXPECT_EQ(card->userNameText->text, profile().PlayerName());

    // The opponent popup shows the local profile on a fixed 150 per level.
    profile().PlayerXp(400);
    Events::RequestOpponentProfile.Call("someone");
    h->run(0.5f);
    auto* opponent = screen<OpponentProfileController>("OpponentProfileController");
    ASSERT_TRUE(opponent->isShown());
    EXPECT_EQ(opponent->mId, "someone");
    EXPECT_EQ(opponent->userLevelProgressText->text, "100/150");
}

TEST_F(SocialScreensTest, TheWidestNameStaysInItsBoxAndClearOfEdit) {
    boot();
    // The longest name allowed, made of the widest letter, is the worst case for the layout;
    // shorter names take less room.
    profile().PlayerName(std::string(PlayerData::kMaxNameLength, 'W'));
    Events::RequestPlayerProfile.Call();
    h->run(0.6f);
    auto* popup = screen<PlayerProfileController>("PlayerProfileController");
    ASSERT_TRUE(popup->isShown());
    // The drawn text is measured here and not the node's area: a text can run over its box while
    // the boxes themselves keep clear of each other.
    const engine::Rect name = layout::ink(popup->userNameText);
    const engine::Rect edit = layout::box(h->find("CanvasManager/PlayerProfileController/Panel/EditName"));
    EXPECT_FALSE(layout::overlap(name, edit)) << layout::describe(name) << " " << layout::describe(edit);
    EXPECT_TRUE(layout::inside(name, layout::box(popup->userNameText))) << layout::describe(name);
}

TEST_F(SocialScreensTest, NameEditorKeepsTheOldNameForANameTooShortOrTooLong) {
    boot();
    profile().PlayerName("Robin");
    Events::RequestNameChange.Call();
    h->run(0.5f);
    auto* editor = screen<EditProfileController>("EditProfileController");
    EXPECT_EQ(editor->userNameInput->text(), "Robin");
    struct Case {
        const char* typed;
        // Decides three things at once: what OnSave() returns, whether the profile takes the name,
        // and whether the message line shows the plain hint or a complaint.
        bool saved;
        const char* name;
    };
    // Twelve letters typed with combining accents: 24 code points, twelve characters.
    const char* accented = "x\u0301x\u0301x\u0301x\u0301x\u0301x\u0301x\u0301x\u0301x\u0301x\u0301x\u0301x\u0301";
    // The cases run one after another on the same profile. Two letters, eighteen letters and three
    // no-break spaces are refused, and "Robin" stays. The accented name counts as twelve
    // characters and is stored unchanged. In the last one the control character is dropped, which
    // leaves "Maya". The "y" also ends the hex escape, which would swallow a following hex digit.
    for (const Case& c : {Case{"Al", false, "Robin"}, Case{"ABCDEFGHIJKLMNOPQR", false, "Robin"},
                          Case{"\u00A0\u00A0\u00A0", false, "Robin"}, Case{accented, true, accented},
                          Case{"Ma\x01ya", true, "Maya"}}) {
        SCOPED_TRACE(c.typed);
        editor->userNameInput->setText(c.typed);
        // OnSave() is called directly and no frame runs between the cases, so the editor is still
        // there for the next case after a successful save. It gets its time to close after the
        // loop.
        EXPECT_EQ(editor->OnSave(), c.saved);
        EXPECT_EQ(profile().PlayerName(), c.name);
        EXPECT_EQ(editor->messageText->text == "3 to 12 characters", c.saved);
    }
    h->run(0.5f);
    EXPECT_FALSE(editor->isShown());
    // The last name saved has to reach the badge on the main menu as well.
    EXPECT_EQ(h->text("CanvasManager/MainMenu/Header/PlayerBadge/Name"), "Maya");
}

TEST_F(SocialScreensTest, NameEditorTakesItsComplaintBackOnceTheNameIsRight) {
    boot();
    profile().PlayerName("Robin");
    Events::RequestNameChange.Call();
    h->run(0.5f);
    auto* editor = screen<EditProfileController>("EditProfileController");
    editor->userNameInput->setText("Al");
    ASSERT_FALSE(editor->OnSave());
    // Remembered and not written out, so the test checks when the complaint comes and goes without
    // fixing its wording.
    const std::string complaint = editor->messageText->text;
    ASSERT_NE(complaint, "3 to 12 characters");
    // Typed on after the complaint: it stays while the name is still wrong, and goes when it is right.
    ASSERT_TRUE(h->tap("CanvasManager/EditProfileController/Panel/NameInput"));
    // The keys go to the engine's input and not to the field itself, which is why the field was
    // tapped first. "Al" becomes "A" here, and "nn" then makes it "Ann", exactly the minimum of
    // three.
    h->engine().input.keyBackspace();
    h->frames(1);
    EXPECT_EQ(editor->messageText->text, complaint) << "\"A\" is still too short";
    h->engine().input.textTyped("nn");
    h->frames(1);
    EXPECT_EQ(editor->userNameInput->text(), "Ann");
    EXPECT_EQ(editor->messageText->text, "3 to 12 characters");
    // The hint has to return in its own colour as well, not only with its own words.
    EXPECT_NE(editor->messageText->color, Theme::kRed);
}

TEST_F(SocialScreensTest, TenThousandFriendsNeedOnlyTheRowsInView) {
    boot();
    // A reference to the live list: the friends go straight into the profile, and the tab opened
    // afterwards reads them from there.
    auto& friends = profile().mFriendsList;
    for (int i = 0; i < 10000; ++i) {
        PlayerFriend f;
        f.mId = "f" + std::to_string(i);
        f.mName = "Friend " + std::to_string(i);
        f.mRank = i % 50;
        f.LastSeen = Ticks::UtcNow() - i * Ticks::PerMinute;
        friends.push_back(f);
    }
    openTab(FriendsPage::kFriendsTab);
    FriendsController* list = page()->friends;
    EXPECT_EQ(list->shown.size(), 10000u);
    // The limit is about row objects, while shown holds an entry for each of the 10000 friends.
    EXPECT_LE(list->rows.rows().size(), 10u);
    // Top, middle and bottom of the list. The middle offset is 5000 rows of 130 and 20 more, so it
    // falls inside a row and not on an edge.
    for (float y : {0.f, 130.f * 5000 + 20, list->friendsList->maxOffset().y}) {
        SCOPED_TRACE(y);
        list->friendsList->setScrollOffset({0, y});
        h->frames(2);
        // Cutting off the fraction gives the topmost row that is at least partly visible: 650020 /
        // 130 is 5000, and the row five further down is 5005. At the end of the list the second
        // index is held at 9999.
        const size_t first = size_t(y / FriendsController::kRowPitch);
        const size_t last = std::min<size_t>(first + 5, 9999);
        for (size_t i : {first, last}) {
            FriendListItem* row = list->RowOf("f" + std::to_string(i));
            ASSERT_NE(row, nullptr) << i;
            EXPECT_EQ(row->nameText->text, "Friend " + std::to_string(i));
        }
    }
    // Checked again after the jumps, since rows left behind at each position would add up.
    EXPECT_LE(list->rows.rows().size(), 10u);
}

// Many friends and messages: each list makes only the rows in view, and
// what the player picks belongs to the friends, not to the rows.
class LongListsTest : public SocialScreensTest {
protected:
    // Appends n friends to the live profile, with ids f0, f1 and so on. Call it before opening the
    // screen under test. The rank grows with the index, so the friend at 19999 has level 20999,
    // which the invitation test relies on.
    void addFriends(int n) {
        auto& friends = profile().mFriendsList;
        for (int i = 0; i < n; ++i) {
            PlayerFriend f;
            f.mId = "f" + std::to_string(i);
            f.mName = "Friend " + std::to_string(i);
            f.mRank = 1000 + i;
            friends.push_back(f);
        }
    }
    // Counts the rows a list really shows. Children that are kept but inactive, or destroyed but
    // not yet taken out, are left out; each remaining child adds 1 through the bool.
    size_t activeRows(engine::Node* content) const {
        size_t n = 0;
        for (const auto& c : content->children()) n += c->activeSelf() && !c->isDestroyed();
        return n;
    }
    // Gives an empty text when nothing was logged, because back() on an empty list is undefined.
    std::string lastLog(const engine::LogCapture& log) const { return log.entries().empty() ? std::string() : log.entries().back().message; }
};

TEST_F(LongListsTest, GiftPickerChoicesHoldForFriendsOutOfViewAndSelectAllCoversThemAll) {
    boot();
    addFriends(20000);
    engine::LogCapture log;
    Events::RequestSendGift.Call(0);
    h->run(0.5f);
    auto* popup = screen<SelectForGiftPopup>("SelectForGiftPopup");
    ASSERT_TRUE(popup->isShown());
    EXPECT_LE(popup->rows.rows().size(), 10u);
    // The choice covers all 20000 friends although at most 10 rows exist, so it can't be stored in
    // the rows.
    EXPECT_EQ(popup->SelectedCount(), 20000u);

    // One friend off at once: select-all goes off, every other friend stays picked.
    popup->rows.rows()[0]->UpdateUI(false);
    EXPECT_FALSE(popup->selectAllToggle->isOn());
    EXPECT_EQ(popup->SelectedCount(), 19999u);
    // From 19999 the toggle goes back to everyone, including the friend whose row was switched
    // off.
    popup->selectAllToggle->setIsOn(true);
    EXPECT_EQ(popup->SelectedCount(), 20000u);
    EXPECT_TRUE(popup->rows.rows()[0]->isSelected());

    // Nobody, then one friend far down the list: the row shown there says so,
    // and scrolling back up finds the first row clear.
    popup->selectAllToggle->setIsOn(false);
    popup->rows.scrollTo(15000);
    // After scrollTo() a frame has to pass before the row at the new position is looked up.
    h->frames(1);
    auto* far = popup->rows.rowOf(15000);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->nameText->text, "Friend 15000");
    // The row here may have shown a chosen friend earlier; it has to take the state of friend
    // 15000, whom the cleared toggle left out.
    EXPECT_FALSE(far->isSelected());
    far->UpdateUI(true);
    popup->rows.scrollTo(0);
    h->frames(1);
    ASSERT_NE(popup->rows.rowOf(0), nullptr);
    EXPECT_FALSE(popup->rows.rowOf(0)->isSelected());
    // Going back finds the mark again: it was kept for the friend while the rows were showing the
    // top of the list.
    popup->rows.scrollTo(15000);
    h->frames(1);
    EXPECT_TRUE(popup->rows.rowOf(15000)->isSelected());
    EXPECT_EQ(popup->SelectedCount(), 1u);
    popup->OnSend();
    // The number comes from the choices and not from the rows in view. The capture started before
    // the popup was opened, and the send has to be the last thing logged.
    EXPECT_EQ(lastLog(log), "Gifts for 1 friends kept on this device");
}

TEST_F(LongListsTest, InboxAndInvitationsMakeOnlyTheRowsInView) {
    boot();
    addFriends(20000);
    auto& inbox = profile().mMessageList;
    for (int i = 0; i < 10000; ++i) {
        InboxMessage m;
        // The Ids are all different, so rejecting one message here removes exactly that one.
        m.Id = i;
        m.mSender = "f" + std::to_string(i);
        m.mMessage = "Message " + std::to_string(i);
        m.Action = InboxEvent::AcceptFriendRequest;  // the kind with a reject button
        inbox.push_back(m);
    }
    openTab(FriendsPage::kInboxTab);
    FriendsInboxController* tab = page()->inbox;
    EXPECT_LE(tab->rows.rows().size(), 10u);
    tab->rows.scrollTo(9999);
    h->frames(1);
    ASSERT_NE(tab->rows.rowOf(9999), nullptr);
    EXPECT_EQ(tab->rows.rowOf(9999)->messageText->text, "Message 9999");
    // Rejecting a message moves the ones below it up into its place.
    tab->rows.scrollTo(5000);
    h->frames(1);
    tab->rows.rowOf(5000)->rejectButton->invokeClick();
    EXPECT_EQ(inbox.size(), 9999u);
    // No frame runs between the click and this check: the row at 5000 has to take over message
    // 5001 as part of the rejection itself.
    EXPECT_EQ(tab->rows.rowOf(5000)->messageText->text, "Message 5001");

    Events::RequestInvite.Call("QX7P2");
    h->run(0.5f);
    auto* invite = screen<InviteFriendsPopup>("InviteFriendsPopup");
    EXPECT_LE(invite->rows.rows().size(), 10u);
    // An invitation sent is still shown after its row went to other friends.
    auto* first = dynamic_cast<FriendInvaiteItem*>(invite->rows.rowOf(0));
    ASSERT_NE(first, nullptr);
    first->inviteButton->invokeClick();
    invite->rows.scrollTo(19999);
    h->frames(1);
    auto* last = dynamic_cast<FriendInvaiteItem*>(invite->rows.rowOf(19999));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->nameText->text, "Friend 19999");
    // Level 20,999 on a badge grown wide enough for "20K".
    EXPECT_EQ(last->levelText->text, "20K");
    // The level text's parent is the badge image; being wider than it is high shows that it grew
    // with the text.
    auto* badge = dynamic_cast<engine::Image*>(last->levelText->parent());
    EXPECT_GT(badge->size.x, badge->size.y);
    // Friend 19999 was not invited, so the button must be visible even if this row is the one that
    // hid it for friend 0.
    EXPECT_TRUE(last->inviteButton->activeSelf());
    invite->rows.scrollTo(0);
    h->frames(1);
    EXPECT_FALSE(dynamic_cast<FriendInvaiteItem*>(invite->rows.rowOf(0))->inviteButton->activeSelf());
    invite->OnClose();
    h->run(0.5f);
    // Closing the popup has to leave no row active in its list.
    EXPECT_EQ(activeRows(invite->itemList), 0u);
}

TEST_F(LongListsTest, FilterFindsNamesWhateverTheirCaseAndRemoveNeedsAFriend) {
    boot();
    openTab(FriendsPage::kFriendsTab);
    FriendsController* list = page()->friends;
    // There is nobody to remove yet, so the button is hidden until the tab is opened again with
    // friends in the list.
    EXPECT_FALSE(list->removeButton->activeSelf());
    for (const char* name : {"\u00D6mer", "Omar", "\u00DClk\u00FC"}) {
        PlayerFriend f;
        f.mId = name;
        f.mName = name;
        profile().mFriendsList.push_back(f);
    }
    openTab(FriendsPage::kFriendsTab);
    EXPECT_TRUE(list->removeButton->activeSelf());
    struct Case {
        const char* search;
        size_t found;
    };
    // Case is ignored but accents count: "ö" in either case finds Ömer alone, and "om" finds Omar
    // but not Ömer. The empty search shows all three again.
    for (const Case& c : {Case{"\u00F6", 1}, Case{"\u00D6MER", 1}, Case{"\u00FCLK", 1}, Case{"om", 1}, Case{"", 3}}) {
        SCOPED_TRACE(c.search);
        list->searchField->setText(c.search);
        h->frames(1);
        EXPECT_EQ(list->shown.size(), c.found);
    }
}

TEST_F(SocialScreensTest, FriendsPicturesComeFromTheirAddressesAndAFailureKeepsTheAvatar) {
    testing_support::TinyServer server;
    const std::string png = testing_support::pngBytes(8, 6);
    server.routes["/maya.png"] = {testing_support::ok("image/png", png), png};
    // A successful answer that is not a picture, so the failure has to come from reading the
    // content and not from the status.
    server.routes["/page"] = {testing_support::ok("text/html", "<html>no</html>"), "<html>no</html>"};
    const std::string big = testing_support::pngBytes(600, 400);
    server.routes["/big.png"] = {testing_support::ok("image/png", big), big};
    // Started before the JSON is written, because the server's addresses go into it.
    server.start();

    std::random_device rd;
    const fs::path file = fs::temp_directory_path() / ("ludo-social-pics-" + std::to_string(rd()) + ".json");
    {
        // The block closes the stream, so the file is complete on disk before boot() copies it.
        std::ofstream out(file);
        out << R"({"friends": [
            {"mId": "f-maya", "mName": "Maya", "mAvatar": 0, "mAvatarUrl": ")" << server.url("/maya.png") << R"("},
            {"mId": "f-omar", "mName": "Omar", "mAvatar": 0, "mAvatarUrl": ")" << server.url("/page") << R"("},
            {"mId": "f-lena", "mName": "Lena", "mAvatar": 0, "mAvatarUrl": "ftp://127.0.0.1/lena.png"},
            {"mId": "f-ravi", "mName": "Ravi", "mAvatar": 4, "mAvatarUrl": ")" << server.url("/maya.png") << R"("},
            {"mId": "f-noor", "mName": "Noor", "mAvatar": 0, "mAvatarUrl": ")" << server.url("/big.png") << R"("}]})";
    }
    // Capturing starts before boot(), since the unusable address is reported while the friends are
    // loaded.
    engine::LogCapture log;
    boot(file);
    // boot() has copied the file into its own directory, so this one is no longer needed.
    fs::remove(file);
    EXPECT_EQ(log.count("picture address is not http(s)"), 1);
    // Lena's ftp address is dropped on loading, after which she counts as a friend without a
    // picture address.
    EXPECT_TRUE(profile().mFriendsList[2].mAvatarUrl.empty());

    openTab(FriendsPage::kFriendsTab);
    FriendsController* list = page()->friends;
    // The row is looked up on each call, so the picture read is the current one even if the rows
    // have changed in between.
    auto avatar = [&](const char* id) { return list->RowOf(id)->avatar.avatar->picture; };
    // Omar's address never yields a picture, so his row gives the built-in avatar 0 that Lena,
    // Noor and he himself are compared with.
    const engine::PicturePtr builtIn = avatar("f-omar");
    // The downloads run beside the game; their results arrive frame by frame.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The downloads take real time, not game time, hence the steady clock. The loop ends when
    // Maya's and Noor's pictures are there and a failure is logged, or after 10 seconds, in which
    // case the checks below report what is missing.
    while (std::chrono::steady_clock::now() < end &&
           (avatar("f-maya")->width != 8 || avatar("f-noor") == builtIn || log.count("Failed to load image: ") == 0)) {
        h->frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(avatar("f-maya")->width, 8);
    EXPECT_EQ(avatar("f-maya")->height, 6);
    EXPECT_EQ(avatar("f-omar"), builtIn);
    EXPECT_GE(log.count("Failed to load image: "), 1);
    EXPECT_EQ(avatar("f-lena"), builtIn);
    // Ravi's address leads to a good picture, but he has avatar 4, and an avatar other than 0 goes
    // before the address.
    EXPECT_EQ(avatar("f-ravi"), StaticDataController::Instance()->mConfig.GetAvatar(4));
    // A large picture is kept at the size a row can use.
    EXPECT_EQ(avatar("f-noor")->width, 256);
    EXPECT_EQ(avatar("f-noor")->height, 171);

    // Shown again, the rows take the pictures already fetched at once.
    page()->ShowTab(FriendsPage::kGiftsTab);
    h->frames(2);
    const int failures = log.count("Failed to load image: ");
    page()->ShowTab(FriendsPage::kFriendsTab);
    h->frames(1);
    EXPECT_EQ(list->RowOf("f-maya")->avatar.avatar->picture->width, 8);
    // Showing Omar again logs his failure again, while Maya's picture is in place after a single
    // frame.
    EXPECT_GT(log.count("Failed to load image: "), failures);
}

TEST_F(SocialScreensTest, AReusedRowNeverTakesThePictureOfTheFriendItShowedBefore) {
    boot();
    std::map<std::string, SocialService::PictureDone> asked;
    auto saved = SocialService::DownloadPicture;
    // The replacement downloads nothing: it keeps each callback under its address, so the test
    // decides when, and in which order, the pictures arrive.
    SocialService::DownloadPicture = [&](const std::string& url, SocialService::PictureDone done) { asked[url] = done; };
    auto* row = h->engine().sceneRoot()->make<engine::Node>("Row");
    const SocialUi::AvatarPair pair = SocialUi::MakeAvatar(row, "", {0, 0}, 100);
    auto friendWith = [](const char* id, int avatar, const char* url) {
        PlayerFriend f;
        f.mId = id;
        f.mAvatar = avatar;
        f.mAvatarUrl = url;
        return f;
    };
    // The pictures differ in width alone, 5 for a and 7 for c, which is enough to tell whose
    // picture the row shows.
    auto picture = [](int w) { return std::make_shared<engine::Picture>(w, w); };
    const engine::PicturePtr builtIn3 = StaticDataController::Instance()->mConfig.GetAvatar(3);

    SocialUi::ShowFriend(pair, friendWith("a", 0, "http://pics/a.png"), SocialUi::AvatarRule::FriendList);
    // b has no address and shows the built-in avatar 3 at once, while the answer for a is still
    // open.
    SocialUi::ShowFriend(pair, friendWith("b", 3, ""), SocialUi::AvatarRule::FriendList);
    asked.at("http://pics/a.png")(picture(5), "");
    EXPECT_EQ(pair.avatar->picture, builtIn3) << "a's picture came after the row showed b";

    SocialUi::ShowFriend(pair, friendWith("a", 0, "http://pics/a.png"), SocialUi::AvatarRule::FriendList);
    SocialUi::ShowFriend(pair, friendWith("c", 0, "http://pics/c.png"), SocialUi::AvatarRule::FriendList);
    EXPECT_EQ(pair.avatar->picture, Art::Avatar(0)) << "the default while c's picture is on its way";
    // The late answer for a must not replace the default either, although the row is itself
    // waiting for a picture; the answer for c below is the one it takes.
    asked.at("http://pics/a.png")(picture(5), "");
    EXPECT_EQ(pair.avatar->picture, Art::Avatar(0));
    asked.at("http://pics/c.png")(picture(7), "");
    EXPECT_EQ(pair.avatar->picture->width, 7);
    // The replacement refers to the local map, so it has to be taken out before the test ends. A
    // fatal assertion added above would return before this line.
    SocialService::DownloadPicture = saved;
}

}  // namespace
