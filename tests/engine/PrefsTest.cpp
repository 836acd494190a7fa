// The preference store: round trips, parsing, bound parameters, the size
// limit, checkpoints, a corrupt file moved aside, an unwritable place, a full
// disk, a second copy of the game, and kills of a writing process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Adjacent string literals join, so this is the helper's path inside the build directory. Tests
// that start it first assert that it exists, because otherwise a missing helper would show up just
// as a child that ended with status 127.
const char* kChild = LUDO_BUILD_DIR "/prefs_child";

// Owns a fresh directory for one test. The tests declare it ahead of their stores and mounts, so
// reverse destruction order closes the store and unmounts before the directory is deleted.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "ludo-prefs-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer. The returned pointer points into that buffer, and path takes its copy before
        // tmpl goes out of scope.
        char* p = mkdtemp(tmpl.data());
        if (!p) throw std::runtime_error("mkdtemp failed");
        path = p;
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// A tmpfs mounted for one test (skipped where mounting is not permitted).
struct TmpfsMount {
    fs::path dir;
    // Stays false when mount() fails, which is normal without the privilege to mount. The
    // constructor records the reason in why instead of throwing, so the test can skip with a
    // message.
    bool ok = false;
    std::string why;
    TmpfsMount(const fs::path& d, const char* options) : dir(d) {
        fs::create_directories(dir);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0)
            ok = true;
        else
            why = std::strerror(errno);
    }
    // Changes the flags of the existing mount and keeps its files. Linux refuses this while a file
    // on the mount is open for writing, so a store there has to be closed first.
    bool remountReadOnly() {
        return ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~TmpfsMount() {
        // MNT_DETACH takes the mount out of the tree even if a file on it is still open. A plain
        // unmount would fail then, and TempDir could not remove a directory that is still a mount
        // point.
        if (ok) ::umount2(dir.c_str(), MNT_DETACH);
    }
};

// Returns the bytes unchanged, NULs included. A file that cannot be opened gives an empty string,
// the same result as an empty file, so callers that care check for existence separately.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// Replaces the file's contents. Stream errors are not reported, and the full-disk tests count on
// that: a 300 KiB filler on a 256 KiB mount simply stops when the room runs out.
void writeAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// A 128 KiB disk holding a store, which something else then fills up and
// frees again.
struct FillingDisk {
    TempDir dir;
    TmpfsMount m{dir.path / "tiny", "size=128k"};
    const std::string path = (m.dir / "prefs.db").string();
    const std::string filler = (m.dir / "filler").string();
    void fill() { writeAll(filler, std::string(200 * 1024, 'f')); }
    void free() { fs::remove(filler); }
};

// Opens a file with plain SQLite (not the store) and runs one query.
struct Raw {
    sqlite3* db = nullptr;
    // The default flags leave out SQLITE_OPEN_CREATE, so looking at a store that is not there does
    // not create one. SQLite normally hands back a handle even when opening fails, which lets
    // later calls report the error and the destructor close it.
    explicit Raw(const std::string& path, int flags = SQLITE_OPEN_READWRITE, bool exclusive = false) {
        sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        // Exclusive: no -shm is needed (a full disk has no room for one).
        if (exclusive) sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close_v2(db); }
    // First column of every row, as text ("<error: ...>" on failure).
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        // Prepares the first statement in sql and nothing after it. If that fails, st stays null,
        // so returning here leaves nothing to finalize.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return {std::string("<error: ") + sqlite3_errmsg(db) + ">"};
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // sqlite3_column_bytes is asked after sqlite3_column_text, so it gives the length of
            // the text form. Passing that length keeps embedded NUL bytes, and an SQL NULL becomes
            // an empty string of length 0.
            out.emplace_back(t ? t : "", std::size_t(sqlite3_column_bytes(st, 0)));
        }
        // An error part way through is added after the rows already read, so a comparison with the
        // expected list fails instead of passing on a partial result.
        if (rc != SQLITE_DONE) out.push_back(std::string("<error: ") + sqlite3_errmsg(db) + ">");
        sqlite3_finalize(st);
        return out;
    }
    std::string one(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() ? "<none>" : r[0];
    }
};

std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    // rfind with position 0 can match at the start of the name and nowhere else, which makes it a
    // prefix test. Directories match as well as files, which the test with a folder in the file's
    // place needs.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    // Directory iteration has no defined order, so sorting makes the result the same from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

