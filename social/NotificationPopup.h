#pragma once
#include <string>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Scheduler.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"
#include "social/SocialUi.h"

// The card every friend-activity notification shares: it drops in at the
// top of the screen without blocking the screen below, shows the sender and
// a message, and goes after kShowSeconds unless a button ends it first.
class NotificationPopup : public BasePopup {
public:
    explicit NotificationPopup(std::string name);

    static constexpr float kShowSeconds = 10;
    static constexpr engine::Vec2 kCard{680, 240};

    engine::Image* panel = nullptr;
    engine::Image* Image_Avatar = nullptr;
    engine::Image* Image_Frame = nullptr;
    engine::Text* playerName = nullptr;
    engine::Text* notificationMessage = nullptr;
    engine::DelayHandle hideLater;

    // Cancels the timed hide and hides.
    virtual void HideNotification();
    void OnFinishHiding() override;

protected:
    void ScheduleHide();
    void ShowSender(PlayerFriend& f, bool correctRank, const std::string& failPrefix);
    // A button on the card; `slot` 0 is the left one, 1 the right one.
    engine::Button* CardButton(const std::string& name, const std::string& caption, int slot, engine::Color base);
    void Build(const std::string& caption);
};
