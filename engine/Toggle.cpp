/*
 * Keeps on/off controls and the groups that tie them together. A change runs through
 * Toggle::set(): the group's rule may refuse it, then the state is stored, the other toggles are
 * turned off, the graphic follows and this toggle's listeners are called last. Toggle and group
 * point at each other with plain pointers, and each destructor clears the other side's.
 */
#include "engine/Toggle.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/UiShapes.h"

namespace engine {

Toggle::Toggle(std::string name) : Selectable(std::move(name)) {}

Toggle::~Toggle() {
    if (group_) group_->remove(this);
}

void Toggle::set(bool on, bool notify) {
    if (isOn_ == on) return;
    if (!on && group_ && !group_->allowSwitchOff) {
        // The group needs one toggle on: the last one stays on.
        bool another = std::any_of(group_->toggles_.begin(), group_->toggles_.end(),
                                   [this](Toggle* t) { return t != this && t->isOn_; });
        if (!another) return;
    }
    // Stored before the others are turned off: each of them must find this one on, or the rule
    // above would keep it on.
    isOn_ = on;
    if (on && group_) group_->turnOthersOff(this, notify);
    showGraphic();
    if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::setGroup(ToggleGroup* g) {
    if (g == group_) return;
    if (group_) group_->remove(this);
    group_ = g;
    if (!g) return;
    g->add(this);
    // A newcomer that is already on wins over the group's current toggle, with no listener told.
    if (isOn_) g->turnOthersOff(this, false);
}

void Toggle::onPointerClick(PointerEvent&) {
    if (isInteractable()) setIsOn(!isOn_);
}

void Toggle::showGraphic() {
    // Runs from update() too, so setActive() is called only on a real difference.
    if (graphic && graphic->activeSelf() != isOn_) graphic->setActive(isOn_);
}

Toggle* Toggle::create(Node* parent, std::string name, Vec2 sz, Color box, Color mark, ToggleGroup* group, bool on) {
    if (!parent) {
        Log::error("Toggle '" + name + "' needs a parent");
        return nullptr;
    }
    auto* t = parent->make<Toggle>(std::move(name));
    t->size = sz;
    float side = std::min(sz.x, sz.y);
    t->picture = ui::roundedRect(sz.x, sz.y, side * 0.2f, Color(255, 255, 255));
    t->color = box;
    Vec2 inner = sz * 0.6f;
    auto* m = t->make<Image>("Checkmark", ui::roundedRect(inner.x, inner.y, side * 0.12f, Color(255, 255, 255)),
                             inner, mark);
    t->graphic = m;
    // Set before joining, so that setGroup() sees the starting state and turns the others off
    // quietly.
    t->setIsOnWithoutNotify(on);
    t->setGroup(group);
    t->showGraphic();
    return t;
}

ToggleGroup::ToggleGroup(std::string name) : Node(std::move(name)) {}

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->group_ = nullptr;
}

void ToggleGroup::add(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::remove(Toggle* t) { std::erase(toggles_, t); }

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* t : toggles_)
        if (t->isOn()) on.push_back(t);
    return on;
}

void ToggleGroup::turnOthersOff(Toggle* keep, bool notify) {
    auto list = toggles_;  // listeners may join or leave
    for (Toggle* t : list)
        if (t != keep && t->isOn_ && t->group_ == this) t->set(false, notify);
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    bool allow = allowSwitchOff;
    // Lifted for the loop, since set() would otherwise refuse to turn off the last toggle; the old
    // setting returns afterwards.
    allowSwitchOff = true;
    auto list = toggles_;
    for (Toggle* t : list)
        if (t->group_ == this) t->set(false, notify);
    allowSwitchOff = allow;
}

void ToggleGroup::ensureValidState() {
    if (!allowSwitchOff && !toggles_.empty() && !anyTogglesOn()) toggles_.front()->setIsOn(true);
}

}  // namespace engine
