/*
 * Runs timed animations: each frame TweenManager::tick() steps its tweens, and a tween turns
 * elapsed time into progress, bends it with an ease curve and hands it to its apply function. New
 * tweens wait in a second list until the next tick, and ended ones are removed after the pass. The
 * helpers in the tween namespace build an apply function around a node's field and register the
 * tween with the engine if there is one. Callbacks may kill tweens or clear the manager in
 * mid-step, which is why the code checks its state again after calling them.
 */
#include "engine/Tween.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// Four pieces of the same parabola, each shifted so that it meets its neighbour. The first reaches
// 1 at t = 1/2.75; at t = 1 the last gives 0.015625 + 0.984375 = 1.
float outBounce(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
    if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
}  // namespace

// The input is clamped but the result is not: the Back and Elastic curves go below 0 or above 1 on
// their way, so apply functions must accept such values.
float evaluateEase(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.f) / 2;
        // The power alone would give about 0.001 at t = 0, so the end point is returned exactly.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    return t;
}

// Names are matched exactly, case included. An unknown name returns false and leaves `out` as it
// was.
bool easeFromName(std::string_view name, Ease& out) {
    static const std::map<std::string, Ease, std::less<>> names = {
        {"Linear", Ease::Linear}, {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart},
        {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint},
        {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo},
        {"InOutExpo", Ease::InOutExpo}, {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc},
        {"InOutCirc", Ease::InOutCirc}, {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack}, {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic},
        {"InOutElastic", Ease::InOutElastic}, {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce},
        {"InOutBounce", Ease::InOutBounce}};
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

Tween::Tween(float duration, Apply apply) : duration_(std::max(0.f, duration)), apply_(std::move(apply)) {}

// Only a weak token is kept, so a tween does not keep its node alive; step() ends the tween once
// the token has expired. The key is used for comparing addresses. A null node changes nothing.
Tween& Tween::setOwner(const Node* n) {
    if (n) {
        owner_ = n->lifeToken();
        hasOwner_ = true;
        ownerKey_ = n;
    }
    return *this;
}

// Without `complete` the value stays where it is and no callback runs. With it, the end of the
// current pass is applied and onComplete_ is called, but not onUpdate_; remaining loops are
// skipped.
void Tween::kill(bool complete) {
    if (!isActive()) return;
    if (complete) {
        // A stepped tween between beats would otherwise skip its end value.
        hold_ = false;
        applyAt(1);
        // Set before the callback, so a kill() from inside it returns at once.
        killed_ = true;
        if (onComplete_) onComplete_();
        return;
    }
    killed_ = true;
}

double Tween::secondsLeft() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    // With no delay left, two loops of 3 s, one done and 0.5 s into the second, this gives 3 - 0.5
    // = 2.5.
    return double(delay_) + double(std::max(0, loops_ - loopsDone_)) * duration_ - elapsed_;
}

void Tween::applyAt(float raw) {
    if (hold_) return;
    float p = raw;
    // Every second pass runs backwards: a quarter into it, progress is 0.75. The ease is applied
    // after the flip, so the way back retraces the same curve.
    if (loopType_ == LoopType::Yoyo && (loopsDone_ % 2 == 1)) p = 1 - raw;
    if (apply_) apply_(evaluateEase(ease_, p));
}

