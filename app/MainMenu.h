#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/Base.h"

class BannerController;
class Config;

// The home screen: the player's badge and balances, the top row of
// buttons, the play buttons, the chest slots, the banner slot and the
// bottom tab bar (home, equipment, shop). Every button only raises the
// event of the screen that serves it. Whether the online parts are open is
// decided from GameManager's isConnected each time the screen refreshes
// (UpdateUI), never in between.
//
// One per menu scene; `instance` points to the live one (a new home screen
// takes it over only once the previous one is gone).
class MainMenu : public Base {
public:
    static inline MainMenu* instance = nullptr;
    // Badges that change with the clock (a new day's gift, a free reward's
    // timer) are counted again this often while the home screen is up.
    static constexpr float kBadgeRefreshSeconds = 30;

    enum Tab { kHomeTab = 0, kEquipmentTab = 1, kShopTab = 2 };

    MainMenu();
    ~MainMenu() override;

    engine::Node* mTitle = nullptr;
    std::vector<engine::Node*> mTopButtons;      // settings, chests, free rewards, daily rewards, achievements, leaderboard, friends
    std::vector<engine::Button*> mMiddleButtons;  // two players, four players, private room, play with computer
    std::vector<engine::Toggle*> mBottomButtons;  // home, equipment, shop
    BannerController* MainBanner = nullptr;       // may be absent
    engine::Node* UILoader = nullptr;
    engine::Text* LoadingTitle = nullptr;
    engine::Text* PlayerName = nullptr;
    const Config* config = nullptr;

    // The rest of the layout.
    engine::Image* PlayerAvatar = nullptr;
    engine::Image* PlayerFrame = nullptr;
    engine::Text* PlayerLevel = nullptr;
    engine::Image* PlayerXp = nullptr;            // filled to the progress toward the next level
    engine::Node* CurrencyBar = nullptr;
    engine::Node* ChestSlots = nullptr;
    engine::ToggleGroup* TabBar = nullptr;
    engine::Node* DailyBadge = nullptr;           // gifts waiting on the daily-rewards button
    engine::Button* WheelButton = nullptr;        // opens the fortune wheel
    // One page per tab, shown while its tab is on. Menu screens that belong
    // to a tab put themselves in its page ("MainMenu/Pages/Shop", ...).
    engine::Node* Pages = nullptr;
    std::vector<engine::Node*> mPages;

    // --- life ---
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // --- refresh ---
    void ShowHome();
    void UpdateUI();
    void UpdatePlayerInfo();
    void ShowUILoader(bool show);

    // --- buttons and tabs ---
    void OnShowConfig(int index);
    void ShowOfflinePanel();
    void OnShowChests();
    void OnSettings();
    void OnDailyRewards();
    void OnFreeRewards();
    void OnShowEquipments(int tab);
    void OnShowShop();
    void OnHome(bool isOn);
    void OnEquipments(bool isOn);
    void OnShop(bool isOn);
    void OnExitGame();
    void ShowAchivements();
    void ShowLeaderboard();
    void OnPlayerProfile();
    void OnFriends();

    // The home screen laid out under `parent`, left disabled: the scene
    // enables it once every other screen is in place, which runs its first
    // refresh.
    static MainMenu* Create(engine::Node* parent);

private:
    bool built_ = false;
    void Subscribe();
    void Unsubscribe();
    void SwitchTab(int index);
    void ShowPages();
    void OnCoveredByWheel();
    void RefreshBadges();
    engine::Routine KeepBadgesCurrent();
    std::shared_ptr<engine::RoutineState> badgeClock_;
    void Build();
    void BuildHeader();
    void BuildTopButtons(engine::Node* page);
    void BuildTitle(engine::Node* page);
    void BuildWheelButton(engine::Node* page);
    void BuildPlayButtons(engine::Node* page);
    void BuildTabBar();
    void BuildLoader();
};

