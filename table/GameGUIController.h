#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Picture.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/Base.h"
#include "framework/PlayerText.h"
#include "table/DiceRecord.h"
#include "table/SavedGame.h"

class BannerController;
class BoardLayout;
class Config;
class ResultsWindow;
class PlayerController;

// The table: seats the players, deals colours and turns the board, charges
// the fee, plays the start banner, passes the turn from seat to seat, drives
// the turn clocks and automatic play, records who finishes where and hands
// the final order to the results screen. One per table scene.
class GameGUIController : public Base {
public:
    static inline GameGUIController* Instance = nullptr;

    GameGUIController();
    ~GameGUIController() override;

    BannerController* BannerContainer = nullptr;
    Config* mConfig = nullptr;
    engine::Node* Popup_Start = nullptr;
    engine::Node* You_Start = nullptr;
    engine::Node* Opp_Start = nullptr;
    engine::Node* mMenuObject = nullptr;
    engine::Text* gameHint = nullptr;
    std::vector<PlayerController*> mPlayers;  // the four seat places, seat 0 the local player's
    BoardLayout* ludoBoard = nullptr;         // turned by the board rotation
    engine::Node* mChatButton = nullptr;
    engine::Node* mMenuButton = nullptr;
    engine::ClipPtr WinSoundClip, myTurnAudioClip, oppoTurnAudioClip, messageClip;
    std::unique_ptr<engine::AudioSource> mAudioSource;
    engine::Node* autoPlay = nullptr;  // automatic-play indicator
    engine::Node* Popup_Finish = nullptr;
    engine::Node* You_Won = nullptr;
    engine::Node* Opp_Won = nullptr;
    engine::Node* Popup_WatchorLeave = nullptr;
    // A short banner over the board: whose turn it is, who has finished
    // (pass-and-play, where the phone goes round the table).
    engine::Node* TurnBanner = nullptr;
    engine::Text* TurnBannerText = nullptr;
    static constexpr float kSeatBannerSeconds = 1.2f;
    ResultsWindow* mGameFinishWindow = nullptr;
    std::vector<engine::PicturePtr> emojiSprites;
    bool mAutoPlay = false;
    int32_t mCounter = 0;  // clock actions in a row for the local player
    std::string myId;
    std::string currentPlayerIndex;  // id of the seat whose turn it is
    int32_t ActivePlayersInRoom = 0;
    std::vector<PlayerController*> playersFinished;
    std::vector<PlayerController*> leftPlayers;
    bool iFinished = false;
    bool IsGameFinished = false;
    int32_t firstPlacePrize = 0;
    int32_t secondPlacePrize = 0;
    int32_t requiredToStart = 0;
    engine::ClipPtr m_AudioClipOut, m_AudioClipIn;
    engine::Node* loading = nullptr;
    float StartTime = 0;
    bool isWatching = false;

    // Coins for first and second place at a table of `seats` seats with
    // entry fee `fee`: seats x fee and fee x (seats - 2); a private game pays
    // none. The tier cards show the first.
    static int32_t FirstPrize(GameType type, int seats, int32_t fee);
    static int32_t SecondPrize(GameType type, int seats, int32_t fee);

    // --- table opening and seating ---
    void onEnable() override;  // the table is shown
    void PrepareBoard(int rotation);

    // --- turns ---
    // A seat's dice showed `face`: counted for the results, and for the
    // profile's dice record when it is the local player's.
    void NoteRoll(const std::string& id, int face);
    // The local player captured a pawn: counted in the stored total
    // "KilledPawn" with the turn's records.
    void NoteCapture();
    // The local player's rolls and captures of the turn that ended reach the
    // store (inside the commit that keeps the next turn, pays the result or
    // leaves the game).
    void StoreRolls();
    void SetTurn();
    void SetCurrentPlayerIndex(std::string current);
    void SendFinishTurn();

    // --- end of the game ---
    void FinishedGame();
    void SetFinishGame(std::string id, bool me);
    void CheckPlayersIfShouldFinishGame();
    void StopAndFinishGame();

    // --- clocks and automatic play ---
    void PauseTimers();
    void RestartTimer(int action);
    void StartTimer();
    void StopTimers();
    void CheckForAutoPlay(bool check);
    void UpdateUI();
    void update() override;  // a touch cancels automatic play
    // The back key with no popup open: the menu opens, or closes if open.
    void OnBackKey();
    bool pollsTime() const override { return false; }

    // --- buttons ---
    void OnLeave();
    void OnPlayAgain();
    void OnShowSettings();
    void ShowChat();
    void ShowMenu();
    void LeaveGame(engine::Node* panel);

    // --- step-wise sequences ---
    engine::Routine StartSequence();
    engine::Routine WaitForPlayers();
    engine::Routine FinishBanner();
    engine::Routine ShowResults();

    // --- helpers of the table ---
    // The seat in play with that id, or none.
    PlayerController* ActiveSeat(const std::string& id) const;
    // Places a finished seat by the rules: its place, 0 when it has one already.
    int PlaceSeat(PlayerController* seat);
    // By the rules: at most one seat is left playing.
    bool GameOver();
    // The seat is played at this device: the local player's, or any person's
    // seat of a pass-and-play game.
    bool IsLocalSeat(const PlayerController* seat) const;
    // Shows `text` on the seat banner in the seat's colour. A held line (who
    // finished) stays its whole time and what comes meanwhile waits for it;
    // any other line gives way to the next one at once.
    void ShowSeatBanner(const PlayerController* seat, const PlayerText::Message& text, bool hold = false);
    // Starts the results once: marks the game over and opens the window 1.5 s later.
    void OpenResults();
    // The confirmed leave: dice off, clocks off, "GamesPlayed" + 1 (not for pass-and-play), back home.
    void LeaveTable();
    // Asks for the home scene.
    static void GoHome();
    void playSound(const engine::ClipPtr& clip);

    bool resultsOpened = false;  // the results window has been handed the final order

    // --- the game kept in the store ---
    int32_t boardRotation = 0;  // the rotation the board was seated with
    int32_t turnNumber = 0;     // turns begun in this game, counted from 1
    // Stores the game as it stands at the start of the current turn (see
    // SavedGame); the table keeps playing if the store refuses it.
    void SaveGame();
    // SaveGame's writes, for a caller's Transact: the turn written (0: none).
    // ToldSaved(turn) says it once that commit is made.
    int WriteSavedGame();
    static void ToldSaved(int turn);
    // Stands the freshly seated table where GameManager::resumeGame left
    // off and starts its turn; a saved game that does not fit the table is
    // dropped with a log line and the player goes home.
    void ResumeBoard();
    engine::Routine ResumeSequence();

private:
    // The kept game's setup and its value, built once per table.
    std::optional<SavedGame::Setup> keptSetup_;
    std::string keptSetupText_;
    struct BannerLine {
        PlayerText::Message text;
        engine::Color color;
        bool hold = false;
    };
    std::vector<BannerLine> bannerQueue_;  // waiting behind a held line
    bool bannerHeld_ = false;              // the line shown is held
    engine::DelayHandle bannerHide_;
    void NextSeatBanner();
    DiceRecordBatch myRolls_;  // the local player's rolls of the turn under way
    int pendingCaptures_ = 0;  // the local player's captures of the turn under way
};
