/*
 * Lets the player pick a game mode and a tier and send a challenge to one friend. Create builds
 * the screen switched off; a RequestChallengeConfig event then stores the friend, shows the screen
 * and fills in the picture. A tier card writes its fee and tier into GameManager before it raises
 * RequestSendChallenge, so the handler here can read the tier from there. The mode toggles have
 * their handlers only from OnStartShowing to OnFinishHiding.
 */
#include "match/ChallengeConfigration.h"

#include "economy/Opponent.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "match/GameConfigrationController.h"
#include "match/OpponentProfilePictureController.h"
#include "match/SliderMenu.h"
#include "table/GameManager.h"
#include "ui/ScreenHeader.h"
#include "ui/Theme.h"

using namespace engine;

ChallengeConfigration::ChallengeConfigration(std::string name) : CanvasElement(std::move(name)) {}

void ChallengeConfigration::Subscribe() {
    Events::RequestChallengeConfig += Handler(this, &ChallengeConfigration::OnRequestChallengeConfig);
    Events::RequestUpdateUI += Handler(this, &ChallengeConfigration::Refresh);
    Events::RequestSendChallenge += Handler(this, &ChallengeConfigration::OnSendChallenge);
}

// Takes off exactly the object and method pairs that Subscribe added; an event added there needs
// its line here too.
void ChallengeConfigration::Unsubscribe() {
    Events::RequestChallengeConfig -= Handler(this, &ChallengeConfigration::OnRequestChallengeConfig);
    Events::RequestUpdateUI -= Handler(this, &ChallengeConfigration::Refresh);
    Events::RequestSendChallenge -= Handler(this, &ChallengeConfigration::OnSendChallenge);
}

void ChallengeConfigration::OnRequestChallengeConfig(const PlayerFriend& friendInfo, const PicturePtr& avatar) {
    mFriend = friendInfo;
    Show();
    if (!opponentPicture) return;
    Opponent o;
    o.mId = friendInfo.mId;
    o.mAvatar = avatar;
    o.mFrame = StaticDataController::Instance()->mConfig.GetFrame(friendInfo.mFrame);
    o.data = friendInfo.data;
    // A PLAYER_NAME already in the friend's data wins, even an empty one, because only the key's
    // presence is checked. mName steps in when the key is missing.
    if (!o.data.count("PLAYER_NAME") && !friendInfo.mName.empty()) o.data["PLAYER_NAME"].Value = friendInfo.mName;
    opponentPicture->Activate();
    opponentPicture->SetOpponent(o);
    opponentPicture->SetConnected(true);
    opponentPicture->OnUpdateUI();
}

void ChallengeConfigration::OnStartShowing() {
    // The tier cards work out the prize and the player count from Type, so it is set before
    // Refresh. Left at FourPlayer, a card would count four fees instead of two.
    GameManager::Instance()->Type = GameType::TwoPlayer;
    // Taking the handlers off first keeps them from piling up if the screen is shown again without
    // a finished hide. They are back on before Refresh switches a toggle.
    GameConfigrationController::RemoveModeHandlers(GameModeToggles);
    GameConfigrationController::AttachModeHandlers(GameModeToggles, sliderMenu);
    Refresh();
    if (coinsText) coinsText->text = Format::Amount(Profile().Coins());
    alpha = 0;
    tween::fade(this, 1, 0.2f)->setRealtime();
}

void ChallengeConfigration::OnFinishHiding() { GameConfigrationController::RemoveModeHandlers(GameModeToggles); }

void ChallengeConfigration::Refresh() {
    // Challenges open on Quick; turning it on here selects it.
    if (GameModeToggles.size() > 1 && GameModeToggles[1]) GameModeToggles[1]->setIsOn(true);
    // Comes after the toggle, since a card's mode title and hint are read from GameManager's
    // current Mode.
    if (sliderMenu) sliderMenu->RefreshCentred();
}

void ChallengeConfigration::OnSendChallenge() {
    // There is no challenge service: the challenge goes nowhere.
    Log::info("Challenge for " + mFriend.mId + " at tier " + std::to_string(GameManager::Instance()->mRegion));
}

// Leaves at once, whereas a card that has sent its challenge closes the screen through Hide.
void ChallengeConfigration::OnBack() { InstantHide(); }

ChallengeConfigration* ChallengeConfigration::Create(Node* parent) {
    auto* s = parent->make<ChallengeConfigration>();
    s->size = {720, 1280};
    // With the pivot in the corner, children are placed from 0 to 720 across and 0 to 1280 down,
    // so x = 360 is the middle.
    s->pivot = {0, 0};
    auto* bg = Theme::background(s, Color(120, 40, 150), Color(40, 14, 80));
    bg->raycastTarget = true;

    // The header fills in backButton and coinsText, so it must be made before the listener below
    // is added.
    ScreenHeader::Create(s, "Challenge", s->backButton, s->coinsText);
    s->backButton->addListener([s] { s->OnBack(); });

    s->opponentPicture = OpponentProfilePictureController::Create(s, "FriendPicture", {360, 300});
    s->opponentPicture->scale = {0.72f, 0.72f};
    Theme::label(s, "Caption", "CHALLENGE YOUR FRIEND", 30, {360, 160}, Theme::kGold, true, {520, 40});

    s->GameModeToggles = GameConfigrationController::CreateModeToggles(s, s->modeGroup, {360, 450});

    const Config& cfg = StaticDataController::Instance()->mConfig;
    s->challengeButton = Theme::button(s, "ChallengeButton", "CHALLENGE", {360, 1170}, {400, 116}, Theme::kOrange, 46);
    s->sliderMenu = SliderMenu::Create(s, {360, 810}, {720, 620}, cfg);
    s->sliderMenu->challengeMode = true;
    s->sliderMenu->startButton = s->challengeButton;
    // The cards are smaller here: the friend's picture takes the top.
    s->sliderMenu->scale = {0.86f, 0.86f};
    s->challengeButton->addListener([s] { s->sliderMenu->OnSendChallenge(); });
    // The button was made before the slider, which needs it as startButton; moving it last puts it
    // back on top for drawing and taps.
    s->challengeButton->setAsLastSibling();
    s->Deactivate();
    return s;
}
