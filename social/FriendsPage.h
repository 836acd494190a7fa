#pragma once
#include <vector>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Picture.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"

class FriendsController;
class FriendsGiftController;
class FriendsInboxController;
class OnlineFriends;

// The friends page (Events::RequestFriends): the friends list, the gifts
// tab and the inbox, one shown at a time.
class FriendsPage : public CanvasElement {
public:
    FriendsPage() : CanvasElement("FriendsPage") {}

    enum Tab { kFriendsTab = 0, kGiftsTab = 1, kInboxTab = 2 };

    FriendsController* friends = nullptr;
    FriendsGiftController* gifts = nullptr;
    FriendsInboxController* inbox = nullptr;
    OnlineFriends* onlineBadge = nullptr;
    std::vector<engine::Button*> tabButtons;
    engine::Text* coinsText = nullptr;
    int tab = kFriendsTab;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnFinishHiding() override;

    void OnRequestFriends();
    void ShowTab(int index);
    void OnBack();
    // Screens the page hands over to (challenge setup, private rooms) are
    // drawn beneath it, so it steps aside for them.
    void OnChallengeConfig(const PlayerFriend& f, const engine::PicturePtr& avatar);
    void OnPrivateConfig(int mode);
    void OnBackKey() override;

    static FriendsPage* Create(engine::Node* parent);
};
