// The preference store in the browser: the page's IndexedDB, one record per
// key holding the value's text, under the same keys and texts as the
// desktop's SQLite store (an int as its decimal text, a float as the
// shortest text that reads back as the same float).
//
// The page reads every record before the game starts (web/shell.html), so
// reads come from a mirror in memory. Each commit - one set or delete, or a
// whole Transact - is handed to the browser at once as its own IndexedDB
// transaction with strict durability, and asked to commit right away: no
// write waits for a later frame, so nothing is left pending when the page
// is hidden or killed. Where there is no IndexedDB (Node, running the unit
// tests) the records live in a JavaScript map for the life of the process.
//
// Before a logout erases the store, keepCopy() keeps every value in a copy
// of its own in the page's storage (IndexedDB's "backups"), named as the
// desktop names its file copies ("<folder>/prefs.db.logout-YYYYmmdd-HHMMSS");
// the erase is written only once the copy is on disk. A kept copy opens as a
// store under that name (openSqlitePrefs), as the desktop's copy file does.

#include <charconv>
#include <ctime>
#include <functional>
#include <optional>
#include <cstdio>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/PrefsLimits.h"
#include "engine/PageWeb.h"

namespace engine {
namespace {

using prefs::floatText;
using prefs::shown;

std::function<void(uint64_t)>& commitHook() {
    static std::function<void(uint64_t)> hook;
    return hook;
}
uint64_t g_commits = 0;

bool namesACopy(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, 9, "prefs.db.") == 0;
}

class BrowserPrefs : public Prefs {
public:
    // `dir` empty: memory only. `dir` the name of a kept copy: that copy.
    explicit BrowserPrefs(std::string dir)
        : dir_(std::move(dir)), name_(namesACopy(dir_) ? dir_ : dir_ + "/prefs.db") {
        if (dir_.empty()) return;
        const std::string all = web::storeLoad(dir_);
        nlohmann::json j = nlohmann::json::parse(all, nullptr, false);
        if (!j.is_object()) {
            Log::error("prefs: the browser's store could not be read; playing with values in memory");
            dir_.clear();
            return;
        }
        for (auto& [k, v] : j.items())
            if (v.is_string()) values_.emplace(k, v.get<std::string>());
        persistent_ = web::storePersistent(dir_);
    }

    void SetString(const std::string& key, const std::string& value) override { put(key, value); }
    void SetInt(const std::string& key, int value) override { put(key, std::to_string(value)); }
    void SetFloat(const std::string& key, float value) override { put(key, floatText(value)); }

    std::string GetString(const std::string& key, const std::string& def) override {
        auto it = values_.find(key);
        return it == values_.end() ? def : it->second;
    }
    int GetInt(const std::string& key, int def) override { return number(key, def, "an integer"); }
    float GetFloat(const std::string& key, float def) override { return number(key, def, "a number"); }
    bool HasKey(const std::string& key) override { return values_.count(key) != 0; }

    void DeleteKey(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return;
        remember(key);
        values_.erase(it);
        ++changes_;
        ops_.push_back({key, std::nullopt});
        commitUnlessInside();
    }
    void DeleteAll() override {
        for (auto& [k, v] : values_) remember(k);
        values_.clear();
        ++changes_;
        ops_.clear();
        clearAll_ = true;
        commitUnlessInside();
    }
    // One commit, one IndexedDB transaction; an inner Transact joins the
    // outer one. The browser writes it after it was handed over, so a
    // failure there is logged by the page, not returned here.
    bool Transact(const std::function<void()>& writes) override {
        if (depth_ > 0) {
            writes();
            return true;
        }
        depth_ = 1;
        try {
            writes();
        } catch (...) {
            depth_ = 0;
            undo();
            throw;
        }
        depth_ = 0;
        commit();
        return true;
    }
    // Every commit is already in the browser's hands.
    void Save() override {}
    bool persistent() const override { return persistent_; }
    uint64_t changes() const override { return changes_; }

