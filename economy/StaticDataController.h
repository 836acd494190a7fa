#pragma once
#include <memory>
#include <string>

#include "economy/Config.h"

// Holder of the configuration asset for the whole run. The first call of
// Instance() loads data/config.json (or the built-in catalogue when the file
// cannot be used); the start scene may also create the holder itself, and a
// newer holder replaces the older one.
class StaticDataController {
public:
    Config mConfig;

    explicit StaticDataController(Config config) : mConfig(std::move(config)) {}

    static StaticDataController* Instance();
    // A new holder with the asset read from `path` (default: the data file),
    // replacing the current one.
    static StaticDataController* Load(const std::string& path = {});
    // Replaces the holder with one for the given configuration (tests).
    static StaticDataController* Create(Config config);

    // Where the game's data files live (GameDataDir, framework/DataDir.h).
    static std::string DataDir();
    static std::string ConfigPath() { return DataDir() + "/config.json"; }

    // Reads a configuration asset. On a missing or malformed file the
    // built-in catalogue is returned and the cause logged; a member that is
    // missing or of the wrong kind keeps the built-in value for that member.
    static Config ReadConfig(const std::string& path);
    static Config ParseConfig(const std::string& jsonText, const std::string& origin);

private:
    static std::unique_ptr<StaticDataController>& holder();
};
