// The preference store: one SQLite file, one STRICT table, one row per key.
//
// Every value is stored as its text (an int as its decimal text, a float as
// the shortest text that reads back as the same float), so GetString of an
// int key gives "42" and GetInt of a text "42" gives 42. Reads come from an
// in-memory mirror; every set is one autocommitted upsert through a prepared
// statement, and the sets of one Transact are one BEGIN ... COMMIT (the
// mirror takes them at once, and gives them back if the commit fails). WAL
// with synchronous=NORMAL makes a committed set survive a kill of the
// process at any later moment without an fsync per write. Automatic
// checkpoints are off: idle() folds the WAL back into the database when it
// has grown large or when Save() asked for it, on a worker thread, so that no
// frame waits for the checkpoint's copying and syncing.
//
// The store is used from the main thread; the one other user of the
// connection is that checkpoint worker, and a mutex keeps the two apart (a
// set waits only when it meets a checkpoint under way). The mirror is the
// main thread's alone.
//
// When the file cannot be written (read-only, full, held by another copy of
// the game) the values found in it are still read and played with. After a
// failed write the store retries now and then, with a growing pause, and on
// success writes back every value that changed in memory meanwhile.

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/PrefsLimits.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 100;
// idle() checkpoints once the WAL holds this many frames (about 2 MiB with
// 4 KiB pages) or when Save() asked for one.
constexpr int kIdleCheckpointFrames = 512;
// Safety valve for a host that never calls idle(): past this the write path
// checkpoints itself rather than let the WAL grow without bound.
constexpr int kHardCheckpointFrames = 16384;
constexpr long long kJournalSizeLimit = 4ll << 20;
// A checkpoint asked for by Save() waits until this long after the last one:
// a game that saves after every change must not fsync in every idle().
constexpr std::chrono::milliseconds kSaveCheckpointSpacing{1000};
// After a failed write (or an open that could not write) the store tries
// again after this pause, doubling it up to the longest.
constexpr std::chrono::milliseconds kFirstRetry{1000};
constexpr std::chrono::milliseconds kLongestRetry{30000};

std::function<void(uint64_t)>& commitHook() {
    static std::function<void(uint64_t)> hook;
    return hook;
}
std::atomic<uint64_t> commitsMade{0};

// Every commit that writes values passes here first.
void beforeCommit() {
    const uint64_t n = ++commitsMade;
    if (commitHook()) commitHook()(n);
}

using prefs::floatText;
using prefs::shown;

enum class Outcome { Ok, Busy, Corrupt, ReadOnly, Unusable };

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string detail;
};

Outcome classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Outcome::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return Outcome::Corrupt;
        case SQLITE_READONLY: return Outcome::ReadOnly;
        default: return Outcome::Unusable;
    }
}

// Runs a statement that yields one text row (a pragma); rc and the text.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

