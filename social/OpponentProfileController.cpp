/*
 * Shows a profile popup on request, using the local player's values with several replaced. The
 * event handler only starts the show; OnStartShowing then reads the values afresh, changes them
 * and hands them to Fill, so each opening follows the current profile.
 */
#include "social/OpponentProfileController.h"

#include "economy/StaticDataController.h"
#include "framework/Events.h"
#include "social/SocialRules.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

namespace {
constexpr Vec2 kPanel{660, 1060};
constexpr float kWidth = 600;
}  // namespace

OpponentProfileController::OpponentProfileController() : BasePopup("OpponentProfileController") {}

void OpponentProfileController::Subscribe() {
    Events::RequestOpponentProfile += Handler(this, &OpponentProfileController::OnRequestOpponentProfile);
}

void OpponentProfileController::Unsubscribe() {
    Events::RequestOpponentProfile -= Handler(this, &OpponentProfileController::OnRequestOpponentProfile);
}

void OpponentProfileController::OnRequestOpponentProfile(const std::string& id) {
    mId = id;
    AnimateShow();
}

void OpponentProfileController::OnStartShowing() {
    config = &StaticDataController::Instance()->mConfig;
    // The overrides below change this local value and not the player's profile.
    ProfileValues v = LocalPlayer();
    v.levelRequirement = 150;
    v.playerFlag = false;
    v.dice = 0;
    v.pawn = 0;
    // Derived from the two win counts in v, so it has to follow the LocalPlayer call and precede
    // Fill.
    v.totalWins = SocialRules::TotalWins(v.twoPlayerWins, v.fourPlayerWins);
    Fill(v, *config);
}

void OpponentProfileController::OnEditName() { Events::RequestNameChange.Call(); }

void OpponentProfileController::OnViewDices() {
    // The first argument picks the section: 0 from the dice button, 1 from the pawn button.
    Events::RequestEquipments.Call(0, false);
    AnimateHide();
}

void OpponentProfileController::OnViewPawns() {
    Events::RequestEquipments.Call(1, false);
    AnimateHide();
}

void OpponentProfileController::OnClose() { AnimateHide(); }

OpponentProfileController* OpponentProfileController::Create(Node* parent) {
    auto* p = parent->make<OpponentProfileController>();
    auto* panel = CommonPopups::Frame(p, "PROFILE", kPanel);
    // Gives x = 330 - 40 = 290 and y = -530 + 10 = -520, the top right corner of the panel.
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 40, -kPanel.y / 2 + 10}, 76,
                                    Theme::kRed);
    close->addListener([p] { p->OnClose(); });
    p->BuildIdentity(panel, -375, kWidth);
    p->BuildStats(panel, -250, kWidth, 62, 300);
    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
