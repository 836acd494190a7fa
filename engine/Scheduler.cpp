/*
 * Advances timers and coroutine routines frame by frame. An awaitable only writes a WaitState into
 * the suspended routine's promise; stepRoutines later reads it from the innermost routine and,
 * once it is met, RoutineState::resume carries the chain on. Timers are instead counted down in
 * place by tickTimers. Work added while a pass may be running goes to the separate newTimers_ and
 * newRoutines_ lists, which a later step merges. Routines join the walked list only in
 * tickRoutines, so tickEndOfFrame steps just those already listed by it.
 */
#include "engine/Scheduler.h"

#include <atomic>
#include <exception>
#include <limits>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {
const Time* currentTime() { return Engine::exists() ? &Engine::get().time : nullptr; }
// Clears any earlier predicate, so WaitUntil must store its own after this call. Without an engine
// the frame is recorded as 0.
void setWait(Routine::Handle h, WaitState::Kind k, double at) {
    auto& w = h.promise().wait;
    w.kind = k;
    w.resumeAt = at;
    w.until = nullptr;
    const Time* t = currentTime();
    w.frame = t ? t->frameCount : 0;
}
}  // namespace

// ---- awaitables ----
void Wait::await_suspend(Routine::Handle h) const {
    const Time* t = currentTime();
    setWait(h, WaitState::Seconds, (t ? t->time : 0) + seconds);
}
void WaitRealtime::await_suspend(Routine::Handle h) const {
    const Time* t = currentTime();
    setWait(h, WaitState::Realtime, (t ? t->realtimeSinceStartup : 0) + seconds);
}
void NextFrame::await_suspend(Routine::Handle h) const { setWait(h, WaitState::NextFrame, 0); }
// Every wait for the end of a frame ever begun: a frame's end pass over the
// routines is needed only when one began since that scheduler's last pass.
static std::atomic<uint64_t> endOfFrameWaits{0};
// The counter is shared by all schedulers. A wait begun under another one can cost this one a
// needless pass, but no wait is missed.
void EndOfFrame::await_suspend(Routine::Handle h) const {
    setWait(h, WaitState::EndOfFrame, 0);
    endOfFrameWaits.fetch_add(1, std::memory_order_relaxed);
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    setWait(h, WaitState::Until, 0);
    h.promise().wait.until = pred;
}

// Taking the handle out of the Routine keeps that object's destructor from destroying the child's
// frame. From here the chain owns it: RoutineState::resume destroys it when it ends, or the
// RoutineState destructor if the chain is dropped earlier.
bool Routine::await_suspend(Handle parent) {
    Handle child = release();
    child.promise().parent = parent;
    parent.promise().child = child;
    parent.promise().wait.kind = WaitState::None;
    return true;  // the routine's state resumes the child right away
}

// ---- running routines ----
RoutineState::~RoutineState() {
    // Destroy from the innermost routine outwards.
    Routine::Handle h = root ? leaf() : Routine::Handle{};
    while (h) {
        Routine::Handle p = h.promise().parent;
        h.destroy();
        h = p;
    }
    root = {};
}

Routine::Handle RoutineState::leaf() const {
    Routine::Handle h = root;
    while (h && h.promise().child) h = h.promise().child;
    return h;
}

// Loops rather than returning after one step, so a child that ends and the parent that awaited it
// run in the same call, without losing a frame per nesting level.
bool RoutineState::resume() {
    while (!finished && root) {
        Routine::Handle h = leaf();
        if (!h.done()) {
            h.promise().wait.kind = WaitState::None;
            h.resume();
            // The body can get its own state marked finished while it runs. The frames are then
            // left for the destructor.
            if (finished) return false;
        }
        if (h.done()) {
            // A failure in a nested routine ends the whole chain: it is logged here and not
            // rethrown into the awaiting parent.
            if (auto err = h.promise().error) {
                std::string what = "unknown failure";
                try {
                    std::rethrow_exception(err);
                } catch (const std::exception& e) {
                    what = e.what();
                } catch (...) {
                }
                Log::error("Routine of '" + ownerName + "' failed: " + what, ownerName);
                finished = true;
                return false;
            }
            Routine::Handle parent = h.promise().parent;
            if (!parent) {
                finished = true;
                return false;
            }
            // Unlink before destroying, or leaf() would walk into the freed frame.
            parent.promise().child = {};
            h.destroy();
            continue;  // the awaiting routine goes on at once
        }
        // Suspended: a freshly awaited child starts at once, otherwise wait.
        Routine::Handle l = leaf();
        if (l != h && l.promise().wait.kind == WaitState::None) continue;
        return true;
    }
    return false;
}

