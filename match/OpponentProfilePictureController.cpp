/*
 * Keeps the state of one matchmaking seat and draws it. SetOpponent and SetConnected change only
 * opponentConnected and mOpponent; the nodes follow when OnUpdateUI runs, through one of two
 * events or a direct call. During a search the AvatarRoll routine changes the avatar picture until
 * it finds the seat connected, then ends itself and redraws. Event handlers are held only between
 * enabling and disabling, with subscribed_ keeping the two balanced.
 */
#include "match/OpponentProfilePictureController.h"

#include <cmath>
#include <exception>
#include <vector>

#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Painter.h"
#include "engine/Random.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "match/AnimateCoins.h"
#include "table/GameManager.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

std::string profileValue(const Opponent& o, const char* key) {
    // A missing key gives an empty string, which OnUpdateUI replaces with level "1" or the name
    // "Guest".
    auto it = o.data.find(key);
    return it == o.data.end() ? std::string() : it->second.Value;
}

}  // namespace

OpponentProfilePictureController::OpponentProfilePictureController(std::string name) : Base(std::move(name)) {}

// The events would otherwise keep a handler to a destroyed seat. After onDisable this does
// nothing.
OpponentProfilePictureController::~OpponentProfilePictureController() { unsubscribe(); }

void OpponentProfilePictureController::onEnable() {
    // Each enabling picks a random start, so seats need not roll in step. With no avatars it stays
    // 0.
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
    // Keeps a copy and does not redraw. A running roll notices the flag after its current step and
    // redraws then.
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
    // The name plate also shows during a roll, so that "Searching..." can be read; the frame and
    // badge wait for an opponent.
    if (opponentNameParent) opponentNameParent->setActive(connected || IsAnimating);
    if (opponentDpParent) opponentDpParent->setActive(connected);
    if (opponentBadge) opponentBadge->setActive(connected);

    if (mOpponent) {
        const Opponent& o = *mOpponent;
        if (opponentDp) opponentDp->picture = o.mAvatar ? o.mAvatar : EmptySeatPicture();
        if (opponentFrame) {
            opponentFrame->picture = o.mFrame;
            opponentFrame->setActive(o.mFrame != nullptr);  // no frame: no empty box either
        }
        const std::string level = profileValue(o, "PLAYER_LEVEL");
        const std::string name = profileValue(o, "PLAYER_NAME");
        if (opponentLevel) opponentLevel->text = level.empty() ? "1" : level;
        if (name.empty()) PlayerText::ShowWords(opponentName, "Guest");
        else PlayerText::Show(opponentName, name);
    } else {
        // While a roll runs the avatar picture belongs to it, and an update event must not put the
        // empty figure in between.
        if (opponentDp && !IsAnimating) opponentDp->picture = EmptySeatPicture();
        PlayerText::ShowWords(opponentName, "Searching...");
    }
    // Comes after the frame's picture is set, because a connected opponent without a frame wears
    // the ring instead.
    if (emptyRing) emptyRing->setActive(!connected || !opponentFrame || !opponentFrame->picture);
    if (button) button->interactable = GameManager::Instance()->isConnected;
}

void OpponentProfilePictureController::StartAvatarRoll() {
    // Ends an earlier roll first, so two never advance temp together. An inactive seat starts
    // none.
    StopAvatarRoll();
    if (!activeInHierarchy()) return;
    IsAnimating = true;
    roll_ = startRoutine(AvatarRoll());
}

void OpponentProfilePictureController::StopAvatarRoll() {
    // IsAnimating is left as it is; the roll's own end and onDisable clear it.
    if (roll_) stopRoutine(roll_);
    roll_.reset();
}

Routine OpponentProfilePictureController::AvatarRoll() {
    const auto& avatars = StaticDataController::Instance()->mConfig.botAvatars;
    for (;;) {
        co_await EndOfFrame{};
        if (!avatars.empty()) {
            // Brings temp into range for the list as it is now. With ten avatars, 9 is shown and 0
            // comes next.
            temp %= static_cast<int>(avatars.size());
            if (opponentDp) opponentDp->picture = avatars[size_t(temp)].get();
            temp = (temp + 1) % static_cast<int>(avatars.size());
        }
        co_await Wait{kRollStep};
        // Checked after the wait, so at least one step is shown. The flag and handle are cleared
        // before OnUpdateUI, which then draws the seat as settled.
        if (opponentConnected) {
            IsAnimating = false;
            roll_.reset();
            OnUpdateUI();
            co_return;
        }
    }
}

void OpponentProfilePictureController::OnClick() {
    // A seat can be connected before its opponent is known, since SetConnected(true) sets no
    // opponent; such a tap does nothing.
    if (opponentConnected && mOpponent) Events::RequestPlayerInfo.Call(mOpponent->mId);
}

