#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What every named event has, whatever its arguments: its name and its
// subscriber list. Lets the registry be walked as a whole.
class IEvent {
public:
    // The registry member's own name, e.g. "RequestToast".
    const std::string_view name;

    constexpr explicit IEvent(std::string_view n) : name(n) {}
    virtual ~IEvent() = default;
    IEvent(const IEvent&) = delete;
    IEvent& operator=(const IEvent&) = delete;

    virtual size_t count() const = 0;

protected:
    // Logs "Event duplicate subscription detected: <name>" as an error, with
    // the subscriber and the call stack as its trace.
    void ReportDuplicate(const std::string& subscriber) const;
};