// "k" + number (spelt out: GCC 12 warns falsely on "k" + std::to_string(i)).
std::string key(const char* prefix, long long n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

// Lets a store that could not be written try again (idle() once its pause
// is over) until it can, or gives up after a while; the caller checks
// persistent() after.
void waitUntilWritable(Prefs& p) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!p.persistent() && std::chrono::steady_clock::now() < end) {
        p.idle();
        if (!p.persistent()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// ---------------------------------------------------------------- basics

void roundTrip(Prefs& p) {
    // Expects an empty store. Each getter must fall back to the caller's default, or to an empty
    // string or zero when none is given, and reading must not create the key.
    EXPECT_EQ(p.GetString("missing"), "");
    EXPECT_EQ(p.GetString("missing", "def"), "def");
    EXPECT_EQ(p.GetInt("missing"), 0);
    EXPECT_EQ(p.GetInt("missing", -3), -3);
    EXPECT_FLOAT_EQ(p.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_FALSE(p.HasKey("missing"));

    p.SetString("name", "Ludo King");
    p.SetInt("coins", 1500);
    p.SetInt("neg", -42);
    p.SetInt("max", 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so negating that literal
    // would give a value of a wider type.
    p.SetInt("min", -2147483647 - 1);
    p.SetFloat("volume", 0.75f);
    p.SetFloat("third", 1.0f / 3.0f);
    EXPECT_EQ(p.GetString("name"), "Ludo King");
    EXPECT_EQ(p.GetInt("coins"), 1500);
    EXPECT_EQ(p.GetInt("neg"), -42);
    EXPECT_EQ(p.GetInt("max"), 2147483647);
    EXPECT_EQ(p.GetInt("min"), -2147483647 - 1);
    EXPECT_EQ(p.GetFloat("volume"), 0.75f);
    EXPECT_EQ(p.GetFloat("third"), 1.0f / 3.0f);  // exact: shortest round-trip text
    EXPECT_TRUE(p.HasKey("name"));

    p.SetString("name", "changed");
    EXPECT_EQ(p.GetString("name"), "changed");
    p.DeleteKey("name");
    EXPECT_FALSE(p.HasKey("name"));
    EXPECT_EQ(p.GetString("name", "gone"), "gone");
    // Deleting a key that is not there must be harmless. The callers check afterwards that no
    // error was logged.
    p.DeleteKey("never-there");
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("coins"));
    EXPECT_EQ(p.GetInt("coins", 7), 7);
    // Shows that the store still takes writes after DeleteAll. This is the one key roundTrip
    // leaves behind, and SqliteRoundTripAndReopen looks for it after reopening the file.
    p.SetInt("after", 1);
    EXPECT_EQ(p.GetInt("after"), 1);
}

TEST(PrefsTest, MemoryRoundTrip) {
    LogCapture log;
    auto p = makeMemoryPrefs();
    EXPECT_FALSE(p->persistent());
    roundTrip(*p);
    // Save() and idle() have nothing on disk to work on here, yet they must be accepted without
    // logging an error, so the game can call them whichever store it was given.
    p->Save();
    p->idle();
    EXPECT_EQ(log.errors(), 0);
}

TEST(PrefsTest, TheChangeCountMovesWithEveryChangeAndOnlyThen) {
    auto p = makeMemoryPrefs();
    uint64_t last = p->changes();
    ASSERT_NE(last, 0u) << "the store counts its changes";
    // Runs one action and compares the counter with its value before that action. Moving last
    // forward at the end lets each step be judged alone, so a single wrong step does not make the
    // later ones fail.
    auto step = [&](const char* what, bool changes, const std::function<void()>& act) {
        act();
        if (changes)
            EXPECT_NE(p->changes(), last) << what;
        else
            EXPECT_EQ(p->changes(), last) << what;
        last = p->changes();
    };
    step("a new key", true, [&] { p->SetInt("A", 1); });
    step("the same value again", false, [&] { p->SetInt("A", 1); });
    step("reads", false, [&] { (void)p->GetInt("A"); (void)p->HasKey("B"); });
    step("another value", true, [&] { p->SetString("A", "two"); });
    step("a float", true, [&] { p->SetFloat("F", 0.5f); });
    // 2 << 20 is 2 MiB, twice the largest value the store accepts. The write is refused, \"A\"
    // keeps \"two\", and so the counter must stand still.
    step("a value too long to keep", false, [&] { p->SetString("A", std::string(2 << 20, 'x')); });
    step("a missing key deleted", false, [&] { p->DeleteKey("B"); });
    step("a key deleted", true, [&] { p->DeleteKey("A"); });
    // \"F\" is still stored at this point, so DeleteAll really removes something and the counter
    // has to move.
    step("everything deleted", true, [&] { p->DeleteAll(); });
}

TEST(PrefsTest, SqliteRoundTripAndReopen) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    LogCapture log;
    {
        auto p = openSqlitePrefs(path);
        EXPECT_TRUE(p->persistent());
        // roundTrip ends with DeleteAll and then sets \"after\", so the values to be found again
        // after reopening have to be written below. The end of the block closes the store, which
        // lets the next open take the file.
        roundTrip(*p);
        p->SetString("name", "Ludo King");
        p->SetInt("coins", 1500);
        p->SetFloat("volume", 0.75f);
        p->SetString("gone", "x");
        p->DeleteKey("gone");
    }
    {
        auto p = openSqlitePrefs(path);
        EXPECT_TRUE(p->persistent());
        EXPECT_EQ(p->GetString("name"), "Ludo King");
        EXPECT_EQ(p->GetInt("coins"), 1500);
        EXPECT_EQ(p->GetFloat("volume"), 0.75f);
        EXPECT_EQ(p->GetInt("after"), 1);
        EXPECT_FALSE(p->HasKey("gone"));
        EXPECT_FALSE(p->HasKey("neg"));  // went with DeleteAll
        // The third open checks that this emptying reached the file and did not merely clear the
        // values in memory.
        p->DeleteAll();
    }
    {
        auto p = openSqlitePrefs(path);
        EXPECT_FALSE(p->HasKey("name"));
        EXPECT_FALSE(p->HasKey("after"));
    }
    EXPECT_EQ(log.errors(), 0);
}

// ---------------------------------------------------------------- transactions

// One body for the store and its twin in memory: what a transaction shows
// while it runs, after it commits, and after `writes` throws.
void transactions(Prefs& p) {
    p.SetInt("gems", 100);
    p.SetString("gone", "x");
    p.SetString("kept", "k");
    const uint64_t before = p.changes();
    EXPECT_TRUE(p.Transact([&] {
        p.AddInt("gems", -30);
        EXPECT_EQ(p.GetInt("gems"), 70) << "reads inside see the writes so far";
        p.SetInt("coins", 500);
        p.DeleteKey("gone");
        EXPECT_FALSE(p.HasKey("gone"));
        EXPECT_TRUE(p.Transact([&] { p.SetString("avatar", "7"); })) << "an inner one joins";
        EXPECT_EQ(p.GetString("avatar"), "7");
    }));
    EXPECT_NE(p.changes(), before);
    EXPECT_EQ(p.GetInt("gems"), 70);
    EXPECT_EQ(p.GetInt("coins"), 500);
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_EQ(p.GetString("avatar"), "7");
    EXPECT_TRUE(p.Transact([] {})) << "nothing to write";

    // A throw undoes every write of the transaction, a DeleteAll's included.
    struct Refused {};
    const std::pair<const char*, std::function<void()>> thrown[] = {
        {"sets and a delete", [&] { p.SetInt("gems", 0); p.SetInt("new", 1); p.DeleteKey("kept"); }},
        {"a delete of everything, then sets", [&] { p.SetInt("gems", 1); p.DeleteAll(); p.SetInt("gems", 5); }},
        {"an inner one throws", [&] { p.SetInt("coins", 1); p.Transact([&] { p.SetInt("gems", 2); throw Refused{}; }); }},
    };
    for (const auto& [what, writes] : thrown) {
        SCOPED_TRACE(what);
        const uint64_t at = p.changes();
        EXPECT_THROW(p.Transact([&, &writes = writes] {
            writes();
            throw Refused{};
        }), Refused);
        EXPECT_NE(p.changes(), at) << "a reader that kept values must read again";
        EXPECT_EQ(p.GetInt("gems"), 70);
        EXPECT_EQ(p.GetInt("coins"), 500);
        EXPECT_EQ(p.GetString("kept"), "k");
        EXPECT_EQ(p.GetString("avatar"), "7");
        EXPECT_FALSE(p.HasKey("new"));
        EXPECT_FALSE(p.HasKey("gone"));
    }
    // A DeleteAll inside a transaction that commits.
    EXPECT_TRUE(p.Transact([&] {
        p.SetInt("gems", 1);
        p.DeleteAll();
        p.SetInt("fresh", 3);
    }));
    EXPECT_FALSE(p.HasKey("gems"));
    EXPECT_FALSE(p.HasKey("kept"));
    EXPECT_EQ(p.GetInt("fresh"), 3);
}

TEST(PrefsTest, TransactionsInMemoryAndOnDisk) {
    {
        SCOPED_TRACE("in memory");
        auto p = makeMemoryPrefs();
        transactions(*p);
    }
    SCOPED_TRACE("on disk");
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    LogCapture log;
    {
        auto p = openSqlitePrefs(path);
        transactions(*p);
        p->SetInt("after", 1);
    }
    {
        auto again = openSqlitePrefs(path);
        EXPECT_EQ(again->GetInt("fresh"), 3);
        EXPECT_EQ(again->GetInt("after"), 1);
        EXPECT_FALSE(again->HasKey("gems"));
        EXPECT_FALSE(again->HasKey("kept"));
    }
    EXPECT_EQ(log.errors(), 0);
    Raw raw(path);
    EXPECT_EQ(raw.one("SELECT group_concat(key) FROM (SELECT key FROM prefs ORDER BY key)"), "after,fresh");
}

// The fault hook sees one commit per changing set or delete and one per
// transaction, numbered on through the process; the store in memory none.
TEST(PrefsTest, TheCommitHookSeesEveryCommitOnce) {
    TempDir dir;
    std::vector<uint64_t> seen;
    setCommitHook([&](uint64_t n) { seen.push_back(n); });
    struct Unhook { ~Unhook() { setCommitHook(nullptr); } } unhook;
    auto mem = makeMemoryPrefs();
    mem->SetInt("a", 1);
    mem->Transact([&] { mem->SetInt("b", 2); });
    EXPECT_TRUE(seen.empty());

    auto p = openSqlitePrefs(dir.file("prefs.db"));
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a set", [&] { p->SetInt("coins", 1); }},
        {"the same value again", [&] { p->SetInt("coins", 1); }},
        {"a transaction of three", [&] { p->Transact([&] { p->SetInt("coins", 2); p->SetInt("gems", 3); p->DeleteKey("coins"); }); }},
        {"a nested transaction", [&] { p->Transact([&] { p->SetInt("x", 1); p->Transact([&] { p->SetInt("y", 1); }); }); }},
        {"a transaction that changes nothing", [&] { p->Transact([&] { p->SetInt("x", 1); }); }},
        {"a delete", [&] { p->DeleteKey("x"); }},
        {"deleting everything", [&] { p->DeleteAll(); }},
    };
    const std::size_t expected[] = {1, 0, 1, 1, 0, 1, 1};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const std::size_t at = seen.size();
        steps[i].second();
        EXPECT_EQ(seen.size() - at, expected[i]) << steps[i].first;
    }
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] + 1);
}

