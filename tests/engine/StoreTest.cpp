// What every build's store keeps, whatever holds it (the SQLite file on the
// desktop, IndexedDB in the browser; under Node a map for the process):
// values under the same keys and texts, commits whole or not at all, and a
// copy kept before the store is erased.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
struct StoreTest : testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ludo-store-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        setCommitHook(nullptr);
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(StoreTest, ValuesComeBackUnderTheSameKeysAndTexts) {
    {
        auto p = openStore(dir.string());
        p->SetInt("COINS", 42);
        p->SetFloat("VOLUME", 0.1f);
        p->SetString("NAME", "Guest_123456");
        p->SetString("__proto__", "a key like any other");
        p->SetString("GONE", "x");
        p->DeleteKey("GONE");
    }
    auto p = openStore(dir.string());
    EXPECT_EQ(p->GetString("COINS"), "42");
    EXPECT_EQ(p->GetString("VOLUME"), "0.1");
    EXPECT_FLOAT_EQ(p->GetFloat("VOLUME"), 0.1f);
    EXPECT_EQ(p->GetString("NAME"), "Guest_123456");
    EXPECT_EQ(p->GetString("__proto__"), "a key like any other");
    EXPECT_FALSE(p->HasKey("GONE"));
}

TEST_F(StoreTest, ATransactIsOneCommitAndAFailedOneLeavesNothing) {
    std::vector<uint64_t> commits;
    {
        auto p = openStore(dir.string());
        p->SetInt("COINS", 1000);
        setCommitHook([&](uint64_t n) { commits.push_back(n); });
        EXPECT_TRUE(p->Transact([&] {
            p->SetInt("COINS", p->GetInt("COINS") - 300);
            p->Transact([&] { p->SetInt("SPINS", 1); });  // joins the outer one
            EXPECT_EQ(p->GetInt("COINS"), 700) << "reads inside see the writes so far";
        }));
        EXPECT_EQ(commits.size(), 1u) << "three writes, one commit";
        EXPECT_THROW(p->Transact([&] {
            p->SetInt("COINS", 0);
            p->DeleteKey("SPINS");
            throw std::runtime_error("the purchase failed half way");
        }), std::runtime_error);
        EXPECT_EQ(p->GetInt("COINS"), 700);
        EXPECT_EQ(p->GetInt("SPINS"), 1);
        EXPECT_EQ(commits.size(), 1u) << "nothing of the failed one was written";
    }
    auto p = openStore(dir.string());
    EXPECT_EQ(p->GetInt("COINS"), 700);
    EXPECT_EQ(p->GetInt("SPINS"), 1);
}

TEST_F(StoreTest, EverythingDeletedAndOneValueSetInOneCommit) {
    {
        auto p = openStore(dir.string());
        p->SetInt("A", 1);
        p->SetInt("B", 2);
        p->Transact([&] {
            p->DeleteAll();
            p->SetInt("C", 3);
        });
    }
    auto p = openStore(dir.string());
    EXPECT_FALSE(p->HasKey("A"));
    EXPECT_FALSE(p->HasKey("B"));
    EXPECT_EQ(p->GetInt("C"), 3);
}

// Before a logout erases the store, a copy of every value is kept beside it
// (a file on the desktop, a record of the page's in the browser), under a
// name of its own each time, and opens as a store of its own.
TEST_F(StoreTest, AKeptCopyHoldsEveryValueAndStaysWhenTheStoreIsErased) {
    LogCapture log;
    std::string first, second, inside;
    {
        auto p = openStore(dir.string());
        p->SetInt("COINS", 125000);
        p->SetString("PLAYER_NAME", "Ömer");
        ASSERT_TRUE(p->keepCopy("logout", first));
        EXPECT_EQ(fs::path(first).parent_path(), dir);
        EXPECT_EQ(fs::path(first).filename().string().rfind("prefs.db.logout-", 0), 0u) << first;
        ASSERT_TRUE(p->keepCopy("logout", second));  // the same second: another name
        EXPECT_NE(first, second);
        // Made while a Transact is under way: what was committed before it.
        p->Transact([&] {
            p->SetInt("COINS", 1);
            EXPECT_TRUE(p->keepCopy("logout", inside));
        });
        p->DeleteAll();
    }
    for (const std::string& copy : {first, second, inside}) {
        SCOPED_TRACE(copy);
        auto kept = openSqlitePrefs(copy);
        EXPECT_EQ(kept->GetInt("COINS"), 125000);
        EXPECT_EQ(kept->GetString("PLAYER_NAME"), "Ömer");
    }
    EXPECT_FALSE(openStore(dir.string())->HasKey("COINS"));
    EXPECT_EQ(log.errors(), 0);

    // Memory only: nothing to copy, nothing refused.
    std::string where = "x";
    EXPECT_TRUE(makeMemoryPrefs()->keepCopy("logout", where));
    EXPECT_EQ(where, "");
}