// ---- scheduler ----
DelayHandle Scheduler::delay(float d, std::function<void()> action, bool realtime, const std::weak_ptr<void>& owner) {
    auto e = std::make_shared<TimerEntry>();
    e->remaining = d;
    e->realtime = realtime;
    e->action = std::move(action);
    e->owner = owner;
    // An empty owner counts as expired, so such a delay runs without being tied to anything. In
    // repeat() hasOwner is set regardless, and an expired owner there means the entry never runs.
    e->hasOwner = !owner.expired();
    return add(e);
}

DelayHandle Scheduler::repeat(float d, float rate, std::function<void()> action, const std::weak_ptr<void>& owner,
                              std::string name) {
    auto e = std::make_shared<TimerEntry>();
    e->owner = owner;
    e->hasOwner = true;
    e->remaining = d;
    e->rate = rate;
    e->strict = false;
    e->action = std::move(action);
    e->name = std::move(name);
    return add(e);
}

DelayHandle Scheduler::add(std::shared_ptr<TimerEntry> e) {
    // Entries added during a frame start counting at the next one; between
    // frames, the coming frame is the next one.
    if (Engine::exists() && Engine::get().inFrame())
        newTimers_.push_back(e);
    else
        timers_.push_back(e);
    return e;
}

void Scheduler::watch(const std::shared_ptr<RoutineState>& r) { newRoutines_.push_back(r); }

void Scheduler::tickTimers(const Time& t) {
    // One pass: count down, run what is due, and close up the list over the
    // entries that are no longer pending (kept in their order).
    const uint64_t clears = clears_;
    size_t kept = 0;
    bool cleared = false;
    for (size_t i = 0; i < timers_.size(); ++i) {
        TimerEntry* e = timers_[i].get();
        bool stays = e->pending();
        if (stays) {
            e->remaining -= e->realtime ? t.unscaledDeltaTime : t.deltaTime;
            // The two differ at exactly zero: with a delay of 0 and a frame time of 0, a strict
            // entry waits on while a repeat runs.
            const bool due = e->strict ? e->remaining < 0 : e->remaining <= 0;
            if (due) {
                // Adding the interval keeps the overshoot: 0.1 left, a 0.3 frame and a rate of 0.5
                // give -0.2, then 0.3 until the next run. An entry runs at most once per pass, so
                // after a long frame it catches up one run per frame.
                if (e->rate > 0)
                    e->remaining += e->rate;
                else
                    e->done = true;
                auto keep = timers_[i];  // the action may clear the scheduler
                try {
                    if (e->action) e->action();
                } catch (const std::exception& ex) {
                    Log::error(std::string("Delayed action failed: ") + ex.what(), e->name);
                }
                if (clears_ != clears) {
                    cleared = true;
                    break;
                }
                stays = e->pending();  // it may have cancelled itself or ended its owner
            }
        }
        if (stays) {
            // Leaves a null slot behind until the pass ends. With A done in [A, B, C], B moves to
            // slot 0 and C to slot 1, then the list is cut to two.
            if (kept != i) timers_[kept] = std::move(timers_[i]);
            ++kept;
        }
    }
    // After a clear, `kept` no longer describes the list: resizing an emptied list to 3 would fill
    // it with null entries.
    if (cleared)
        std::erase_if(timers_, [](auto& e) { return !e || !e->pending(); });
    else
        timers_.resize(kept);
    for (auto& e : newTimers_) timers_.push_back(std::move(e));
    newTimers_.clear();
}

