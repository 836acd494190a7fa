#pragma once
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Text.h"

// A coin amount that counts up to its total. The total lives in the hidden
// text `mTextHidden`; every SetText adds to it and counts the visible text
// `mText` up from the old total, one coin per step.
class CounterText : public engine::Node {
public:
    explicit CounterText(std::string name = "CounterText") : engine::Node(std::move(name)) {}

    engine::Text* mText = nullptr;        // what the player sees
    engine::Text* mTextHidden = nullptr;  // the total counted towards
    int oldValue = 0;

    static constexpr float kStepSeconds = 0.025f;

    // Adds `value` to the total and counts the shown number up to it.
    void SetText(int value);
    // Shows nothing and forgets the total.
    void Clear();

    // A counter of `fontSize` under `parent`, both texts made.
    static CounterText* Create(engine::Node* parent, const std::string& name, int fontSize,
                               engine::Color color = engine::Color(255, 255, 255));

private:
    std::shared_ptr<engine::RoutineState> counting_;
    engine::Routine Count(int value, int from);
};