// A transaction whose commit fails (the disk is full) leaves memory and disk
// as they were; the store then keeps values in memory, a transaction there is
// kept as one change, and the write-back takes it to the disk whole.
TEST(PrefsTest, AFailedTransactionChangesNothingAndTheRetryPathWritesItBackWhole) {
    FillingDisk disk;
    if (!disk.m.ok) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.m.why;
    const std::string& path = disk.path;
    LogCapture log;
    auto p = openSqlitePrefs(path);
    p->SetInt("gems", 100);
    p->SetInt("coins", 5);
    disk.fill();
    bool ok = true;
    for (int i = 0; i < 40 && ok; ++i) {
        ok = p->Transact([&] {
            p->AddInt("gems", -1);
            p->SetString(key("big", i), std::string(8000, 'b'));
        });
        if (!ok) {
            EXPECT_FALSE(p->HasKey(key("big", i))) << "memory as it was";
            EXPECT_EQ(p->GetInt("gems"), 100 - i);
            EXPECT_TRUE(log.contains("none of them is kept"));
        }
    }
    ASSERT_FALSE(ok) << "128 KiB should have filled up";
    const int gemsOnDisk = p->GetInt("gems");
    ASSERT_FALSE(p->persistent());
    {
        // Disk as it was: the last commit that succeeded.
        Raw raw(path, SQLITE_OPEN_READWRITE, true);
        EXPECT_EQ(raw.one("SELECT value FROM prefs WHERE key = 'gems'"), std::to_string(gemsOnDisk));
    }
    // Meanwhile, in memory: the purchase stands as one change.
    EXPECT_TRUE(p->Transact([&] {
        p->AddInt("gems", -10);
        p->AddInt("coins", 1000);
    }));
    EXPECT_EQ(p->GetInt("gems"), gemsOnDisk - 10);
    disk.free();
    waitUntilWritable(*p);
    ASSERT_TRUE(p->persistent());
    p.reset();
    auto again = openSqlitePrefs(path);
    EXPECT_EQ(again->GetInt("gems"), gemsOnDisk - 10);
    EXPECT_EQ(again->GetInt("coins"), 1005);
}

TEST(PrefsTest, FileLayout) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    {
        auto p = openSqlitePrefs(path);
        p->SetString("k", "v");
        // Exclusive locking: the WAL index lives in memory, no -shm file.
        EXPECT_TRUE(fs::exists(path + "-wal"));
        EXPECT_FALSE(fs::exists(path + "-shm"));
    }
    Raw raw(path);
    // WAL mode is recorded in the database header, so a plain connection sees it as well, with no
    // help from the store.
    EXPECT_EQ(raw.one("PRAGMA journal_mode"), "wal");
    // Comparing the whole list also proves that the store creates no second table.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_schema WHERE type = 'table'"),
              std::vector<std::string>{"prefs"});
    // SQLite keeps the text of the CREATE statement in its schema table, so a search for the
    // keyword shows whether the table was made STRICT.
    std::string sql = raw.one("SELECT sql FROM sqlite_schema WHERE name = 'prefs'");
    EXPECT_NE(sql.find("STRICT"), std::string::npos) << sql;
    EXPECT_EQ(raw.one("SELECT value FROM prefs WHERE key = 'k'"), "v");
}

TEST(PrefsTest, NumbersAreStoredAsText) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    {
        auto p = openSqlitePrefs(path);
        p->SetInt("i", 42);
        p->SetInt("n", -7);
        p->SetFloat("f", 0.5f);
        p->SetFloat("big", 1e10f);
        p->SetString("s", "42");
        p->SetString("sf", "1e3");
        // Each type can be read as another because all of them share one text form: the integer 42
        // reads back as \"42\", and the string \"1e3\" reads as the float 1000.
        EXPECT_EQ(p->GetString("i"), "42");
        EXPECT_EQ(p->GetString("n"), "-7");
        EXPECT_EQ(p->GetString("f"), "0.5");
        EXPECT_EQ(p->GetInt("s"), 42);
        EXPECT_EQ(p->GetFloat("s"), 42.0f);
        EXPECT_EQ(p->GetFloat("i"), 42.0f);
        EXPECT_EQ(p->GetFloat("sf"), 1000.0f);
        EXPECT_EQ(p->GetFloat("big"), 1e10f);
    }
    auto p = openSqlitePrefs(path);
    EXPECT_EQ(p->GetInt("s"), 42);
    EXPECT_EQ(p->GetString("i"), "42");
    // The store holds its file under an exclusive lock, so it has to be closed before the plain
    // connection below can read it.
    p.reset();
    Raw r2(path);
    EXPECT_EQ(r2.one("SELECT typeof(value) FROM prefs WHERE key = 'i'"), "text");
    EXPECT_EQ(r2.one("SELECT value FROM prefs WHERE key = 'f'"), "0.5");
}

TEST(PrefsTest, NonNumericIntReadsAsDefaultAndIsLogged) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    LogCapture log;
    {
        auto p = openSqlitePrefs(path);
        p->SetString("name", "abc");
        EXPECT_EQ(p->GetInt("name", 5), 5);
        // Counts the log entries that hold the quoted key. The second read below must leave this
        // at 1, which keeps a value read again and again from flooding the log.
        EXPECT_EQ(log.count("\"name\""), 1);
        EXPECT_TRUE(log.contains("not an integer"));
        EXPECT_EQ(p->GetString("name"), "abc");  // the text stays in place
        // Logged once per value, not once per read.
        EXPECT_EQ(p->GetInt("name", 5), 5);
        EXPECT_EQ(log.count("\"name\""), 1);
        EXPECT_FLOAT_EQ(p->GetFloat("name", 1.5f), 1.5f);

        // Parsed whole: trailing text, spaces, fractions, overflow, empty.
        for (const char* bad : {"42abc", " 42", "42 ", "4.5", "99999999999", "", "+-1", "0x10"}) {
            p->SetString("bad", bad);
            EXPECT_EQ(p->GetInt("bad", -1), -1) << bad;
            EXPECT_EQ(p->GetString("bad"), bad);
        }
        for (const char* bad : {"1.5x", "", "one", " 2"}) {
            p->SetString("badf", bad);
            EXPECT_EQ(p->GetFloat("badf", -1.0f), -1.0f) << bad;
        }
        // A new value that is a number reads again.
        p->SetString("name", "17");
        EXPECT_EQ(p->GetInt("name", 5), 17);
    }
    auto p = openSqlitePrefs(path);
    // The loop above overwrote the same key each time, so the last entry of its list is what the
    // file holds. Its text survives the reopen and still does not read as an integer.
    EXPECT_EQ(p->GetString("bad"), "0x10");
    EXPECT_EQ(p->GetInt("bad", 3), 3);
}

