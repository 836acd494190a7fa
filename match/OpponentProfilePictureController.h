#pragma once
#include <memory>
#include <optional>
#include <string>

#include "economy/Opponent.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/Base.h"

class AnimateCoins;

// One seat on the matchmaking screen: an empty place that rolls through
// random avatars while the search runs, then the opponent who sat down with
// avatar, frame, level badge and name. Tapping a seated opponent opens the
// opponent's profile.
class OpponentProfilePictureController : public Base {
public:
    explicit OpponentProfilePictureController(std::string name = "OpponentProfilePictureController");
    ~OpponentProfilePictureController() override;

    engine::Node* opponentNameParent = nullptr;  // name (shown while connected or rolling)
    engine::Node* opponentDpParent = nullptr;    // frame (shown while connected)
    engine::Image* opponentDp = nullptr;         // avatar
    engine::Image* opponentFrame = nullptr;
    engine::Node* opponentBadge = nullptr;       // level badge (shown while connected)
    engine::Image* emptyRing = nullptr;          // the ring an empty seat wears instead of a frame
    engine::Text* opponentLevel = nullptr;
    engine::Text* opponentName = nullptr;
    engine::Button* inviteButton = nullptr;      // invites a friend into a private room
    engine::Button* button = nullptr;            // the seat itself
    AnimateCoins* coinsToAnimate = nullptr;
    std::optional<Opponent> mOpponent;
    bool opponentConnected = false;
    bool IsAnimating = false;
    int temp = 0;  // next avatar of the roll

    static constexpr float kRollStep = 0.03f;

    bool IsOpponentConnected() const { return opponentConnected; }
    // Seats `o` (connected) or empties the seat (not connected).
    void SetOpponent(const Opponent& o);
    void SetConnected(bool connected);

    void OnUpdateUI();
    void StartAvatarRoll();
    void StopAvatarRoll();
    bool isRolling() const { return roll_ != nullptr; }
    // A seated opponent's profile (Events::RequestPlayerInfo).
    void OnClick();

    void onEnable() override;
    void onDisable() override;

    // The picture an empty seat shows.
    static engine::PicturePtr EmptySeatPicture();
    static engine::PicturePtr EmptySeatRing();
    // A seat laid out under `parent`.
    static OpponentProfilePictureController* Create(engine::Node* parent, const std::string& name, engine::Vec2 pos);

private:
    std::shared_ptr<engine::RoutineState> roll_;
    bool subscribed_ = false;
    engine::Routine AvatarRoll();
    void unsubscribe();
};
