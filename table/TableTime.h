#pragma once
#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

// A call `delay` seconds from now in game time, then every `repeat` seconds
// when that is not negative. It is dropped with its owner; the handle
// cancels it. It runs at the first frame where the delay has run out, the
// same frame as a timed call of the node's own would.
inline engine::DelayHandle callLater(const engine::Node& owner, float delay, std::function<void()> fn,
                                     float repeat = -1) {
    if (!engine::Engine::exists()) return nullptr;
    auto e = std::make_shared<engine::TimerEntry>();
    e->owner = owner.lifeToken();
    e->hasOwner = true;
    e->remaining = delay;
    e->rate = repeat;
    e->strict = false;
    e->action = std::move(fn);
    return engine::Engine::get().scheduler.add(e);
}

inline bool pending(const engine::DelayHandle& h) { return h && h->pending(); }
