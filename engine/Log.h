#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
    std::string trace;  // optional: where it happened / the failure's trace
};

// The game's debug log. Lines go to stderr (unless muted) and to every sink.
class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;
    static void info(std::string_view msg, std::string_view trace = {});
    static void warning(std::string_view msg, std::string_view trace = {});
    static void error(std::string_view msg, std::string_view trace = {});
    static void write(LogLevel level, std::string_view msg, std::string_view trace = {});

    static int addSink(Sink s);
    static void removeSink(int id);
    static void setStderr(bool on);
    static bool stderrEnabled();
};

// Collects every log line while alive; tests read it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogEntry>& entries() const { return entries_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    int errors() const;
    void clear() { entries_.clear(); }
private:
    int id_;
    std::vector<LogEntry> entries_;
};

}  // namespace engine