TEST(PrefsTest, OddKeysAndValuesAreBoundNotPasted) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    // Pasted into SQL text, several of these would end the string early or be taken for
    // placeholders. The key with a NUL passes its length, 3 + 1 + 6 = 10 bytes, because building
    // it from the bare literal would stop at \"nul\".
    const std::vector<std::string> keys = {
        "a'; DROP TABLE x;--",
        "'); DROP TABLE prefs;--",
        "\"double\" quotes",
        "",
        "?1",
        ":name @x $y %",
        "tab\tnew\nline",
        std::string("nul\0inside", 10),
        "ключ 钥匙 🎲",
        std::string(200, 'k'),
    };
    auto valueFor = [](std::size_t i) {
        // The index comes after the NUL byte, so a store that cut values at the NUL would return a
        // shorter string and fail the comparison. The NUL is built as its own one-character string
        // because a literal would end there.
        return std::string("v'\"; DELETE FROM prefs;--") + std::string(1, '\0') + std::to_string(i);
    };
    LogCapture log;
    {
        auto p = openSqlitePrefs(path);
        for (std::size_t i = 0; i < keys.size(); ++i) p->SetString(keys[i], valueFor(i));
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(p->GetString(keys[i]), valueFor(i)) << i;
        // "nul" is a different key from "nul\0inside".
        EXPECT_FALSE(p->HasKey("nul"));
    }
    {
        auto p = openSqlitePrefs(path);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_TRUE(p->HasKey(keys[i])) << i;
            EXPECT_EQ(p->GetString(keys[i]), valueFor(i)) << i;
        }
        p->DeleteKey(keys[0]);
    }
    Raw raw(path);
    // Ten keys went in and one was deleted, so nine rows must be left. A lower count would mean
    // that keys had merged or that some text had run as SQL.
    EXPECT_EQ(raw.one("SELECT count(*) FROM prefs"), std::to_string(keys.size() - 1));
    EXPECT_EQ(raw.one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(log.errors(), 0);
}

TEST(PrefsTest, ValueSizeLimit) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    LogCapture log;
    // 1 << 20 is 1,048,576 bytes, the largest value accepted: this length is stored, and one byte
    // more is refused.
    const std::string atLimit(1 << 20, 'a');
    {
        auto p = openSqlitePrefs(path);
        p->SetString("big", "old");
        p->SetString("big", std::string((1 << 20) + 1, 'b'));
        // A refused write leaves the earlier value in place and logs one error. It does not count
        // as a storage failure, so the store stays persistent.
        EXPECT_EQ(p->GetString("big"), "old");
        EXPECT_EQ(log.errors(), 1);
        EXPECT_TRUE(log.contains("over the limit"));
        EXPECT_TRUE(log.contains("\"big\""));
        p->SetString("fits", atLimit);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of a mebibyte
        // each.
        EXPECT_TRUE(p->GetString("fits") == atLimit);
        EXPECT_TRUE(p->persistent());
    }
    auto p = openSqlitePrefs(path);
    EXPECT_EQ(p->GetString("big"), "old");
    EXPECT_TRUE(p->GetString("fits") == atLimit);
    EXPECT_EQ(log.errors(), 1);

    auto m = makeMemoryPrefs();
    // The memory store applies the same limit, so a value that works there is not refused later by
    // the file store.
    m->SetString("big", std::string((1 << 20) + 1, 'b'));
    EXPECT_FALSE(m->HasKey("big"));
}

TEST(PrefsTest, CheckpointsOnlyInIdle) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    auto p = openSqlitePrefs(path);
    p->SetInt("warm", 1);
    p->Save();
    p->idle();  // folds the table's creation into the file
    p->waitIdle();
    auto dbSize = [&] { return fs::file_size(path); };
    const auto before = dbSize();
    // More frames than SQLite's automatic checkpoint (1000) would allow.
    const std::string filler(3000, 'x');
    for (int i = 0; i < 1500; ++i) p->SetString(key("k", i % 300), filler + std::to_string(i));
    EXPECT_EQ(dbSize(), before) << "a write paid for a checkpoint";
    EXPECT_GT(fs::file_size(path + "-wal"), 1000u * 4096u);
    const auto checkpointed = std::chrono::steady_clock::now();
    p->idle();  // the WAL is large: checkpoint
    p->waitIdle();
    EXPECT_GT(dbSize(), before + 300u * 3000u);

    // A small WAL waits for Save(), and a Save() right after a checkpoint
    // waits a second (a game saving after every change must not fsync in
    // every idle()).
    const auto after = dbSize();
    for (int i = 0; i < 20; ++i) p->SetString(key("new", i), filler);
    p->idle();
    p->waitIdle();
    EXPECT_EQ(dbSize(), after);
    p->Save();
    EXPECT_EQ(dbSize(), after);  // Save() only asks
    p->idle();
    p->waitIdle();
    // A busy machine may take longer than the spacing to get here.
    if (std::chrono::steady_clock::now() - checkpointed < std::chrono::milliseconds(900)) {
        EXPECT_EQ(dbSize(), after) << "too soon after the last checkpoint";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    p->idle();
    p->waitIdle();
    EXPECT_GT(dbSize(), after);
    EXPECT_TRUE(p->persistent());
}

// ------------------------------------------------------- a damaged store

void expectMovedAside(const TempDir& dir, const std::string& path, const std::string& contents,
                      const std::string& walContents, const LogCapture& log) {
    // Needs a log that has seen this one open and no other error. A failed ASSERT in here returns
    // from this helper and not from the test that called it.
    EXPECT_EQ(log.errors(), 1);
    ASSERT_TRUE(log.contains(path)) << "the error line names the file";
    EXPECT_TRUE(log.contains("moved it aside"));
    auto moved = filesStartingWith(dir.path, "prefs.db.corrupt-");
    std::vector<fs::path> mains;
    // The main file, its -wal and its -shm share the \"corrupt-\" prefix, so the side files are
    // filtered out to leave the one main file.
    for (auto& m : moved)
        if (m.extension() != ".db-wal" && m.string().find("-wal") == std::string::npos &&
            m.string().find("-shm") == std::string::npos)
            mains.push_back(m);
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_TRUE(readAll(mains[0].string()) == contents) << "the moved file keeps its contents";
    EXPECT_TRUE(log.contains(mains[0].string()));
    // An empty walContents means that the WAL is not checked, not that none may exist.
    if (!walContents.empty()) {
        ASSERT_TRUE(fs::exists(mains[0].string() + "-wal"));
        EXPECT_TRUE(readAll(mains[0].string() + "-wal") == walContents);
    }
}

