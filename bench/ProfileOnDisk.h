#pragma once
// A new player's profile over the real SQLite store in a scratch directory,
// as a phone keeps it: what the economy benchmarks time their commits on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "table/GameManager.h"

namespace bench {

// The game's data loaded and the profile set up; `ok` is false, and the
// benchmark skipped, when the store does not keep what is written to it.
struct ProfileOnDisk {
    BenchDir dir;
    engine::Engine eng;
    PlayerData* pd = nullptr;
    bool ok = false;

    ProfileOnDisk(benchmark::State& state, const std::string& prefix)
        : dir(std::filesystem::temp_directory_path(), prefix) {
        eng.replacePrefs(engine::openSqlitePrefs((dir.path / "prefs.db").string()));
        if (!eng.prefs().persistent()) {
            state.SkipWithError("the store is not persistent");
            return;
        }
        StaticDataController::Load();
        GameManager::Instance()->resetAllDataOnLogout();
        pd = GameManager::Instance()->PlayerData.get();
        pd->InitialUserData();
        ok = true;
    }
};

}  // namespace bench
