#include "match/OpponentProfilePictureController.h"

#include <exception>

#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Painter.h"
#include "engine/Random.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "match/AnimateCoins.h"
#include "table/GameManager.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

std::string profileValue(const Opponent& o, const char* key) {
    auto it = o.data.find(key);
    return it == o.data.end() ? std::string() : it->second.Value;
}

}  // namespace

OpponentProfilePictureController::OpponentProfilePictureController(std::string name) : Base(std::move(name)) {}

OpponentProfilePictureController::~OpponentProfilePictureController() { unsubscribe(); }

void OpponentProfilePictureController::onEnable() {
    const int b = static_cast<int>(StaticDataController::Instance()->mConfig.botAvatars.size());
    temp = b > 0 ? Random::instance().range(0, b) : 0;
    if (!subscribed_) {
        Events::RequestProfileUpdateUI += Handler(this, &OpponentProfilePictureController::OnUpdateUI);
        Events::RequestUpdateUI += Handler(this, &OpponentProfilePictureController::OnUpdateUI);
        subscribed_ = true;
    }
}

void OpponentProfilePictureController::onDisable() {
    unsubscribe();
    // Routines end with the seat going away; the flag follows them.
    roll_.reset();
    IsAnimating = false;
}

void OpponentProfilePictureController::unsubscribe() {
    if (!subscribed_) return;
    Events::RequestProfileUpdateUI -= Handler(this, &OpponentProfilePictureController::OnUpdateUI);
    Events::RequestUpdateUI -= Handler(this, &OpponentProfilePictureController::OnUpdateUI);
    subscribed_ = false;
}

void OpponentProfilePictureController::SetOpponent(const Opponent& o) {
    mOpponent = o;
    opponentConnected = true;
}

void OpponentProfilePictureController::SetConnected(bool connected) {
    opponentConnected = connected;
    // An empty seat keeps nobody's name or picture from an earlier search.
    if (!connected) mOpponent.reset();
}

void OpponentProfilePictureController::OnUpdateUI() {
    const bool connected = opponentConnected;
    if (opponentNameParent) opponentNameParent->setActive(connected || IsAnimating);
    if (opponentDpParent) opponentDpParent->setActive(connected);
    if (opponentBadge) opponentBadge->setActive(connected);

    if (mOpponent) {
        const Opponent& o = *mOpponent;
        if (opponentDp) opponentDp->picture = o.mAvatar ? o.mAvatar : EmptySeatPicture();
        if (opponentFrame) opponentFrame->picture = o.mFrame;
        const std::string level = profileValue(o, "PLAYER_LEVEL");
        const std::string name = profileValue(o, "PLAYER_NAME");
        if (opponentLevel) opponentLevel->text = level.empty() ? "1" : level;
        if (opponentName) opponentName->text = name.empty() ? "Guest" : name;
    } else {
        if (opponentDp && !IsAnimating) opponentDp->picture = EmptySeatPicture();
        if (opponentName) opponentName->text = "Searching...";
    }
    if (button) button->interactable = GameManager::Instance()->isConnected;
}

void OpponentProfilePictureController::StartAvatarRoll() {
    StopAvatarRoll();
    if (!activeInHierarchy()) return;
    IsAnimating = true;
    roll_ = startRoutine(AvatarRoll());
}

void OpponentProfilePictureController::StopAvatarRoll() {
    if (roll_) stopRoutine(roll_);
    roll_.reset();
}

Routine OpponentProfilePictureController::AvatarRoll() {
    const auto& avatars = StaticDataController::Instance()->mConfig.botAvatars;
    for (;;) {
        co_await EndOfFrame{};
        if (!avatars.empty()) {
            temp %= static_cast<int>(avatars.size());
            if (opponentDp) opponentDp->picture = avatars[size_t(temp)].get();
            temp = (temp + 1) % static_cast<int>(avatars.size());
        }
        co_await Wait{kRollStep};
        if (opponentConnected) {
            IsAnimating = false;
            roll_.reset();
            OnUpdateUI();
            co_return;
        }
    }
}

