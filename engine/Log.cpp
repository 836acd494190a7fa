/*
 * Formats each log line to stderr and passes it to the registered sinks. The shorthands and the
 * sink functions all go through one shared state, and LogCapture is itself a sink that stores
 * entries for counting.
 */
#include "engine/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {
struct LogState {
    std::map<int, Log::Sink> sinks;
    int next = 1;
    bool toStderr = true;
};
// Built on first use, so logging works even from the constructors of other static objects.
LogState& state() {
    static LogState s;
    return s;
}
const char* prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}
}  // namespace

void Log::write(LogLevel level, std::string_view msg, std::string_view trace) {
    LogEntry e{level, std::string(msg), std::string(trace)};
    auto& s = state();
    if (s.toStderr) {
        // A string_view need not end in a zero byte, so the length is passed along.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), int(msg.size()), msg.data());
        if (!trace.empty()) std::fprintf(stderr, "  at %.*s\n", int(trace.size()), trace.data());
    }
    // copy: a sink may remove itself
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(e);
}
void Log::info(std::string_view m, std::string_view t) { write(LogLevel::Info, m, t); }
void Log::warning(std::string_view m, std::string_view t) { write(LogLevel::Warning, m, t); }
void Log::error(std::string_view m, std::string_view t) { write(LogLevel::Error, m, t); }
int Log::addSink(Sink sink) {
    auto& s = state();
    s.sinks[s.next] = std::move(sink);
    // Ids count up from 1 and are not reused, so removing an old id cannot hit a newer sink.
    return s.next++;
}
void Log::removeSink(int id) { state().sinks.erase(id); }
void Log::setStderr(bool on) { state().toStderr = on; }
bool Log::stderrEnabled() { return state().toStderr; }

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor has to remove it and the object must
    // stay where it is.
    id_ = Log::addSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::removeSink(id_); }
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
// Counts entries, not occurrences: a line holding the text twice adds 1.
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.message.find(text) != std::string::npos) ++n;
    return n;
}
int LogCapture::errors() const {
    int n = 0;
    for (auto& e : entries_)
        if (e.level == LogLevel::Error) ++n;
    return n;
}

}  // namespace engine
