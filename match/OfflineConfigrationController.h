#pragma once
#include <cstdint>
#include <vector>

#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Toggle.h"
#include "framework/BasePopup.h"
#include "framework/GameMode.h"
#include "table/BotStrategy.h"

class PassAndPlaySeats;

// Who sits in the other seats of an offline game: the computer, or friends
// at this phone (pass-and-play), seat by seat on the seats page.
enum class OpponentType : int32_t { LocalPlayer = 0, Computer = 1 };
enum class PlayerCount : int32_t { TwoPlayers = 2, ThreePlayers = 3, FourPlayers = 4 };

// The offline setup popup: game mode, opponent type and number of players,
// then Play fills the game state with the opponents and opens the table.
// With "Local Player" the play button leads on to the seats page, where each
// seat gets a name and is a person or the computer. It opens on
// Events::RequesOfflineMode, and on Events::RequestPassAndPlay with "Local
// Player" and the game mode already chosen (the private room's start).
class OfflineConfigrationController : public BasePopup {
public:
    explicit OfflineConfigrationController(std::string name = "OfflineConfigrationController");

    // Toggle i stands for GameMode i, OpponentType i, and i + 2 players.
    std::vector<engine::Toggle*> GameModeToggles;
    std::vector<engine::Toggle*> OpponentTypeToggles;
    std::vector<engine::Toggle*> playerCountToggles;
    engine::Button* BtnClose = nullptr;
    engine::Button* BtnPlay = nullptr;
    engine::Node* MainPage = nullptr;       // mode, opponents, players
    PassAndPlaySeats* SeatsPage = nullptr;  // names, person or computer
    engine::ClipPtr m_MatchAudioClip;

    GameMode mGameMode = GameMode::Classic;
    OpponentType mOpponentType = OpponentType::Computer;
    PlayerCount mPlayerCount = PlayerCount::TwoPlayers;

    // The value-changed listeners this popup attached, one per toggle in
    // toggle order, so that exactly these come off again.
    std::vector<int> GameModeListners;
    std::vector<int> OpponentTypeListners;
    std::vector<int> PlayerCountListners;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnFinishHiding() override;

    void OnRequestOfflineMode();
    void OnRequestPassAndPlay();
    // The play button of the first page: the seats page for "Local Player", else Play.
    void OnPlayButton();
    void ShowSeatsPage(bool on);
    void Play();

    // How the computer seats play: toggle i stands for BotDifficulty i. The
    // player's last choice is kept in the store under kDifficultyKey and is
    // what the row shows when the popup opens.
    static constexpr const char* kDifficultyKey = "BOT_DIFFICULTY";
    std::vector<engine::Toggle*> DifficultyToggles;
    engine::Text* DifficultyHint = nullptr;
    BotDifficulty mBotDifficulty = BotDifficulty::Normal;
    std::vector<int> DifficultyListners;
    // The stored choice; Normal when none is stored or the value is not one.
    static BotDifficulty StoredDifficulty();

    // The popup laid out under `parent` (a scene's CanvasManager), hidden
    // until the event opens it. Defaults: Classic, Computer, two players.
    static OfflineConfigrationController* Create(engine::Node* parent);

private:
    void removeListeners();
    void showDifficulty();
    void buildDifficultyRow(engine::Node* panel, float y);
    void showPlayLabel();
};
