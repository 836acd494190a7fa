/*
 * Keeps a badge in step with the local player's profile. It listens for the update event only
 * between onEnable and onDisable, with subscribed_ recording whether the handler is registered.
 * The two show methods open nothing themselves: they raise events that the profile popups answer.
 */
#include "social/ProfilePictureController.h"

#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"

using namespace engine;

// The handler points at this object, so it must be gone before the object is, even if onDisable
// never ran.
ProfilePictureController::~ProfilePictureController() {
    if (subscribed_) Events::RequestProfileUpdateUI -= Handler(this, &ProfilePictureController::OnUpdateUI);
}

void ProfilePictureController::onEnable() {
    // The flag keeps a repeated onEnable from registering the handler twice.
    if (!subscribed_) Events::RequestProfileUpdateUI += Handler(this, &ProfilePictureController::OnUpdateUI);
    subscribed_ = true;
    // Catches up on updates raised while the badge was disabled.
    OnUpdateUI();
}

void ProfilePictureController::onDisable() {
    if (subscribed_) Events::RequestProfileUpdateUI -= Handler(this, &ProfilePictureController::OnUpdateUI);
    subscribed_ = false;
}

void ProfilePictureController::OnUpdateUI() {
    GameManager* gm = GameManager::Instance();
    auto& p = Profile();
    const Config& cfg = StaticDataController::Instance()->mConfig;
    cfg.GetAvatar(playerDp, p.AvatarIndex(), true);
    if (playerFrame) playerFrame->picture = cfg.GetFrame(p.AvatarFrameIndex());
    if (playerLevel) playerLevel->text = std::to_string(p.PlayerLevel());
    PlayerText::Show(playerName, p.PlayerName());
    if (button) button->interactable = gm->isConnected;
}

void ProfilePictureController::OnShowFullProfile() { Events::RequestPlayerProfile.Call(); }

void ProfilePictureController::OnShowShortProfile() {
    const std::string id = PlayFabManager::Instance ? PlayFabManager::Instance->PlayFabId
                                                    : Profile().PlayerID();
    Events::RequestPlayerInfo.Call(id);
}

ProfilePictureController* ProfilePictureController::AttachTo(Button* badge, Image* avatar, Image* frame) {
    if (!badge) return nullptr;
    auto* c = badge->make<ProfilePictureController>();
    c->playerDp = avatar;
    c->playerFrame = frame;
    // The pictures are assigned only after make, so a refresh during make could not have filled
    // them.
    c->OnUpdateUI();
    return c;
}
