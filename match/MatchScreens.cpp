/*
 * Builds the match-setup screens under one canvas; a child called "MatchController" marks them as
 * built, so a second call, like a null canvas, creates nothing.
 */
#include "match/MatchScreens.h"

#include "engine/Node.h"
#include "match/ChallengeConfigration.h"
#include "match/GameConfigrationController.h"
#include "match/HowToPlay.h"
#include "match/InviteFriendsPopup.h"
#include "match/MatchController.h"
#include "match/PrivateConfigrationController.h"

namespace MatchScreens {

void AddTo(engine::Node* canvas) {
    if (!canvas || canvas->find("MatchController")) return;
    // Later nodes lie over earlier ones, so the order here matters.
    GameConfigrationController::Create(canvas);
    ChallengeConfigration::Create(canvas);
    PrivateConfigrationController::Create(canvas);
    MatchController::Create(canvas);
    InviteFriendsPopup::Create(canvas);
    HowToPlay::Create(canvas);
}

}  // namespace MatchScreens