    // Every value as last committed (a Transact under way is not in it),
    // handed to the page as one copy.
    bool keepCopy(const std::string& label, std::string& where) override {
        where.clear();
        if (dir_.empty()) return true;
        if (!persistent_) {
            Log::error("prefs: no copy of the browser's store can be made while it cannot be written");
            return false;
        }
        auto committed = values_;
        for (const auto& [k, v] : before_) {
            if (v)
                committed[k] = *v;
            else
                committed.erase(k);
        }
        nlohmann::json pairs = nlohmann::json::array();
        for (const auto& [k, v] : committed) pairs.push_back(nlohmann::json::array({k, v}));
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        where = web::storeKeep(dir_, name_ + "." + label + "-" + stamp,
                               pairs.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        if (where.empty()) {
            Log::error("prefs: could not keep a copy of the browser's store");
            return false;
        }
        Log::info("prefs: kept a copy of the browser's store as " + where);
        return true;
    }

private:
    struct Op {
        std::string key;
        std::optional<std::string> value;  // none: deleted
    };
    std::string dir_;
    std::string name_;  // what its copies are named after
    bool persistent_ = false;
    std::unordered_map<std::string, std::string> values_;
    uint64_t changes_ = 1;
    std::unordered_map<std::string, std::string> warned_;
    // The commit being gathered: its writes, and what they replaced (to undo).
    std::vector<Op> ops_;
    bool clearAll_ = false;
    std::unordered_map<std::string, std::optional<std::string>> before_;
    int depth_ = 0;

    template <class T>
    T number(const std::string& key, T def, const char* what) {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        const std::string& s = it->second;
        T v{};
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
        if (warned_[key] != s) {
            warned_[key] = s;
            Log::warning("prefs: the value " + shown(s) + " of key " + shown(key) + " is not " + what +
                         "; reading the default, the text is kept");
        }
        return def;
    }

    void remember(const std::string& key) {
        if (before_.count(key)) return;
        auto it = values_.find(key);
        before_[key] = it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

    void put(const std::string& key, std::string value) {
        if (!prefs::fitsLimits(key, value)) return;
        auto it = values_.find(key);
        if (it != values_.end() && it->second == value) return;
        remember(key);
        values_[key] = value;
        warned_.erase(key);
        ++changes_;
        ops_.push_back({key, std::move(value)});
        commitUnlessInside();
    }

    void commitUnlessInside() {
        if (depth_ == 0) commit();
    }

    void commit() {
        before_.clear();
        if (ops_.empty() && !clearAll_) return;
        if (!dir_.empty()) {
            ++g_commits;
            if (commitHook()) commitHook()(g_commits);
            nlohmann::json list = nlohmann::json::array();
            for (const Op& o : ops_) list.push_back(o.value ? nlohmann::json::array({o.key, *o.value}) : nlohmann::json::array({o.key}));
            web::storeWrite(dir_, clearAll_, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
        ops_.clear();
        clearAll_ = false;
    }

    void undo() {
        for (auto& [k, v] : before_) {
            if (v)
                values_[k] = *v;
            else
                values_.erase(k);
        }
        before_.clear();
        ops_.clear();
        clearAll_ = false;
        ++changes_;
    }
};

}  // namespace

void setCommitHook(std::function<void(uint64_t)> hook) { commitHook() = std::move(hook); }

std::unique_ptr<Prefs> openStore(const std::string& dataDir) { return std::make_unique<BrowserPrefs>(dataDir); }

std::unique_ptr<Prefs> makeMemoryPrefs() { return std::make_unique<BrowserPrefs>(std::string()); }

// The desktop's file store has no place in the page: a path opens the same
// browser store as its folder would, and the name of a kept copy that copy.
std::unique_ptr<Prefs> openSqlitePrefs(const std::string& path) {
    if (namesACopy(path)) return std::make_unique<BrowserPrefs>(path);
    const size_t slash = path.find_last_of('/');
    return openStore(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

}  // namespace engine