TEST(PrefsTest, NonDatabaseFileIsMovedAside) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    std::string junk;
    for (int i = 0; i < 200; ++i) junk += "this is not a database, it is a shopping list\n";
    writeAll(path, junk);
    // The side files are junk too. They have to move along with the main file, because a stale WAL
    // left at the old name would sit beside the fresh database.
    writeAll(path + "-wal", "not a wal either");
    writeAll(path + "-shm", "nor a shm");
    LogCapture log;
    {
        auto p = openSqlitePrefs(path);
        EXPECT_TRUE(p->persistent()) << "a fresh store is used";
        EXPECT_FALSE(p->HasKey("anything"));
        p->SetInt("fresh", 1);
    }
    expectMovedAside(dir, path, junk, "not a wal either", log);
    auto moved = filesStartingWith(dir.path, "prefs.db.corrupt-");
    EXPECT_EQ(moved.size(), 3u);  // the file, its -wal and its -shm
    auto p = openSqlitePrefs(path);
    EXPECT_EQ(p->GetInt("fresh"), 1);
    // Still one error after the second open: the replacement is a valid store and is not moved
    // aside in its turn.
    EXPECT_EQ(log.errors(), 1);
}

TEST(PrefsTest, EmptyFileBesideAWalIsMovedAside) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    writeAll(path, "");
    // An empty main file is fine by itself, as the next test shows. With a non-empty WAL beside it
    // the pair counts as damaged, and the WAL's 8192 bytes must survive the move.
    std::string wal(8192, 'w');
    writeAll(path + "-wal", wal);
    LogCapture log;
    auto p = openSqlitePrefs(path);
    EXPECT_TRUE(p->persistent());
    expectMovedAside(dir, path, "", wal, log);
}

TEST(PrefsTest, EmptyFileIsAnEmptyStore) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    writeAll(path, "");
    LogCapture log;
    auto p = openSqlitePrefs(path);
    EXPECT_TRUE(p->persistent());
    p->SetInt("k", 1);
    EXPECT_EQ(log.errors(), 0);
}

// Builds a store of 400 values of 700 bytes, about 280,000 bytes. The inner block closes it first,
// so the file is read when the store no longer has it open.
std::string makeRealStore(const std::string& path) {
    {
        auto p = openSqlitePrefs(path);
        for (int i = 0; i < 400; ++i) p->SetString(key("key", i), std::string(700, char('a' + i % 26)));
    }
    return readAll(path);
}

TEST(PrefsTest, TruncatedFileIsMovedAside) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    std::string full = makeRealStore(path);
    ASSERT_GT(full.size(), 100000u);
    // The first page, with the database header, is still whole, so the file looks like SQLite at
    // its start although the pages after the cut are gone.
    std::string half = full.substr(0, full.size() / 2);
    writeAll(path, half);
    LogCapture log;
    auto p = openSqlitePrefs(path);
    EXPECT_TRUE(p->persistent());
    EXPECT_FALSE(p->HasKey("key1"));
    expectMovedAside(dir, path, half, "", log);
}

TEST(PrefsTest, DamagedPagesAreMovedAside) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    std::string data = makeRealStore(path);
    std::mt19937 rng(7);
    // Overwrites bytes 81,920 to 94,207, three pages of 4096 bytes in the middle. The header stays
    // intact, so a look at the start of the file would not find the damage. The fixed seed makes
    // the same damage on each run.
    for (std::size_t i = 20 * 4096; i < 23 * 4096; ++i) data[i] = char(rng());
    writeAll(path, data);
    LogCapture log;
    auto p = openSqlitePrefs(path);
    EXPECT_TRUE(p->persistent());
    expectMovedAside(dir, path, data, "", log);
}

TEST(PrefsTest, ForeignDatabaseIsMovedAside) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    {
        // SQLITE_OPEN_CREATE is needed because Raw does not create files by default. The result is
        // a sound database with a table of the expected name but the wrong columns, so an
        // integrity check alone would accept it.
        Raw raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        raw.rows("CREATE TABLE prefs(a INTEGER, b BLOB)");
        raw.rows("INSERT INTO prefs VALUES(1, x'00')");
    }
    // Taken before the store opens the file, so the moved copy can be compared byte for byte with
    // what was there.
    std::string contents = readAll(path);
    LogCapture log;
    auto p = openSqlitePrefs(path);
    EXPECT_TRUE(p->persistent());
    p->SetString("k", "v");
    EXPECT_EQ(p->GetString("k"), "v");
    expectMovedAside(dir, path, contents, "", log);
}

// ------------------------------------------------ nowhere to write

void expectMemoryOnly(Prefs& p, const LogCapture& log, const std::string& path) {
    // Expects the log to hold the one error from opening, so each case passes a capture of its
    // own. The writes below must work from memory and add no further error.
    EXPECT_FALSE(p.persistent());
    EXPECT_EQ(log.errors(), 1);
    EXPECT_EQ(log.count("not being saved"), 1);
    EXPECT_TRUE(log.contains(path));
    // The game goes on with its values in memory.
    for (int i = 0; i < 50; ++i) p.SetInt("coins", i);
    EXPECT_EQ(p.GetInt("coins"), 49);
    p.SetString("name", "x");
    EXPECT_EQ(p.GetString("name"), "x");
    p.DeleteKey("name");
    EXPECT_FALSE(p.HasKey("name"));
    p.Save();
    p.idle();
    EXPECT_EQ(log.errors(), 1) << "one line, not one per write";
}

TEST(PrefsTest, PathBelowARegularFileKeepsValuesInMemory) {
    TempDir dir;
    // A regular file cannot have a directory below it, so creating the path fails even for root,
    // whom permission bits would not stop.
    writeAll(dir.file("plain-file"), "x");
    std::string path = dir.file("plain-file/data/prefs.db");
    LogCapture log;
    auto p = openSqlitePrefs(path);
    expectMemoryOnly(*p, log, path);
}

TEST(PrefsTest, ReadOnlyMountKeepsValuesInMemory) {
    TempDir dir;
    TmpfsMount m(dir.path / "ro", "size=1m");
    if (!m.ok) GTEST_SKIP() << "cannot mount a tmpfs here: " << m.why;
    std::string path = (m.dir / "prefs.db").string();
    {
        auto p = openSqlitePrefs(path);
        ASSERT_TRUE(p->persistent());
        p->SetString("name", "saved before");
    }
    // The block above has closed the store, since an open writable file would make this remount
    // fail.
    if (!m.remountReadOnly()) GTEST_SKIP() << "cannot remount read-only: " << std::strerror(errno);
    {
        LogCapture log;
        auto p = openSqlitePrefs(path);
        EXPECT_EQ(p->GetString("name"), "saved before") << "what is there is still read";
        expectMemoryOnly(*p, log, path);
    }
    {
        LogCapture log;
        // This folder does not exist and cannot be created on a read-only mount, so here there are
        // no stored values to read, unlike in the case before.
        std::string fresh = (m.dir / "new" / "prefs.db").string();
        auto p = openSqlitePrefs(fresh);
        expectMemoryOnly(*p, log, fresh);
    }
}

