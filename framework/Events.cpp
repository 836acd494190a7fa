/*
 * Implements the parts of the registry that need no argument types: the report of a duplicate
 * subscription and the lookup by name. Event::operator+= calls ReportDuplicate before it adds the
 * repeated entry, and the report only logs, so the subscription still goes ahead.
 */
#include "framework/Events.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "engine/Log.h"

namespace {

std::string demangle(const std::string& mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : mangled;
}

// The calling frames, innermost first, one per line.
std::string callStack() {
    void* frames[24];
    int n = backtrace(frames, 24);
    // backtrace_symbols returns one malloc'd block that holds both the pointers and the strings,
    // so a single free releases them all. If it returns null, the loop below is skipped.
    std::unique_ptr<char*, void (*)(void*)> names(backtrace_symbols(frames, n), std::free);
    std::string out;
    // Skip this function and ReportDuplicate.
    for (int i = 2; i < n && names; ++i) {
        out += "\n    ";
        out += names.get()[i];
    }
    return out;
}

}  // namespace

void IEvent::ReportDuplicate(const std::string& subscriber) const {
    std::string msg = "Event duplicate subscription detected: ";
    msg += name;
    std::string trace = "subscriber ";
    trace += demangle(subscriber);
    trace += callStack();
    engine::Log::error(msg, trace);
}

// Built on the first call and shared afterwards; the pointers stay valid because the events are
// static members.
const std::vector<IEvent*>& Events::All() {
    static const std::vector<IEvent*> all = {
#define LUDO_LIST_EVENT(member, ...) &Events::member,
        LUDO_EVENTS(LUDO_LIST_EVENT)
#undef LUDO_LIST_EVENT
    };
    return all;
}

IEvent* Events::Find(std::string_view name) {
    for (IEvent* e : All())
        if (e->name == name) return e;
    return nullptr;
}
