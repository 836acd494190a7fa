#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

// Where the frame loop gets its time from. The real clock reads the
// monotonic clock; the virtual one only moves when a test steps it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() = 0;  // seconds
};

class RealClock : public Clock {
public:
    double now() override;
};

class VirtualClock : public Clock {
public:
    double now() override { return t_; }
    void advance(double s) { t_ += s; }
private:
    double t_ = 0;
};

// Time as the game sees it. Pushed in once per frame by the engine; nothing
// else reads the wall clock.
struct Time {
    float deltaTime = 0;          // scaled; 0 while paused
    float unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;              // scaled seconds since launch
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
};

// Animations that run while the game waits for the player (a hint that
// bobs, a clock ring that drains) change the picture only on these beats of
// game time, all on the same ones: a waiting screen draws a few small frames
// a second instead of sixty, and the loop sleeps in between. Sixteen keep a
// gentle bob and a slow drain smooth (a step is under two pixels) and keep a
// waiting table under one per cent of a core.
constexpr double kIdleBeatsPerSecond = 16;
inline int64_t idleBeat(double seconds) { return int64_t(std::floor(seconds * kIdleBeatsPerSecond)); }
// Seconds from `seconds` to the next beat (never 0).
inline double toNextIdleBeat(double seconds) { return double(idleBeat(seconds) + 1) / kIdleBeatsPerSecond - seconds; }

// The calendar clock the game's timers read (chests, the wheel, rewards),
// as nanoseconds since 1970 UTC. Normally the system's clock; it can be moved
// forward (a script skipping hours) or pinned so that it moves only when
// told (a headless run on the virtual clock).
class WallClock {
public:
    static int64_t unixNanos();
    static void advance(double seconds);  // forward (or back, if negative)
    // Pinned: the clock stops at its current reading and from then on moves
    // only by advance(). Unpinning lets it run on from where it stands.
    static void pin(bool on);
    static bool pinned();
    // Back to the system's clock, unpinned, nothing added.
    static void reset();
};

}  // namespace engine
