#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace engine {

// The key/value preference store: text, integer and float values under text
// keys. Every set is stored at once and survives a kill of the process;
// several sets that belong together go in one Transact.
class Prefs {
public:
    virtual ~Prefs() = default;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    // A missing key reads as the default. An integer or float whose stored
    // text is not a number reads as the default too (logged, text kept).
    virtual std::string GetString(const std::string& key, const std::string& def = "") = 0;
    virtual int GetInt(const std::string& key, int def = 0) = 0;
    virtual float GetFloat(const std::string& key, float def = 0) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    // Adds `amount` to an integer value (`def` when missing or not a number),
    // stores the sum held at the ends of the int range, and returns it.
    int AddInt(const std::string& key, long long amount, int def = 0) {
        const long long sum = std::clamp<long long>(GetInt(key, def) + amount, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max());
        SetInt(key, static_cast<int>(sum));
        return static_cast<int>(sum);
    }
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Runs `writes` (sets and deletes on this store) as one commit: every value
    // reaches the store or none does. Reads inside see the writes made so far.
    // A Transact inside another joins it. Returns false when the commit failed:
    // then memory and disk are as they were before.
    //
    // Inside, sets change the values read at once but reach the disk only at
    // the end of the outermost Transact, in one SQLite transaction; an inner
    // Transact returns true and its writes stand or fall with the outer one.
    // An exception thrown by `writes` undoes them in memory and passes on.
    // While the store cannot be written (the game keeps values in memory and
    // tries again now and then), a Transact is applied in memory as one change
    // and returns true; the write-back writes every value changed meanwhile in
    // one commit, so its values still reach the disk together or not at all.
    // A failed commit puts the store on that same retry path afterwards.
    virtual bool Transact(const std::function<void()>& writes) = 0;
    virtual void Save() = 0;
    // True while values reach the disk (false: kept in memory only).
    virtual bool persistent() const = 0;
    // Checkpoint / housekeeping at a moment no frame waits on. The
    // checkpoint itself runs on a worker thread; a store that could not be
    // written tries again here, now and then.
    virtual void idle() {}
    // Waits for housekeeping that idle() started (tests, benchmarks).
    virtual void waitIdle() {}
    // A count that moves with every value set or deleted, so a reader that
    // keeps what it read may skip the store while it stays the same. 0: this
    // store does not count (read it again every time).
    virtual uint64_t changes() const { return 0; }
    // Keeps a copy of the whole store beside it, named after `label` and
    // the time ("<store>.<label>-YYYYmmdd-HHMMSS"), before something that
    // erases it. True when the copy is complete (`where` names it) or when
    // there is no file to copy (memory only; `where` empty); false when it
    // could not be made, logged. In the browser the copy is a record of the
    // page's storage under that name, and the store's later commits reach
    // the disk only after it. A copy opens with openSqlitePrefs(where).
    virtual bool keepCopy(const std::string& label, std::string& where) {
        where.clear();
        return true;
    }
};

// Fault hook for tests that kill the game at a chosen write: called just
// before every commit that writes values to a store file (a single set or
// delete, a Transact, the write-back after the store could be written again),
// with the commit's number in this process counting from 1. The store in
// memory only commits nothing and calls nothing. Empty: no hook (the default).
// Set it from the main thread while no store is writing.
void setCommitHook(std::function<void(uint64_t commitNumber)> hook);

// Opens the SQLite store at `path` (creating it). Never fails: an unusable
// file (or a folder in its place) is moved aside and replaced; a store that
// cannot be written (read-only, full, held by another copy of the game) is
// still read, and values set meanwhile stay in memory until it can be
// written again; each case is logged.
std::unique_ptr<Prefs> openSqlitePrefs(const std::string& path);
// The game's store for the data folder `dataDir`: on the desktop the SQLite
// file prefs.db in it; in the browser the page's own storage (IndexedDB),
// one record per key, whatever the folder.
std::unique_ptr<Prefs> openStore(const std::string& dataDir);
// A store that lives in memory only (tests).
std::unique_ptr<Prefs> makeMemoryPrefs();

}  // namespace engine
