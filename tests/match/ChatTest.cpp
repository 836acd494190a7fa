// The chat popup, the chat window of owned packs, the chat shop and the
// owned-pack lists, on a bare scene and at a real table.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/AppHarness.h"
#include "economy/Config.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ScrollRect.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "match/AddChatBubbles.h"
#include "match/ChatController.h"
#include "match/ChatPacks.h"
#include "match/ChatShop.h"
#include "match/ChatShopController.h"
#include "match/ChatWindowController.h"
#include "match/EmojiShopController.h"
#include "match/GameFinishWindowController.h"
#include "match/LevelUp.h"
#include "services/PlayFabManager.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "ui/SoundsController.h"
#include "ui/UIAudioSource.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A scene with the chat screens, a sound controller and a speech bubble.
class ChatTest : public ::testing::Test {
protected:
    fs::path dir;
    // Owns the scene. The screen and bubble pointers below point into it and are dead once it is
    // reset.
    std::unique_ptr<Engine> eng;
    // Belongs to the GameManager, not to the engine.
    PlayerData* pd = nullptr;
    ChatController* chat = nullptr;
    ChatShop* shop = nullptr;
    Image* bubble = nullptr;
    Text* bubbleText = nullptr;
    Image* bubbleImage = nullptr;

    void SetUp() override {
        static int n = 0;
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for the tests within one program.
        dir = fs::temp_directory_path() / ("ludo-chat-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        EngineOptions o;
        o.dataDir = dir.string();
        eng = std::make_unique<Engine>(o);
        StaticDataController::Load();
        // The GameManager is a singleton that outlives the engine, so coins and packs from an
        // earlier test would carry over. The pointer to the player data is taken after the reset.
        GameManager::Instance()->resetAllDataOnLogout();
        pd = GameManager::Instance()->PlayerData.get();
        pd->InitialUserData();
        eng->root()->make<SoundsController>();
        eng->root()->make<UIAudioSource>();
        auto* cm = eng->root()->make<CanvasManager>();
        chat = cm->make<ChatController>();
        shop = cm->make<ChatShop>();
        bubble = eng->root()->make<Image>("Bubble");
        bubbleText = bubble->make<Text>("Text");
        bubbleImage = bubble->make<Image>("Emoji");
        // Hidden at first, so that a visible bubble later can only come from a choice in the chat.
        bubble->setActive(false);
        cm->Setup();
        eng->step(1 / 60.f);
    }
    void TearDown() override {
        // The engine goes first, while its data folder still exists. The folder is then removed
        // with an error code, so that a failed removal does not throw out of the teardown.
        eng.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Makes a new window on each call and runs one frame before handing it over. The window reads
    // the owned lists as they are now, so a test must set them before calling this.
    ChatWindowController* window() {
        auto* w = ChatWindowController::Create(eng->root(), {600, 600});
        eng->step(1 / 60.f);
        return w;
    }
    void openChat() { Events::RequestChatPopup.Call(bubble, bubbleText, bubbleImage); }
    // Counts the plays of a clip so far, adding 1 for each match. The tests compare the count
    // before and after an action instead of expecting a fixed number.
    int played(const std::string& clip) {
        int k = 0;
        for (auto& p : eng->audio().played()) k += p.clip == clip;
        return k;
    }
};

}  // namespace

TEST_F(ChatTest, NewProfileWindowOffersTheCannedLinesAndTheFirstEmojiPack) {
    ChatWindowController* w = window();
    EXPECT_EQ(w->lines(), Config::chatMessages);
    EXPECT_EQ(w->lines().size(), 18u);
    // Pictures 0 and 1 come with a new profile. Bought pack p adds pictures 2p+2 and 2p+3, so pack
    // 0 gives 2 and 3, and pack 4 gives 10 and 11.
    EXPECT_EQ(w->emojis(), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(w->gridView->childCount(), 18u);
    EXPECT_EQ(w->horizontalEmojiView->childCount(), 2u);
}

TEST_F(ChatTest, WindowOffersExactlyTheOwnedPacks) {
    struct Case {
        const char* what;
        // An owned list is one string in which each pack is a number in single quotes after a
        // semicolon: ";'3';'0'" means packs 3 and 0.
        std::string chat, emoji;
        std::vector<int> chatPacks;        // extended packs offered, in order
        std::vector<size_t> emojis;
        bool logged;
    };
    // The packs come out in ascending order, whatever the order of buying. Numbers must match as a
    // whole and be in range, so 10 and 11 offer nothing and are logged. An unclosed quote gives no
    // pack, while "error" counts as an empty list and is not logged. The bad texts all differ,
    // because a text that was already logged stays quiet the second time.
    const Case cases[] = {
        {"bought in order", ";'3';'0'", ";'0';'4'", {0, 3}, {0, 1, 2, 3, 10, 11}, false},
        {"marks for 10 and 11 are not pack 1", ";'10';'11'", ";'10'", {}, {0, 1}, true},
        {"garbage around a mark", "xx;'2';';'';'-1'", "'1", {2}, {0, 1}, true},
        {"absent lists", "error", "error", {}, {0, 1}, false},
        {"far too long", std::string(100000, '\''), std::string(5000, ';'), {}, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        pd->Chats(c.chat);
        pd->Emoji(c.emoji);
        ChatWindowController* w = window();
        // The canned lines come first, then the lines of the owned packs in pack order. With pack
        // 3 alone that makes 18 + 6 = 24 lines.
        std::vector<std::string> lines = Config::chatMessages;
        for (int p : c.chatPacks)
            lines.insert(lines.end(), Config::chatMessagesExtended[size_t(p)].begin(),
                         Config::chatMessagesExtended[size_t(p)].end());
        EXPECT_EQ(w->lines(), lines);
        EXPECT_EQ(w->emojis(), c.emojis);
        EXPECT_EQ(log.entries().size() > 0, c.logged);
        // At most one entry for each of the two lists, so that even a text of 100,000 quotes
        // cannot flood the log.
        EXPECT_LE(log.entries().size(), 2u);
        EXPECT_EQ(pd->Chats(), c.chat) << "a bad list is left as it was";
        w->destroy();
    }
}

TEST_F(ChatTest, ListReadingLogsEachBadTextOnce) {
    LogCapture log;
    // With a limit of 6 the valid packs are 0 to 5, so 9 is a bad mark. Windows read the list
    // again and again, and one entry has to be enough.
    for (int i = 0; i < 3; ++i) ChatPacks::Owned(";'9'", 6, "CHAT");
    EXPECT_EQ(log.entries().size(), 1u);
    // The result is a set: the second '5' is dropped and the order is ascending.
    EXPECT_EQ(ChatPacks::Owned(";'5';'1';'5'", 6, "CHAT"), (std::set<int>{1, 5}));
}

TEST_F(ChatTest, ShopItemsShowPacksPricesAndOwnership) {
    // Ownership is marked before fillData, which decides between "BUY" and "Owned" when it fills
    // the item.
    PlayFabManager::updateBoughtChats(5);
    auto* chatItem = eng->root()->make<ChatShopController>();
    chatItem->fillData(3);
    // Price labels group digits with a space, whereas the confirm question and the balance use a
    // comma.
    EXPECT_EQ(chatItem->priceText->text, "50 000");
    EXPECT_EQ(chatItem->chatName->text, Config::chatNames[3]);
    for (size_t j = 0; j < 6; ++j) {
        EXPECT_TRUE(chatItem->bubbles[j]->activeSelf());
        // The cast relies on the text being the first child of its bubble.
        EXPECT_EQ(static_cast<Text*>(chatItem->bubbles[j]->child(0))->text, Config::chatMessagesExtended[3][j]);
    }
    EXPECT_EQ(chatItem->buttonText->text, "BUY");
    auto* owned = eng->root()->make<ChatShopController>();
    owned->fillData(5);
    EXPECT_EQ(owned->priceText->text, "250 000");
    EXPECT_EQ(owned->buttonText->text, "Owned");
    EXPECT_FALSE(owned->button->interactable);

    auto* emoji = eng->root()->make<EmojiShopController>();
    // Ten empty slots put the two pictures at 10 and 11, where pack 4 looks for its own: 2 * 4 + 2
    // = 10 and the one after it.
    emoji->emojiSprites = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           std::make_shared<Picture>(2, 2, "e10"), std::make_shared<Picture>(2, 2, "e11")};
    emoji->fillData(4);
    EXPECT_EQ(emoji->priceText->text, "100 000");
    ASSERT_EQ(emoji->emojiParent->childCount(), 2u);
    EXPECT_EQ(static_cast<Image*>(emoji->emojiParent->child(0))->picture->name, "e10");
    EXPECT_EQ(static_cast<Image*>(emoji->emojiParent->child(1))->picture->name, "e11");
}

TEST_F(ChatTest, BuyingTakesThePriceMarksThePackAndNeverChargesWithoutTheCoins) {
    Events::RequestChatShop.Call();
    eng->step(1 / 60.f);
    // Opening the shop makes its notice the current dialog. It is out of sight after a good
    // purchase and comes up when coins are lacking.
    ASSERT_EQ(GameManager::Instance()->dialog, shop->notice);

    pd->Coins(60000);
    // The spy keeps the number of requests and the arguments of the last one. Element 1 is the
    // question and element 2 the action behind "yes", so the test answers without a popup on the
    // screen.
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> asks(Events::RequestConfirmPopup);
    // Asked first, with the price; "yes" buys.
    auto yes = [&] {
        // On failure this leaves the lambda before the empty function of a spy that has heard
        // nothing is called.
        ASSERT_GT(asks.count, 0);
        std::get<2>(asks.last)();
    };
    auto* chatItem = eng->root()->make<ChatShopController>();
    chatItem->fillData(3);
    chatItem->button->invokeClick();
    ASSERT_EQ(asks.count, 1);
    EXPECT_EQ(std::get<1>(asks.last), "Buy the " + Config::chatNames[3] + " chat pack for 50,000 coins?");
    EXPECT_EQ(pd->Coins(), 60000) << "nothing taken before the answer";
    yes();
    // 60,000 less the price of 50,000. The coins, the mark in the list and the item's button all
    // change with the one answer.
    EXPECT_EQ(pd->Coins(), 10000);
    EXPECT_EQ(pd->Chats(), ";'3'");
    EXPECT_EQ(chatItem->buttonText->text, "Owned");
    EXPECT_FALSE(chatItem->button->interactable);
    EXPECT_FALSE(shop->notice->activeSelf());

    // 10,000 left: the 50,000 pack 3 of emojis is out of reach.
    auto* emoji = eng->root()->make<EmojiShopController>();
    emoji->fillData(3);
    emoji->buyEmoji();
    // Still the one request from the chat pack: the balance is checked before the question is put.
    EXPECT_EQ(asks.count, 1) << "not asked without the coins";
    EXPECT_EQ(pd->Coins(), 10000);
    EXPECT_EQ(pd->Emoji(), "");
    EXPECT_EQ(emoji->buttonText->text, "BUY");
    EXPECT_TRUE(shop->notice->activeSelf());
    // A pack at exactly the balance is bought.
    emoji->fillData(2);
    // The balance and the price are both 10,000. Having just enough must count as enough, which
    // leaves 0.
    emoji->buyEmoji();
    ASSERT_EQ(asks.count, 2);
    EXPECT_EQ(std::get<1>(asks.last), "Buy this emoji pack for 10,000 coins?");
    yes();
    EXPECT_EQ(pd->Coins(), 0);
    EXPECT_EQ(pd->Emoji(), ";'2'");

    // The next chat window offers what was bought.
    ChatWindowController* w = window();
    // 18 canned lines plus the 6 of pack 3. Emoji pack 2 adds pictures 2 * 2 + 2 = 6 and 7.
    EXPECT_EQ(w->lines().size(), 24u);
    EXPECT_EQ(w->emojis(), (std::vector<size_t>{0, 1, 6, 7}));

    shop->OnClose();
    eng->runFor(1);
    // Closing the shop gives up the dialog, so the GameManager no longer points at the notice of a
    // closed screen.
    EXPECT_EQ(GameManager::Instance()->dialog, nullptr);
}

TEST_F(ChatTest, PopupTogglesAndPutsTheChoiceInTheBubble) {
    openChat();
    // The extra tenth of a second puts the checks after the end of the slide, when the panel has
    // reached its place.
    eng->runFor(ChatController::kSlideSeconds + 0.1f);
    ASSERT_TRUE(chat->isOpen());
    EXPECT_EQ(chat->mTextChat.size(), 18u);
    // The popup's strip holds all emojis of the configuration, unlike the window of owned packs,
    // which gives a new profile two.
    EXPECT_EQ(chat->mEmojiChat.size(), StaticDataController::Instance()->mConfig.emojis.size());
    EXPECT_EQ(chat->target->position, Vec2(0, 40)) << "slid into place";
    openChat();  // the chat button again closes it
    // isOpen turns false at once, but the object is expected to be inactive only after the slide
    // has had time to finish.
    EXPECT_FALSE(chat->isOpen());
    eng->runFor(ChatController::kSlideSeconds + 0.1f);
    EXPECT_FALSE(chat->activeSelf());

    // A line: text in the bubble, with the message sound.
    openChat();
    // Left in the field on purpose: the next opening has to empty it.
    chat->ChatInputField->setText("typed");
    eng->runFor(0.6f);
    // Taken just before the click, so that sounds from opening the popup do not count.
    const int sounds = played("message");
    chat->mTextChat[4]->invokeClick();
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_TRUE(bubbleText->activeSelf());
    EXPECT_FALSE(bubbleImage->activeSelf());
    EXPECT_EQ(bubbleText->text, Config::chatMessages[4]);
    EXPECT_EQ(played("message"), sounds + 1);
    EXPECT_FALSE(chat->isOpen());
    eng->runFor(0.6f);

    // An emoji: picture only, no sound.
    openChat();
    EXPECT_EQ(chat->ChatInputField->text(), "") << "emptied on opening";
    eng->runFor(0.6f);
    chat->mEmojiChat[7]->invokeClick();
    EXPECT_TRUE(bubble->activeSelf());
    // The line chosen before had switched the text on, so choosing an emoji must switch it off
    // again as well as show the picture.
    EXPECT_FALSE(bubbleText->activeSelf());
    EXPECT_TRUE(bubbleImage->activeSelf());
    // Compares addresses: the bubble shows the very picture the configuration holds, not a copy.
    EXPECT_EQ(bubbleImage->picture, StaticDataController::Instance()->mConfig.emojis[7].get());
    EXPECT_EQ(played("message"), sounds + 1);

    // The bubble goes away by itself.
    eng->runFor(6);
    EXPECT_FALSE(bubble->activeSelf());
}

TEST_F(ChatTest, MyPacksPageOffersAPackBoughtSinceTheLastOpening) {
    openChat();
    eng->runFor(0.6f);
    ASSERT_NE(chat->chatWindow, nullptr);
    chat->ShowPage(true);
    eng->step(1 / 60.f);
    EXPECT_EQ(chat->chatWindow->lines().size(), 18u);
    // The pack is bought while the popup is closed. The page was already filled once with 18
    // lines, so the second opening must read the list again to reach 24.
    chat->AnimateHide();
    eng->runFor(0.6f);
    PlayFabManager::updateBoughtChats(1);
    openChat();
    eng->runFor(0.6f);
    chat->ShowPage(true);
    eng->step(1 / 60.f);
    ASSERT_EQ(chat->chatWindow->lines().size(), 24u);
    EXPECT_EQ(chat->chatWindow->lines().back(), Config::chatMessagesExtended[1].back());
    // Calls the handler directly in place of a tap. The line goes to the bubble named in the last
    // request, and the popup closes as it does for a quick line.
    chat->chatWindow->OnChatLine(chat->chatWindow->lines().back());
    EXPECT_EQ(bubbleText->text, Config::chatMessagesExtended[1].back());
    EXPECT_FALSE(chat->isOpen());
}

// ------------------------------------------------------------ at the table

namespace {

class ChatTableTest : public ::testing::Test {
protected:
    // Clears what earlier tests in the same program left in the shared GameManager.
    void SetUp() override { GameManager::Instance()->resetAllDataOnLogout(); }
    void TearDown() override { GameManager::Instance()->resetAllDataOnLogout(); }

    // Home, then a two-seat table against one computer player.
    void openTable() {
        h = std::make_unique<AppHarness>();
        ASSERT_TRUE(h->untilScene("MenuScene"));
        GameManager* gm = GameManager::Instance();
        gm->resetAllData();
        gm->Type = GameType::TwoPlayer;
        gm->PayoutCoins = 0;
        gm->RequiredPlayers = gm->ReadyPlayersCount = gm->mPlayersCount = 2;
        Opponent o;
        o.mId = "_BOT_1";
        o.data = PlayFabManager::CreateFakeData();
        gm->mOpponents = {o};
        PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
        gm->RoomOwner = true;
        // The match is described in the GameManager by hand, without matchmaking: two seats, one
        // computer opponent and its prepared moves. All of it is in place before the scene loads,
        // so that the table finds it when it starts.
        h->engine().scenes.load("GameScene");
        ASSERT_TRUE(h->untilScene("GameScene"));
        h->run(3.5f);
    }
    // The local player has the first seat. With two players the opponent sits at index 2, not 1.
    PlayerController* me() { return GameGUIController::Instance->mPlayers.front(); }
    std::unique_ptr<AppHarness> h;
};

}  // namespace

TEST_F(ChatTableTest, ChatButtonOpensThePopupAndAnEmojiShowsInTheSeatsBubble) {
    openTable();
    const std::string popup = "CanvasManager/ChatController";
    ASSERT_TRUE(h->tap("ChatButton"));
    h->run(0.6f);
    EXPECT_TRUE(h->active(popup));
    ASSERT_TRUE(h->tap("ChatButton"));
    h->run(0.6f);
    EXPECT_FALSE(h->active(popup));

    ASSERT_TRUE(h->tap("ChatButton"));
    h->run(0.6f);
    auto* chat = h->find(popup);
    ASSERT_NE(chat, nullptr);
    auto* strip = static_cast<ChatController*>(chat)->horizontalEmojiView;
    ASSERT_TRUE(h->tap(popup + "/Panel/Quick/EmojiList/Emojis/Emoji2"));
    // The name and the position in the strip agree, so tapping "Emoji2" must give emojis[2] of the
    // configuration.
    EXPECT_EQ(strip->child(2)->name, "Emoji2");
    EXPECT_TRUE(me()->mChatBubble->activeInHierarchy());
    EXPECT_TRUE(me()->mChatbubbleImage->activeInHierarchy());
    EXPECT_FALSE(me()->mChatBubbleText->activeInHierarchy());
    EXPECT_EQ(static_cast<Image*>(me()->mChatbubbleImage)->picture,
              StaticDataController::Instance()->mConfig.emojis[2].get());
    h->run(0.6f);
    EXPECT_FALSE(h->active(popup));

    // The table's menu opens the settings.
    ASSERT_TRUE(h->tap("MenuButton"));
    h->run(0.5f);
    ASSERT_TRUE(h->tap("Menu/Panel/SettingsButton"));
    h->run(0.5f);
    EXPECT_TRUE(h->active("CanvasManager/SettingsScreen"));
    ASSERT_TRUE(h->tap("CanvasManager/SettingsScreen/Panel/CloseButton"));
    h->run(0.5f);

    // The shop is one tap away.
    ASSERT_TRUE(h->tap("ChatButton"));
    h->run(0.6f);
    ASSERT_TRUE(h->tap(popup + "/Panel/ShopButton"));
    h->run(0.6f);
    EXPECT_TRUE(h->active("CanvasManager/ChatShop"));
}

TEST_F(ChatTableTest, ResultsWindowChatSaysTheLineInTheLocalRow) {
    openTable();
    auto* results = GameFinishWindowController::Of(GameGUIController::Instance->mGameFinishWindow);
    ASSERT_NE(results, nullptr);
    PlayerController* bot = GameGUIController::Instance->mPlayers[2];
    // No game is played here, so the places are set by hand.
    me()->matchPosition = 1;
    bot->matchPosition = 2;
    // The rows follow the order of this list. The local player comes first, which is why the
    // bubble is looked for in row 0 below.
    results->ShowWindow({me(), bot}, 0, 0);
    // The chat button is not there at once; the wait ends as soon as it is visible and fails after
    // 20 seconds.
    ASSERT_TRUE(h->runUntil([&] { return results->mChatButton->activeInHierarchy(); }, 20));
    results->mChatButton->invokeClick();
    h->run(0.6f);
    auto* chat = static_cast<ChatController*>(h->find("CanvasManager/ChatController"));
    ASSERT_TRUE(chat->isOpen());
    chat->mTextChat[0]->invokeClick();
    EXPECT_TRUE(results->mChatBubble[0]->activeInHierarchy());
    EXPECT_EQ(results->mChatBubbleText[0]->text, Config::chatMessages[0]);
}

TEST_F(ChatTableTest, ShopTabSellsAChatPackThatTheTableThenOffers) {
    h = std::make_unique<AppHarness>();
    ASSERT_TRUE(h->untilScene("MenuScene"));
    h->frames(2);
    GameManager::Instance()->PlayerData->Coins(60000);
    ASSERT_TRUE(h->tap("CanvasManager/MainMenu/TabBar/Shop"));
    h->frames(2);
    const std::string list = "CanvasManager/MainMenu/Pages/Shop/ShopController/List";
    const std::string entry = list + "/Sections/ChatPacks/ChatShopEntry";
    // The cast gives null for a missing object as well as for one of another type, so the next
    // check covers both.
    auto* view = dynamic_cast<ScrollRect*>(h->find(list));
    ASSERT_NE(view, nullptr);
    // The entry may lie outside the visible part of the list, so it is scrolled into view, and two
    // frames pass before the tap.
    view->scrollTo(h->find(entry));
    h->frames(2);
    ASSERT_TRUE(h->tap(entry));
    h->run(0.5f);
    ASSERT_TRUE(h->active("CanvasManager/ChatShop"));
    auto* shop = static_cast<ChatShop*>(h->find("CanvasManager/ChatShop"));
    h->frames(2);
    ASSERT_EQ(shop->chatItems->items.size(), 6u);
    ChatShopController* pack3 = shop->chatItems->items[3];
    static_cast<ScrollRect*>(shop->chatsList)->scrollTo(pack3->button);
    h->frames(2);
    // path() may begin above the CanvasManager, while the paths used with the harness start there,
    // so the front part is cut off.
    EXPECT_EQ(h->text(pack3->priceText->path().substr(pack3->priceText->path().find("CanvasManager"))), "50 000");
    ASSERT_TRUE(h->tap(pack3->button->path().substr(pack3->button->path().find("CanvasManager"))));
    h->run(0.6f);
    // Here the real confirm popup is answered by a tap, so the whole way from the shop tab to the
    // changed balance is covered.
    ASSERT_TRUE(h->tap("CanvasManager/PopupConfirm/Panel/Yes"));
    EXPECT_EQ(GameManager::Instance()->PlayerData->Coins(), 10000);
    EXPECT_EQ(GameManager::Instance()->PlayerData->Chats(), ";'3'");
    EXPECT_EQ(pack3->buttonText->text, "Owned");
    EXPECT_EQ(h->text("CanvasManager/ChatShop/Panel/Balance/Coins"), "10,000");
}