bool Tween::step(const Time& t) {
    if (!isActive()) return false;
    if (hasOwner_ && owner_.expired()) {
        killed_ = true;
        return false;
    }
    float dt = realtime_ ? t.unscaledDeltaTime : t.deltaTime;
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return true;
        // Time beyond the delay goes to the animation: with 0.1 s of delay left and a frame of
        // 0.25 s, 0.15 s remains.
        dt = -delay_;
        delay_ = 0;
    }
    elapsed_ += dt;
    if (stepped_) {
        // Between two beats a stepped tween keeps its value; it still ends on time.
        const int64_t beat = idleBeat(realtime_ ? t.realtimeSinceStartup : t.time);
        // The first step is never held, because beat_ starts at a value no real beat has.
        hold_ = beat == beat_;
        beat_ = beat;
        // The end of the last pass is applied even between beats.
        if (loops_ >= 0 && loopsDone_ + 1 >= loops_ && (duration_ <= 0 || elapsed_ >= duration_)) hold_ = false;
        // Held inside a loop: nothing to apply and no callback to run.
        if (hold_ && duration_ > 0 && elapsed_ < duration_) return true;
    }
    auto self = shared_from_this();  // callbacks may drop the last reference
    // A long frame can finish several passes: with a duration of 1 and 2.5 s elapsed, two passes
    // end here and the third is applied at 0.5.
    while (true) {
        if (duration_ <= 0 || elapsed_ >= duration_) {
            applyAt(1);
            // The apply function or onUpdate_ may have killed this tween; going on would count a
            // pass and could call onComplete_ after the kill.
            if (killed_) return false;
            if (onUpdate_ && !hold_) onUpdate_();
            if (killed_) return false;
            // Counted after applyAt(1), which needs the direction of the pass that is ending.
            ++loopsDone_;
            if (loops_ < 0 || loopsDone_ < loops_) {
                elapsed_ = duration_ > 0 ? elapsed_ - duration_ : 0;
                // An endless tween of no length would never leave this loop, so it gets one pass
                // per frame.
                if (duration_ <= 0) return true;
                continue;
            }
            finished_ = true;
            if (onComplete_) onComplete_();
            return false;
        }
        applyAt(elapsed_ / duration_);
        if (!killed_ && onUpdate_ && !hold_) onUpdate_();
        return !killed_;
    }
}

TweenPtr TweenManager::add(TweenPtr t) {
    added_.push_back(t);
    return t;
}

void TweenManager::tick(const Time& t) {
    // Tweens started by a callback go to added_, so tweens_ does not grow while it is being read;
    // they take their first step on the next tick.
    for (auto& n : added_) tweens_.push_back(std::move(n));
    added_.clear();
    // A tween holds itself while its callbacks run, so the list is read
    // through plain pointers; one that has ended says so from step(), and
    // only then is the list closed up.
    bool ended = false;
    // The size is read again each turn, since a callback may call clear().
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween* tw = tweens_[i].get();
        try {
            if (!tw->step(t)) ended = true;
        } catch (const std::exception& e) {
            // A tween whose callback throws is killed, and the rest still run this frame.
            Log::error(std::string("Tween callback failed: ") + e.what());
            // The callback may have cleared the list (and with it the tween).
            if (i < tweens_.size() && tweens_[i].get() == tw) tw->kill();
            ended = true;
        }
    }
    if (ended) std::erase_if(tweens_, [](auto& tw) { return !tw->isActive(); });
}

// Returns how many were killed. A null owner matches the tweens that have none.
int TweenManager::killOf(const Node* owner, bool complete) {
    int n = 0;
    for (auto* list : {&tweens_, &added_})
        for (size_t i = 0; i < list->size(); ++i) {
            // A copy, so the tween outlives its own onComplete_ even if that clears the lists. The
            // index loop also stands up to tweens being added meanwhile.
            auto tw = (*list)[i];
            if (tw->isActive() && tw->ownerKey() == owner) {
                tw->kill(complete);
                ++n;
            }
        }
    return n;
}

// Ids need not be unique: all active tweens with this one are killed. Those never given an id have
// 0.
int TweenManager::killById(int id, bool complete) {
    int n = 0;
    for (auto* list : {&tweens_, &added_})
        for (size_t i = 0; i < list->size(); ++i) {
            auto tw = (*list)[i];
            if (tw->isActive() && tw->id() == id) {
                tw->kill(complete);
                ++n;
            }
        }
    return n;
}

// Drops the tweens without killing them: no callback runs, and one still held elsewhere goes on
// reporting itself active.
void TweenManager::clear() {
    tweens_.clear();
    added_.clear();
}

size_t TweenManager::active() const {
    size_t n = 0;
    for (auto& t : tweens_) n += t->isActive();
    for (auto& t : added_) n += t->isActive();
    return n;
}

