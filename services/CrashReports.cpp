/*
 * Reports a caught failure to the log, a capped list in memory and the report file, leaving time
 * stamps, encoding and file rotation to Analytics.
 */
#include "services/CrashReports.h"

#include "engine/Log.h"
#include "services/Analytics.h"

namespace {

std::vector<CrashReports::Record>& records() {
    static std::vector<CrashReports::Record> r;
    return r;
}

}  // namespace

void CrashReports::ReportNonFatal(const std::string& message, const std::string& trace) {
    nlohmann::ordered_json entry;
    entry["type"] = "non_fatal";
    entry["message"] = message;
    entry["trace"] = trace;
    Analytics::Stamp(entry);
    engine::Log::info("Crash report (non-fatal): " + message, trace);
    auto& r = records();
    if (r.size() >= kRecordedKept) r.erase(r.begin());
    r.push_back({message, trace, Analytics::OneLine(entry)});
    // The record is already in memory here, so a failed write still leaves it in recorded().
    Analytics::AppendJsonLine(kFileName, entry);
}

const std::vector<CrashReports::Record>& CrashReports::recorded() { return records(); }

void CrashReports::clearRecorded() { records().clear(); }
