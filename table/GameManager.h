#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/Opponent.h"
#include "economy/PlayerData.h"
#include "economy/Session.h"
#include "engine/Node.h"
#include "engine/Picture.h"
#include "framework/GameMode.h"
#include "table/BotStrategy.h"
#include "table/IMiniGame.h"

class PlayerController;
struct SavedGame;

// The one game state record of the app. It outlives every scene: the setup
// screens fill in the coming game, the table reads it once when it opens and
// keeps its live turn state here, and the results screen reads what is left.
// Reach it as GameManager::Instance(); below the table, its session part
// as Session::Current().
class GameManager : public Session {
public:
    // The record; made on first use, never null.
    static GameManager* Instance();
    static inline GameManager* instance = nullptr;
    static inline bool IsRestarting = false;  // true only while the app restarts itself
    // Holds the local seat on automatic play (a script driving the game).
    static inline bool HoldAutoPlay = false;

    std::shared_ptr<::PlayerData> PlayerData;  // the local player's profile store, the one of Profile()
    GameMode Mode = GameMode::Classic;
    GameType Type = GameType::TwoPlayer;
    std::string PrivateRoomID;
    int32_t PayoutCoins = 150000;  // entry fee of the coming game
    bool JoinedByID = false;
    int32_t mPlayersCount = 0;
    bool RoomOwner = false;
    std::vector<Opponent> mOpponents;  // the other seats, in seating order
    int32_t RequiredPlayers = 4;
    int32_t ReadyPlayersCount = 0;
    bool StopTimer = false;  // holds every turn clock
    bool IsMyTurn = false;
    bool DiceShot = false;   // the player has moved with the current roll
    // Occupied seats, in seat order, and the one whose turn it is. Nodes of the
    // table scene: a seat that goes leaves both (ForgetSeat).
    std::vector<PlayerController*> mActivePlayers;
    PlayerController* mCurrentPlayer = nullptr;
    std::string firstPlayerInGame;  // empty = the local player moves first
    int32_t mRegion = 0;  // table tier
    bool needToKillOpponentToEnterHome = false;
    std::string GameScene = "SoccerScene";
    bool playerDisconnected = false;
    bool opponentDisconnected = false;
    float messageTime = 0;
    std::vector<std::vector<std::string>> friendsStatuses;  // first element: the friend's id
    bool opponentActive = true;
    IMiniGame* miniGame = nullptr;  // the open table's board logic
    bool myTurnDone = false;
    std::string invitationID;
    engine::Node* dialog = nullptr;
    bool gameSceneStarted = false;  // the game scene has been asked for
    bool OfflineMode = false;       // never set: the table always runs the online path
    uint64_t tableSeed = 0;         // seeds the next tables' dice; 0 = a fresh draw per table
    std::shared_ptr<const SavedGame> resumeGame;  // the interrupted game the next table continues
    // How the computer seats of the coming game play: the offline setup
    // chooses it, leaving a table puts it back to Normal for the tier tables.
    BotDifficulty botDifficulty = BotDifficulty::Normal;

    // Pass-and-play: two to four people share the device, each seat that is
    // not a computer player rolls and moves on its own turn. Such a game pays
    // no coins, statistics, experience or chests. Cleared with resetAllData.
    bool PassAndPlay = false;
    std::vector<std::string> SeatNames;  // the seats' names in seating order, the local player's first
    // The coming game was seated by the offline setup: "Play again" opens the
    // table straight away instead of the matchmaking. Cleared with resetAllData.
    bool OfflineTable = false;
    // Play again from a matchmaking game: the home screen opens the
    // matchmaking for the same table as soon as it is back.
    bool PlayAgainMatch = false;
    // True while the seat is played at this device (its own or a pass-and-play seat).
    bool IsLocalSeat(const PlayerController* seat, const std::string& myId) const;
    // A seat of the table scene is going: the record keeps no pointer to it.
    void ForgetSeat(const PlayerController* seat);

    bool IsConnected() const { return isConnected; }
    // Losing the connection while a scene is up asks for the network-error
    // popup, every time it is written.
    void IsConnected(bool value);

    // After leaving a table and before setting up a new game. The opponents,
    // mode, type, fee and bot script stay until the next setup.
    void resetAllData();
    void resetTurnVariables();
    // Everything back to a new record, with a new empty profile store.
    void resetAllDataOnLogout() override;

    void RestartForConnectionRefresh() override;
    static void DoReStartStatic();
    // The app's services a restart tears down, above the record: the
    // application manager and the connectivity watcher fill these in when one
    // of them is made; each takes down the one in charge at the time.
    static inline void (*destroyApplicationManager)() = nullptr;
    static inline void (*destroyConnectionWatcher)() = nullptr;

private:
    GameManager();
};
