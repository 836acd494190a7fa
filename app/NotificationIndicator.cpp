/*
 * Builds a button's badge once, hidden, through Attach; each enable then runs Refresh, which takes
 * the current total from Count and sets number and visibility. Nothing here polls, so a badge
 * already on screen changes only when Refresh is called again.
 */
#include "app/NotificationIndicator.h"

#include "economy/FreeRewards.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/Ticks.h"
#include "engine/UiShapes.h"
#include "services/DailyRewards.h"

using namespace engine;

NotificationIndicator::NotificationIndicator(Type type) : Node("NotificationIndicator"), mNotificationType(type) {}

NotificationIndicator* NotificationIndicator::Attach(Node* owner, Type type, Vec2 pos) {
    auto* n = owner->make<NotificationIndicator>(type);
    n->position = pos;
    auto* b = n->make<Image>("Badge", ui::circle(40, Color(232, 40, 50), 3, Color(255, 255, 255)), Vec2{40, 40});
    auto* t = b->make<Text>("Count", "0", 24, Color(255, 255, 255));
    t->bold = true;
    t->size = {40, 40};
    t->bestFit = true;
    // Hidden until a Refresh finds a count above 0, so the placeholder "0" isn't shown.
    b->setActive(false);
    n->mNotification = b;
    return n;
}

int NotificationIndicator::Count(Type type) {
    PlayerData& profile = Profile();
    switch (type) {
        case Type::FREE_REWARDS: return FreeRewards::BadgeCount(Ticks::Now());
        case Type::SPIN_WHEEL: return profile.Spins();
        case Type::CHESTS: return int(profile.ChestList().size());
        // With no daily-rewards instance alive, this counts as nothing waiting.
        case Type::DAILY_REWARDS: return DailyRewards::Instance ? DailyRewards::Instance->count() : 0;
        case Type::FRIENDS:
        case Type::HOME:
        case Type::SHOP:
        case Type::EQUIPMENT: return 0;
    }
    return 0;
}

void NotificationIndicator::Refresh() {
    // The pointer stays null until Attach sets it, so an earlier enable ends here.
    if (!mNotification) return;
    // Friends are not counted here. A count that did not change leaves the
    // badge untouched, so a refresh draws nothing.
    count = mNotificationType == Type::FRIENDS ? 0 : Count(mNotificationType);
    if (auto* t = mNotification->findAs<Text>("Count"); t && count > 0) {
        // 99 shows as "99", 100 as "99+"; at 0 the old text stays, hidden.
        const std::string shown = count > 99 ? "99+" : std::to_string(count);
        if (t->text != shown) t->text = shown;
    }
    if (mNotification->activeSelf() != (count > 0)) mNotification->setActive(count > 0);
}

void NotificationIndicator::onEnable() { Refresh(); }
