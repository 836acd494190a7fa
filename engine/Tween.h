#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Node;
struct Time;

enum class Ease {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce
};
float evaluateEase(Ease e, float t);  // t in [0,1]
bool easeFromName(std::string_view name, Ease& out);

enum class LoopType { Restart, Yoyo, Incremental };

// One running animation of a value over a duration. Owned by a node (it dies
// with it) and advanced by the engine after the frame's timers.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Apply = std::function<void(float eased)>;  // receives the eased progress 0..1
    Tween(float duration, Apply apply);

    Tween& setEase(Ease e) { ease_ = e; return *this; }
    Tween& setDelay(float d) { delay_ = d; return *this; }
    Tween& setRealtime(bool r = true) { realtime_ = r; return *this; }
    Tween& setLoops(int loops, LoopType t = LoopType::Restart) { loops_ = loops; loopType_ = t; return *this; }
    Tween& onUpdate(std::function<void()> f) { onUpdate_ = std::move(f); return *this; }
    Tween& onComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }
    // Changes what it animates only on the idle beats (Time.h), not every
    // frame: for a looping hint that runs while the game waits.
    Tween& setStepped(bool s = true) { stepped_ = s; return *this; }
    Tween& setOwner(const Node* n);
    Tween& setId(int id) { id_ = id; return *this; }

    void kill(bool complete = false);
    void complete() { kill(true); }
    bool isActive() const { return !killed_ && !finished_; }
    float elapsed() const { return elapsed_; }
    float duration() const { return duration_; }
    int id() const { return id_; }
    bool stepped() const { return stepped_; }
    bool realtime() const { return realtime_; }
    // Seconds of its own time until it ends (infinity when it loops forever).
    double secondsLeft() const;
    const void* ownerKey() const { return ownerKey_; }

    // Returns false once finished or killed.
    bool step(const Time& t);

private:
    float duration_;
    Apply apply_;
    Ease ease_ = Ease::OutQuad;
    float delay_ = 0, elapsed_ = 0;
    bool realtime_ = false, killed_ = false, finished_ = false, begun_ = false;
    bool stepped_ = false, hold_ = false;  // hold_: a stepped tween between beats
    int64_t beat_ = INT64_MIN;
    int loops_ = 1, loopsDone_ = 0, id_ = 0;
    LoopType loopType_ = LoopType::Restart;
    std::function<void()> onUpdate_, onComplete_;
    std::weak_ptr<void> owner_;
    bool hasOwner_ = false;
    const void* ownerKey_ = nullptr;
    void applyAt(float raw);
};
using TweenPtr = std::shared_ptr<Tween>;

class TweenManager {
public:
    TweenPtr add(TweenPtr t);
    void tick(const Time& t);
    // Kills the tweens of a node (optionally running them to their end).
    int killOf(const Node* owner, bool complete = false);
    int killById(int id, bool complete = false);
    void clear();
    size_t active() const;
    // Real seconds until a running tween next changes what it animates: 0
    // while any runs every frame; the next idle beat (or a stepped tween's
    // end) when all are stepped; infinity when none runs.
    double secondsToNextChange(const Time& t) const;
private:
    std::vector<TweenPtr> tweens_, added_;
};

// Ready-made tweens; each starts at the next frame from the current value.
namespace tween {
TweenPtr move(Node* n, Vec2 to, float duration, Ease e = Ease::OutQuad);       // local position
TweenPtr moveWorld(Node* n, Vec2 to, float duration, Ease e = Ease::OutQuad);
TweenPtr scale(Node* n, Vec2 to, float duration, Ease e = Ease::OutQuad);
TweenPtr rotate(Node* n, float toDeg, float duration, Ease e = Ease::OutQuad);
TweenPtr fade(Node* n, float toAlpha, float duration, Ease e = Ease::OutQuad);
// A plain value from..to; `set` receives the value every frame.
TweenPtr value(Node* owner, float from, float to, float duration, std::function<void(float)> set,
               Ease e = Ease::OutQuad);
// Shake / punch around the current value; comes back to it at the end.
TweenPtr shakePosition(Node* n, float duration, float strength, int vibrato = 10);
TweenPtr punchScale(Node* n, Vec2 punch, float duration, int vibrato = 8);
}  // namespace tween

}  // namespace engine
