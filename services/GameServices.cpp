/*
 * Stands in for a game-services platform with a local store. Activate has to come before
 * Authenticate for the sign-in to succeed, and reports are accepted while signed in. An accepted
 * report is merged with the stored best value; accepted or refused, it is also logged in sent_ and
 * answered through its callback before the call returns. The static readers work from the
 * preference store alone, so they need no sign-in.
 */
#include "services/GameServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/AchievementsScreen.h"
#include "services/GameServiceIds.h"
#include "services/LeaderboardScreen.h"

using engine::Log;

namespace {

// The whole text has to be the number: "12x" leaves p before the end and is refused, as are an
// empty text, a leading space and a value too large for T.
template <class T>
std::optional<T> parseWhole(const std::string& text) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// to_chars without a precision writes the shortest text that reads back as the same double, so
// storing and reloading does not drift. 40 characters are ample for that form.
std::string shortest(double v) {
    char buf[40];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// The stored text of `key`, or nothing when the key is missing or unreadable.
template <class T>
std::optional<T> storedNumber(const std::string& key) {
    if (!engine::Engine::exists()) return std::nullopt;
    engine::Prefs& prefs = engine::Engine::get().prefs();
    if (!prefs.HasKey(key)) return std::nullopt;
    std::string text = prefs.GetString(key);
    auto v = parseWhole<T>(text);
    if (!v) Log::warning("Game services: the stored value of " + key + " is not a number: \"" + text + "\"");
    return v;
}

}  // namespace

void GameServices::Activate() { activated_ = true; }

void GameServices::Authenticate(const std::function<void(bool)>& done) {
    ++attempts_;
    authenticated_ = activated_ && !signInFails;
    Log::info(std::string("Game services sign-in: ") + (authenticated_ ? "signed in" : "failed"));
    if (done) done(authenticated_);
}

void GameServices::remember(Sent s) {
    // Dropping the oldest entry first keeps the log at kSentKept at most, in order of arrival.
    if (sent_.size() >= kSentKept) sent_.erase(sent_.begin());
    sent_.push_back(std::move(s));
}

void GameServices::ReportProgress(const std::string& achId, double percent, const std::function<void(bool)>& done) {
    const auto* entry = GameServiceIds::ForId(achId);
    bool ok = authenticated_ && engine::Engine::exists() && entry &&
              entry->kind != GameServiceIds::Kind::Leaderboard && !std::isnan(percent);
    if (ok) {
        // Stored progress cannot fall: with 40 stored, a report of 25 writes 40 again, and 150 is
        // cut to 100. NaN was refused above because it would not compare sensibly here.
        double best = std::max(Progress(achId), std::clamp(percent, 0.0, 100.0));
        engine::Engine::get().prefs().SetString(AchievementKey(achId), shortest(best));
    }
    remember({Sent::What::Progress, achId, percent, 0, ok});
    if (done) done(ok);
}

void GameServices::ReportScore(int64_t score, const std::string& lbId, const std::function<void(bool)>& done) {
    const auto* entry = GameServiceIds::ForId(lbId);
    bool ok = authenticated_ && engine::Engine::exists() && entry && entry->kind == GameServiceIds::Kind::Leaderboard;
    if (ok) {
        auto best = BestScore(lbId);
        // Without a readable best, the first score is stored even if it is zero or negative.
        if (!best || score > *best)
            engine::Engine::get().prefs().SetString(LeaderboardKey(lbId), std::to_string(score));
    }
    remember({Sent::What::Score, lbId, 0, score, ok});
    if (done) done(ok);
}

void GameServices::ShowAchievementsUI() {
    if (engine::Engine::exists()) AchievementsScreen::Open();
}

void GameServices::ShowLeaderboardUI() {
    if (engine::Engine::exists()) LeaderboardScreen::Open();
}

double GameServices::Progress(const std::string& achId) {
    auto v = storedNumber<double>(AchievementKey(achId));
    // Text such as "inf" or "nan" parses as a double, so it needs its own test and counts as no
    // progress.
    return v && std::isfinite(*v) ? std::clamp(*v, 0.0, 100.0) : 0.0;
}

bool GameServices::IsUnlocked(const std::string& achId) { return Progress(achId) >= 100.0; }

std::optional<int64_t> GameServices::BestScore(const std::string& lbId) {
    return storedNumber<int64_t>(LeaderboardKey(lbId));
}