TEST(PrefsTest, FullDiskKeepsValuesInMemory) {
    TempDir dir;
    TmpfsMount m(dir.path / "tiny", "size=64k");
    if (!m.ok) GTEST_SKIP() << "cannot mount a tmpfs here: " << m.why;
    std::string path = (m.dir / "prefs.db").string();
    LogCapture log;
    std::vector<std::string> values;
    {
        auto p = openSqlitePrefs(path);
        ASSERT_TRUE(p->persistent());
        int i = 0;
        // Values of 5000 bytes fill 64 KiB after about a dozen writes. The bound of 200 ends the
        // loop if the store does not notice the full disk.
        for (; i < 200 && p->persistent(); ++i) {
            // Recorded before the write, so the value whose write fails is in the list and gets
            // checked too.
            values.push_back(std::string(5000, char('a' + i % 26)) + std::to_string(i));
            p->SetString(key("k", i), values.back());
        }
        EXPECT_FALSE(p->persistent()) << "64 KiB should have filled up";
        EXPECT_EQ(log.errors(), 1);
        EXPECT_EQ(log.count("not being saved"), 1);
        EXPECT_TRUE(log.contains(path));
        EXPECT_TRUE(log.contains("full")) << log.entries().back().message;
        // Every value, the one whose write failed included, is in memory.
        for (std::size_t k = 0; k < values.size(); ++k) EXPECT_TRUE(p->GetString(key("k", k)) == values[k]) << k;
        for (int j = 0; j < 20; ++j) p->SetString(key("more", j), std::string(5000, 'z'));
        EXPECT_EQ(p->GetString("more19"), std::string(5000, 'z'));
        p->idle();
        EXPECT_EQ(log.errors(), 1);
    }
    // What was committed before the disk filled up is intact.
    Raw raw(path, SQLITE_OPEN_READWRITE, true);
    EXPECT_EQ(raw.one("PRAGMA integrity_check"), "ok");
    // \"k0\" was written first, well before the space ran out, so its commit must have survived
    // the later failure.
    EXPECT_TRUE(raw.one("SELECT value FROM prefs WHERE key = 'k0'") == values[0]);
}

TEST(PrefsTest, AStoreThatCannotBeWrittenIsStillReadWithItsWal) {
    TempDir dir;
    TmpfsMount m(dir.path / "tiny", "size=256k");
    if (!m.ok) GTEST_SKIP() << "cannot mount a tmpfs here: " << m.why;
    // Each row blocks writing, and hands back what unblocks it.
    struct Case { const char* what; std::function<std::function<void()>(const std::string&)> block; const char* name; };
    // Each block runs after a first session has stored COINS and NAME and closed. The last column
    // is the NAME that the blocked store must then read.
    const Case cases[] = {
        {"another copy holds it", [](const std::string& path) {
             // std::function needs a callable that can be copied, and a lambda holding a
             // unique_ptr cannot be. The shared_ptr around it makes the capture copyable, and
             // reset() still closes the store at the chosen moment.
             auto holder = std::make_shared<std::unique_ptr<Prefs>>(openSqlitePrefs(path));
             (*holder)->SetString("NAME", "Player Two");  // in its WAL only
             return std::function<void()>([holder] { holder->reset(); });
         }, "Player Two"},
        {"the disk is full at start", [&](const std::string&) {
             const std::string filler = (m.dir / "filler").string();
             writeAll(filler, std::string(300 * 1024, 'f'));  // more than is left: fills it
             return std::function<void()>([filler] { fs::remove(filler); });
         }, "Player One"},
        {"the folder is read-only", [&](const std::string&) {
             // An ASSERT or a skip returns without a value and would not compile in this lambda,
             // which must return a function. ADD_FAILURE records the problem and goes on.
             if (!m.remountReadOnly()) ADD_FAILURE() << "cannot remount read-only";
             // MS_REMOUNT without MS_RDONLY makes the mount writable again. Capturing m by
             // reference works because m outlives the table of cases.
             return std::function<void()>([&m] { ::mount("tmpfs", m.dir.c_str(), "tmpfs", MS_REMOUNT, nullptr); });
         }, "Player One"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (m.dir / "prefs.db").string();
        // Each case starts from a new store, so the previous case must have been unblocked by now,
        // or these files could not be removed.
        for (const char* suffix : {"", "-wal"}) fs::remove(path + suffix);
        {
            auto p = openSqlitePrefs(path);
            p->SetInt("COINS", 4321);
            p->SetString("NAME", "Player One");
        }
        auto unblock = c.block(path);
        {
            LogCapture log;
            auto p = openSqlitePrefs(path);
            EXPECT_FALSE(p->persistent());
            // The default of 10000 differs from the stored 4321, so a store that quietly started
            // empty would be caught here.
            EXPECT_EQ(p->GetInt("COINS", 10000), 4321) << "the stored profile, not a fresh one";
            EXPECT_EQ(p->GetString("NAME"), c.name);
            EXPECT_EQ(log.errors(), 1) << "said once";
            p->SetInt("COINS", 5000);
            EXPECT_EQ(p->GetInt("COINS"), 5000);
        }
        unblock();
    }
}

TEST(PrefsTest, AfterAFailedWriteTheStoreTriesAgainAndWritesBackWhatChanged) {
    FillingDisk disk;
    if (!disk.m.ok) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.m.why;
    const std::string& path = disk.path;
    LogCapture log;
    auto p = openSqlitePrefs(path);
    p->SetString("gone", "x");
    disk.fill();
    for (int i = 0; i < 40 && p->persistent(); ++i) p->SetString(key("big", i), std::string(4000, 'b'));
    ASSERT_FALSE(p->persistent());
    // Meanwhile, in memory only.
    p->SetInt("COINS", 777);
    p->DeleteKey("gone");
    p->idle();
    EXPECT_FALSE(p->persistent()) << "still full";

    disk.free();
    waitUntilWritable(*p);
    ASSERT_TRUE(p->persistent());
    EXPECT_EQ(log.errors(), 1);
    p->SetString("after", "y");
    p.reset();
    auto again = openSqlitePrefs(path);
    EXPECT_TRUE(again->persistent());
    EXPECT_EQ(again->GetInt("COINS"), 777);
    EXPECT_FALSE(again->HasKey("gone"));
    EXPECT_EQ(again->GetString("after"), "y");
    EXPECT_EQ(again->GetString("big0"), std::string(4000, 'b'));
}

TEST(PrefsTest, AFolderWhereTheFileShouldBeIsMovedAside) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    // A directory with a file in it stands at the store's path. It must be renamed as a whole, so
    // the note inside has to turn up under the new name.
    fs::create_directories(path + "/inside");
    writeAll(path + "/inside/note", "kept");
    LogCapture log;
    auto p = openSqlitePrefs(path);
    EXPECT_TRUE(p->persistent());
    p->SetString("k", "v");
    auto moved = filesStartingWith(dir.path, "prefs.db.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readAll((moved[0] / "inside" / "note").string()), "kept");
    EXPECT_TRUE(log.contains("moved it aside"));
}

TEST(PrefsTest, TheCheckpointRunsBesideTheGame) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    auto p = openSqlitePrefs(path);
    const std::string filler(3000, 'x');
    // The same load as in CheckpointsOnlyInIdle, enough for idle() to start a checkpoint without a
    // Save().
    for (int i = 0; i < 1500; ++i) p->SetString(key("k", i % 300), filler + std::to_string(i));
    const auto before = fs::file_size(path);
    p->idle();  // starts the checkpoint
    // The game goes on setting values while it runs; none is lost.
    for (int i = 0; i < 200; ++i) p->SetString(key("during", i), std::to_string(i));
    p->waitIdle();
    EXPECT_GT(fs::file_size(path), before);
    p.reset();
    auto again = openSqlitePrefs(path);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(again->GetString(key("during", i)), std::to_string(i));
    // \"k299\" is written at i = 299, 599, 899, 1199 and 1499, so the last of these is the value
    // to expect.
    EXPECT_EQ(again->GetString("k299"), filler + "1499");
}

