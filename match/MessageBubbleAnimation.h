#pragma once
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"

// The pop of a speech bubble: it grows out of its speaker, stays a few
// seconds and shrinks away. Lives as a child of the bubble it plays on, so a
// new message restarts the stay instead of stacking timers.
class MessageBubbleAnimation : public engine::Node {
public:
    static constexpr float kPopSeconds = 0.35f;
    static constexpr float kStaySeconds = 4.0f;
    static constexpr float kAwaySeconds = 0.25f;

    MessageBubbleAnimation() : engine::Node("MessageBubbleAnimation") {}

    // Shows `bubble` and plays the pop on it (in real time, so a paused
    // table still shows what was said).
    static void Play(engine::Node* bubble);

private:
    engine::TweenPtr tween_;
    engine::DelayHandle away_;
    void play();
};
