#pragma once
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Layout.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"
#include "social/ProfileDisplay.h"

class AvatarItem;
class DiceRecordPanel;
class Config;
class FrameItem;

// The player's own profile (Events::RequestPlayerProfile): identity, level,
// equipped dice and pawn, statistics, and the avatar and frame collections
// with their gem unlocks, and the record of every roll the player made.
// Four tabs: profile, avatars, frames, dice.
class PlayerProfileController : public BasePopup, public ProfileDisplay {
public:
    static inline PlayerProfileController* instance = nullptr;

    PlayerProfileController();
    ~PlayerProfileController() override;

    engine::Node* avatarsContainer = nullptr;
    engine::Node* framesContainer = nullptr;
    engine::Node* itemLockedPopUp = nullptr;  // the unlock panel
    engine::Image* avatarImg = nullptr;       // panel contents
    engine::Image* frameImg = nullptr;
    engine::Text* mItemText = nullptr;
    engine::Text* priceText = nullptr;
    engine::Button* Button_UnlockItem = nullptr;
    engine::Text* gemsText = nullptr;          // the player's gems, under the price
    int avatarPrice = 20;
    int framePrice = 15;
    const Config* config = nullptr;
    int tabIndex = 0;

    DiceRecordPanel* diceRecord = nullptr;     // the dice tab: the lifetime count of each face
    std::vector<engine::Node*> tabPages;       // profile, avatars, frames, dice
    std::vector<engine::Button*> tabButtons;
    std::vector<AvatarItem*> avatarItems;
    std::vector<FrameItem*> frameItems;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnFinishHiding() override;

    void OnRequestPlayerProfile();
    void UpdateUI();
    void ShowTab(int index);
    void ShowItmeLocked(int item, int id, int price);
    void OnItemUnlock(int item, int id);
    void OnCloseUnlockItem();
    void OnEditName();
    void OnViewDices();
    void OnViewPawns();
    void OnClose();
    void OnBackKey() override;

    static PlayerProfileController* Create(engine::Node* parent);

private:
    bool lockedSubscribed_ = false;
    void clearCards();
};
