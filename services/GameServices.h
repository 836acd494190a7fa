#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The game-services platform of this device: a local account whose sign-in
// succeeds, achievement progress and leaderboard best scores kept in the
// preference store, and the two screens that list them. Answers arrive
// before the call returns (there is nobody to wait for), always on the
// main thread.
//
// Stored under keys of its own, apart from the profile's:
// "GS_ACH_<id>" the best progress reported for an achievement (percent
// 0..100, decimal text) and "GS_LB_<id>" the best score of a leaderboard
// (decimal 64-bit integer). Progress and scores never go down; an
// achievement at 100 is unlocked for good.
class GameServices {
public:
    static constexpr const char* kAchievementKeyPrefix = "GS_ACH_";
    static constexpr const char* kLeaderboardKeyPrefix = "GS_LB_";
    static constexpr size_t kSentKept = 256;

    // One report as the platform received it (tests read these).
    struct Sent {
        enum class What { Progress, Score };
        What what = What::Progress;
        std::string id;
        double progress = 0;
        int64_t score = 0;
        bool ok = false;
    };

    // Tests: sign-in is refused while set.
    bool signInFails = false;

    void Activate();
    bool activated() const { return activated_; }
    // Signs the local player in; `done` gets the outcome.
    void Authenticate(const std::function<void(bool)>& done);
    bool IsAuthenticated() const { return authenticated_; }
    void SignOut() { authenticated_ = false; }
    int signInAttempts() const { return attempts_; }

    // Refused (false) while signed out, for an id the game does not list,
    // or for a progress that is not a number.
    void ReportProgress(const std::string& achId, double percent, const std::function<void(bool)>& done);
    void ReportScore(int64_t score, const std::string& lbId, const std::function<void(bool)>& done);
    // The latest reports, oldest first (the last kSentKept).
    const std::vector<Sent>& sent() const { return sent_; }

    // The platform's screens, on top of everything.
    void ShowAchievementsUI();
    void ShowLeaderboardUI();

    // What the store holds.
    static double Progress(const std::string& achId);  // 0 when never reported
    static bool IsUnlocked(const std::string& achId);
    static std::optional<int64_t> BestScore(const std::string& lbId);
    static std::string AchievementKey(const std::string& achId) { return kAchievementKeyPrefix + achId; }
    static std::string LeaderboardKey(const std::string& lbId) { return kLeaderboardKeyPrefix + lbId; }

private:
    bool activated_ = false;
    bool authenticated_ = false;
    int attempts_ = 0;
    std::vector<Sent> sent_;
    void remember(Sent s);
};
