#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

// The game's remote configuration (the ad caps). Values come from the
// defaults table, overridden by the "remote_config.json" the game ships with
// its data (data/remote_config.json), overridden in turn by the optional file
// of that name in the data directory: each a JSON object of key -> number
// (true/false and numeric text are read as numbers too). A fetch reads the file and answers on the
// main thread a moment later; Activate() makes the fetched values current.
//
// A missing file is a successful fetch with nothing in it. A file that is not
// a JSON object is a failed fetch (logged), and the current values stay.
class RemoteConfig {
public:
    enum class FetchStatus { Success, Failure };
    static constexpr const char* kFileName = "remote_config.json";

    RemoteConfig();
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // Where the file is looked for; "" = the device's data directory.
    std::string dataDir;
    // The shipped file; "" = none (tests that force every value).
    std::string shippedFile = ShippedFile();
    static std::string ShippedFile();
    // Real seconds between a fetch and its answer.
    float fetchSeconds = 0;  // the values are on the device: they come the next frame

    void SetDefaults(std::map<std::string, double> defaults);
    // Reads the file; `done` runs once, at a later frame. `cacheExpiration`
    // is accepted for the interface's sake: a local file is never stale.
    void FetchAsync(double cacheExpiration, std::function<void(FetchStatus)> done);
    // Makes the last successful fetch current; false when there was none.
    bool Activate();

    // The current value of `key`: activated, else the default, else 0.
    double GetDouble(const std::string& key) const;
    // The same, cut to a whole number and kept within the int range.
    int GetWhole(const std::string& key) const;
    bool Has(const std::string& key) const;

    std::string filePath() const;

private:
    std::map<std::string, double> defaults_, fetched_, active_;
    bool hasFetched_ = false;
    std::shared_ptr<int> life_;  // answers never outlive the object
    FetchStatus readFile();
    FetchStatus readInto(const std::string& path, std::map<std::string, double>& into) const;
};
