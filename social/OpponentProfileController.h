#pragma once
#include <string>

#include "framework/BasePopup.h"
#include "social/ProfileDisplay.h"

class Config;

// The opponent profile popup (Events::RequestOpponentProfile(id)). Nothing
// in the game holds other players' full profiles, so it shows the local
// player's values with a fixed 150 per level on the bar and the first dice
// and pawn designs.
class OpponentProfileController : public BasePopup, public ProfileDisplay {
public:
    OpponentProfileController();

    std::string mId;
    const Config* config = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    void OnRequestOpponentProfile(const std::string& id);
    void OnEditName();
    void OnViewDices();
    void OnViewPawns();
    void OnClose();

    static OpponentProfileController* Create(engine::Node* parent);
};