void OpponentProfilePictureController::OnClick() {
    if (opponentConnected && mOpponent) Events::RequestPlayerInfo.Call(mOpponent->mId);
}

PicturePtr OpponentProfilePictureController::EmptySeatPicture() {
    static PicturePtr pic;
    if (pic) return pic;
    const int s = 256;
    pic = std::make_shared<Picture>(s, s, "empty_seat");
    Painter p(*pic);
    p.fillRoundRect({0, 0, float(s), float(s)}, 40,
                    Paint::linear({0, 0}, Color(70, 84, 160), {0, float(s)}, Color(36, 44, 104)));
    const Color fig(140, 156, 220);
    p.fillCircle({s * 0.5f, s * 0.38f}, s * 0.17f, fig);
    p.fillEllipse({s * 0.5f, s * 0.86f}, {s * 0.32f, s * 0.26f}, fig);
    p.maskCircle({s * 0.5f, s * 0.5f}, s * 0.5f);
    pic->touch();
    return pic;
}

OpponentProfilePictureController* OpponentProfilePictureController::Create(Node* parent, const std::string& name,
                                                                           Vec2 pos) {
    auto* seat = parent->make<OpponentProfilePictureController>(name);
    seat->position = pos;
    seat->size = {250, 320};

    // A glowing ring that stays when nobody sits here.
    auto* plate = seat->make<Image>("Plate", ui::circle(236, Paint::radial({118, 118}, 118, Color(255, 255, 255, 60),
                                                                            Color(120, 140, 255, 20)),
                                                         5, Color(255, 214, 90, 220)),
                                    Vec2{236, 236});
    plate->position = {0, -34};

    seat->opponentDp = seat->make<Image>("Avatar", EmptySeatPicture(), Vec2{200, 200});
    seat->opponentDp->position = {0, -34};

    seat->opponentDpParent = seat->make<Node>("Picture");
    seat->opponentDpParent->position = {0, -34};
    seat->opponentFrame = seat->opponentDpParent->make<Image>("Frame", nullptr, Vec2{258, 258});

    seat->button = seat->make<Button>("Button");
    seat->button->size = {220, 220};
    seat->button->position = {0, -34};
    seat->button->color = Color(0, 0, 0, 0);
    seat->button->raycastTarget = true;
    seat->button->addListener([seat] { seat->OnClick(); });

    seat->opponentBadge = seat->make<Image>("LevelBadge", ui::circle(66, Paint::linear({0, 0}, Color(255, 222, 90),
                                                                                      {0, 66}, Color(240, 150, 20)),
                                                                     4, Color(255, 255, 255)),
                                            Vec2{66, 66});
    seat->opponentBadge->position = {84, 40};
    seat->opponentLevel = Theme::label(seat->opponentBadge, "Level", "1", 28, {0, 0}, Theme::kText, true, {60, 40});
    seat->opponentLevel->outlineColor = Color(140, 70, 0, 230);

    seat->opponentNameParent = seat->make<Image>("NamePlate", ui::pill(236, 54, Color(10, 14, 50, 200), 2,
                                                                       Color(255, 255, 255, 60)),
                                                 Vec2{236, 54});
    seat->opponentNameParent->position = {0, 126};
    seat->opponentName = Theme::label(seat->opponentNameParent, "Name", "Searching...", 26, {0, 0}, Theme::kText,
                                      true, {220, 44});
    seat->opponentName->bestFit = true;

    seat->inviteButton = Theme::iconButton(seat, "InviteButton", Theme::Glyph::Plus, {0, -34}, 96, Theme::kGreen);
    seat->inviteButton->setActive(false);

    seat->coinsToAnimate = seat->make<AnimateCoins>("Coins");
    seat->coinsToAnimate->position = {0, -34};
    seat->coinsToAnimate->size = {80, 80};
    return seat;
}
