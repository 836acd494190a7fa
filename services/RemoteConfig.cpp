/*
 * Builds the configuration in layers and hands out numbers from it. A fetch reads the shipped file
 * and then the optional own file into `fetched_`; Activate() copies that into `active_`, and the
 * getters look there first and in `defaults_` second. Fetched values therefore stay invisible
 * until Activate() is called after a successful fetch. With an engine running, the answer is
 * delayed through its scheduler, tied to `life_`.
 */
#include "services/RemoteConfig.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"

RemoteConfig::RemoteConfig() : life_(std::make_shared<int>(0)) {}
RemoteConfig::~RemoteConfig() { life_.reset(); }

// Replaces the whole table; keys from an earlier call are not kept.
void RemoteConfig::SetDefaults(std::map<std::string, double> defaults) { defaults_ = std::move(defaults); }

std::string RemoteConfig::filePath() const {
    std::string dir = dataDir;
    if (dir.empty() && engine::Engine::exists()) dir = engine::Engine::get().device.dataDir;
    if (dir.empty()) return {};
    return (std::filesystem::path(dir) / kFileName).string();
}

namespace {
// A number from a JSON value: numbers, booleans and text that is a whole
// number or a decimal from start to end.
bool numberOf(const nlohmann::json& v, double& out) {
    if (v.is_number()) {
        out = v.get<double>();
        return std::isfinite(out);
    }
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1 : 0;
        return true;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        const char* end = s.data() + s.size();
        // from_chars skips no leading spaces and stops at the first character that does not fit,
        // so the check against `end` rejects "12abc". It also parses "inf" and "nan", which
        // isfinite() turns away.
        auto r = std::from_chars(s.data(), end, out);
        return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
    }
    return false;
}
}  // namespace

std::string RemoteConfig::ShippedFile() { return (std::filesystem::path(StaticDataController::DataDir()) / kFileName).string(); }

RemoteConfig::FetchStatus RemoteConfig::readFile() {
    // Starting from empty lets a key that was removed from the files disappear from the next
    // fetch.
    fetched_.clear();
    // The shipped values first; a broken shipped file is only logged.
    if (!shippedFile.empty()) readInto(shippedFile, fetched_);
    // The own file is read into a separate map so that its values are merged only after the whole
    // file has been accepted.
    std::map<std::string, double> own;
    const std::string path = filePath();
    if (path.empty()) return FetchStatus::Success;
    if (readInto(path, own) == FetchStatus::Failure) {
        fetched_.clear();
        return FetchStatus::Failure;
    }
    // Own values win key by key. Shipped {a: 3, b: 5} with own {a: 4} gives {a: 4, b: 5}.
    for (auto& [k, v] : own) fetched_[k] = v;
    return FetchStatus::Success;
}

RemoteConfig::FetchStatus RemoteConfig::readInto(const std::string& path, std::map<std::string, double>& into) const {
    if (!std::filesystem::exists(path)) return FetchStatus::Success;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in) {
        engine::Log::warning("Remote configuration: cannot read " + path);
        return FetchStatus::Failure;
    }
    // The `false` turns off exceptions, so bad text, an empty file included, comes back as a
    // discarded value and is handled below.
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::warning("Remote configuration: " + path + " is not a JSON object; keeping the current values");
        return FetchStatus::Failure;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        double d = 0;
        if (numberOf(it.value(), d))
            into[it.key()] = d;
        else
            engine::Log::warning("Remote configuration: \"" + it.key() + "\" is not a number; its default stays");
    }
    return FetchStatus::Success;
}

void RemoteConfig::FetchAsync(double, std::function<void(FetchStatus)> done) {
    auto answer = [this, done = std::move(done)] {
        FetchStatus st = readFile();
        // Follows the latest fetch: after a failed one Activate() returns false and leaves
        // `active_` as it was, even if an earlier fetch succeeded.
        hasFetched_ = st == FetchStatus::Success;
        if (done) done(st);
    };
    // Without an engine there is no scheduler, so `done` runs before FetchAsync() returns.
    if (!engine::Engine::exists()) {
        answer();
        return;
    }
    engine::Engine::get().scheduler.delay(fetchSeconds, std::move(answer), true, life_);
}

bool RemoteConfig::Activate() {
    if (!hasFetched_) return false;
    // The map is replaced, not merged, so a key absent from the new fetch falls back to its
    // default.
    active_ = fetched_;
    return true;
}

bool RemoteConfig::Has(const std::string& key) const { return active_.count(key) || defaults_.count(key); }

double RemoteConfig::GetDouble(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return 0;
}

int RemoteConfig::GetWhole(const std::string& key) const {
    double d = std::trunc(GetDouble(key));
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Converting an out-of-range double to int is undefined, so both ends are cut first: 3e9 gives
    // 2147483647. The negated test also catches NaN. Within range, trunc() cuts toward zero, so
    // 2.9 gives 2 and -2.9 gives -2.
    if (!(d >= lo)) return std::numeric_limits<int>::min();
    if (d > hi) return std::numeric_limits<int>::max();
    return int(d);
}
