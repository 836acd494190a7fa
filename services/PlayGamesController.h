#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Node.h"
#include "framework/GameMode.h"
#include "services/GameServices.h"

// The game's one door to the game services: achievement progress, the
// winnings leaderboard and the platform's screens. Made by the start scene;
// the first controller stays registered for the run (until Destroy() at a
// restart) and a newcomer leaves it in place and does nothing. Every report
// and screen request signs in first while signed out, and is dropped if
// that fails. Report outcomes are logged as "ReportProgress True/False" and
// "ReportScore True/False".
//
// The game reports by role through the static helpers below; each goes to
// `instance` and does nothing (one log line) while none is registered.
class PlayGamesController : public engine::Node {
public:
    static inline PlayGamesController* instance = nullptr;

    PlayGamesController();
    ~PlayGamesController() override;

    GameServices platform;

    // False for a newcomer that found another controller registered.
    bool registered() const { return instance == this; }

    void ShowAchivements();
    void ShowLeaderboard();
    // Progress in percent; 0 or less is sent as 1, 100 or more as 100.
    void IncrementAchievement(const std::string& achId, double progress);
    // Progress sent unchanged (100 unlocks).
    void UnlockAchievement(const std::string& achId, double progress);
    void ReportLeaderboard(const std::string& lbId, int64_t score);
    // Unregisters and destroys this controller (the restart makes a new one).
    void Destroy();

    static double ClampProgress(double progress);

    // --- reports by role ---
    // First or second place at a table that pays: the winnings leaderboard
    // gets the prize; prize-50 gets prize / 50 (100 from 5000 on),
    // prize-2000 1 below 2000 else prize / 2000, prize-1000 1 below 1000
    // else prize / 1000, prize-500 prize / 500.
    static void ReportPrize(int prize);
    // First place at a table that pays: first win, and the two-player or
    // four-player win for those game types.
    static void ReportFirstPlace(GameType type);
    // After every result: wins-N gets totalWins / N x 100 (N = 80, 50, 10, 5, 30).
    static void ReportWins(int totalWins);
    // Dice collection: unlockedDice / 21 x 100.
    static void ReportDiceCollection(int unlockedDice);
    static void ReportWheelSpin();
    static void ReportRewardedFreeReward();
    static void ReportGemConversion();
    // The local player's six number `inARow` of this turn: sixes gets inARow x 50.
    static void ReportSixes(int inARow);
    // The local player's capture, with the stored total "KilledPawn" after
    // it: first capture unlocked, captures gets storedTotal / 10 x 100.
    static void ReportCapture(int storedTotal);
    // Any role of GameServiceIds by name (for code that passes roles along):
    // progress goes through IncrementAchievement, unlocks send 100.
    static void ReportProgressByRole(const std::string& role, double percent);
    static void ReportUnlockByRole(const std::string& role);

    void start() override;
    void onDestroy() override;

private:
    void whenSignedIn(const std::function<void()>& action);
    void sendProgress(const std::string& achId, double progress);
    void unregister();
};
