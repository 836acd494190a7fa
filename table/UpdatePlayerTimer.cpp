#include "table/UpdatePlayerTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/UiShapes.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/PlayerController.h"
#include "ui/PlaySettings.h"
#include "ui/SoundsController.h"

namespace {
GameManager* gm() { return GameManager::Instance(); }
constexpr engine::Color kFull(90, 230, 120);
constexpr engine::Color kEmpty(240, 70, 60);
}  // namespace

UpdatePlayerTimer::UpdatePlayerTimer(std::string name)
    : engine::Node(std::move(name)), mAudioSource(std::make_unique<engine::AudioSource>()) {
    size = {150, 150};
    mLoading = make<engine::Image>(
        "Ring", engine::ui::circle(150, engine::Paint(engine::Color(0, 0, 0, 0)), 12, engine::Color(255, 255, 255)),
        engine::Vec2(150, 150), kFull);
    mLoading->fillMethod = engine::FillMethod::Radial360;
    mLoading->fillOrigin = 2;  // from the top
    mLoading->fillClockwise = true;
    mLoading->fillAmount = 1;
    mAudioSource->clip = engine::clip("tick");
}

UpdatePlayerTimer::~UpdatePlayerTimer() = default;

float UpdatePlayerTimer::fill() const { return fill_; }

void UpdatePlayerTimer::setFill(float f) {
    fill_ = std::clamp(f, 0.f, 1.f);
    // A full or an empty ring shows at once; on the way the ring drains on
    // the idle beats.
    if (fill_ == 0.f || fill_ == 1.f) showFill();
}

void UpdatePlayerTimer::showFill() {
    if (!mLoading) return;
    mLoading->fillAmount = fill_;
    // Green while there is time, turning red towards the end, in 16 steps
    // of a few shades each: between them only the sliver the ring lost is
    // redrawn, not the whole ring for a new tint.
    const float step = std::ceil(fill_ * 16) / 16;
    // Rounding up keeps the pure kFull tint for fills above 15/16; a fill of 0.53 gives ceil(8.48)
    // / 16 = 0.5625.
    mLoading->color = engine::mix(kEmpty, kFull, step);
}

// The threshold lands between 0.8 and 0.95, so in a 10 second turn automatic play acts after about
// 0.5 to 2 seconds.
void UpdatePlayerTimer::DrawAutoDelay() { mAutoDelay = 1.f - engine::Random::instance().range(0.05f, 0.2f); }

void UpdatePlayerTimer::onEnable() {
    mAction = Roll;
    mPaused = false;
    DrawAutoDelay();
    setFill(1);
    gm()->StopTimer = false;
}

void UpdatePlayerTimer::onDisable() {
    setFill(1);
    mPaused = false;
    if (auto* s = SoundsController::Instance()) s->StopAudio(mAudioSource.get());
}

void UpdatePlayerTimer::update() {
    if (mPaused || gm()->StopTimer) return;
    UpdateClock();
    // UpdateClock() may have run out and raised StopTimer, or its action may have hidden this
    // node; asking for another frame would then wake the loop for nothing.
    if (mPaused || gm()->StopTimer || !activeInHierarchy()) return;
    // The ring shows the clock on each idle beat; the loop wakes for the
    // next beat, or sooner when the clock is due to act.
    auto& eng = engine::Engine::get();
    const int64_t beat = engine::idleBeat(eng.time.time);
    if (beat != shownBeat_) {
        shownBeat_ = beat;
        showFill();
    }
    double next = engine::toNextIdleBeat(eng.time.time);
    // Turns a fill threshold into seconds from now: at fill 0.5 with a 10 second turn, the 0.25
    // mark is 2.5 seconds away. Thresholds already reached are skipped, as they would give a wait
    // of zero or less.
    auto until = [&](float at) {
        if (fill_ > at) next = std::min(next, double(fill_ - at) * double(std::max(playerTime, 0.f)));
    };
    until(0);
    if (!timeSoundsStarted) until(0.25f);
    if (auto* table = GameGUIController::Instance; table && table->mAutoPlay) until(mAutoDelay);
    eng.requestFrameIn(next);
}

void UpdatePlayerTimer::Pause() {
    mPaused = true;
    if (auto* s = SoundsController::Instance()) s->StopAudio(mAudioSource.get());
    gm()->StopTimer = true;
}

void UpdatePlayerTimer::RestartTimer(int action) {
    mPaused = false;
    setFill(1);
    mAction = action;
    DrawAutoDelay();
    gm()->StopTimer = false;
}

void UpdatePlayerTimer::UpdateClock() {
    auto* g = gm();
    auto* table = GameGUIController::Instance;
    // Automatic play acts once its drawn share of the clock has run, at the
    // table's pace.
    const float autoAt = g->PlayerTime > 0 ? 1 - PlaySettings::Paced((1 - mAutoDelay) * g->PlayerTime) / g->PlayerTime
                                           : mAutoDelay;
    if (table && table->mAutoPlay && fill() <= autoAt) {
        setFill(0);
        mPaused = false;
    }
    playerTime = g->PlayerTime;
    const float dt = engine::Engine::get().time.deltaTime;
    if (playerTime > 0)
        setFill(fill() - dt / playerTime);
    else
        setFill(0);

    if (fill() < 0.25f && !timeSoundsStarted) {
        if (auto* s = SoundsController::Instance()) s->PlayAudio(mAudioSource.get());
        timeSoundsStarted = true;
    }
    if (g->StopTimer) return;
    if (fill() != 0.f) return;

    if (auto* s = SoundsController::Instance()) s->StopAudio(mAudioSource.get());
    g->StopTimer = true;
    if (!g->IsMyTurn) return;
    switch (mAction) {
        case AutoMovePawn:
            if (LudoGameController::Instance) LudoGameController::Instance->AutoMove();
            if (table) table->CheckForAutoPlay(true);
            break;
        case Roll:
            if (g->mCurrentPlayer && g->mCurrentPlayer->mDice) g->mCurrentPlayer->mDice->RollDice(0);
            if (table) table->CheckForAutoPlay(true);
            break;
        case EndTurn:
            if (table) table->SendFinishTurn();
            break;
        default:
            break;
    }
}
