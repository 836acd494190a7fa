/*
 * Hands an object's timers to the engine's scheduler with its life token, so that they end with
 * the object, and converts world rotation and position when the parent matters.
 */
#include "framework/Base.h"

#include "engine/Engine.h"

engine::DelayHandle Base::DelayAction(float delay, std::function<void()> action, bool timeIndependent) {
    return engine::Engine::get().scheduler.delay(delay, std::move(action), timeIndependent, lifeToken());
}

engine::DelayHandle Base::RepeatAction(float delay, float rate, std::function<void()> action) {
    return engine::Engine::get().scheduler.repeat(delay, rate, std::move(action), lifeToken(), name);
}

void Base::SetRotation(float degrees) {
    // Under a parent turned 30 degrees, asking for 90 stores 60.
    rotation = parent() ? degrees - parent()->worldRotation() : degrees;
}

void Base::Detach() {
    if (!engine::Engine::exists()) return;
    engine::Node* top = engine::Engine::get().sceneRoot();
    if (!top || top == parent() || top == this) return;
    // Read before setParent, since the same local values give another world placement under a new
    // parent.
    engine::Vec2 world = worldPosition();
    float worldRot = worldRotation();
    setParent(top);
    setWorldPosition(world);
    SetRotation(worldRot);
}
