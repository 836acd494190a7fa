/*
 * Checks the setup popup for offline games on a bare engine that holds just a canvas and a sound
 * controller. An event opens the popup, which reads its choices from the toggles; Play then writes
 * them into the shared GameManager and asks for the table scene. With local players chosen, Play
 * first leads to a page where each seat is a person or the computer. The tests read the outcome
 * from GameManager, so it is reset before and after each of them. Time passes only when the engine
 * is run, which is why opening and closing run it for half a second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "match/OfflineConfigrationController.h"
#include "match/PassAndPlaySeats.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"
#include "ui/SoundsController.h"

namespace {

class OfflineSetupTest : public ::testing::Test {
protected:
    engine::Engine eng;
    GameManager* gm = GameManager::Instance();
    OfflineConfigrationController* popup = nullptr;
    int tableBuilds = 0;

    void SetUp() override {
        gm->resetAllDataOnLogout();
        // Takes the place of the real table scene: it builds nothing and counts how often a load
        // got as far as building.
        eng.scenes.registerScene(2, "GameScene", [this](engine::Node*) { ++tableBuilds; });
        eng.root()->make<SoundsController>();
        auto* canvas = eng.root()->make<CanvasManager>();
        popup = OfflineConfigrationController::Create(canvas);
        canvas->Setup();
    }
    void TearDown() override {
        gm->resetAllDataOnLogout();
        // Reached through a static pointer, so one made by a test is removed here; otherwise later
        // tests would find a profile id where they expect none.
        if (PlayFabManager::Instance) PlayFabManager::Instance->destroy();
    }

    void open() {
        Events::RequesOfflineMode.Call();
        eng.runFor(0.5f);
    }
    void close() {
        // Invokes the button directly, with no tap on the screen, so these tests do not depend on
        // layout.
        popup->BtnClose->invokeClick();
        eng.runFor(0.5f);
    }
    static size_t listeners(const std::vector<engine::Toggle*>& toggles) {
        size_t n = 0;
        for (auto* t : toggles) n += t->onValueChanged.listenerCount();
        return n;
    }
    // Leaves out the difficulty toggles, which have a test of their own.
    size_t allListeners() const {
        return listeners(popup->GameModeToggles) + listeners(popup->OpponentTypeToggles) +
               listeners(popup->playerCountToggles);
    }
};

}  // namespace

TEST_F(OfflineSetupTest, EventOpensThePopupWithTheChoicesOfTheToggles) {
    EXPECT_FALSE(popup->isShown());
    // Changed silently while the popup is closed, so the values seen after opening can only come
    // from reading the toggles then. Mode toggle 2 gives Master and count toggle 1 three players;
    // the opponent type is left as built.
    popup->GameModeToggles[2]->setIsOnWithoutNotify(true);  // as left from last time
    popup->GameModeToggles[0]->setIsOnWithoutNotify(false);
    popup->playerCountToggles[0]->setIsOnWithoutNotify(false);
    popup->playerCountToggles[1]->setIsOnWithoutNotify(true);
    open();
    ASSERT_TRUE(popup->isShown());
    EXPECT_EQ(popup->mGameMode, GameMode::Master);
    EXPECT_EQ(popup->mOpponentType, OpponentType::Computer);
    EXPECT_EQ(popup->mPlayerCount, PlayerCount::ThreePlayers);

    // Turning a toggle on changes its group's choice; the one turning off does not.
    popup->GameModeToggles[1]->setIsOn(true);
    popup->playerCountToggles[2]->setIsOn(true);
    popup->OpponentTypeToggles[0]->setIsOn(true);
    EXPECT_EQ(popup->mGameMode, GameMode::Quick);
    EXPECT_EQ(popup->mPlayerCount, PlayerCount::FourPlayers);
    EXPECT_EQ(popup->mOpponentType, OpponentType::LocalPlayer);

    close();
    EXPECT_FALSE(popup->isShown());
}

TEST_F(OfflineSetupTest, HandlersNeverStackOverShowsAndHides) {
    // Three modes, two opponent types and three player counts make the 8 expected below.
    const size_t toggles =
        popup->GameModeToggles.size() + popup->OpponentTypeToggles.size() + popup->playerCountToggles.size();
    ASSERT_EQ(toggles, 8u);
    EXPECT_EQ(allListeners(), 0u);
    // Repeated so that a handler left behind by a close would show as a count above 8 in the next
    // round.
    for (int round = 0; round < 3; ++round) {
        open();
        EXPECT_EQ(allListeners(), toggles) << round;
        EXPECT_EQ(popup->GameModeListners.size(), 3u);
        EXPECT_EQ(popup->OpponentTypeListners.size(), 2u);
        EXPECT_EQ(popup->PlayerCountListners.size(), 3u);
        EXPECT_EQ(popup->BtnPlay->onClick.listenerCount(), 1u);
        EXPECT_EQ(popup->BtnClose->onClick.listenerCount(), 1u);
        close();
        EXPECT_EQ(allListeners(), 0u) << round;
        EXPECT_TRUE(popup->GameModeListners.empty());
    }
    // Raised twice while it is open: still one handler per toggle.
    open();
    open();
    EXPECT_EQ(allListeners(), toggles);
    // Handlers somebody else attached stay.
    int other = 0;
    popup->GameModeToggles[1]->onValueChanged.addListener([&other](bool) { ++other; });
    close();
    // The popup takes off its own eight handlers one by one; clearing the toggles' whole lists
    // would lose the foreign one as well.
    EXPECT_EQ(allListeners(), 1u);
    popup->GameModeToggles[1]->setIsOn(true);
    EXPECT_EQ(other, 1);
}

TEST_F(OfflineSetupTest, PlaySeatsComputerOpponentsAndOpensTheTableOnce) {
    struct Case {
        // Toggle n stands for n + 2 players including the local one, so it yields n + 1 computer
        // opponents. Their ids start at _BOT_1 here, whereas the online search starts at _BOT_2.
        int countToggle;
        int opponentToggle;
        std::vector<std::string> ids;
    } cases[] = {
        {0, 1, {"_BOT_1"}},
        {1, 1, {"_BOT_1", "_BOT_2"}},
        {2, 1, {"_BOT_1", "_BOT_2", "_BOT_3"}},
    };
    for (const auto& c : cases) {
        // Stale values planted on purpose: Play must replace the fee with 0 and the single delay
        // with a list of 100.
        gm->PayoutCoins = 5000;  // left from an earlier table
        gm->botDelays = {9.f};
        open();
        popup->playerCountToggles[size_t(c.countToggle)]->setIsOn(true);
        popup->OpponentTypeToggles[size_t(c.opponentToggle)]->setIsOn(true);
        popup->GameModeToggles[2]->setIsOn(true);
        popup->BtnPlay->invokeClick();

        const int players = c.countToggle + 2;
        // The opponents of the round before must be gone: the second round expects 2, not 1 + 2.
        ASSERT_EQ(gm->mOpponents.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            const Opponent& o = gm->mOpponents[i];
            EXPECT_EQ(o.mId, c.ids[i]);
            EXPECT_TRUE(o.isBot());
            EXPECT_TRUE(o.data.count("PLAYER_NAME"));
            EXPECT_NE(o.mAvatar, nullptr);
            EXPECT_NE(o.mFrame, nullptr);
        }
        EXPECT_EQ(gm->Mode, GameMode::Master);
        EXPECT_EQ(gm->RequiredPlayers, players);
        // Everybody counts as ready, the local player included; the online search leaves that one
        // out.
        EXPECT_EQ(gm->ReadyPlayersCount, players);
        EXPECT_EQ(gm->mPlayersCount, players);
        EXPECT_TRUE(gm->RoomOwner);
        EXPECT_EQ(gm->PayoutCoins, 0) << "a game against the computer is free";
        EXPECT_EQ(gm->botDiceValues.size(), 100u);
        EXPECT_EQ(gm->botDelays.size(), 100u);
        EXPECT_EQ(gm->GameScene, "GameScene");
        EXPECT_TRUE(gm->gameSceneStarted);
        close();
    }
    eng.runFor(0.5f);
    EXPECT_EQ(tableBuilds, 1) << "only the first Play loads the table; the others only rebuild the seats";
}

TEST_F(OfflineSetupTest, LocalPlayerLeadsToTheSeatsPageWhereEachSeatIsAPersonOrTheComputer) {
    struct Case {
        const char* what;
        int players;
        // Seat numbers from 1, since seat 0 is the local player. The ids follow the seat: a
        // computer in seat 1 is _BOT_1, a person in seat 2 is Player_3.
        std::vector<int> computerSeats;
        // names has one entry per seat with seat 0 first and an empty text for a computer; it
        // stays empty altogether if nobody shares the device.
        std::vector<std::string> ids, names;
        bool passAndPlay;
    } cases[] = {
        {"four friends", 4, {}, {"Player_2", "Player_3", "Player_4"}, {"Yellow", "Blue", "Red", "Green"}, true},
        {"two friends sit opposite", 2, {}, {"Player_2"}, {"Yellow", "Red"}, true},
        {"two friends and a computer", 3, {1}, {"_BOT_1", "Player_3"}, {"Yellow", "", "Red"}, true},
        {"one person is no pass-and-play", 3, {1, 2}, {"_BOT_1", "_BOT_2"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        popup->playerCountToggles[size_t(c.players - 2)]->setIsOn(true);
        popup->OpponentTypeToggles[size_t(OpponentType::LocalPlayer)]->setIsOn(true);
        EXPECT_EQ(popup->BtnPlay->label->text, "NEXT");
        popup->BtnPlay->invokeClick();
        ASSERT_TRUE(popup->SeatsPage->activeSelf());
        EXPECT_FALSE(popup->MainPage->activeSelf());
        // All seats are first set to persons, so that computers chosen in an earlier case do not
        // carry over.
        for (int k = 1; k < PassAndPlaySeats::kSeats; ++k) popup->SeatsPage->SetPlayer(k, true);
        for (int k : c.computerSeats) popup->SeatsPage->SetPlayer(k, false);
        popup->SeatsPage->BtnPlay->invokeClick();

        std::vector<std::string> ids;
        for (const Opponent& o : gm->mOpponents) ids.push_back(o.mId);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(gm->PassAndPlay, c.passAndPlay);
        EXPECT_EQ(gm->SeatNames, c.names);
        EXPECT_TRUE(gm->OfflineTable);
        EXPECT_EQ(gm->mPlayersCount, c.players);
        for (const Opponent& o : gm->mOpponents)
            if (!o.isBot()) { EXPECT_EQ(o.data.at("PLAYER_NAME").Value, c.names[size_t(&o - &gm->mOpponents[0]) + 1]); }
        close();
        // Puts the seats and names of this case out of the record before the next one fills it.
        gm->resetAllData();
    }
    // Opened again, the first page is the one that shows; from the seats
    // page the back key goes back to it.
    open();
    EXPECT_TRUE(popup->MainPage->activeSelf());
    EXPECT_FALSE(popup->SeatsPage->activeSelf());
    popup->OpponentTypeToggles[size_t(OpponentType::LocalPlayer)]->setIsOn(true);
    popup->BtnPlay->invokeClick();
    ASSERT_TRUE(popup->SeatsPage->activeSelf());
    // Back from the seats page goes one page back and must not close the popup.
    popup->OnBackKey();
    EXPECT_TRUE(popup->MainPage->activeSelf());
    EXPECT_FALSE(popup->SeatsPage->activeSelf());
    EXPECT_TRUE(popup->isShown());
}

TEST_F(OfflineSetupTest, FirstPlayerIsTheProfileIdOrPlayerOne) {
    open();
    popup->BtnPlay->invokeClick();
    EXPECT_EQ(gm->firstPlayerInGame, "Player_1") << "no profile service";

    auto* pf = eng.root()->make<PlayFabManager>();
    pf->PlayFabId = "KVRM-1234";
    // Pressed again without reopening, so the id has to be read at each press and not once when
    // the popup opens.
    popup->BtnPlay->invokeClick();
    EXPECT_EQ(gm->firstPlayerInGame, "KVRM-1234");
    // An empty id counts like a missing service and falls back to Player_1.
    pf->PlayFabId.clear();
    popup->BtnPlay->invokeClick();
    EXPECT_EQ(gm->firstPlayerInGame, "Player_1");
}

TEST_F(OfflineSetupTest, PlayStopsTheLoopingChannel) {
    auto* sounds = SoundsController::Instance();
    ASSERT_NE(sounds, nullptr);
    // Started first and checked, because the test would prove nothing if the channel had been
    // silent all along.
    sounds->PlayAudio(engine::clip("search"), true, false);
    ASSERT_TRUE(sounds->loopAudioSource->isPlaying());
    open();
    popup->BtnPlay->invokeClick();
    EXPECT_FALSE(sounds->loopAudioSource->isPlaying());
    popup->BtnPlay->invokeClick();
    EXPECT_FALSE(sounds->loopAudioSource->isPlaying()) << "a silent channel stays silent";
}

// The computer difficulty row shows the player's last choice from the store,
// stores each new one, and Play hands it to the coming game; leaving a table
// puts the game record back to Normal for the tier tables.
TEST_F(OfflineSetupTest, DifficultyIsRememberedAndGoesToTheGame) {
    auto& prefs = eng.prefs();
    // Gives the index of the toggle that is on, or -1 if none is. The index is compared with the
    // BotDifficulty value, so the order of the toggles must match the enum.
    auto shown = [this] {
        int on = -1;
        for (size_t i = 0; i < popup->DifficultyToggles.size(); ++i)
            if (popup->DifficultyToggles[i]->isOn()) on = int(i);
        return on;
    };
    ASSERT_EQ(popup->DifficultyToggles.size(), 3u);
    // Removes any stored choice, so the first opening shows the default.
    prefs.DeleteKey(OfflineConfigrationController::kDifficultyKey);
    open();
    EXPECT_EQ(shown(), int(BotDifficulty::Normal)) << "nothing stored: Normal";
    for (auto* t : popup->DifficultyToggles) EXPECT_EQ(t->onValueChanged.listenerCount(), 1u);
    popup->DifficultyToggles[2]->setIsOn(true);
    // Stored as soon as the toggle turns on, before Play. The fallback of -1 is no difficulty, so
    // a missing entry cannot pass for a stored one.
    EXPECT_EQ(prefs.GetInt(OfflineConfigrationController::kDifficultyKey, -1), int(BotDifficulty::Hard));
    popup->BtnPlay->invokeClick();
    EXPECT_EQ(gm->botDifficulty, BotDifficulty::Hard);
    close();
    for (auto* t : popup->DifficultyToggles) EXPECT_EQ(t->onValueChanged.listenerCount(), 0u);

    // Shown from the store, whatever the toggles were left at.
    popup->DifficultyToggles[0]->setIsOnWithoutNotify(true);
    open();
    EXPECT_EQ(shown(), int(BotDifficulty::Hard));
    EXPECT_EQ(popup->mBotDifficulty, BotDifficulty::Hard);
    EXPECT_EQ(popup->DifficultyHint->text, "Looks a roll ahead and keeps its pawns safe");
    popup->DifficultyToggles[0]->setIsOn(true);
    popup->BtnPlay->invokeClick();
    EXPECT_EQ(gm->botDifficulty, BotDifficulty::Easy);
    close();

    gm->resetAllData();
    EXPECT_EQ(gm->botDifficulty, BotDifficulty::Normal) << "after a table the tier tables play Normal";

    // A stored value that is no difficulty reads as Normal and is left in place.
    for (int bad : {3, -1, 99}) {
        prefs.SetInt(OfflineConfigrationController::kDifficultyKey, bad);
        open();
        EXPECT_EQ(shown(), int(BotDifficulty::Normal)) << bad;
        popup->BtnPlay->invokeClick();
        EXPECT_EQ(gm->botDifficulty, BotDifficulty::Normal) << bad;
        close();
    }
}
