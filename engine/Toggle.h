#pragma once
#include <string>
#include <vector>

#include "engine/Image.h"

namespace engine {

class ToggleGroup;

// An on/off control. A tap flips it; `graphic` (a checkmark or highlight) is
// shown only while it is on. In a group, turning it on turns the others off.
class Toggle : public Selectable {
public:
    explicit Toggle(std::string name = "Toggle");
    ~Toggle() override;

    bool isOn() const { return isOn_; }
    // Changes the value and tells the listeners (and the group) when it changed.
    void setIsOn(bool on) { set(on, true); }
    // Same, without any listener hearing of it (the group's others included).
    void setIsOnWithoutNotify(bool on) { set(on, false); }

    UiEvent<bool> onValueChanged;
    Node* graphic = nullptr;

    ToggleGroup* group() const { return group_; }
    void setGroup(ToggleGroup* g);

    // A square box with an inset mark under `parent`.
    static Toggle* create(Node* parent, std::string name, Vec2 size, Color box, Color mark,
                          ToggleGroup* group = nullptr, bool on = false);

    void onPointerClick(PointerEvent& e) override;
    void start() override { showGraphic(); }
    void update() override { showGraphic(); }
    bool pollsTime() const override { return false; }

private:
    friend class ToggleGroup;
    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
    void set(bool on, bool notify);
    void showGraphic();
};

// Toggles of which at most one is on (exactly one unless allowSwitchOff).
// Toggles join with Toggle::setGroup; either side may go away first.
class ToggleGroup : public Node {
public:
    explicit ToggleGroup(std::string name = "ToggleGroup");
    ~ToggleGroup() override;

    bool allowSwitchOff = false;

    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;  // the ones that are on
    const std::vector<Toggle*>& toggles() const { return toggles_; }
    void setAllTogglesOff(bool notify = true);
    // Without allowSwitchOff, switches the first toggle on when none is.
    void ensureValidState();

    void start() override { ensureValidState(); }

private:
    friend class Toggle;
    std::vector<Toggle*> toggles_;
    void add(Toggle* t);
    void remove(Toggle* t);
    void turnOthersOff(Toggle* on, bool notify);
};

}  // namespace engine
