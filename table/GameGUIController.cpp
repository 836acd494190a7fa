#include "table/GameGUIController.h"

#include <algorithm>
#include <exception>

#include "art/Art.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "framework/Events.h"
#include "services/Analytics.h"
#include "services/BannerController.h"
#include "services/PlayFabManager.h"
#include "services/PlayGamesController.h"
#include "table/BoardLayout.h"
#include "table/GameDiceController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "table/ResultsWindow.h"
#include "table/RuleSets.h"
#include "table/RulesRead.h"
#include "table/SavedGame.h"
#include "table/UpdatePlayerTimer.h"
#include "ui/SoundsController.h"

using namespace engine;

namespace {

GameManager* gm() { return GameManager::Instance(); }

void analyticsEvent(const std::string& name) { Analytics::LogEvent(name); }


std::string winHint() {
    return RuleSetOf(gm()->Mode).winHint;
}

void setShown(Node* n, bool on) {
    if (n) n->setActive(on);
}

std::string ordinal(int place) {
    switch (place) {
        case 1: return "1st";
        case 2: return "2nd";
        case 3: return "3rd";
        default: return std::to_string(place) + "th";
    }
}

// A panel comes in with a short pop.
void popIn(Node* n) {
    if (!n) return;
    n->setActive(true);
    n->scale = {0.6f, 0.6f};
    tween::scale(n, {1, 1}, 0.3f, Ease::OutBack);
}

}  // namespace

GameGUIController::GameGUIController() : Base("GameGUIController"), mAudioSource(std::make_unique<AudioSource>()) {
    Instance = this;
    WinSoundClip = clip("win");
    myTurnAudioClip = clip("turn");
    oppoTurnAudioClip = clip("opp_turn");
    messageClip = clip("message");
    // Out plays as a banner comes onto the screen, In as it leaves.
    m_AudioClipOut = clip("banner_in");
    m_AudioClipIn = clip("banner_out");
    Analytics::LogLevelStart("MatchStart", 1);
}

GameGUIController::~GameGUIController() {
    // A table that goes while its game is kept (the app closing mid-turn)
    // plays that turn again when it comes back, and counts it then.
    if (Engine::exists() && !SavedGame::Exists(Engine::get().prefs())) StoreRolls();
    if (Instance == this) Instance = nullptr;
}

void GameGUIController::playSound(const ClipPtr& c) {
    if (auto* s = SoundsController::Instance()) s->PlayOneShot(mAudioSource.get(), c);
}

PlayerController* GameGUIController::ActiveSeat(const std::string& id) const {
    for (PlayerController* p : gm()->mActivePlayers)
        if (p && p->mId == id) return p;
    return nullptr;
}

// --- table opening and seating ---

void GameGUIController::onEnable() {
    mConfig = &StaticDataController::Instance()->mConfig;
    const std::string profileId = PlayFabManager::Instance ? PlayFabManager::Instance->PlayFabId : std::string();
    // The profile id is used when the game is connected and the id is known. In other cases the
    // local seat gets a fixed id, which the rest of the class compares in the same way.
    myId = (gm()->isConnected && !profileId.empty()) ? profileId : "Player_1";
    mAutoPlay = false;
    setShown(autoPlay, false);
    emojiSprites.clear();
    for (const auto& e : mConfig->emojis) emojiSprites.push_back(e.get());
    setShown(loading, true);

    // A pass-and-play table keeps the board as the setup showed it, so each
    // person finds the colour their name was given.
    if (gm()->resumeGame)
        PrepareBoard(gm()->resumeGame->setup.rotation);
    else if (gm()->RoomOwner)
        PrepareBoard(gm()->PassAndPlay ? 0 : Random::instance().range(0, 3));
    if (BannerContainer) BannerContainer->ShowAdsOnDemand();
}