void Scheduler::stepRoutines(const Time& t, bool endOfFrame) {
    if (!endOfFrame) {
        for (auto& r : newRoutines_) routines_.push_back(std::move(r));
        newRoutines_.clear();
    }
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        // The strong reference keeps the state, and so the coroutine frames, alive even if the
        // owner drops it while the routine runs.
        auto st = routines_[i].lock();
        if (!st || st->finished || st->owner.expired()) continue;
        Routine::Handle h = st->leaf();
        if (!h) continue;
        const WaitState& w = h.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitState::None: ready = !endOfFrame; break;
            // The small tolerance absorbs rounding in summed frame times, which could otherwise
            // delay the routine by a whole frame.
            case WaitState::Seconds: ready = !endOfFrame && t.time + 1e-6 >= w.resumeAt; break;
            case WaitState::Realtime: ready = !endOfFrame && t.realtimeSinceStartup + 1e-6 >= w.resumeAt; break;
            case WaitState::NextFrame: ready = !endOfFrame && t.frameCount > w.frame; break;
            case WaitState::EndOfFrame: ready = endOfFrame; break;
            case WaitState::Until:
                if (!endOfFrame) {
                    try {
                        ready = w.until && w.until();
                    } catch (const std::exception& e) {
                        Log::error(std::string("Routine wait failed: ") + e.what(), st->ownerName);
                        // A throwing condition ends the routine without resuming it; the sweep
                        // below drops it.
                        st->finished = true;
                    }
                }
                break;
        }
        if (ready) st->resume();
    }
    std::erase_if(routines_, [](auto& w) {
        auto s = w.lock();
        return !s || s->finished || s->owner.expired();
    });
}

void Scheduler::tickRoutines(const Time& t) { stepRoutines(t, false); }
void Scheduler::tickEndOfFrame(const Time& t) {
    const uint64_t waits = endOfFrameWaits.load(std::memory_order_relaxed);
    if (waits == endOfFrameSeen_ && !endPassOwed_) return;  // no routine waits for the end of this frame
    // If the count was 5 here and a resumed routine waits again, it becomes 6, so the next end
    // pass is not skipped.
    endOfFrameSeen_ = waits;  // waits begun during the pass are for the next frame's end
    stepRoutines(t, true);
    // Routines started since the frame's routine pass join the list at the
    // next one: any end-of-frame wait of theirs is met at that frame's end.
    endPassOwed_ = !newRoutines_.empty();
}

void Scheduler::clear() {
    ++clears_;
    timers_.clear();
    newTimers_.clear();
    routines_.clear();
    newRoutines_.clear();
}

size_t Scheduler::pendingTimers() const {
    size_t n = 0;
    // An action may ask in the middle of tickTimers, when moved entries have left null slots in
    // timers_.
    for (auto& e : timers_) n += e && e->pending();
    for (auto& e : newTimers_) n += e->pending();
    return n;
}

double Scheduler::secondsToNextDue(const Time& t) const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // Converts game seconds to real ones: 3 s at a scale of 2 is 1.5 s. While the scale is 0,
    // game-time waits never come due.
    auto inGameTime = [&](double s) { return t.timeScale > 0 ? s / t.timeScale : kNever; };
    double best = kNever;
    for (auto* list : {&timers_, &newTimers_})
        for (auto& e : *list)
            if (e && e->pending()) best = std::min(best, e->realtime ? e->remaining : inGameTime(e->remaining));
    for (auto* list : {&routines_, &newRoutines_})
        for (auto& w : *list) {
            auto st = w.lock();
            if (!st || st->finished || st->owner.expired()) continue;
            Routine::Handle h = st->leaf();
            if (!h) continue;
            const WaitState& ws = h.promise().wait;
            switch (ws.kind) {
                case WaitState::Seconds: best = std::min(best, inGameTime(ws.resumeAt - t.time)); break;
                case WaitState::Realtime: best = std::min(best, ws.resumeAt - t.realtimeSinceStartup); break;
                default: return 0;
            }
        }
    // Overdue entries give negative values, reported as 0; infinity passes through.
    return std::max(0.0, best);
}

}  // namespace engine