class Stmt {
public:
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { reset(); }
    void reset() {
        if (st_) sqlite3_finalize(st_);
        st_ = nullptr;
    }
    int prepare(sqlite3* db, const char* sql) {
        reset();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
    }
    sqlite3_stmt* get() const { return st_; }
    void bind(int i, std::string_view text) {
        sqlite3_bind_text(st_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    // Steps once to the end (a statement without rows), then resets.
    int run() {
        int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

class MirrorPrefs : public Prefs {
public:
    // path empty: memory only, on purpose (no "not saved" line).
    explicit MirrorPrefs(std::string path) : path_(std::move(path)) {}
    ~MirrorPrefs() override {
        joinWorker();
        // A last chance for changes made while the store could not be written.
        if (!db_ && retrying_) reopen();
        closeDb();
    }

    void SetString(const std::string& key, const std::string& value) override { put(key, value); }
    void SetInt(const std::string& key, int value) override { put(key, std::to_string(value)); }
    void SetFloat(const std::string& key, float value) override { put(key, floatText(value)); }

    std::string GetString(const std::string& key, const std::string& def) override {
        auto it = values_.find(key);
        return it == values_.end() ? def : it->second;
    }
    int GetInt(const std::string& key, int def) override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        const std::string& s = it->second;
        int v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
        notNumber(key, s, "an integer", std::to_string(def));
        return def;
    }
    float GetFloat(const std::string& key, float def) override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        const std::string& s = it->second;
        float v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
        notNumber(key, s, "a number", floatText(def));
        return def;
    }
    bool HasKey(const std::string& key) override { return values_.count(key) != 0; }

    void DeleteKey(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return;
        if (txDepth_ > 0) noteTxWrite(key);
        values_.erase(it);
        ++changes_;
        warned_.erase(key);
        if (txDepth_ > 0) return;
        if (db_) {
            int rc;
            beforeCommit();
            {
                std::lock_guard<std::mutex> lock(dbMutex_);
                del_.bind(1, key);
                rc = del_.run();
            }
            writeDone(rc, key);
        } else {
            unsaved_.insert(key);
        }
    }
    void DeleteAll() override {
        if (txDepth_ > 0) {
            if (!txBefore_) {
                // The whole mirror as it was when the transaction began.
                Values before = values_;
                for (auto& [k, v] : txUndo_) {
                    if (v)
                        before.insert_or_assign(k, *v);
                    else
                        before.erase(k);
                }
                txBefore_ = std::move(before);
            }
            for (const auto& [k, v] : values_) txTouched_.insert(k);
            txDeleteAll_ = true;
        }
        values_.clear();
        ++changes_;
        warned_.clear();
        if (txDepth_ > 0) return;
        if (db_) {
            int rc;
            beforeCommit();
            {
                std::lock_guard<std::mutex> lock(dbMutex_);
                rc = delAll_.run();
            }
            if (rc != SQLITE_OK) unsavedAll_ = true;
            writeDone(rc, {});
        } else {
            unsaved_.clear();
            unsavedAll_ = true;
        }
    }
    bool Transact(const std::function<void()>& writes) override;
    // Every set is already committed (and survives a kill); Save() asks for
    // the WAL to be folded into the database at an idle() soon after.
    void Save() override { checkpointWanted_ = true; }
    bool persistent() const override { return db_ != nullptr; }
    void idle() override;
    void waitIdle() override { joinWorker(); }
    uint64_t changes() const override { return changes_; }
    bool keepCopy(const std::string& label, std::string& where) override;

    // ---- opening ----
    void open();

private:
    using Values = std::unordered_map<std::string, std::string>;

    void put(const std::string& key, std::string value);
    // Inside a transaction: `key` is about to change; keeps what it was.
    void noteTxWrite(const std::string& key);
    bool commitTx();
    void undoTx();
    void endTx();
    // After a write of `key` (empty: all keys) returned rc.
    void writeDone(int rc, const std::string& key);
    void lose(const std::string& why);
    void notNumber(const std::string& key, const std::string& text, const char* what,
                   const std::string& def);
    // The checkpoint itself (on the worker, or inline as the safety valve).
    struct Checkpoint { int rc; bool folded; };
    Checkpoint checkpointNow();
    void settleCheckpoint(int rc, bool folded);
    void startCheckpoint();
    void joinWorker();
    void scheduleRetry(bool failedAgain);
    bool reopen();
    Attempt tryOpen(Values& found);
    Attempt fail(int rc, const std::string& what);
    void readWhatIsThere();
    bool readCopy(Values& found);
    bool readImmutable(Values& found);
    // A one-page write (the store's format version) that opens the WAL.
    int primeWal() { return sqlite3_exec(db_, "PRAGMA user_version = 1", nullptr, nullptr, nullptr); }
    bool moveAside(std::string& movedTo, std::string& why);
    void closeDb();
    static int onWal(void* self, sqlite3*, const char*, int frames) {
        static_cast<MirrorPrefs*>(self)->walFrames_ = frames;
        return SQLITE_OK;
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    Stmt upsert_, del_, delAll_, begin_, commit_, rollback_;
    Values values_;
    uint64_t changes_ = 1;
    // The transaction under way (txDepth_ > 0): each key written with its
    // value before (nullopt: it was not there), or the whole mirror before a
    // DeleteAll inside it; and every key to write at the commit.
    int txDepth_ = 0;
    std::unordered_map<std::string, std::optional<std::string>> txUndo_;
    std::optional<Values> txBefore_;
    std::unordered_set<std::string> txTouched_;
    bool txDeleteAll_ = false;
    std::unordered_set<std::string> warned_;
    // The connection is shared with the checkpoint worker.
    std::mutex dbMutex_;
    std::thread worker_;
    std::atomic<bool> checkpointing_{false};
    std::atomic<int> walFrames_{0};
    // Set by the worker, read by idle() once it is joined.
    int workerRc_ = SQLITE_OK;
    bool workerFolded_ = false;
    int nextCheckpointAt_ = kIdleCheckpointFrames;
    int foldedFrames_ = -1;  // WAL frames right after the last checkpoint (its priming write)
    bool checkpointWanted_ = false;
    std::chrono::steady_clock::time_point lastCheckpoint_ = std::chrono::steady_clock::now();
    // While the store cannot be written: the keys changed in memory since
    // (and whether everything was deleted), written back once it can.
    std::unordered_set<std::string> unsaved_;
    bool unsavedAll_ = false;
    bool retrying_ = false;
    std::chrono::milliseconds retryPause_ = kFirstRetry;
    std::chrono::steady_clock::time_point nextRetry_;
};

void MirrorPrefs::put(const std::string& key, std::string value) {
    if (!prefs::fitsLimits(key, value)) return;
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // already stored as is
    // Inside a transaction the value reaches the disk at its commit.
    const bool inTx = txDepth_ > 0;
    if (inTx) noteTxWrite(key);
    int rc = SQLITE_OK;
    if (db_ && !inTx) {
        beforeCommit();
        std::lock_guard<std::mutex> lock(dbMutex_);
        upsert_.bind(1, key);
        upsert_.bind(2, value);
        rc = upsert_.run();
    }
    ++changes_;
    if (it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(key, std::move(value));
    warned_.erase(key);
    if (inTx) return;
    if (db_)
        writeDone(rc, key);
    else
        unsaved_.insert(key);
}

void MirrorPrefs::noteTxWrite(const std::string& key) {
    txTouched_.insert(key);
    if (txBefore_ || txUndo_.count(key)) return;
    auto it = values_.find(key);
    txUndo_.emplace(key, it == values_.end() ? std::nullopt : std::optional<std::string>(it->second));
}

bool MirrorPrefs::Transact(const std::function<void()>& writes) {
    if (txDepth_ > 0) {
        // Joins the transaction under way: committed (or not) with it.
        writes();
        return true;
    }
    ++txDepth_;
    try {
        writes();
    } catch (...) {
        --txDepth_;
        undoTx();
        endTx();
        throw;
    }
    --txDepth_;
    const bool ok = commitTx();
    endTx();
    return ok;
}

bool MirrorPrefs::commitTx() {
    if (txTouched_.empty()) return true;
    if (!db_) {
        // Memory only; or the store cannot be written now, and the write-back
        // takes these keys with the rest, in one commit.
        if (!path_.empty()) {
            if (txDeleteAll_) {
                unsaved_.clear();
                unsavedAll_ = true;
            }
            unsaved_.insert(txTouched_.begin(), txTouched_.end());
        }
        return true;
    }
    beforeCommit();
    int rc;
    {
        std::lock_guard<std::mutex> lock(dbMutex_);
        rc = begin_.run();
        if (rc == SQLITE_OK && txDeleteAll_) rc = delAll_.run();
        for (auto k = txTouched_.begin(); rc == SQLITE_OK && k != txTouched_.end(); ++k) {
            auto v = values_.find(*k);
            if (v != values_.end()) {
                upsert_.bind(1, *k);
                upsert_.bind(2, v->second);
                rc = upsert_.run();
            } else if (!txDeleteAll_) {
                del_.bind(1, *k);
                rc = del_.run();
            }
        }
        if (rc == SQLITE_OK) rc = commit_.run();
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) rollback_.run();
    }
    if (rc != SQLITE_OK) {
        Log::error("prefs: a change of " + std::to_string(txTouched_.size()) +
                   " values could not be written to " + path_ + " (" + sqlite3_errstr(rc) +
                   "); none of them is kept, the values are as they were before");
        undoTx();
        lose(sqlite3_errstr(rc));
        return false;
    }
    writeDone(SQLITE_OK, {});
    return true;
}

void MirrorPrefs::undoTx() {
    if (txBefore_) {
        values_ = std::move(*txBefore_);
    } else {
        for (auto& [k, v] : txUndo_) {
            if (v)
                values_.insert_or_assign(k, std::move(*v));
            else
                values_.erase(k);
        }
    }
    for (const auto& k : txTouched_) warned_.erase(k);
    ++changes_;
}

void MirrorPrefs::endTx() {
    txUndo_.clear();
    txBefore_.reset();
    txTouched_.clear();
    txDeleteAll_ = false;
}

void MirrorPrefs::writeDone(int rc, const std::string& key) {
    if (rc != SQLITE_OK) {
        if (!key.empty()) unsaved_.insert(key);
        lose(sqlite3_errstr(rc));
        return;
    }
    if (walFrames_ >= kHardCheckpointFrames && !checkpointing_) {
        const Checkpoint c = checkpointNow();
        settleCheckpoint(c.rc, c.folded);
    }
}

void MirrorPrefs::lose(const std::string& why) {
    if (!retrying_)
        Log::error("prefs: writing the preference store " + path_ + " failed (" + why +
                   "); values are not being saved for now, they are kept in memory and written "
                   "back once the store can be written again");
    joinWorker();
    closeDb();
    scheduleRetry(retrying_);
}

void MirrorPrefs::scheduleRetry(bool failedAgain) {
    retryPause_ = failedAgain ? std::min(retryPause_ * 2, kLongestRetry) : kFirstRetry;
    retrying_ = true;
    nextRetry_ = std::chrono::steady_clock::now() + retryPause_;
}

void MirrorPrefs::notNumber(const std::string& key, const std::string& text, const char* what,
                            const std::string& def) {
    // Once per key and value: a game reading a key every frame must not flood the log.
    if (!warned_.insert(key).second) return;
    Log::warning("prefs: the value of key " + shown(key) + " is not " + what + " (" +
                 shown(text, 40) + "); using the default " + def + ", the text is kept");
}

void MirrorPrefs::idle() {
    if (worker_.joinable() && !checkpointing_) joinWorker();
    if (!db_) {
        if (retrying_ && std::chrono::steady_clock::now() >= nextRetry_) reopen();
        return;
    }
    if (checkpointing_) return;
    if (walFrames_ >= nextCheckpointAt_) {
        startCheckpoint();
    } else if (checkpointWanted_) {
        if (walFrames_ <= foldedFrames_)
            checkpointWanted_ = false;  // nothing new to fold in
        else if (std::chrono::steady_clock::now() - lastCheckpoint_ >= kSaveCheckpointSpacing)
            startCheckpoint();
    }
}

void MirrorPrefs::startCheckpoint() {
    checkpointWanted_ = false;
    lastCheckpoint_ = std::chrono::steady_clock::now();
    checkpointing_ = true;
    worker_ = std::thread([this] {
        const Checkpoint c = checkpointNow();
        workerRc_ = c.rc;
        workerFolded_ = c.folded;
        checkpointing_ = false;
    });
}

void MirrorPrefs::joinWorker() {
    if (!worker_.joinable()) return;
    worker_.join();
    settleCheckpoint(workerRc_, workerFolded_);
}

MirrorPrefs::Checkpoint MirrorPrefs::checkpointNow() {
    std::lock_guard<std::mutex> lock(dbMutex_);
    int logFrames = 0, done = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
    const bool folded = rc == SQLITE_OK && done >= logFrames;
    if (folded) {
        walFrames_ = 0;
        // The next write starts the WAL over from its beginning, and that
        // write syncs the WAL's new header: let it be this one, here.
        rc = primeWal();
    }
    return {rc, folded};
}

// What a checkpoint found, acted on on the main thread.
void MirrorPrefs::settleCheckpoint(int rc, bool folded) {
    if (folded) {
        nextCheckpointAt_ = kIdleCheckpointFrames;
        foldedFrames_ = walFrames_;
        if (rc != SQLITE_OK) lose(sqlite3_errstr(rc));  // the write that restarts the WAL failed
        return;
    }
    // The values are safe in the WAL; try again once it has grown some more.
    nextCheckpointAt_ = walFrames_ + kIdleCheckpointFrames;
    if (rc != SQLITE_OK)
        Log::warning("prefs: checkpoint of " + path_ + " failed (" + sqlite3_errstr(rc) +
                     "); the values stay in the write-ahead log");
}

void MirrorPrefs::closeDb() {
    upsert_.reset();
    del_.reset();
    delAll_.reset();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

Attempt MirrorPrefs::fail(int rc, const std::string& what) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    closeDb();
    return {classify(rc), what + ": " + msg};
}

Attempt MirrorPrefs::tryOpen(Values& found) {
    std::error_code ec;
    if (fs::is_directory(path_, ec)) return {Outcome::Corrupt, "a folder stands where the file should be"};
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    {
        // SQLite reads an empty file as an empty database and deletes its
        // -wal. This store's file is never empty once opened, so an empty file
        // beside a -wal is a damaged store whose -wal may hold its values.
        std::error_code e1, e2;
        auto size = fs::file_size(path_, e1);
        auto walSize = fs::file_size(path_ + "-wal", e2);
        if (!e1 && !e2 && size == 0 && walSize > 0)
            return {Outcome::Corrupt, "the file is empty but its -wal is not"};
    }

    // One thread uses the connection: no per-call mutex.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        Attempt a = fail(rc, "cannot open it");
        if (ec) a.detail = "cannot create its folder " + parent.string() + ": " + ec.message();
        return a;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
        closeDb();
        return {Outcome::ReadOnly, "the file or its folder is read-only"};
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint (nor
    // then delete) a -wal that is to be moved aside with it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Before the first access: the lock is then held for the whole run and no
    // -shm file is used.
    rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot set the locking mode");
    // Check the file before anything writes to it, so that a file moved
    // aside keeps exactly what was found.
    std::string text;
    rc = queryText(db_, "PRAGMA quick_check", text);
    if (rc != SQLITE_OK) return fail(rc, "quick_check failed");
    if (text != "ok") {
        closeDb();
        return {Outcome::Corrupt, "quick_check: " + text};
    }
    // A database that is not ours (a "prefs" table of other columns) is as
    // unusable as a corrupt one.
    auto prepFail = [&](int r, const char* what) {
        Attempt a = fail(r, what);
        if ((r & 0xff) == SQLITE_ERROR) a.outcome = Outcome::Corrupt;
        return a;
    };
    rc = queryText(db_, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", text);
    if (rc != SQLITE_OK) return fail(rc, "cannot read its schema");
    if (text != "0") {
        Stmt probe;
        rc = probe.prepare(db_, "SELECT key, value FROM prefs");
        if (rc != SQLITE_OK) return prepFail(rc, "not a preference store");
    }
    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot set synchronous=NORMAL");
    rc = queryText(db_, "PRAGMA journal_mode=WAL", text);
    if (rc != SQLITE_OK) return fail(rc, "cannot switch it to WAL");
    if (text != "wal") {
        closeDb();
        return {Outcome::Unusable, "cannot switch it to WAL (journal mode is " + text + ")"};
    }
    // No automatic checkpoint in the write path: idle() takes them.
    sqlite3_wal_hook(db_, &MirrorPrefs::onWal, this);
    char sql[64];
    std::snprintf(sql, sizeof sql, "PRAGMA journal_size_limit=%lld", kJournalSizeLimit);
    sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    // Every value lives in the mirror: SQLite's own page cache needs only the
    // pages one write touches, not its default 2 MiB.
    sqlite3_exec(db_, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
    rc = sqlite3_exec(db_,
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) STRICT, WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the table");
    Stmt select;
    rc = select.prepare(db_, "SELECT key, value FROM prefs");
    if (rc != SQLITE_OK) return prepFail(rc, "not a preference store");
    if ((rc = upsert_.prepare(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value")) != SQLITE_OK ||
        (rc = del_.prepare(db_, "DELETE FROM prefs WHERE key = ?1")) != SQLITE_OK ||
        (rc = delAll_.prepare(db_, "DELETE FROM prefs")) != SQLITE_OK ||
        (rc = begin_.prepare(db_, "BEGIN")) != SQLITE_OK || (rc = commit_.prepare(db_, "COMMIT")) != SQLITE_OK ||
        (rc = rollback_.prepare(db_, "ROLLBACK")) != SQLITE_OK)
        return prepFail(rc, "not a preference store");
    found.clear();
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        auto col = [&](int i) {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), i));
            return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), i)));
        };
        found.insert_or_assign(col(0), col(1));
    }
    select.reset();
    if (rc != SQLITE_DONE) {
        found.clear();
        return fail(rc, "cannot read it");
    }
    // Write once now: it takes the write lock, so a second copy is turned
    // away at its open rather than this copy at its first set; it shows a
    // place that cannot be written to; and if the WAL starts afresh, its
    // header is synced here rather than in the game's first set.
    rc = primeWal();
    if (rc != SQLITE_OK) {
        found.clear();
        return fail(rc, "cannot write to it");
    }
    // From now on closing folds the WAL into the file (and removes it).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

void MirrorPrefs::readWhatIsThere() {
    // A copy of the file and its WAL, opened where it can be written, reads
    // every committed value (the WAL's too); the file itself, opened
    // immutable, at least what was last checkpointed.
    Values found;
    if (readCopy(found) || readImmutable(found)) {
        values_ = std::move(found);
        ++changes_;
    }
}

// Reads the store's values through SELECT on an open connection.
bool readAll(sqlite3* db, std::unordered_map<std::string, std::string>& found) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto col = [&](int i) {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
        };
        found.insert_or_assign(col(0), col(1));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool MirrorPrefs::readCopy(Values& found) {
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) return false;
    const fs::path copy = fs::temp_directory_path(ec) /
                          ("ludo-prefs-read-" + std::to_string(::getpid()) + "-" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".db");
    if (ec) return false;
    auto removeCopy = [&] {
        std::error_code e;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(copy.string() + suffix, e);
    };
    removeCopy();
    bool ok = fs::copy_file(path_, copy, ec) && !ec;
    if (ok && fs::exists(path_ + "-wal", ec)) ok = fs::copy_file(path_ + "-wal", copy.string() + "-wal", ec) && !ec;
    if (ok) {
        sqlite3* db = nullptr;
        ok = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
        std::string check;
        ok = ok && queryText(db, "PRAGMA quick_check", check) == SQLITE_OK && check == "ok" && readAll(db, found);
        sqlite3_close_v2(db);
    }
    removeCopy();
    if (!ok) found.clear();
    return ok;
}