// ------------------------------------------------------ a second copy

TEST(PrefsTest, SecondOpenInTheSameProcessDoesNotWrite) {
    // A process's own POSIX record locks do not conflict with each other, which makes two opens in
    // one process a different case from the two processes tested below.
    TempDir dir;
    std::string path = dir.file("prefs.db");
    LogCapture log;
    auto first = openSqlitePrefs(path);
    first->SetString("who", "first");
    ASSERT_EQ(log.errors(), 0);
    {
        auto second = openSqlitePrefs(path);
        EXPECT_FALSE(second->persistent());
        EXPECT_EQ(log.errors(), 1);
        EXPECT_TRUE(log.contains("another copy of the game is using " + path));
        EXPECT_TRUE(log.contains("progress will not be saved by this copy"));
        // These writes stay in the second store's memory. After both are closed the file must hold
        // the first store's \"who\" and no \"only-second\".
        second->SetString("who", "second");
        second->SetInt("only-second", 1);
        EXPECT_EQ(second->GetString("who"), "second");
    }
    first->SetInt("still", 2);
    EXPECT_TRUE(first->persistent());
    first.reset();
    auto again = openSqlitePrefs(path);
    EXPECT_TRUE(again->persistent());
    EXPECT_EQ(again->GetString("who"), "first");
    EXPECT_EQ(again->GetInt("still"), 2);
    EXPECT_FALSE(again->HasKey("only-second"));
    EXPECT_EQ(log.errors(), 1);
}

// A running prefs_child; stdout is read line by line, stdin closed to end it.
struct Child {
    pid_t pid = -1;
    int out = -1, in = -1, err = -1;
    std::string buffer, errText;

    // Starts the helper with three pipes for its stdin, stdout and stderr. A null mode leaves out
    // the last argument, which is how killRounds gets a child that writes.
    Child(const std::string& store, const char* mode) {
        int o[2], i[2], e[2];
        if (pipe(o) || pipe(i) || pipe(e)) throw std::runtime_error("pipe");
        pid = fork();
        if (pid == 0) {
            // The kernel kills the child when its parent dies, so an aborted test leaves no
            // process behind that still holds the store.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(o[1], 1);
            dup2(i[0], 0);
            dup2(e[1], 2);
            // dup2 has made the copies the child needs. If it also kept the write end of its own
            // stdin, it would not see end of file when the parent closes that pipe.
            for (int fd : {o[0], o[1], i[0], i[1], e[0], e[1]}) close(fd);
            if (mode)
                execl(kChild, "prefs_child", store.c_str(), mode, static_cast<char*>(nullptr));
            else
                execl(kChild, "prefs_child", store.c_str(), static_cast<char*>(nullptr));
            // Reached when execl fails. _exit skips the exit handlers and buffered output that the
            // fork copied from the test process.
            _exit(127);
        }
        // The parent must drop the child's ends of the pipes, or its own copy of the stdout write
        // end would keep read() from ever reporting end of file.
        close(o[1]);
        close(i[0]);
        close(e[1]);
        out = o[0];
        in = i[1];
        err = e[0];
        // With non-blocking reads, pump() can read until a pipe is empty and then return instead
        // of hanging.
        fcntl(out, F_SETFL, O_NONBLOCK);
        fcntl(err, F_SETFL, O_NONBLOCK);
    }
    // Reads what is there, waiting up to `ms`; false at end of file.
    bool pump(int ms) {
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        poll(fds, 2, ms);
        bool open = true;
        char buf[4096];
        for (;;) {
            ssize_t n = read(out, buf, sizeof buf);
            if (n > 0) {
                buffer.append(buf, std::size_t(n));
                continue;
            }
            // Zero bytes means that the child's stdout is closed. A negative result, such as
            // nothing to read yet, also ends the loop but leaves open true.
            if (n == 0) open = false;
            break;
        }
        // stderr is drained as well, so a child with much to log does not stall on a full pipe,
        // and its text is at hand for failure messages. Its end of file does not affect the
        // result.
        for (;;) {
            ssize_t n = read(err, buf, sizeof buf);
            if (n > 0) {
                errText.append(buf, std::size_t(n));
                continue;
            }
            break;
        }
        return open;
    }
    std::string readLine(int timeoutMs) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto nl = buffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            // Waits in slices of 10 ms until a whole line has arrived. The marker returned on
            // failure matches no line the tests expect, so the comparison in the caller fails and
            // prints it.
            if (std::chrono::steady_clock::now() > until || !pump(10)) return "<timeout or eof>";
        }
    }
    // Closes the child's stdin, which tells it to end, waits for it, then reads what is left in
    // the pipes. Returns the raw wait status: 0 for a normal exit with code 0, or one that carries
    // the signal that killed it.
    int finish() {
        if (in >= 0) close(in);
        in = -1;
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        // Cleared once the child is reaped, so the destructor cannot signal a process that has
        // since been given the same number.
        pid = -1;
        while (pump(0)) {
        }
        return status;
    }
    ~Child() {
        // Still set when the test left before calling finish(), for example through a failed
        // ASSERT. The child is killed first, because waiting for one that does not end would hang.
        if (pid > 0) {
            kill(pid, SIGKILL);
            finish();
        }
        for (int fd : {out, in, err})
            if (fd >= 0) close(fd);
    }
};

TEST(PrefsTest, SecondProcessIsToldAndDoesNotWrite) {
    ASSERT_TRUE(fs::exists(kChild)) << kChild;
    TempDir dir;
    std::string path = dir.file("prefs.db");
    {
        // The game holds the store; a second copy starts.
        auto mine = openSqlitePrefs(path);
        mine->SetString("who", "first");
        Child c(path, "hold");
        EXPECT_EQ(c.readLine(5000), "ready persistent=0");
        c.finish();
        // finish() has read stderr to the end by now, so the child's message is complete.
        EXPECT_NE(c.errText.find("another copy of the game is using " + path), std::string::npos) << c.errText;
        EXPECT_TRUE(mine->persistent());
        mine->SetString("who", "still first");
    }
    {
        // Another copy holds the store; this one starts.
        Child c(path, "hold");
        ASSERT_EQ(c.readLine(5000), "ready persistent=1") << c.errText;
        LogCapture log;
        auto p = openSqlitePrefs(path);
        EXPECT_FALSE(p->persistent());
        EXPECT_TRUE(log.contains("another copy of the game is using " + path));
        EXPECT_EQ(log.errors(), 1);
        p->SetString("who", "second");
        EXPECT_EQ(p->GetString("who"), "second");
        // Closes this copy while the child still holds the store, so giving it up must not disturb
        // the child, which then has to exit with status 0.
        p.reset();
        EXPECT_EQ(c.finish(), 0);
    }
    auto p = openSqlitePrefs(path);
    EXPECT_TRUE(p->persistent());
    EXPECT_EQ(p->GetString("who"), "still first");
}

