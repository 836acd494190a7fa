#pragma once
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

// The small red count badge of a home-screen button. It counts when its
// owner (the button it sits on) is enabled, and stays as it is while shown;
// at 0 it is hidden.
class NotificationIndicator : public engine::Node {
public:
    enum class Type { FREE_REWARDS = 0, SPIN_WHEEL = 1, CHESTS = 2, DAILY_REWARDS = 3, FRIENDS = 4, HOME = 5, SHOP = 6, EQUIPMENT = 7 };

    explicit NotificationIndicator(Type type);

    engine::Image* mNotification = nullptr;  // the badge; its child "Count" is the number
    Type mNotificationType;
    int count = 0;

    // What a badge of that type counts now.
    static int Count(Type type);
    // Counts again and shows the badge when there is anything to count.
    void Refresh();
    void onEnable() override;

    // A badge at `pos` on `owner` (its top-right corner, usually).
    static NotificationIndicator* Attach(engine::Node* owner, Type type, engine::Vec2 pos);
};
