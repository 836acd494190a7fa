/*
 * Supplies calendar time that can be shifted or stopped, and monotonic seconds for the frame loop.
 * A calendar reading is a base, the system clock or the reading saved by pin(), plus one offset
 * shared by the whole program.
 */
#include "engine/Time.h"

#include <chrono>
#include <cmath>

namespace engine {
namespace {
int64_t g_offsetNs = 0;
bool g_pinned = false;
int64_t g_pinnedAt = 0;  // the system clock's reading when pinned
int64_t systemUnixNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t WallClock::unixNanos() { return (g_pinned ? g_pinnedAt : systemUnixNanos()) + g_offsetNs; }

void WallClock::advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    g_offsetNs += int64_t(std::llround(seconds * 1e9));
}

void WallClock::pin(bool on) {
    if (on == g_pinned) return;
    const int64_t now = systemUnixNanos();
    if (on) {
        g_pinnedAt = now;
    } else {
        // Pinned at 100 and released at 130, the offset drops by 30, so the clock continues from
        // 100.
        g_offsetNs += g_pinnedAt - now;  // run on from the pinned reading
    }
    g_pinned = on;
}

bool WallClock::pinned() { return g_pinned; }

void WallClock::reset() {
    g_offsetNs = 0;
    g_pinned = false;
}

double RealClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace engine
