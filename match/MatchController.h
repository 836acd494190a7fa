#pragma once
#include <memory>
#include <string>
#include <vector>

#include "economy/Opponent.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"

class AnimateCoins;
class CounterText;
class OpponentProfilePictureController;

// The matchmaking screen. Public tables show the player, roll random avatars
// in the empty seats, then seat a generated computer opponent every 2 s until
// the table is full, show every seat paying its entry fee into the pot and
// open the table. A created private room shows a code of its own at once and
// its start button opens the pass-and-play setup, for the friends at hand;
// a room joined by code and a challenge wait for friends who never come.
// Opens on Events::RequestGameMatch.
class MatchController : public CanvasElement {
public:
    explicit MatchController(std::string name = "MatchController");

    engine::Node* randomMatch = nullptr;   // public tables
    engine::Node* privateMatch = nullptr;  // private rooms
    engine::Node* matchPlayers = nullptr;  // every seat
    engine::Node* mPlayer = nullptr;       // the local player's seat
    OpponentProfilePictureController* Me = nullptr;
    std::vector<OpponentProfilePictureController*> Opponents;
    engine::Node* vsObject = nullptr;
    engine::Node* coinsTarget = nullptr;   // the pot
    CounterText* potCounter = nullptr;
    engine::Text* gameHint = nullptr;
    engine::Node* gameTip = nullptr;
    engine::Text* targetText = nullptr;
    engine::Node* bubbleMessage = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* buttonStart = nullptr;
    engine::Button* buttonShare = nullptr;
    engine::Text* roomIDText = nullptr;
    engine::Text* titleText = nullptr;
    engine::Text* entryFeeText = nullptr;
    engine::Node* searching = nullptr;     // spinner and caption while seats are empty
    engine::ClipPtr m_initClip, m_PlayerJoinClip;
    std::unique_ptr<engine::AudioSource> mAudioSource;  // the looping search sound
    std::string mRoomID;
    std::vector<AnimateCoins*> coinsToAnimate;

    static constexpr float kBotArrivalSeconds = 2;
    static constexpr float kSceneLoadSeconds = 3;
    // The next computer player's arrival and the table's load, while pending.
    engine::DelayHandle botArrival_, loadTable_;

    // --- share settings ---
    static constexpr const char* kShareSubject = "LET'S PLAY THIS AWESOME GAME";
    // The invitation for a room code in the language (its message lines; the store link follows).
    static std::string ShareText(const std::string& roomCode);
    // Opens the share sheet with the invitation; the answer is only logged.
    static void ShareRoomCode(const std::string& roomCode);

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnFinishShowing() override;
    void OnFinishHiding() override;

    void OnRequestGameMatch(const std::string& roomID);
    void OnOpponentJoined(const Opponent& opponent);
    void ApplyRoomCode(const std::string& code);
    void BotArrival();
    void StartPrivateGame();
    void StopMatching();
    void OnBack();
    void OnShare();
    void OnInvite();
    void LoadGameScene();

    // The search and the pot, as routines on the screen.
    engine::Routine Search();
    engine::Routine Pot();

    bool isPrivate() const;
    // A fresh room code: kRoomCodeLength letters and digits, none that reads
    // like another (no 0/O, 1/I).
    static constexpr int kRoomCodeLength = 5;
    static std::string NewRoomCode();

    static MatchController* Create(engine::Node* parent);

private:
    void layoutSeats(int players);
    void seatMe();
    void stopSearchSound();
};
