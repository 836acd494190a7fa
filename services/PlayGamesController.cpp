/*
 * Turns game results into achievement progress, unlocks and leaderboard scores for the game
 * services. The static reports work out a percentage and hand a role to progress() or unlock(),
 * which find the registered controller and the role's id before calling its member functions.
 * Those members reach the platform through whenSignedIn(), as do the two screen requests. The
 * constructor also installs the Achievements hook, which leads into the same static reports.
 */
#include "services/PlayGamesController.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Achievements.h"
#include "services/GameServiceIds.h"

using engine::Log;

namespace {

const char* trueFalse(bool ok) { return ok ? "True" : "False"; }

// The registered controller, or nothing (logged) while none is.
PlayGamesController* live(const std::string& role) {
    auto* c = PlayGamesController::instance;
    // A controller already marked destroyed counts as none, even while `instance` still points at
    // it.
    if (c && !c->isDestroyed()) return c;
    Log::info("Game services: no controller; " + role + " not reported");
    return nullptr;
}

// The id of a role, or "" (logged) for a role the game does not know.
std::string idOf(const std::string& role) {
    std::string id = GameServiceIds::Id(role);
    if (id.empty()) Log::warning("Game services: unknown role \"" + role + "\"");
    return id;
}

// Without a controller the role is not looked up and `id` stays empty, so `c` is used only when it
// is not null. The percentage passes through the clamp in IncrementAchievement().
void progress(const std::string& role, double percent) {
    auto* c = live(role);
    std::string id = c ? idOf(role) : std::string();
    if (!id.empty()) c->IncrementAchievement(id, percent);
}

// Same guards as progress(), but the fixed 100 goes out without the clamp.
void unlock(const std::string& role) {
    auto* c = live(role);
    std::string id = c ? idOf(role) : std::string();
    if (!id.empty()) c->UnlockAchievement(id, 100);
}

}  // namespace

PlayGamesController::PlayGamesController() : engine::Node("PlayGamesController") {
    // Set before the check for a registered controller, so a newcomer installs it again. That
    // changes nothing: the lambda captures no object and the reports look up `instance`
    // themselves.
    Achievements::hook = [](Achievements::Report report, int value) {
        switch (report) {
            case Achievements::Report::DiceCollection: return ReportDiceCollection(value);
            case Achievements::Report::WheelSpin: return ReportWheelSpin();
            case Achievements::Report::RewardedFreeReward: return ReportRewardedFreeReward();
            case Achievements::Report::GemConversion: return ReportGemConversion();
        }
    };
    if (instance && !instance->isDestroyed()) return;  // the registered one stays
    instance = this;
    platform.Activate();
    // No callback is needed here, since later requests check the sign-in state themselves and try
    // again.
    platform.Authenticate(nullptr);
}

PlayGamesController::~PlayGamesController() { unregister(); }

void PlayGamesController::start() {
    // A newcomer that did not register is not kept across scenes.
    if (registered()) dontDestroyOnLoad();
}

void PlayGamesController::onDestroy() { unregister(); }

void PlayGamesController::unregister() {
    if (instance == this) instance = nullptr;
}

void PlayGamesController::Destroy() {
    stopAllRoutines();
    // Unregistering comes before destroy(), so the next controller finds the place free and
    // reports no longer reach this one.
    unregister();
    if (!isDestroyed()) destroy();
}

// Runs `action` once when signed in, or not at all when the sign-in fails; nothing is queued for
// later.
void PlayGamesController::whenSignedIn(const std::function<void()>& action) {
    if (platform.IsAuthenticated()) {
        action();
        return;
    }
    // The local sign-in answers before it returns, so `action` never
    // outlives this controller.
    platform.Authenticate([&action](bool ok) {
        if (ok) action();
    });
}

void PlayGamesController::ShowAchivements() {
    whenSignedIn([this] { platform.ShowAchievementsUI(); });
}

void PlayGamesController::ShowLeaderboard() {
    whenSignedIn([this] { platform.ShowLeaderboardUI(); });
}

double PlayGamesController::ClampProgress(double progress) {
    // Written as a negated test because every comparison with NaN is false, so `progress <= 0`
    // would let it through. Fractions above 0 stay as they are: 0.4 is sent as 0.4.
    if (!(progress > 0)) return 1;  // 0, below, or not a number
    if (progress >= 100) return 100;
    return progress;
}

