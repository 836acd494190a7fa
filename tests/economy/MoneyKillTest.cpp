// The game killed just before every commit of every flow that spends or
// credits outside a table: the store holds exactly the state before the
// flow, after it, or between two of its actions, never a half of one, and a
// relaunch finishes what was cut short once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/Config.h"
#include "economy/FortuneWheelManager.h"
#include "economy/FreeRewards.h"
#include "economy/OpenChest.h"
#include "economy/PlayerData.h"
#include "economy/SalePopup.h"
#include "economy/ShopController.h"
#include "economy/SloteInfoPopUp.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "framework/Events.h"
#include "match/ChatShopController.h"
#include "match/EmojiShopController.h"
#include "services/DailyRewards.h"
#include "social/PlayerProfileController.h"
#include "table/GameManager.h"
#include "tests/KillHarness.h"

using killtest::Flow;
using killtest::View;

namespace {

// The full name of the child test declared further down, as suite and test. It is plain text, so
// renaming that test means changing this too.
const char* kChild = "MoneyKillChild.Run";

PlayerData& pd() { return *GameManager::Instance()->PlayerData; }

// Walks the whole scene from its root and returns the first component of type T, or null if there
// is none. The flows use the result without a check, so a component must be in the scene before
// its flow asks for it.
template <class T>
T* first(AppHarness& h) {
    std::vector<T*> found;
    h.engine().sceneRoot()->collect(found);
    return found.empty() ? nullptr : found.front();
}

std::string stored(engine::Prefs& p, const char* key) { return p.HasKey(key) ? p.GetString(key) : "<none>"; }

// Total pieces over every design of a stored list.
std::string pieces(engine::Prefs& p, const char* key) {
    // A missing key is read as an empty list and gives "0". Two designs with 40 and 3 pieces give
    // "43", whichever of them holds which.
    long long sum = 0;
    try {
        for (const auto& d : nlohmann::json::parse(p.GetString(key, "[]")))
            if (d.is_object() && d["mPiecesCount"].is_number_integer()) sum += d["mPiecesCount"].get<long long>();
    } catch (const std::exception&) {
        // Text that does not parse becomes a value of its own, so a damaged list cannot pass for a
        // list without pieces.
        return "<unreadable>";
    }
    return std::to_string(sum);
}

// The states of the chests in the slots, in order ("0 2").
std::string slots(engine::Prefs& p) {
    // A chest without mState is shown as -1. The text follows the order of the list and does not
    // tell which slot a chest is in, so moving a chest inside the list changes the view.
    std::string out;
    try {
        for (const auto& c : nlohmann::json::parse(p.GetString(Config::CHESTS_KEY, "[]")))
            if (c.is_object()) out += (out.empty() ? "" : " ") + std::to_string(c.value("mState", -1));
    } catch (const std::exception&) {
        return "<unreadable>";
    }
    return out;
}

// Reduces a stored time to the side of now it lies on. The exact ticks depend on the moment a run
// takes place, so comparing them would tell apart runs that ended in the same state.
std::string dueOrLater(engine::Prefs& p, const char* key) {
    const auto t = Ticks::Parse(p.GetString(key, ""));
    if (!t) return "<unreadable>";
    return *t <= Ticks::Now() ? "due" : "later";
}

// Reads the stored text itself and not the getters of PlayerData, which would put a default in
// place of a missing key.
View balances(engine::Prefs& p) { return {{"coins", stored(p, Config::COINS_KEY)}, {"gems", stored(p, Config::GEMS_KEY)}}; }

// What an opening changes: balances, pieces and the slots. An opening that
// is under way (its journal stored) is finished by the next launch, so a
// view taken after a launch never sees one.
View chestView(engine::Prefs& p) {
    // The balances come first and the other parts are added to the same map, so a chest that left
    // its slot without its reward being paid makes a different view from either sound state.
    View v = balances(p);
    v["dice pieces"] = pieces(p, Config::DICES_KEY);
    v["pawn pieces"] = pieces(p, Config::PAWNS_KEY);
    v["slots"] = slots(p);
    v["opening under way"] = p.HasKey(OpenChest::kJournalKey) ? "yes" : "no";
    return v;
}

// Chest rewards of one value each, so that every opening of a hand pays the same.
void fixedChestRewards() {
    // Changes the shared catalogue in place. slotChest calls it before it creates its chest, and
    // the shop flow calls it in its setup, before anything is bought.
    for (Chest& c : StaticDataController::Instance()->mConfig.mChests) {
        c.mCoins = 50;   // coin cards: 50
        c.mGmes = 2;     // gem cards: 2
        c.mPieces = 4;   // dice cards: 4 pieces, pawn cards: 3
    }
}

// Answers "yes" to the question the flow has just asked.
struct Asks {
    // The spy has to exist before the question is raised, which is why each flow declares its Asks
    // ahead of the purchase.
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> spy{Events::RequestConfirmPopup};
    void yes() {
        // A failed assertion leaves just this function, and the flow that called it goes on. It
        // stops the call below from being made on an event that never came.
        ASSERT_GT(spy.count, 0) << "nothing was asked";
        std::get<2>(spy.last)();
    }
};

// Plays an opening through to its end: every card, then CONTINUE.
void playOpening(AppHarness& h) {
    // The opening may start some frames after the request, so the wait ends once it exists and is
    // busy, with 5 as the limit. The cards are then skipped before the close, with time run in
    // between for each step to play out.
    ASSERT_TRUE(h.runUntil([] { return OpenChest::current && OpenChest::current->busy(); }, 5));
    h.run(1);
    OpenChest::current->OnSkip();
    h.run(4);
    OpenChest::current->OnClose();
    h.run(1);
}

// Builds a chest for slot 0 with the fixed rewards. The flows pass state 2 for a chest whose time
// has run out, and 0 for one whose timer has not been started.
Chest slotChest(int state) {
    fixedChestRewards();
    Chest c = StaticDataController::Instance()->mConfig.CreateChest(1);
    c.mState = state;
    c.mSlot = 0;
    return c;
}

// Raises the request a tap on the slot would raise, then lets the popup come up, since the flows
// call its buttons directly afterwards.
void openSlot(AppHarness& h, const Chest& c) {
    Events::RequestInfoChest.Call(c);
    h.run(0.6f);
}

// Each entry holds a name, a setup that prepares the store, the action to be cut short, and a view
// that turns the store into comparable text. An action made of several steps calls stage between
// them to mark a state that is sound although the flow is not finished. Building the list only
// creates callables and touches no game, so flowNames can call it as well.
std::vector<Flow> flows() {
    std::vector<Flow> f;
    // Both balances are written in the setup, so the view starts from "1000" gems and "500" coins
    // and a conversion that moved one without the other would show.
    f.push_back({"shop conversion", [](AppHarness&) {
                     pd().Gems(1000);
                     pd().Coins(500);
                 },
                 [](AppHarness& h, auto&) {
                     Asks asks;
                     first<ShopController>(h)->BuyCoins(0);
                     asks.yes();
                     h.run(1);
                 },
                 balances});
    f.push_back({"shop chest", [](AppHarness&) {
                     fixedChestRewards();
                     pd().Gems(1000);
                 },
                 [](AppHarness& h, auto&) {
                     Asks asks;
                     first<ShopController>(h)->BuyChest(3);
                     asks.yes();
                     playOpening(h);
                 },
                 chestView});
    // The list is stored through PlayerData and read back from it in the action, so the popup gets
    // the chest as the profile keeps it.
    f.push_back({"chest from its slot, its time run out", [](AppHarness&) {
                     std::vector<Chest> list{slotChest(2)};
                     pd().ChestList(list);
                 },
                 [](AppHarness& h, auto&) {
                     openSlot(h, pd().ChestList().front());
                     first<SloteInfoPopUp>(h)->OnOpen();
                     playOpening(h);
                 },
                 chestView});
    // Gems are paid and a chest is opened in one flow, so the view has to catch gems gone with the
    // chest still closed, and the reverse.
    f.push_back({"chest opened by gems", [](AppHarness&) {
                     pd().Gems(1000);
                     std::vector<Chest> list{slotChest(0)};
                     pd().ChestList(list);
                 },
                 [](AppHarness& h, auto&) {
                     openSlot(h, pd().ChestList().front());
                     first<SloteInfoPopUp>(h)->OnOpenByGems();
                     playOpening(h);
                 },
                 chestView});
    f.push_back({"chest timer started", [](AppHarness&) {
                     std::vector<Chest> list{slotChest(0)};
                     pd().ChestList(list);
                 },
                 [](AppHarness& h, auto&) {
                     openSlot(h, pd().ChestList().front());
                     first<SloteInfoPopUp>(h)->OnStartUnlock();
                     h.run(1);
                 },
                 [](engine::Prefs& p) {
                     View v{{"slots", slots(p)}};
                     std::string started;
                     // The start of an unlock is stored under the chest's own id as the key. It is
                     // viewed together with the state of the slot, so a chest marked as running
                     // without a start time, or the other way round, counts as a state of its own.
                     for (const Chest& c : pd().ChestList()) started += p.HasKey(c.mId) ? "started " : "not started ";
                     v["unlock"] = started;
                     return v;
                 }});
    // Shared by both wheel flows. The number of spins and the free spin's time are viewed beside
    // the balances, because a turn or a grant can change more than one of them.
    auto wheelView = [](engine::Prefs& p) {
        View v = balances(p);
        v["spins"] = stored(p, Config::FORTUNE_WHEEL_SPIN_KEY);
        v["free spin"] = dueOrLater(p, Config::FORTUNE_WHEEL_LAST_FREE_TIME_KEY);
        return v;
    };
    // The free spin is put an hour ahead and the spins at 0, so the one spin the wheel can turn
    // with is the one bought here.
    f.push_back({"wheel, a bought spin", [](AppHarness&) {
                     pd().Coins(1000);
                     pd().Spins(0);
                     pd().LastFortuneTime(Ticks::ToText(Ticks::Now() + Ticks::PerHour));
                 },
                 [](AppHarness& h, const auto& stage) {
                     Events::RequestFortuneWheel.Call();
                     h.run(1);
                     Asks asks;
                     auto* wheel = first<FortuneWheelManager>(h);
                     wheel->BuySpin();
                     asks.yes();
                     h.frames(2);
                     // Here the coins are paid and the spin is owned but not yet turned. A kill
                     // between the purchase and the turn may leave exactly this state.
                     stage("bought");
                     wheel->TurnWheelButtonClick();
                     h.run(6);
                 },
                 wheelView});
    // The free time lies an hour back, so the spin is due as the wheel opens. Opening it is one
    // action and turning it another, hence the stage in between.
    f.push_back({"wheel, the free spin", [](AppHarness&) {
                     pd().Spins(0);
                     pd().LastFortuneTime(Ticks::ToText(Ticks::Now() - Ticks::PerHour));
                 },
                 [](AppHarness& h, const auto& stage) {
                     Events::RequestFortuneWheel.Call();
                     h.run(1);
                     stage("granted");
                     first<FortuneWheelManager>(h)->TurnWheelButtonClick();
                     h.run(6);
                 },
                 wheelView});
    // The gift's time is a minute in the past, so it can be collected as soon as the popup is
    // shown.
    f.push_back({"free coins", [](AppHarness&) {
                     auto& p = engine::Engine::get().prefs();
                     p.SetString(Config::NEXT_FREE_COINS_TIME_NAME, Ticks::ToText(Ticks::Now() - Ticks::PerMinute));
                 },
                 [](AppHarness& h, const auto& stage) {
                     Events::RequestFreeRewards.Call();
                     h.run(1);
                     stage("shown");
                     auto* popup = first<FreeRewards>(h);
                     popup->OnCollectCoins(popup->mCoins[0]);
                     h.run(2);
                 },
                 [](engine::Prefs& p) {
                     View v = balances(p);
                     v["gift"] = dueOrLater(p, Config::NEXT_FREE_COINS_TIME_NAME);
                     return v;
                 }});
    // Step 1 is stored with today's local midnight as its day, which puts the flow in the middle
    // of a ladder and not at its start.
    f.push_back({"video ladder", [](AppHarness&) {
                     auto& p = engine::Engine::get().prefs();
                     p.SetInt(Config::LAST_AD_REWARD, 1);
                     p.SetString(Config::LAST_AD_COINS_TIME_NAME, Ticks::ToText(FreeRewards::LocalMidnight(Ticks::Now())));
                 },
                 [](AppHarness& h, const auto& stage) {
                     Events::RequestFreeRewards.Call();
                     h.run(1);
                     stage("shown");
                     // The reward is paid by a direct call, so the flow does not depend on a video
                     // being played.
                     first<FreeRewards>(h)->PayAdReward();
                     h.run(3);
                 },
                 [](engine::Prefs& p) {
                     View v = balances(p);
                     v["ladder step"] = stored(p, Config::LAST_AD_REWARD);
                     return v;
                 }});
    // A locked avatar (item 0) or frame (item 1) bought from the profile.
    auto unlock = [](int item) {
        // The item is captured by value, because the returned action runs long after the parameter
        // of the outer lambda is gone.
        return [item](AppHarness& h, auto&) {
            Events::RequestPlayerProfile.Call();
            h.run(0.6f);
            auto* pc = PlayerProfileController::instance;
            ASSERT_NE(pc, nullptr);
            int id = -1, price = 0;
            if (item == 0) {
                // The loop does not stop at the first hit, so the last locked entry is the one
                // bought. Its id and price are taken together, and id stays -1 if nothing is
                // locked.
                for (const auto& a : pd().AvatarsList())
                    if (a.isLocked) id = a.id, price = a.price;
            } else {
                for (const auto& fr : pd().AvatarFramesList())
                    if (fr.isLocked) id = fr.id, price = fr.price;
            }
            ASSERT_GE(id, 0) << "nothing locked to buy";
            Events::RequestItemLocked.Call(item, id, price);
            h.frames(2);
            pc->Button_UnlockItem->invokeClick();
            h.run(1);
        };
    };
    // The lists are stored as the profile first reads them.
    auto gemsAndLists = [](AppHarness&) {
        pd().Gems(100);
        // Reading the lists here puts their first write into the setup. Otherwise that write would
        // be one of the changes made by the flow itself.
        pd().AvatarsList();
        pd().AvatarFramesList();
    };
    f.push_back({"avatar unlock", gemsAndLists, unlock(0), [](engine::Prefs& p) {
                     View v = balances(p);
                     v["avatars"] = stored(p, Config::AVATARS_KEY);
                     return v;
                 }});
    // The frame in use is viewed as well, so an unlock whose frame was selected without being
    // owned would show up.
    f.push_back({"frame unlock", gemsAndLists, unlock(1), [](engine::Prefs& p) {
                     View v = balances(p);
                     v["frames"] = stored(p, Config::AVATAR_FRAMES_KEY);
                     v["frame in use"] = stored(p, Config::AVATAR_FRAME_INDEX_KEY);
                     return v;
                 }});
    // The shop item is made directly under the scene root, so no shop has to be opened. fillData
    // chooses the pack and has to come before buyChat.
    f.push_back({"chat pack", [](AppHarness&) { pd().Coins(100000); },
                 [](AppHarness& h, auto&) {
                     Asks asks;
                     auto* item = h.engine().sceneRoot()->make<ChatShopController>();
                     item->fillData(1);
                     item->buyChat();
                     asks.yes();
                     h.run(1);
                 },
                 [](engine::Prefs& p) {
                     View v = balances(p);
                     v["chat packs"] = stored(p, Config::CHAT_KEY);
                     return v;
                 }});
    f.push_back({"emoji pack", [](AppHarness&) { pd().Coins(100000); },
                 [](AppHarness& h, auto&) {
                     Asks asks;
                     auto* item = h.engine().sceneRoot()->make<EmojiShopController>();
                     item->fillData(2);
                     item->buyEmoji();
                     asks.yes();
                     h.run(1);
                 },
                 [](engine::Prefs& p) {
                     View v = balances(p);
                     v["emoji packs"] = stored(p, Config::EMOJI_KEY);
                     return v;
                 }});
    // The count is changed through the reference the list returns, which alters memory alone;
    // UpdateDice then stores it. The 40 pieces give the sale something to sell.
    f.push_back({"selling pieces", [](AppHarness&) {
                     auto& list = pd().DicesList();
                     list.front().mPiecesCount = 40;
                     pd().UpdateDice();
                 },
                 [](AppHarness& h, auto&) {
                     Events::RequestItemSale.Call(0, pd().DicesList().front().id, [] {});
                     h.run(0.6f);
                     first<SalePopup>(h)->OnConfirm();
                     h.run(2);
                 },
                 [](engine::Prefs& p) {
                     View v = balances(p);
                     v["dice pieces"] = pieces(p, Config::DICES_KEY);
                     return v;
                 }});
    // Without a stored claim the gift is open. The view pairs the claim with the balances, so a
    // gift paid but not marked, or marked but not paid, is seen.
    f.push_back({"daily gift", [](AppHarness&) { engine::Engine::get().prefs().DeleteKey(DailyRewards::kLastClaimKey); },
                 [](AppHarness& h, auto&) {
                     ASSERT_NE(DailyRewards::Instance, nullptr);
                     DailyRewards::Instance->OnCollect();
                     h.run(1);
                 },
                 [](engine::Prefs& p) {
                     View v = balances(p);
                     v["claimed"] = p.HasKey(DailyRewards::kLastClaimKey) ? "yes" : "no";
                     return v;
                 }});
    return f;
}

// The test that kChild names. It gets the whole list, and the sweep picks one flow from it by
// name.
TEST(MoneyKillChild, Run) { killtest::runChild(flows()); }

class MoneyKillTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MoneyKillTest, EveryCommitLeavesBeforeOrAfter) {
    const auto r = killtest::sweep(kChild, GetParam());
    // Fewer kills than commits would mean that some commit was passed without a kill, leaving the
    // state around it unchecked.
    EXPECT_EQ(r.kills, r.commits);
}

std::vector<std::string> flowNames() {
    std::vector<std::string> names;
    // The names are the test parameters and also what the sweep looks a flow up by, so they have
    // to be distinct.
    for (const Flow& f : flows()) names.push_back(f.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Flows, MoneyKillTest, ::testing::ValuesIn(flowNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             // GoogleTest accepts just letters, digits and underscores in a name,
                             // so "wheel, a bought spin" becomes "wheel__a_bought_spin". Two flow
                             // names must not become equal this way. The cast is needed because
                             // isalnum is undefined for a negative char.
                             std::string n;
                             for (char c : i.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
