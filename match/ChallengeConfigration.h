#pragma once
#include <string>
#include <vector>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Picture.h"
#include "engine/Toggle.h"
#include "framework/CanvasElement.h"

class OpponentProfilePictureController;
class SliderMenu;

// Challenging a friend: the friend's picture, the game mode and the tier.
// Opens on Events::RequestChallengeConfig from the friends list; a tier's
// Challenge raises Events::RequestSendChallenge.
class ChallengeConfigration : public CanvasElement {
public:
    explicit ChallengeConfigration(std::string name = "ChallengeConfigration");

    PlayerFriend mFriend;
    std::vector<engine::Toggle*> GameModeToggles;
    engine::ToggleGroup* modeGroup = nullptr;
    SliderMenu* sliderMenu = nullptr;
    OpponentProfilePictureController* opponentPicture = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* challengeButton = nullptr;
    engine::Text* coinsText = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnFinishHiding() override;

    void OnRequestChallengeConfig(const PlayerFriend& friendInfo, const engine::PicturePtr& avatar);
    void Refresh();
    void OnSendChallenge();
    void OnBack();

    static ChallengeConfigration* Create(engine::Node* parent);
};