void PlayGamesController::sendProgress(const std::string& achId, double progress) {
    // Capturing the parameters by reference relies on whenSignedIn() finishing with the action
    // before it returns.
    whenSignedIn([&] {
        platform.ReportProgress(achId, progress,
                                [](bool ok) { Log::info(std::string("ReportProgress ") + trueFalse(ok)); });
    });
}

void PlayGamesController::IncrementAchievement(const std::string& achId, double progress) {
    sendProgress(achId, ClampProgress(progress));
}

void PlayGamesController::UnlockAchievement(const std::string& achId, double progress) {
    sendProgress(achId, progress);
}

void PlayGamesController::ReportLeaderboard(const std::string& lbId, int64_t score) {
    whenSignedIn([&] {
        // The platform takes the score first and the id second, the reverse of this method's
        // parameters.
        platform.ReportScore(score, lbId, [](bool ok) { Log::info(std::string("ReportScore ") + trueFalse(ok)); });
    });
}

// --- reports by role ---

void PlayGamesController::ReportPrize(int prize) {
    using G = GameServiceIds;
    // The score goes to the leaderboard as it is, so it needs its own controller and id checks
    // instead of progress().
    if (auto* c = live(G::kWinnings)) {
        std::string id = idOf(G::kWinnings);
        if (!id.empty()) c->ReportLeaderboard(id, prize);
    }
    // Taken as a double so the divisions keep their fractions. A prize of 3000 sends 60, 1.5, 3
    // and 6 in the order below.
    const double p = prize;
    progress(G::kPrize50, prize >= 5000 ? 100.0 : p / 50.0);
    progress(G::kPrize2000, prize < 2000 ? 1.0 : p / 2000.0);
    progress(G::kPrize1000, prize < 1000 ? 1.0 : p / 1000.0);
    progress(G::kPrize500, p / 500.0);
}

// A game type other than these two unlocks only the first win.
void PlayGamesController::ReportFirstPlace(GameType type) {
    unlock(GameServiceIds::kFirstWin);
    if (type == GameType::TwoPlayer) unlock(GameServiceIds::kTwoPlayerWin);
    if (type == GameType::FourPlayer) unlock(GameServiceIds::kFourPlayerWin);
}

void PlayGamesController::ReportWins(int totalWins) {
    using G = GameServiceIds;
    // With 12 wins the values are 15, 24, 120, 240 and 40; the clamp turns 120 and 240 into 100.
    // With no wins each is sent as 1.
    const double w = totalWins;
    progress(G::kWins80, w / 80.0 * 100.0);
    progress(G::kWins50, w / 50.0 * 100.0);
    progress(G::kWins10, w / 10.0 * 100.0);
    progress(G::kWins5, w / 5.0 * 100.0);
    progress(G::kWins30, w / 30.0 * 100.0);
}

void PlayGamesController::ReportDiceCollection(int unlockedDice) {
    // 7 unlocked dice give about 33.3, and 21 or more give 100.
    progress(GameServiceIds::kDiceCollection, double(unlockedDice) / 21.0 * 100.0);
}

void PlayGamesController::ReportWheelSpin() { unlock(GameServiceIds::kWheelSpin); }
void PlayGamesController::ReportRewardedFreeReward() { unlock(GameServiceIds::kRewardedFreeReward); }
void PlayGamesController::ReportGemConversion() { unlock(GameServiceIds::kGemConversion); }

// One six sends 50 and two send 100; a third would make 150, which the clamp cuts to 100.
void PlayGamesController::ReportSixes(int inARow) { progress(GameServiceIds::kSixes, double(inARow) * 50.0); }

// The unlock is sent again with every capture, while the progress follows the total: 4 captures
// send 40, and from 10 on it stays at 100.
void PlayGamesController::ReportCapture(int storedTotal) {
    unlock(GameServiceIds::kFirstCapture);
    progress(GameServiceIds::kCaptures, double(storedTotal) / 10.0 * 100.0);
}

void PlayGamesController::ReportProgressByRole(const std::string& role, double percent) { progress(role, percent); }

void PlayGamesController::ReportUnlockByRole(const std::string& role) { unlock(role); }