double TweenManager::secondsToNextChange(const Time& t) const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    double best = kNever;
    for (auto* list : {&tweens_, &added_})
        for (auto& tw : *list) {
            if (!tw->isActive()) continue;
            if (!tw->stepped()) return 0;
            const double scale = tw->realtime() ? 1.0 : double(t.timeScale);
            if (!(scale > 0)) continue;  // paused game time: nothing moves until it runs again
            const double now = tw->realtime() ? t.realtimeSinceStartup : t.time;
            // Both times are in the tween's own seconds, and dividing by the scale makes them real
            // ones: at half speed, a beat 0.04 s away takes 0.08 s.
            best = std::min(best, std::min(toNextIdleBeat(now), tw->secondsLeft()) / scale);
        }
    return best;
}

namespace tween {
namespace {
TweenPtr make(Node* owner, float duration, Tween::Apply apply, Ease e) {
    auto t = std::make_shared<Tween>(duration, std::move(apply));
    t->setOwner(owner).setEase(e);
    // Without an engine nothing steps the tween, so the caller has to. With one, the caller can
    // still set a delay or loops on the result before its first step.
    if (Engine::exists()) Engine::get().tweens.add(t);
    return t;
}
// The start value is read when the tween first runs, like the engines we learn from.
template <class V, class Get, class Set>
TweenPtr fromCurrent(Node* n, V to, float duration, Ease e, Get get, Set set) {
    // Shared because the lambda cannot change its own captures. It is filled on the first apply,
    // so a delayed tween starts from the value found after the delay.
    auto from = std::make_shared<std::optional<V>>();
    return make(n, duration, [n, to, from, get, set](float p) {
        if (!*from) *from = get(n);
        set(n, lerp(**from, to, p));
    }, e);
}
}  // namespace

TweenPtr move(Node* n, Vec2 to, float d, Ease e) {
    return fromCurrent(n, to, d, e, [](Node* x) { return x->position; }, [](Node* x, Vec2 v) { x->position = v; });
}
TweenPtr moveWorld(Node* n, Vec2 to, float d, Ease e) {
    return fromCurrent(n, to, d, e, [](Node* x) { return x->worldPosition(); },
                       [](Node* x, Vec2 v) { x->setWorldPosition(v); });
}
TweenPtr scale(Node* n, Vec2 to, float d, Ease e) {
    return fromCurrent(n, to, d, e, [](Node* x) { return x->scale; }, [](Node* x, Vec2 v) { x->scale = v; });
}
TweenPtr rotate(Node* n, float to, float d, Ease e) {
    return fromCurrent(n, to, d, e, [](Node* x) { return x->rotation; }, [](Node* x, float v) { x->rotation = v; });
}
TweenPtr fade(Node* n, float to, float d, Ease e) {
    return fromCurrent(n, to, d, e, [](Node* x) { return x->alpha; }, [](Node* x, float v) { x->alpha = v; });
}
TweenPtr value(Node* owner, float from, float to, float d, std::function<void(float)> set, Ease e) {
    return make(owner, d, [from, to, set](float p) { if (set) set(lerp(from, to, p)); }, e);
}
// The offset is always added to the position stored on the first apply, so other changes to the
// position during the shake are overwritten. It shrinks evenly to nothing.
TweenPtr shakePosition(Node* n, float d, float strength, int vibrato) {
    auto base = std::make_shared<std::optional<Vec2>>();
    return make(n, d, [n, base, strength, vibrato](float p) {
        if (!*base) *base = n->position;
        float fade = 1 - p;
        float a = p * vibrato * 2 * kPi;
        // The factor 1.3 puts x and y out of step, so the node does not just go round in a circle.
        n->position = **base + Vec2(std::sin(a * 1.3f), std::cos(a)) * (strength * fade);
        if (p >= 1) n->position = **base;
    }, Ease::Linear);
}
TweenPtr punchScale(Node* n, Vec2 punch, float d, int vibrato) {
    auto base = std::make_shared<std::optional<Vec2>>();
    return make(n, d, [n, base, punch, vibrato](float p) {
        if (!*base) *base = n->scale;
        // Swings to both sides of the base scale while fading. With vibrato 8 the first peak is
        // near p = 1/16, where k is 1 * 15/16, about 0.94.
        float k = std::sin(p * vibrato * kPi) * (1 - p);
        n->scale = **base + punch * k;
        // Puts the exact scale back, free of the sine's rounding.
        if (p >= 1) n->scale = **base;
    }, Ease::Linear);
}
}  // namespace tween

}  // namespace engine