PicturePtr OpponentProfilePictureController::EmptySeatPicture() {
    // One picture is shared by all seats.
    static PicturePtr pic;
    if (pic) return pic;
    const int s = 256;
    // Painted when first shown and let go once drawn.
    pic = Picture::later(s, s, "empty_seat", [s](Picture& out) {
        Painter p(out);
        p.fillRoundRect({0, 0, float(s), float(s)}, 40,
                        Paint::linear({0, 0}, Color(70, 84, 160), {0, float(s)}, Color(36, 44, 104)));
        const Color fig(140, 156, 220);
        p.fillCircle({s * 0.5f, s * 0.38f}, s * 0.17f, fig);
        p.fillEllipse({s * 0.5f, s * 0.86f}, {s * 0.32f, s * 0.26f}, fig);
        // Must come last: the shoulders reach down to about 287 on a picture 256 high, and the
        // mask trims everything to a circle of radius 128.
        p.maskCircle({s * 0.5f, s * 0.5f}, s * 0.5f);
    });
    return pic;
}

PicturePtr OpponentProfilePictureController::EmptySeatRing() {
    static PicturePtr pic;
    if (pic) return pic;
    const float s = 244, c = s / 2;
    // Painted when first shown and let go once drawn.
    pic = Picture::later(int(s), int(s), "seat_ring", [s, c](Picture& out) {
        Painter p(out);
        // A thick ring whose opening matches an avatar's round face.
        std::vector<Vec2> outer, inner;
        // One full turn in 96 steps. The outer edge has radius 120 and the inner 88, so the ring
        // is 32 wide and overlaps the rim of the avatar, radius 90, by 2. The inner contour runs
        // the other way round (-a), which leaves a hole under a non-zero winding fill.
        for (int i = 0; i < 96; ++i) {
            const float a = float(i) / 96 * 6.2831853f;
            outer.push_back({c + std::cos(a) * (c - 2), c + std::sin(a) * (c - 2)});
            inner.push_back({c + std::cos(-a) * 88, c + std::sin(-a) * 88});
        }
        p.fillContours({outer, inner}, Paint::linear({0, 0}, Color(64, 78, 170), {0, s}, Color(26, 32, 92)));
        p.strokeCircle({c, c}, c - 4, 5, Color(255, 214, 90, 230));
        p.strokeCircle({c, c}, 89, 3, Color(255, 214, 90, 160));
    });
    return pic;
}

OpponentProfilePictureController* OpponentProfilePictureController::Create(Node* parent, const std::string& name,
                                                                           Vec2 pos) {
    auto* seat = parent->make<OpponentProfilePictureController>(name);
    seat->position = pos;
    seat->size = {240, 300};
    const Vec2 face{0, -30};

    auto* glow = seat->make<Image>("Glow", ui::circle(250, Paint::radial({125, 125}, 125, Color(255, 255, 255, 70),
                                                                           Color(120, 140, 255, 0))),
                                   Vec2{250, 250});
    glow->position = face;

    // A child of the seat itself and not of opponentDpParent, so the avatar stays visible while
    // that node is hidden for an empty seat.
    seat->opponentDp = seat->make<Image>("Avatar", EmptySeatPicture(), Vec2{180, 180});
    seat->opponentDp->position = face;

    seat->emptyRing = seat->make<Image>("Ring", EmptySeatRing(), Vec2{244, 244});
    seat->emptyRing->position = face;

    seat->opponentDpParent = seat->make<Node>("Picture");
    seat->opponentDpParent->position = face;
    seat->opponentFrame = seat->opponentDpParent->make<Image>("Frame", nullptr, Vec2{234, 234});

    seat->button = seat->make<Button>("Button");
    seat->button->size = {200, 200};
    seat->button->position = face;
    // Fully transparent: it only catches taps over the avatar.
    seat->button->color = Color(0, 0, 0, 0);
    seat->button->raycastTarget = true;
    seat->button->addListener([seat] { seat->OnClick(); });

    seat->opponentBadge = seat->make<Image>("LevelBadge", ui::circle(60, Paint::linear({0, 0}, Color(255, 222, 90),
                                                                                      {0, 60}, Color(240, 150, 20)),
                                                                     4, Color(255, 255, 255)),
                                            Vec2{60, 60});
    seat->opponentBadge->position = {76, 40};
    seat->opponentLevel = Theme::label(seat->opponentBadge, "Level", "1", 26, {0, 0}, Theme::kText, true, {56, 38});
    seat->opponentLevel->outlineColor = Color(140, 70, 0, 230);

    seat->opponentNameParent = seat->make<Image>("NamePlate", ui::pill(210, 50, Color(10, 14, 50, 210), 2,
                                                                       Color(255, 255, 255, 60)),
                                                 Vec2{210, 50});
    seat->opponentNameParent->position = {0, 122};
    seat->opponentName = Theme::label(seat->opponentNameParent, "Name", "Searching...", 24, {0, 0}, Theme::kText,
                                      true, {196, 40});
    seat->opponentName->bestFit = true;

    seat->inviteButton = Theme::iconButton(seat, "InviteButton", Theme::Glyph::Plus, face, 90, Theme::kGreen);
    // Hidden from the start, and OnUpdateUI leaves it alone, so whoever offers invitations has to
    // show it.
    seat->inviteButton->setActive(false);

    seat->coinsToAnimate = seat->make<AnimateCoins>("Coins");
    seat->coinsToAnimate->position = face;
    seat->coinsToAnimate->size = {80, 80};
    return seat;
}
