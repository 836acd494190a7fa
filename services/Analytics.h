#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The game's analytics: named events with an optional integer parameter.
// Each event is one log line and one JSON line appended to "analytics.jsonl"
// in the data directory (kept in memory only when there is none, as in
// tests):
//   {"event":"Match_Won","params":{},"frame":812,"time":93.5}
// "time" is real seconds since launch, "frame" the frame count.
class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    // The standard event for a level (here: a game) starting.
    static constexpr const char* kLevelStart = "level_start";
    static constexpr size_t kRecordedKept = 512;

    struct Record {
        std::string name;
        std::string parameter;     // "" when the event has none
        std::optional<int> value;
        std::string line;          // the JSON line written
    };

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameter, int value);
    // The level-start event with one parameter ("MatchStart" = 1).
    static void LogLevelStart(const std::string& parameter, int value);

    // The latest events of this run, oldest first (the last kRecordedKept).
    static const std::vector<Record>& recorded();
    static void clearRecorded();

    // A report file that would grow past this is first renamed to
    // "<name>.1" (replacing the older one there) and started afresh.
    static constexpr std::uintmax_t kRotateBytes = std::uintmax_t(1) << 20;
    // Appends `entry` as one line to `fileName` in the data directory; false
    // when there is no data directory or the file cannot be written (said in
    // the log once per file). Shared with the crash reporter.
    static bool AppendJsonLine(const std::string& fileName, const nlohmann::ordered_json& entry);
    // One line of JSON; text that is not UTF-8 is replaced, never thrown on.
    static std::string OneLine(const nlohmann::ordered_json& entry);
    // "frame" and "time" of the current moment added to `entry`.
    static void Stamp(nlohmann::ordered_json& entry);
};