bool MirrorPrefs::readImmutable(Values& found) {
    // Locks cannot be taken on a read-only file; an immutable open needs none.
    std::string uri = "file:";
    for (unsigned char c : path_) {
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            uri += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
              readAll(db, found);
    sqlite3_close_v2(db);
    if (!ok) found.clear();
    return ok;
}

bool MirrorPrefs::reopen() {
    Values found;
    Attempt a = tryOpen(found);
    if (a.outcome != Outcome::Ok) {
        scheduleRetry(true);
        return false;
    }
    // Memory holds the truth of this run: write back what changed in it.
    int rc = SQLITE_OK;
    std::size_t written = 0;
    {
        beforeCommit();
        std::lock_guard<std::mutex> lock(dbMutex_);
        rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && unsavedAll_) {
            rc = delAll_.run();
            for (const auto& [k, v] : values_) unsaved_.insert(k);
        }
        for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it, ++written) {
            auto v = values_.find(*it);
            if (v != values_.end()) {
                upsert_.bind(1, *it);
                upsert_.bind(2, v->second);
                rc = upsert_.run();
            } else {
                del_.bind(1, *it);
                rc = del_.run();
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        closeDb();
        scheduleRetry(true);
        return false;
    }
    Log::info("prefs: the preference store " + path_ + " can be written again; " + std::to_string(written) +
              " values changed meanwhile are saved");
    unsaved_.clear();
    unsavedAll_ = false;
    retrying_ = false;
    return true;
}

bool MirrorPrefs::moveAside(std::string& movedTo, std::string& why) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path_ + ".corrupt-" + stamp;
    std::error_code ec;
    movedTo = base;
    for (int n = 2; fs::exists(movedTo, ec) || fs::exists(movedTo + "-wal", ec); ++n)
        movedTo = base + "-" + std::to_string(n);
    // The main file first; then its companions, which must not be left for a
    // fresh file to pick up.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string from = path_ + suffix;
        if (*suffix && !fs::exists(from, ec)) continue;
        fs::rename(from, movedTo + suffix, ec);
        if (ec) {
            why = "cannot rename " + from + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool MirrorPrefs::keepCopy(const std::string& label, std::string& where) {
    where.clear();
    if (path_.empty()) return true;
    if (!db_) {
        Log::error("prefs: no copy of " + path_ + " can be made while it cannot be written");
        return false;
    }
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = path_ + "." + label + "-" + stamp;
    std::error_code ec;
    where = base;
    for (int n = 2; fs::exists(where, ec); ++n) where = base + "-" + std::to_string(n);
    // One consistent copy of every committed value, WAL included.
    int rc;
    {
        std::lock_guard<std::mutex> lock(dbMutex_);
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, where.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
    }
    if (rc != SQLITE_OK) {
        Log::error("prefs: could not keep a copy of " + path_ + " at " + where + " (" + sqlite3_errstr(rc) + ")");
        fs::remove(where, ec);
        where.clear();
        return false;
    }
    Log::info("prefs: kept a copy of " + path_ + " at " + where);
    return true;
}

void MirrorPrefs::open() {
    const std::string notSaved = "; progress is not being saved: the game plays on with the values found, kept in memory";
    Values found;
    Attempt a = tryOpen(found);
    if (a.outcome == Outcome::Corrupt) {
        std::string movedTo, why;
        if (!moveAside(movedTo, why)) {
            Log::error("prefs: the preference store " + path_ + " is unreadable (" + a.detail +
                       ") and could not be moved aside (" + why + ")" + notSaved);
            return;
        }
        Log::error("prefs: the preference store " + path_ + " is unreadable (" + a.detail +
                   "); moved it aside to " + movedTo + " (kept) and started a fresh one");
        a = tryOpen(found);
    }
    if (a.outcome == Outcome::Ok) {
        values_ = std::move(found);
        ++changes_;
        return;
    }
    // Not writable now: play on with what the file holds.
    readWhatIsThere();
    switch (a.outcome) {
        case Outcome::Ok: return;
        case Outcome::Busy:
            // Its values are that copy's to save: this one never writes.
            Log::error("prefs: another copy of the game is using " + path_ +
                       "; progress will not be saved by this copy");
            return;
        case Outcome::Corrupt:
        case Outcome::ReadOnly:
        case Outcome::Unusable:
            Log::error("prefs: cannot write the preference store " + path_ + " (" + a.detail + ")" +
                       notSaved + " until the store can be written");
            scheduleRetry(false);
            return;
    }
}

}  // namespace

void setCommitHook(std::function<void(uint64_t)> hook) { commitHook() = std::move(hook); }

std::unique_ptr<Prefs> openSqlitePrefs(const std::string& path) {
    auto p = std::make_unique<MirrorPrefs>(path);
    p->open();
    return p;
}

std::unique_ptr<Prefs> openStore(const std::string& dataDir) {
    return openSqlitePrefs((fs::path(dataDir) / "prefs.db").string());
}

std::unique_ptr<Prefs> makeMemoryPrefs() { return std::make_unique<MirrorPrefs>(std::string()); }

}  // namespace engine
