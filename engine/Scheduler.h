#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"

namespace engine {

struct Time;

// A pending delayed step; cancel() marks it, the scheduler sweeps it.
struct TimerEntry {
    std::weak_ptr<void> owner;  // expired owner = cancelled
    bool hasOwner = false;
    double remaining = 0;
    double rate = -1;           // repeat interval, < 0 = once
    bool realtime = false;
    bool strict = true;         // runs when remaining < 0 (else <= 0)
    bool cancelled = false;
    bool done = false;
    std::function<void()> action;
    std::string name;
    void cancel() { cancelled = true; }
    bool pending() const { return !cancelled && !done && (!hasOwner || !owner.expired()); }
};
using DelayHandle = std::shared_ptr<TimerEntry>;

// Delays, timed calls and routines, advanced once per frame.
class Scheduler {
public:
    // Runs `action` once after `delay` seconds (game time, or real time when
    // `realtime`): the countdown loses each frame's duration and the action
    // runs at the first frame where it is below zero.
    DelayHandle delay(float delay, std::function<void()> action, bool realtime = false,
                      const std::weak_ptr<void>& owner = {});
    // Runs `action` after `delay` seconds of game time and then every `rate`
    // seconds (once when `rate` < 0), each time counted from when the last
    // run was due, so the beat never drifts with the frame rate; it runs at
    // the first frame where the countdown reaches zero. Ends with `owner`.
    DelayHandle repeat(float delay, float rate, std::function<void()> action, const std::weak_ptr<void>& owner,
                       std::string name);
    DelayHandle add(std::shared_ptr<TimerEntry> e);
    void watch(const std::shared_ptr<RoutineState>& r);

    void tickTimers(const Time& t);
    void tickRoutines(const Time& t);
    void tickEndOfFrame(const Time& t);
    void clear();
    size_t pendingTimers() const;
    // Real seconds until the first timer or routine is due: 0 for a routine
    // that waits for a frame or polls a condition, infinity for none.
    double secondsToNextDue(const Time& t) const;

private:
    std::vector<std::shared_ptr<TimerEntry>> timers_, newTimers_;
    std::vector<std::weak_ptr<RoutineState>> routines_, newRoutines_;
    bool inTimers_ = false;
    uint64_t clears_ = 0;
    uint64_t endOfFrameSeen_ = 0;  // the count of end-of-frame waits at this scheduler's last end pass
    bool endPassOwed_ = false;     // routines not yet listed at that pass may wait for an end of frame  // clear() calls, so the timer pass knows its list was emptied
    void stepRoutines(const Time& t, bool endOfFrame);
};

}  // namespace engine
