#pragma once
#include <string>

#include "framework/BasePopup.h"
#include "social/ProfileDisplay.h"

class Config;
class Opponent;

// The short profile card of any player at the table, in the results or in
// matchmaking (Events::RequestPlayerInfo(user id)): the local player from
// the profile, a computer opponent from its generated records.
class PlayerProfileInfo : public BasePopup, public ProfileDisplay {
public:
    PlayerProfileInfo();

    engine::Node* mLoading = nullptr;
    const Config* config = nullptr;
    std::string mUserId;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    void OnRequestPlayerInfo(const std::string& userId);
    void OnClose();
    void update() override;

    // A computer opponent's values from its records (defaults where missing).
    static ProfileValues OpponentValues(const Opponent& o, const std::string& userId, const Config& config);

    static PlayerProfileInfo* Create(engine::Node* parent);

private:
    engine::DelayHandle fill_;
};