// ------------------------------------------------------------ kill -9

long long number(const std::string& s) {
    // Accepts a string when the whole of it is a number: \"12\" gives 12, while \"12x\" and the
    // empty string give -1. Callers therefore test for a result of at least 0.
    long long v = -1;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : -1;
}

// Kills a writing prefs_child at random moments and checks after each kill
// that the store is intact and holds the last value the child reported, or
// the one after it (committed, killed before it could print).
void killRounds(int rounds, unsigned seed) {
    ASSERT_TRUE(fs::exists(kChild)) << kChild;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TempDir dir;
    // One store serves all rounds and is not reset, so the counter carries on from round to round
    // and a value lost in one kill shows up in that round's check.
    std::string path = dir.file("prefs.db");
    std::string check = dir.file("check.db");
    long long stored = 0;  // the counter found after the previous kill
    int killed = 0, withOutput = 0, onePast = 0;
    long long startupUs = 5000;  // the longest fork-to-open seen
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        using Clock = std::chrono::steady_clock;
        // Keeps reading the child's output while waiting, or a full pipe would block the child and
        // stop its writes. poll() counts in whole milliseconds, so the last part of the wait
        // yields in a loop.
        auto waitUntil = [](Child& c, Clock::time_point t) {
            while (Clock::now() < t) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
                if (left.count() >= 1)
                    c.pump(int(left.count()));
                else
                    std::this_thread::yield();
            }
        };
        auto forked = Clock::now();
        Child c(path, nullptr);
        // About one round in five kills during start-up. Adding 1 to startupUs makes the longest
        // time seen so far a possible delay too.
        if (rng() % 5 == 0) {
            // During start-up and open: a moment before the child has opened
            // the store (as long as that took so far; slower in sanitizer builds).
            waitUntil(c, forked + std::chrono::microseconds(rng() % std::uint32_t(startupUs + 1)));
        } else {
            // While writing: up to 30 ms after the store was opened.
            auto deadline = Clock::now() + std::chrono::seconds(10);
            while (c.buffer.find('\n') == std::string::npos && Clock::now() < deadline && c.pump(5)) {
            }
            ASSERT_EQ(c.buffer.rfind("start ", 0), 0u) << "the child did not start: " << c.errText;
            auto opened = Clock::now();
            startupUs = std::max<long long>(
                startupUs, std::chrono::duration_cast<std::chrono::microseconds>(opened - forked).count());
            waitUntil(c, opened + std::chrono::microseconds(rng() % 30000));
        }
        // SIGKILL cannot be caught, so the child gets no chance to close the store and the files
        // stay as its last write left them.
        kill(c.pid, SIGKILL);
        // Also collects lines the child printed just before it died. Without them a reported value
        // could be missed and the check on the counter would be wrong.
        int status = c.finish();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own: " << status << "\n" << c.errText;
        ++killed;

        // A child killed before it reports anything must leave the old counter or one above it, so
        // the last known value is the starting point.
        long long last = stored;
        std::istringstream lines(c.buffer);
        std::string line;
        while (std::getline(lines, line)) {
            // getline reaches end of file on a line without a newline. From \"41\\n4\" the 41
            // counts and the lone 4 is dropped, as it may be the first digit of 42.
            if (lines.eof()) break;  // a torn last line (no newline) was not reported
            if (line.rfind("start ", 0) == 0) {
                EXPECT_EQ(number(line.substr(6)), stored) << "the child started from another value";
                continue;
            }
            last = number(line);
            ASSERT_GE(last, 0) << "an odd line from the child: " << line;
            ++withOutput;
        }

        // Check a copy of the files as the kill left them (the real store goes
        // on to the next child unrecovered, so its WAL is replayed by us).
        std::error_code ec;
        // Last round's copies must go first, since an old WAL beside a new database file would not
        // belong to it.
        for (const char* s : {"", "-wal", "-shm"}) fs::remove(check + s, ec);
        if (fs::exists(path)) fs::copy_file(path, check);
        if (fs::exists(path + "-wal")) fs::copy_file(path + "-wal", check + "-wal");
        ASSERT_FALSE(fs::exists(path + "-shm"));
        long long now = 0;
        if (fs::exists(check)) {  // a kill before the open created it: nothing stored
            Raw raw(check);
            ASSERT_EQ(raw.one("PRAGMA integrity_check"), "ok");
            // A kill between creating the file and creating the table leaves a valid database
            // without the table. That counts as nothing stored, so now stays 0.
            bool hasTable = raw.one("SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'") == "1";
            auto v = hasTable ? raw.rows("SELECT value FROM prefs WHERE key = 'counter'")
                              : std::vector<std::string>{};
            if (!v.empty()) now = number(v[0]);
            ASSERT_GE(now, 0) << "an odd stored counter: " << v[0];
            auto pad = hasTable ? raw.rows("SELECT value FROM prefs WHERE key = 'pad'")
                                : std::vector<std::string>{};
            if (!pad.empty()) {
                const std::string& s = pad[0];
                EXPECT_EQ(s.size() % 3000, 0u);
                // A value is one character repeated, in a length that is a multiple of 3000. A
                // second character in it would mean that parts of two writes had been mixed.
                EXPECT_EQ(s.find_first_not_of(s.empty() ? 'a' : s[0]), std::string::npos) << "a torn value";
            }
        }
        // With 41 as the last value reported, the file may hold 41 or 42. Finding 40 would mean
        // that a reported write was lost, and 43 that the child went on without reporting 42.
        EXPECT_TRUE(now == last || now == last + 1) << "stored " << now << ", last reported " << last;
        if (now == last + 1) ++onePast;
        stored = now;

        // Now and then reopen through the store itself: its recovery path.
        if (round % 6 == 5) {
            LogCapture log;
            auto p = openSqlitePrefs(path);
            EXPECT_TRUE(p->persistent());
            EXPECT_EQ(p->GetInt("counter"), now);
            EXPECT_EQ(log.errors(), 0);
        }
    }
    std::printf("kills: %d, values reported: %d, stored one past the last reported: %d, counter %lld\n",
                killed, withOutput, onePast, stored);
    EXPECT_EQ(killed, rounds);
    // Guards against a run that proves little: if most children died before writing, the checks
    // above would pass without testing much.
    EXPECT_GT(withOutput, rounds) << "the kills should mostly land while the child writes";
    EXPECT_GT(stored, 0);
}

unsigned seedFor(int shard) {
    // With the variable set, each shard gets its own repeatable seed. If shard 2 fails with seed
    // 102 in its trace, setting the variable to 100 brings back the same random choices, though
    // not the exact timing of the kills.
    if (const char* s = std::getenv("LUDO_PREFS_KILL_SEED")) return unsigned(std::strtoul(s, nullptr, 10)) + shard;
    return std::random_device{}();
}

// 4 × 30 = 120 kills; separate tests so ctest can run them side by side.
TEST(PrefsKillTest, Shard0) { killRounds(30, seedFor(0)); }
TEST(PrefsKillTest, Shard1) { killRounds(30, seedFor(1)); }
TEST(PrefsKillTest, Shard2) { killRounds(30, seedFor(2)); }
TEST(PrefsKillTest, Shard3) { killRounds(30, seedFor(3)); }

}  // namespace
