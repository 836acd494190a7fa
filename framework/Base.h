#pragma once
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

// Root of the game's display classes: showing and hiding, delayed steps, and
// the placement of the object in the scene. Positions and rotations come in
// two flavours, world (on screen) and local (in the parent's space); the 2D
// scene has one rotation angle, in degrees.
class Base : public engine::Node {
public:
    explicit Base(std::string name = "Base") : engine::Node(std::move(name)) {}

    // Shows / hides the object; while hidden it gets no per-frame updates.
    void Activate() { setActive(true); }
    void Deactivate() { setActive(false); }

    // Runs `action` once after `delay` seconds, of real time when
    // `timeIndependent` and of game time otherwise (paused game time holds
    // it). It runs at the first frame where the remaining time drops below
    // zero, so a delay of 0 means the next frame, never at once. Cancel it
    // through the handle; it never runs once this object is gone.
    engine::DelayHandle DelayAction(float delay, std::function<void()> action, bool timeIndependent);
    // Runs `action` after `delay` seconds of game time and then every `rate`
    // seconds, on a beat that never drifts (engine::Scheduler::repeat).
    // Cancel it through the handle; it keeps running while this object is
    // hidden and ends with it.
    engine::DelayHandle RepeatAction(float delay, float rate, std::function<void()> action);

    // --- position ---
    engine::Vec2 GetPosition() const { return worldPosition(); }
    void SetPosition(engine::Vec2 p) { setWorldPosition(p); }
    float GetPositionX() const { return worldPosition().x; }
    float GetPositionY() const { return worldPosition().y; }
    void SetPositionX(float x) { setWorldPosition({x, worldPosition().y}); }
    void SetPositionY(float y) { setWorldPosition({worldPosition().x, y}); }

    engine::Vec2 GetLocalPosition() const { return position; }
    void SetLocalPosition(engine::Vec2 p) { position = p; }
    float GetLocalPositionX() const { return position.x; }
    float GetLocalPositionY() const { return position.y; }
    void SetLocalPositionX(float x) { position.x = x; }
    void SetLocalPositionY(float y) { position.y = y; }

    // --- rotation (degrees) ---
    float GetRotation() const { return worldRotation(); }
    void SetRotation(float degrees);
    float GetLocalRotation() const { return rotation; }
    void SetLocalRotation(float degrees) { rotation = degrees; }

    // --- scale ---
    engine::Vec2 GetScale() const { return worldScale(); }  // as seen on screen
    engine::Vec2 GetLocalScale() const { return scale; }
    void SetLocalScale(engine::Vec2 s) { scale = s; }
    float GetLocalScaleX() const { return scale.x; }
    float GetLocalScaleY() const { return scale.y; }
    void SetLocalScaleX(float x) { scale.x = x; }
    void SetLocalScaleY(float y) { scale.y = y; }

    // --- parent and drawing order ---
    // Moves under `newParent`, keeping the local placement.
    void SetParent(engine::Node* newParent) { setParent(newParent); }
    // Moves to the top of the current scene, keeping the place on screen.
    void Detach();
    int GetSiblingIndex() const { return siblingIndex(); }
    void SetSiblingIndex(int i) { setSiblingIndex(i); }
    void SetAsFirstSibling() { setAsFirstSibling(); }
    void SetAsLastSibling() { setAsLastSibling(); }
};
