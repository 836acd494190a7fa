#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Routine.h"

// Fades a canvas (a node and everything under it, through its alpha) in or
// out along an animation curve, at the end of every frame, in real time.
class FadeEffect : public engine::Node {
public:
    struct Key {
        float time, value;
    };

    explicit FadeEffect(std::string name = "FadeEffect") : engine::Node(std::move(name)) {}

    engine::Node* canvas = nullptr;  // none: this node
    // Keys by time; between keys the value eases in and out. No keys: a
    // default ease-in-out from (0, 0) to (1, 1) is made at start.
    std::vector<Key> curve;

    void start() override;
    // Alpha from curve(0) to curve(1), or from curve(1) to curve(0), over
    // `duration` seconds; a new fade replaces a running one.
    void FadeIn(float duration);
    void FadeOut(float duration);
    bool isFading() const;

    float Evaluate(float t) const;

private:
    bool prepared_ = false;
    std::shared_ptr<engine::RoutineState> running_;
    void Prepare();
    void Begin(bool in, float duration);
    engine::Routine Fade(bool in, float duration);
    void SetAlpha(float a);
};
