#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "economy/Chest.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"
#include "framework/GameMode.h"
#include "table/ResultsWindow.h"

class CurrencyController;
class LevelUp;
class PlayerController;

// The results window of a finished game: the players in finishing order,
// the local player's prize flying in, wins and experience counted, the
// game services told, a chest for a winner, the level check with its
// level-up popup, and the way back home.
//
// Everything the result earns (prize, wins, experience, chest, a new level
// and its reward, the game counted, the game services' progress) is stored
// in one commit with the end of the kept game, when the rows are in; the
// coins, the chest and the level-up popup then only show it. Leaving before
// that pays it at once. A pass-and-play game earns nothing: the window
// shows the order by name.
//
// "Play again" sits the same game down once more: the same mode, seats and
// tier, its fee charged again by the table; straight to the offline table or
// to the matchmaking.
class GameFinishWindowController : public CanvasElement, public ResultsWindow {
public:
    static constexpr int kRows = 4;
    static constexpr const char* kCantPlay = "Can't Play right now";

    explicit GameFinishWindowController(std::string name = "GameFinishWindowController");

    engine::Node* mWindow = nullptr;
    std::vector<engine::Button*> mObjects;  // result rows, top to bottom
    std::vector<engine::Image*> mAvatars;
    std::vector<engine::Image*> mFrames;
    std::vector<engine::Text*> mRanks;
    std::vector<engine::Text*> mNames;
    std::vector<std::array<engine::Text*, 6>> mFaceCounts;  // per row: how often each face came up in the game
    std::vector<engine::Button*> mAdFriends;
    std::vector<engine::Node*> mChatBubble;
    std::vector<engine::Text*> mChatBubbleText;
    std::vector<engine::Image*> mChatbubbleImage;
    engine::Node* mTitleObject = nullptr;
    engine::Node* mCoinsObject = nullptr;
    engine::Text* mPrize = nullptr;
    engine::Image* mChestObject = nullptr;
    engine::Button* mRematch = nullptr;
    engine::Button* mChatButton = nullptr;
    engine::Button* mBackButton = nullptr;
    engine::Text* mGameHint = nullptr;
    engine::Text* mOutcome = nullptr;
    engine::Text* mSummary = nullptr;  // what this result added to the profile
    engine::ClipPtr m_AudioClipIn, m_AudioClipOut, messageClip, m_CoinsAudioClip;
    engine::PicturePtr coinTemplate;
    int32_t maxCoins = 12;
    std::deque<engine::Image*> coinsQueue;
    engine::Node* collectedCoinPosition = nullptr;
    std::vector<PlayerController*> mPlayers;
    int32_t firstPlacePrize = 0;
    int32_t secondPlacePrize = 0;
    // The local player's finishing place, 4 until their row is found (named
    // apart from Node::position, the window's placement).
    int32_t playerPosition = 4;
    Chest mChest;
    LevelUp* mLevelUp = nullptr;
    CurrencyController* mCurrency = nullptr;  // shows the balance; collects nothing

    // The results window (with its level-up popup) for the table scene,
    // under the first CanvasManager at or below `sceneRoot`, before its Setup().
    static GameFinishWindowController* AddTo(engine::Node* sceneRoot);
    // The table's results window as this one (null for another kind or none).
    static GameFinishWindowController* Of(ResultsWindow* window) {
        return dynamic_cast<GameFinishWindowController*>(window);
    }

    // The chest kind won at table tier `region`.
    static int ChestKindForRegion(int region);
    // Experience for winning a game of `type` (0 when nothing is earned).
    static int ExperienceForWin(GameType type);

    // Called by the table 1.5 s after the game finished.
    void ShowWindow(std::vector<PlayerController*> order, int firstPrize, int secondPrize) override;
    void ShowMessage(int mPlayer, const std::string& messageText);
    void ShowChat();
    void OnClose();
    // Play again: pays what this result earned, then, when the coins cover
    // the fee (as on the tier card; otherwise nothing starts), opens the
    // same game again.
    void OnPlayAgain() override;
    // The coins cover the fee of the game just played.
    static bool CanAffordAgain();

    // The result's bookkeeping, in one store commit: prize, wins,
    // experience, chest, level and its reward, "GamesPlayed", reports.
    void PayOut();
    // What the payout stored, shown once the rows are in.
    void ShowPayout();
    void CheckForLevelUp();

    // Where the window is in its work.
    bool paidOut() const { return paid_; }
    bool levelChecked() const { return levelChecked_; }

    void onEnable() override;
    void onDisable() override;

private:
    bool paid_ = false, levelChecked_ = false, leaving_ = false;
    bool stored_ = false;  // the payout reached the store
    bool chestChecked_ = false;  // the chest check has begun
    bool chestWon_ = false;      // the payout stored a chest (mChest)
    bool levelReached_ = false;  // the payout stored a new level and its reward
    uint64_t serial_ = 0;  // one per ShowWindow, so a late step of an earlier one does nothing
    void Build();
    void BuildRow(engine::Node* panel, int i);
    bool IsLocal(const PlayerController* seat) const;
    int LocalRow() const;
    void KeepNameClearOfBubble(size_t row);
    void AwardChest();
    void AfterLevelCheck();
    void LevelCheckLater();
    void Settle();
    void ShowPlayAgain();
    engine::Routine ResultsRoutine(uint64_t serial);
    engine::Routine PrizeRoutine(uint64_t serial);
    engine::Routine ChestCheck(uint64_t serial);
};
