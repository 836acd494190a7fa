/*
 * Turns each event into one JSON entry and sends it three ways: a readable log line, a capped list
 * in memory and a line in the report file. The public log calls are thin fronts for send(), which
 * stamps the entry, encodes it, records it and then appends it. Stamp, OneLine and AppendJsonLine
 * hold no event logic, so other reporters can use them for their own files.
 */
#include "services/Analytics.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

// Built on first use, so an event logged during static initialisation still finds a list.
std::vector<Analytics::Record>& records() {
    static std::vector<Analytics::Record> r;
    return r;
}

// The parameter reaches the JSON when it has both a name and a value; otherwise "params" stays an
// empty object.
void send(const std::string& name, const std::string& parameter, std::optional<int> value) {
    nlohmann::ordered_json entry;
    entry["event"] = name;
    entry["params"] = nlohmann::ordered_json::object();
    if (!parameter.empty() && value) entry["params"][parameter] = *value;
    Analytics::Stamp(entry);
    std::string line = Analytics::OneLine(entry);

    if (name == Analytics::kLevelStart && value)
        engine::Log::info("Analytics level start: " + parameter + " = " + std::to_string(*value));
    else if (!parameter.empty() && value)
        engine::Log::info("Analytics event: " + name + " (" + parameter + " = " + std::to_string(*value) + ")");
    else
        engine::Log::info("Analytics event: " + name);

    auto& r = records();
    // Event 513 drops the first one, so the list never exceeds kRecordedKept.
    if (r.size() >= Analytics::kRecordedKept) r.erase(r.begin());
    r.push_back({name, parameter, value, line});
    // Comes after the record is stored and its result is ignored: a failed write doesn't lose the
    // event for recorded().
    Analytics::AppendJsonLine(Analytics::kFileName, entry);
}

}  // namespace

void Analytics::LogEvent(const std::string& name) { send(name, "", std::nullopt); }

void Analytics::LogEvent(const std::string& name, const std::string& parameter, int value) {
    send(name, parameter, value);
}

void Analytics::LogLevelStart(const std::string& parameter, int value) { send(kLevelStart, parameter, value); }

const std::vector<Analytics::Record>& Analytics::recorded() { return records(); }

void Analytics::clearRecorded() { records().clear(); }

// Indent -1 puts everything on one line, and line breaks inside strings are escaped, so one entry
// is one line of the file.
std::string Analytics::OneLine(const nlohmann::ordered_json& entry) {
    return entry.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Analytics::Stamp(nlohmann::ordered_json& entry) {
    if (!engine::Engine::exists()) {
        entry["frame"] = 0;
        entry["time"] = 0.0;
        return;
    }
    const engine::Time& t = engine::Engine::get().time;
    entry["frame"] = t.frameCount;
    entry["time"] = t.realtimeSinceStartup;
}

bool Analytics::AppendJsonLine(const std::string& fileName, const nlohmann::ordered_json& entry) {
    if (!engine::Engine::exists()) return false;
    const std::string& dir = engine::Engine::get().device.dataDir;
    if (dir.empty()) return false;
    const std::string path = (std::filesystem::path(dir) / fileName).string();
    const std::string line = OneLine(entry) + '\n';
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A missing file sets ec, which skips rotation. With 1,048,500 bytes on disk, a 100-byte line
    // would pass 1,048,576 and rotates first; landing exactly on the limit does not.
    if (!ec && size + line.size() > kRotateBytes) {
        std::filesystem::rename(path, path + ".1", ec);  // one old file kept
        if (ec) engine::Log::warning("Cannot rotate " + path + " (" + ec.message() + "); it grows on");
    }
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) out << line;
    // Flushed before the last check, so that a write error held back by the buffer is seen here.
    if (out) out.flush();
    if (out) return true;
    static std::set<std::string> warned;
    // insert() reports true for a new path, which limits the warning to once per file.
    if (warned.insert(path).second)
        engine::Log::warning("Cannot write " + path + "; these reports are kept in memory only");
    return false;
}
