#pragma once
#include <string>
#include <vector>

// The crash reporter: non-fatal failures the game has caught and moved on
// from. Each report is one log line and one JSON line appended to
// "crash_reports.jsonl" in the data directory (kept in memory only when there
// is none, as in tests):
//   {"type":"non_fatal","message":"...","trace":"...","frame":812,"time":93.5}
class CrashReports {
public:
    static constexpr const char* kFileName = "crash_reports.jsonl";
    static constexpr size_t kRecordedKept = 256;

    struct Record {
        std::string message;
        std::string trace;
        std::string line;  // the JSON line written
    };

    static void ReportNonFatal(const std::string& message, const std::string& trace = {});

    // The latest reports of this run, oldest first (the last kRecordedKept).
    static const std::vector<Record>& recorded();
    static void clearRecorded();
};