namespace {
int32_t prize(GameType type, int times, int32_t fee) {
    if (type == GameType::Private || times <= 0) return 0;
    const int64_t p = int64_t(times) * fee;
    return int32_t(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}
}  // namespace

int32_t GameGUIController::FirstPrize(GameType type, int seats, int32_t fee) { return prize(type, seats, fee); }
int32_t GameGUIController::SecondPrize(GameType type, int seats, int32_t fee) { return prize(type, seats - 2, fee); }

void GameGUIController::PrepareBoard(int rotation) {
    auto* g = gm();
    if (!mConfig) mConfig = &StaticDataController::Instance()->mConfig;

    // A saved game continues: its fee is paid and its prizes are fixed.
    const std::shared_ptr<const SavedGame> resume = g->resumeGame;

    // 1. Colours of the seat places, their pawns' paths, the board angle.
    boardRotation = rotation;
    if (ludoBoard) ludoBoard->SetupSeats(rotation, mPlayers);

    // 2. Every seat place starts empty.
    for (PlayerController* seat : mPlayers) {
        if (!seat) continue;
        for (LudoPawnController* pawn : seat->mPawns) setShown(pawn, false);
        setShown(seat->mHomeLock, false);
        setShown(seat->mDice, false);
        seat->setActive(false);
        seat->mId.clear();
        seat->finishedPawns = 0;
        seat->matchPosition = 4;
    }

    // 3. Who plays: the local player, then the opponents in seating order.
    std::vector<std::string> ids{myId};
    for (const Opponent& o : g->mOpponents) ids.push_back(o.mId);

    // 4. The local player's own look.
    std::string name = "Player 1";
    bool nameWritten = false;  // the game's stand-in until the player's own name is known
    int level = 1, dice = 0, pawn = 0;
    PicturePtr avatar, frame = mConfig->GetFrame(0);
    if (g->isConnected) {
        auto& pd = *g->PlayerData;
        name = pd.PlayerName();
        nameWritten = true;
        level = pd.PlayerLevel();
        avatar = mConfig->GetAvatar(pd.AvatarIndex());
        frame = mConfig->GetFrame(pd.AvatarFrameIndex());
        pawn = pd.PawnIndex();
        dice = pd.DiceIndex();
    }
    if (g->PassAndPlay && !g->SeatNames.empty() && !g->SeatNames.front().empty()) {
        name = g->SeatNames.front();
        nameWritten = true;  // typed at the seats page, or the seat's colour
    }

    // 5. Seat everybody.
    const int players = static_cast<int>(ids.size());
    for (int k = 0; k < players; ++k) {
        const int place = k == 0 ? 0 : BoardLayout::SeatPlaceOf(k, players);
        if (place < 0 || place >= static_cast<int>(mPlayers.size()) || !mPlayers[size_t(place)]) {
            Log::warning("PrepareBoard: no seat place for player " + ids[size_t(k)]);
            continue;
        }
        PlayerController* seat = mPlayers[size_t(place)];
        if (k == 0) {
            seat->SetupPlayer(name, nameWritten && name != ColourName(seat->mColor), myId, avatar, frame, level, dice,
                              pawn, seat->mColor);
            continue;
        }
        auto it = std::find_if(g->mOpponents.begin(), g->mOpponents.end(),
                               [&](const Opponent& o) { return o.mId == ids[size_t(k)]; });
        if (it == g->mOpponents.end()) continue;
        Opponent& o = *it;
        for (const char* key : {"PLAYER_DICE", "PLAYER_PAWN"})
            if (!o.data.count(key)) o.data[key].Value = "0";
        if (!o.data.count("PLAYER_LEVEL")) o.data["PLAYER_LEVEL"].Value = "1";
        // An opponent seated without its pictures (no matchmaking before this
        // table) takes them from its records, or the first computer avatar.
        if (!o.mAvatar) o.mAvatar = mConfig->RandomAvatar(o.IntValue("AVATAR_INDEX"));
        if (!o.mAvatar) o.mAvatar = mConfig->RandomAvatar(0);
        if (!o.mFrame) o.mFrame = mConfig->GetFrame(o.IntValue("AVATAR_FRAME_INDEX"));
        auto nameIt = o.data.find("PLAYER_NAME");
        const std::string opponentName = nameIt != o.data.end() ? nameIt->second.Value : "Guest";
        seat->SetupPlayer(opponentName, PlayerController::OpponentNameWritten(o.mId, opponentName, seat->mColor), o.mId,
                          o.mAvatar, o.mFrame,
                          o.IntValue("PLAYER_LEVEL", 1), o.IntValue("PLAYER_DICE", 0),
                          o.IntValue("PLAYER_PAWN", 0), seat->mColor);
    }

    // 6. The seats in play, in seat order.
    g->mActivePlayers.clear();
    for (PlayerController* seat : mPlayers)
        if (seat && !seat->mId.empty()) g->mActivePlayers.push_back(seat);

    // 7. Who moves first.
    currentPlayerIndex = g->firstPlayerInGame.empty() ? myId : g->firstPlayerInGame;
    g->mCurrentPlayer = ActiveSeat(currentPlayerIndex);

    // 8. Pawns and dice of every occupied seat.
    for (PlayerController* seat : g->mActivePlayers) {
        seat->setActive(true);
        for (LudoPawnController* p : seat->mPawns) {
            if (!p) continue;
            p->setActive(true);
            p->PreparePawn(seat);
        }
        if (seat->mDice) {
            seat->mDice->setActive(true);
            seat->mDice->PrepareDice(seat);
            seat->mDice->DisableShot();
        }
    }

    // 9.-10. Seats needed to start.
    if (g->Type == GameType::Private) g->RequiredPlayers = g->mPlayersCount;
    ActivePlayersInRoom = static_cast<int32_t>(g->mActivePlayers.size());
    requiredToStart = g->RequiredPlayers;

    // 11. Prizes and the entry fee.
    setShown(mChatButton, !g->PassAndPlay);  // friends at one phone talk across the table
    if (resume) {
        firstPlacePrize = resume->setup.firstPrize;
        secondPlacePrize = resume->setup.secondPrize;
    } else {
        firstPlacePrize = FirstPrize(g->Type, ActivePlayersInRoom, g->PayoutCoins);
        secondPlacePrize = SecondPrize(g->Type, ActivePlayersInRoom, g->PayoutCoins);
    }
    // 12. A rule set with a home lock keeps the home column shut until the first capture.
    g->needToKillOpponentToEnterHome = RuleSetOf(g->Mode).homeLock;
    for (PlayerController* seat : g->mActivePlayers) {
        seat->canEnterHome = !g->needToKillOpponentToEnterHome;
        setShown(seat->mHomeLock, g->needToKillOpponentToEnterHome);
    }
    if (auto* logic = LudoGameController::Instance) logic->SeatTable();

    // 13. Ready: the start banner, or the saved game goes on.
    setShown(loading, false);
    if (resume) {
        ResumeBoard();
        return;
    }
    // The fee, the game counted and the game kept go in one commit: from
    // then on the game survives a closed app, and a kill before it costs
    // nothing.
    turnNumber = 0;
    auto& pd = *g->PlayerData;
    int savedTurn = 0;
    const bool paid = pd.Transact([&] {
        if (g->PayoutCoins != 0) pd.AddCoins(-static_cast<long long>(g->PayoutCoins));
        if (!g->PassAndPlay) pd.AddPlayedGame();  // a game among friends at one phone counts in no statistic
        savedTurn = WriteSavedGame();
    });
    if (!paid) {
        Log::error("The entry fee could not be stored: nothing was paid and the table closes");
        g->RoomOwner = false;
        g->resetAllData();
        GoHome();
        return;
    }
    if (savedTurn > 0) ToldSaved(savedTurn);
    startRoutine(StartSequence());
}

Routine GameGUIController::StartSequence() {
    try {
        co_await EndOfFrame{};
        // A player's first game of a rule set begins with its rules; the
        // start begins again once they are read.
        if (RulesRead::beforeFirstGames && !RulesRead::Read(gm()->Mode) && Events::RequestHowToPlay.count() > 0) {
            std::weak_ptr<void> alive = lifeToken();
            Events::RequestHowToPlay.Call(gm()->Mode, [this, alive] {
                if (!alive.expired()) startRoutine(StartSequence());
            });
            co_return;
        }
        const std::string hint = winHint();
        playSound(m_AudioClipOut);
        setShown(You_Start, false);
        setShown(Opp_Start, false);
        if (gameHint) gameHint->text = hint;
        if (auto* cur = gm()->mCurrentPlayer) {
            setShown(cur->mId == myId ? You_Start : Opp_Start, true);
            if (auto* t = dynamic_cast<Text*>(You_Start); t && gm()->PassAndPlay)
                PlayerText::Compose(t, "{0} starts", {cur->NamePiece()});
        }
        popIn(Popup_Start);
        co_await Wait{3};

        playSound(m_AudioClipIn);
        setShown(Popup_Start, false);
        gm()->ReadyPlayersCount += 1;  // the local player sits down
        CheckPlayersIfShouldFinishGame();
        StartTime = static_cast<float>(Engine::get().time.realtimeSinceStartup);
        startRoutine(WaitForPlayers());
        isWatching = false;
        co_await Wait{2};

        UpdateUI();
        co_await Wait{2};

        Events::RequestToast.Call(hint);
        leftPlayers.clear();
    } catch (const std::exception& e) {
        Log::error(std::string(e.what()) + "     ", "start sequence");
    }
}

// Looks every tenth of a second whether enough players are ready, then starts the first turn. The
// time limit is tested first in each round, so a table that never fills ends after about 30
// seconds instead of waiting for ever.
Routine GameGUIController::WaitForPlayers() {
    for (;;) {
        if (Engine::get().time.realtimeSinceStartup - StartTime > 30) {
            StopAndFinishGame();
            co_return;
        }
        co_await Wait{0.1f};
        if (gm()->ReadyPlayersCount < requiredToStart) {
            Log::info("Waiting for players " + std::to_string(gm()->ReadyPlayersCount) + " - " +
                      std::to_string(requiredToStart));
            continue;
        }
        currentPlayerIndex = myId;
        SetTurn();
        co_return;
    }
}

// --- turns ---

void GameGUIController::NoteRoll(const std::string& id, int face) {
    // The face becomes an array index just below, so anything outside 1 to 6 is dropped here.
    if (face < 1 || face > DiceRecord::kFaces) return;
    if (PlayerController* seat = ActiveSeat(id)) seat->mRolledFaces[size_t(face - 1)] += 1;
    // The seat counters above take the rolls of every seated player, while the lasting record
    // takes those of the local id alone. In pass-and-play the friends' rolls therefore stay out of
    // it.
    if (id == myId) myRolls_.Note(face);
}

void GameGUIController::NoteCapture() { pendingCaptures_ += 1; }

void GameGUIController::StoreRolls() {
    if (!Engine::exists()) return;
    auto& prefs = Engine::get().prefs();
    if (!myRolls_.empty()) myRolls_.Flush(prefs);
    if (pendingCaptures_ > 0) {
        const int total = prefs.AddInt("KilledPawn", pendingCaptures_);
        pendingCaptures_ = 0;
        PlayGamesController::ReportCapture(total);
    }
}

void GameGUIController::SetTurn() {
    auto* g = gm();
    if (IsGameFinished) return;
    for (PlayerController* seat : g->mActivePlayers)
        if (seat->mDice) seat->mDice->DisableShot();

    PlayerController* cur = ActiveSeat(currentPlayerIndex);
    if (!cur && !g->mActivePlayers.empty()) cur = g->mActivePlayers.front();
    g->mCurrentPlayer = cur;
    if (!cur) {
        Log::warning("SetTurn: nobody is seated");
        return;
    }
    currentPlayerIndex = cur->mId;
    if (auto* logic = LudoGameController::Instance) logic->BeginTurn();
    turnNumber += 1;
    SaveGame();
    if (cur->mDice) cur->mDice->DisableDiceShadow();

    if (IsLocalSeat(cur)) {
        g->IsMyTurn = true;
        if (g->PassAndPlay) ShowSeatBanner(cur, {"{0}'s turn", {cur->NamePiece()}});
        if (g->miniGame) g->miniGame->setMyTurn();
    } else {
        Log::info("Opponent turn");
        playSound(oppoTurnAudioClip);
        g->IsMyTurn = false;
        if (g->miniGame) {
            if (cur->IsBot) g->miniGame->BotTurn(true);
            else g->miniGame->setOpponentTurn();
        }
    }
    StartTimer();
}

void GameGUIController::SetCurrentPlayerIndex(std::string current) {
    auto* logic = LudoGameController::Instance;
    PlayerController* next = logic ? logic->PassTurnFrom(current) : nullptr;
    if (!next) return;
    currentPlayerIndex = next->mId;
    gm()->mCurrentPlayer = next;
}

// Passes the turn on, unless the game is finished or at most one seat is still playing. A
// computer's turn is ended by the device that owns the room; elsewhere the call does nothing for
// it.
void GameGUIController::SendFinishTurn() {
    if (IsGameFinished || ActivePlayersInRoom <= 1) return;
    auto* cur = gm()->mCurrentPlayer;
    if (cur && cur->IsBot) {
        if (gm()->RoomOwner) {
            SetCurrentPlayerIndex(currentPlayerIndex);
            SetTurn();
        }
        return;
    }
    // A seat played here passes the turn on from itself.
    SetCurrentPlayerIndex(cur && IsLocalSeat(cur) ? cur->mId : myId);
    SetTurn();
}

// --- end of the game ---

void GameGUIController::FinishedGame() {
    auto* cur = gm()->mCurrentPlayer;
    if (!cur) {
        Log::warning("FinishedGame: no current seat");
        return;
    }
    SetFinishGame(cur->mId, cur->mId == myId);
}

void GameGUIController::SetFinishGame(std::string id, bool me) {
    if (!(me && iFinished)) {
        PlayerController* seat = ActiveSeat(id);
        const int place = seat ? PlaceSeat(seat) : 0;
        if (!seat) {
            Log::warning("SET FINISH: no seat " + id);
        } else if (!place) {
            // Placed already (a last pawn home after the seat was placed with
            // the others): one place per seat.
            Log::warning("SET FINISH: " + id + " has its place already");
        } else {
            Log::info("SET FINISH");
            ActivePlayersInRoom -= 1;
            playersFinished.push_back(seat);
            seat->OnPlayerFinishedGame(place);
            seat->matchPosition = place;
            setShown(seat->mDice, false);

            // Pass-and-play: the phone stays on the table, so the finish is a
            // short banner and the others play on at once.
            const bool passAndPlay = gm()->PassAndPlay;
            if (passAndPlay && !seat->IsBot) {
                ShowSeatBanner(seat, {"{0} finished {1}", {seat->NamePiece(), PlayerText::Words(ordinal(place))}},
                               true);
                if (place == 1 && !me) playSound(WinSoundClip);
            }
            PlayerController* cur = gm()->mCurrentPlayer;
            if (me) {
                iFinished = true;
                SendFinishTurn();  // the others play on
                if (place == 1) {
                    playSound(WinSoundClip);
                    CheckPlayersIfShouldFinishGame();
                }
                if (!passAndPlay) startRoutine(FinishBanner());
            } else if (cur && (cur->IsBot || (cur == seat && IsLocalSeat(cur)))) {
                SendFinishTurn();
            }
            CheckPlayersIfShouldFinishGame();
        }
    }
    analyticsEvent("Match_Won");
}

int GameGUIController::PlaceSeat(PlayerController* seat) {
    const bool placed = std::find(playersFinished.begin(), playersFinished.end(), seat) != playersFinished.end();
    auto* logic = LudoGameController::Instance;
    if (!logic) return 0;
    TableModel& m = logic->Model();
    const int s = logic->SeatIndexOf(seat);
    if (s < 0 || placed) return 0;
    // A seat whose last pawn came home has its place from the rules already.
    if (m.seats[size_t(s)].place || m.PlaceSeat(s)) return m.seats[size_t(s)].place;
    // The game is over: the seat left playing comes after the finished ones.
    return m.over ? m.PlaceOf(s) : 0;
}

bool GameGUIController::GameOver() {
    auto* logic = LudoGameController::Instance;
    return logic && logic->Model().over;
}

bool GameGUIController::IsLocalSeat(const PlayerController* seat) const { return gm()->IsLocalSeat(seat, myId); }

void GameGUIController::CheckPlayersIfShouldFinishGame() {
    if (IsGameFinished || !GameOver()) return;
    // The seats left playing follow the finished ones in the rules' final
    // order; they did not finish by themselves, so their places stay unset.
    // The local player, when still playing, is placed by StopAndFinishGame.
    std::vector<PlayerController*> rest;
    auto* logic = LudoGameController::Instance;
    for (int s : logic->Model().FinalOrder()) rest.push_back(logic->SeatAt(s));
    for (PlayerController* p : rest)
        if (p && p->isActive && p->mId != myId &&
            std::find(playersFinished.begin(), playersFinished.end(), p) == playersFinished.end()) {
            p->isFinished = true;
            playersFinished.push_back(p);
        }
    StopAndFinishGame();
}

// Ends the game whatever its state, also after a start that timed out or when a watcher leaves.
// The clocks stop first, so none can run out during the closing steps. SetFinishGame does nothing
// more for a local seat that has finished.
void GameGUIController::StopAndFinishGame() {
    StopTimers();
    SetFinishGame(myId, true);
    OpenResults();
}

void GameGUIController::OpenResults() {
    if (IsGameFinished) return;
    IsGameFinished = true;
    analyticsEvent("Game_Finished");
    startRoutine(ShowResults());
}

Routine GameGUIController::ShowResults() {
    co_await Wait{1.5f};
    for (PlayerController* seat : gm()->mActivePlayers)
        if (!seat->mId.empty() && std::find(playersFinished.begin(), playersFinished.end(), seat) == playersFinished.end())
            playersFinished.push_back(seat);
    resultsOpened = true;
    if (mGameFinishWindow) {
        // The window has its own chat and settings buttons; the table's
        // would peek out beside them.
        setShown(mChatButton, false);
        setShown(mMenuButton, false);
        setShown(autoPlay, false);
        mGameFinishWindow->ShowWindow(playersFinished, firstPlacePrize, secondPlacePrize);
    } else {
        Log::warning("The table has no results window");
        auto& prefs = Engine::get().prefs();
        prefs.Transact([&] {
            StoreRolls();
            SavedGame::Clear(prefs);
        });
    }
}

Routine GameGUIController::FinishBanner() {
    co_await Wait{1};
    playSound(m_AudioClipOut);
    // Being first in playersFinished is what counts as winning; any later place shows the other
    // banner.
    const bool won = !playersFinished.empty() && playersFinished.front()->mId == myId;
    setShown(You_Won, won);
    setShown(Opp_Won, !won);
    if (Popup_Finish) {
        Popup_Finish->setActive(true);
        if (Node* panel = Popup_Finish->find("Panel")) panel->scale = {1, 1};
    }
    co_await Wait{5};
    playSound(m_AudioClipIn);
    setShown(Popup_Finish, false);
    co_await Wait{1};
    // Tested about seven seconds after the finish, by when the others may be done too. The choice
    // to watch is offered just while more than one seat still plays.
    if (ActivePlayersInRoom > 1) {
        isWatching = true;
        popIn(Popup_WatchorLeave);
    }
}

// --- clocks and automatic play ---

void GameGUIController::PauseTimers() {
    try {
        auto* cur = gm()->mCurrentPlayer;
        // The throw is caught below and becomes a warning, so a missing clock does not stop
        // RollDice, which calls this before it draws.
        if (!cur || !cur->mTimer) throw std::runtime_error("no current clock to pause");
        cur->mTimer->Pause();
    } catch (const std::exception& e) {
        Log::warning(std::string("PauseTimers: ") + e.what());
    }
}

void GameGUIController::RestartTimer(int action) {
    if (auto* cur = gm()->mCurrentPlayer)
        if (cur->mTimer) cur->mTimer->RestartTimer(action);
}

void GameGUIController::StartTimer() {
    for (PlayerController* seat : gm()->mActivePlayers) {
        if (!seat->mTimer) continue;
        const bool current = seat->mId == currentPlayerIndex;
        // A clock shown again starts afresh (the same seat can follow itself
        // when everybody else has finished).
        if (current && seat->mTimer->activeSelf()) seat->mTimer->setActive(false);
        seat->mTimer->setActive(current);
    }
}

void GameGUIController::StopTimers() {
    // Goes over all seat places, not just those in play, so no clock is missed.
    for (PlayerController* seat : mPlayers)
        if (seat && seat->mTimer) seat->mTimer->setActive(false);
}

// Counts calls with true and turns automatic play on at the fourth: the counter goes 1, 2, 3
// without effect, and 4 exceeds the limit. A call with false resets both the count and the mode.
void GameGUIController::CheckForAutoPlay(bool check) {
    const bool was = mAutoPlay;
    if (check) {
        mCounter += 1;
        if (mCounter > 3) mAutoPlay = true;
    } else {
        mCounter = 0;
        mAutoPlay = false;
    }
    if (was != mAutoPlay) UpdateUI();
}

void GameGUIController::UpdateUI() { setShown(autoPlay, mAutoPlay && !resultsOpened); }

// --- the seat banner ---

void GameGUIController::ShowSeatBanner(const PlayerController* seat, const PlayerText::Message& text, bool hold) {
    if (!TurnBanner || !TurnBannerText || !seat) return;
    // A line not yet seen that gives way is out of date once another comes.
    std::erase_if(bannerQueue_, [](const BannerLine& l) { return !l.hold; });
    bannerQueue_.push_back({text, Art::SeatColor(int(seat->mColor)), hold});
    if (!bannerHeld_) NextSeatBanner();
}

void GameGUIController::NextSeatBanner() {
    if (bannerHide_) bannerHide_->cancel();
    bannerHeld_ = false;
    if (bannerQueue_.empty()) {
        setShown(TurnBanner, false);
        return;
    }
    const BannerLine line = bannerQueue_.front();
    bannerQueue_.erase(bannerQueue_.begin());
    bannerHeld_ = line.hold;
    PlayerText::ShowMessage(TurnBannerText, line.text);
    if (auto* plate = dynamic_cast<Image*>(TurnBanner)) plate->color = line.color;
    popIn(TurnBanner);
    bannerHide_ = DelayAction(kSeatBannerSeconds, [this] { NextSeatBanner(); }, false);
}

void GameGUIController::update() {
    // While HoldAutoPlay is set, a touch switches automatic play off just until the next frame,
    // when this turns it on again.
    if (GameManager::HoldAutoPlay && !mAutoPlay) {
        mAutoPlay = true;
        UpdateUI();
    }
    if (!Engine::get().input.touchedThisFrame()) return;
    // Any touch proves that somebody is there, so the count towards automatic play starts again.
    mCounter = 0;
    if (mAutoPlay) {
        mAutoPlay = false;
        UpdateUI();
    }
}

// --- buttons ---

void GameGUIController::OnLeave() {
    // A watcher has finished already and goes to the results without being asked.
    if (isWatching) {
        StopAndFinishGame();
        return;
    }
    // The answer may come after the table is gone; the token tells the callback so before it
    // touches this object.
    auto life = lifeToken();
    Events::RequestLeaveRoom.Call([this, life] {
        if (life.expired()) return;
        LeaveTable();
    });
}

void GameGUIController::LeaveTable() {
    auto* g = gm();
    for (PlayerController* seat : g->mActivePlayers)
        if (seat->mDice) seat->mDice->DisableShot();
    PauseTimers();
    StopTimers();
    // The game is left for good: counted, its turn's records kept, no longer
    // offered, all in one commit.
    auto& prefs = Engine::get().prefs();
    prefs.Transact([&] {
        StoreRolls();
        if (!g->PassAndPlay) prefs.AddInt("GamesPlayed", 1, 1);
        SavedGame::Clear(prefs);
    });
    prefs.Save();
    g->RoomOwner = false;
    g->resetAllData();
    GoHome();
}

void GameGUIController::GoHome() {
    Events::RequestLoading.Call(1);
    // Until the loading screen and the home screen exist nobody answers the
    // request: go straight to the start scene, which offers a new game.
    if (Events::RequestLoading.count() == 0 && Engine::exists()) Engine::get().scenes.load(0);
}

void GameGUIController::OnPlayAgain() {
    if (mGameFinishWindow) mGameFinishWindow->OnPlayAgain();
}

void GameGUIController::OnShowSettings() { Events::RequestSettings.Call(); }

void GameGUIController::ShowChat() {
    // The first seat place is the local player's, as PrepareBoard seats it.
    PlayerController* me = mPlayers.empty() ? nullptr : mPlayers.front();
    if (!me) return;
    Events::RequestChatPopup.Call(me->mChatBubble, me->mChatBubbleText, me->mChatbubbleImage);
}

void GameGUIController::ShowMenu() { popIn(mMenuObject); }

void GameGUIController::OnBackKey() {
    if (mMenuObject && mMenuObject->activeSelf())
        mMenuObject->setActive(false);
    else
        ShowMenu();
}

void GameGUIController::LeaveGame(Node* panel) { popIn(panel); }

// --- the game kept in the store ---

void GameGUIController::SaveGame() {
    if (const int turn = WriteSavedGame()) ToldSaved(turn);
}

// Said only once the commit is made: inside a caller's Transact the game is
// not kept until that outer commit is.
void GameGUIController::ToldSaved(int turn) {
    Engine::get().prefs().Save();
    Log::info("Game saved at turn " + std::to_string(turn));
}

int GameGUIController::WriteSavedGame() {
    auto* g = gm();
    LudoGameController* logic = LudoGameController::Instance;
    if (IsGameFinished || !logic || g->mActivePlayers.size() < 2) return 0;
    try {
        SavedGame save;
        save.setup = SavedGame::SetupOf(*g);
        save.setup.rotation = boardRotation;
        save.setup.firstPrize = firstPlacePrize;
        save.setup.secondPrize = secondPlacePrize;
        save.table = logic->Model();
        save.table.dice = logic->DiceState();
        // A turn begins: nothing rolled yet, the finished seats in their places.
        TableModel& t = save.table;
        t.roll = 0;
        t.sixes = 0;
        t.nextShot = false;
        t.candidates.clear();
        t.over = false;
        if (t.current < 0) t.current = 0;  // before the first turn: the local player starts
        save.turn = std::max(1, turnNumber);
        save.botCounter = logic->botCounter;
        for (PlayerController* seat : g->mActivePlayers) save.faces.push_back(seat->mRolledFaces);
        // Only a value the next launch can read goes into the store.
        if (!keptSetup_ || !(*keptSetup_ == save.setup)) {
            keptSetup_ = save.setup;
            keptSetupText_ = SavedGame::SetupText(save.setup);
        }
        save.Check();
        // The turn that ended counts (the local player's rolls and captures)
        // in the same commit that moves the kept game past it: a turn played
        // again after a kill counts once.
        auto& prefs = Engine::get().prefs();
        const DiceRecordBatch rolls = myRolls_;
        const int captures = pendingCaptures_;
        if (!prefs.Transact([&] {
                StoreRolls();
                prefs.SetString(SavedGame::kKey, save.ToText(keptSetupText_));
            })) {
            myRolls_ = rolls;
            pendingCaptures_ = captures;
            return 0;
        }
        return save.turn;
    } catch (const std::exception& e) {
        Log::error(std::string("The game could not be saved: ") + e.what());
        return 0;
    }
}

void GameGUIController::ResumeBoard() {
    auto* g = gm();
    // Taken out of the manager at once, so the next table does not resume the same game. The local
    // pointer keeps the data alive until this method ends.
    const std::shared_ptr<const SavedGame> save = std::move(g->resumeGame);
    g->resumeGame.reset();
    try {
        if (!LudoGameController::Instance) throw std::runtime_error("the table has no rules");
        LudoGameController::Instance->RestoreTable(save->table, save->botCounter);
        const TableModel& t = save->table;
        // Repeats the bookkeeping of SetFinishGame without its banners or turn changes. An order
        // of 2, 0 gives seat 2 the first place and seat 0 the second.
        for (int s : t.order) {
            PlayerController* seat = g->mActivePlayers[size_t(s)];
            ActivePlayersInRoom -= 1;
            playersFinished.push_back(seat);
            const int place = int(playersFinished.size());
            seat->OnPlayerFinishedGame(place);
            seat->matchPosition = place;
            setShown(seat->mDice, false);
            if (seat->mId == myId) iFinished = true;
        }
        for (size_t s = 0; s < save->faces.size() && s < g->mActivePlayers.size(); ++s)
            g->mActivePlayers[s]->mRolledFaces = save->faces[s];
        // SetTurn adds one again, so a game saved at turn 7 goes on as turn 7.
        turnNumber = save->turn - 1;
        currentPlayerIndex = g->mActivePlayers[size_t(t.current)]->mId;
        g->mCurrentPlayer = g->mActivePlayers[size_t(t.current)];
        Log::info("The interrupted game goes on at turn " + std::to_string(save->turn));
    } catch (const std::exception& e) {
        Log::error(std::string("The interrupted game cannot be set up again and is dropped: ") + e.what());
        // Left in the store, a save that cannot be restored would fail again at the next attempt.
        SavedGame::Clear(Engine::get().prefs());
        g->RoomOwner = false;
        g->resetAllData();
        GoHome();
        return;
    }
    startRoutine(ResumeSequence());
}

// Takes the place of both StartSequence and WaitForPlayers. All required players count as ready at
// once, and the seat restored by ResumeBoard gets the turn.
Routine GameGUIController::ResumeSequence() {
    co_await EndOfFrame{};
    gm()->ReadyPlayersCount = requiredToStart;
    StartTime = static_cast<float>(Engine::get().time.realtimeSinceStartup);
    leftPlayers.clear();
    Events::RequestToast.Call("Game resumed");
    // The local player had finished before the app closed, so the choice to watch or leave is
    // shown again.
    if (iFinished && ActivePlayersInRoom > 1) {
        isWatching = true;
        popIn(Popup_WatchorLeave);
    }
    co_await Wait{1};
    // A game that was decided as the app closed ends now.
    CheckPlayersIfShouldFinishGame();
    // The check above may just have ended the game, in which case no turn may start.
    if (IsGameFinished) co_return;
    SetTurn();
}
