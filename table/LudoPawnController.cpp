/*
 * Shows one pawn and plays its moves on the scene. A tap or a computer's choice reaches Move,
 * which hands the pawn to LudoGameController::Play; Play calls back MoveBySteps or
 * GoToStartPosition, and the last animated step calls MoveFinished and then ApplyLanding. There
 * the rules' answer is fetched, captured pawns are sent back, and the dice or the clock starts
 * what comes next. The two pawns of a joint link to each other and walk together, and walking_ and
 * landAfterPartner_ make the main one apply the landing once both have arrived.
 */
#include "table/LudoPawnController.h"

#include <cmath>
#include <stdexcept>

#include "art/Art.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/UiShapes.h"
#include "services/CrashReports.h"
#include "services/PlayGamesController.h"
#include "table/BoardArt.h"
#include "table/ColorMarks.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/LudoPathObjectController.h"
#include "table/PlayerController.h"
#include "table/TableTime.h"
#include "table/UpdatePlayerTimer.h"
#include "ui/PlaySettings.h"
#include "ui/SoundsController.h"

namespace {

GameManager* gm() { return GameManager::Instance(); }

LudoGameController& table() {
    // Throwing, here and in gui(), lets the try blocks of the callers turn a missing controller
    // into a logged error instead of a null access.
    if (!LudoGameController::Instance) throw std::runtime_error("no table logic");
    return *LudoGameController::Instance;
}

GameGUIController& gui() {
    if (!GameGUIController::Instance) throw std::runtime_error("no table controller");
    return *GameGUIController::Instance;
}

void playOnce(engine::AudioSource* source, const engine::ClipPtr& clip) {
    if (auto* s = SoundsController::Instance()) s->PlayOneShot(source, clip);
}

bool isBotSeat(const PlayerController* seat) { return seat && seat->IsBot; }

// Ends the current turn one second from now (at the table's pace), unless
// the pawn is gone by then.
void finishTurnLater(const engine::Node* owner) {
    // Unlike the LudoGameController method of the same name, this one leaves the clock as it is
    // and cancels no earlier finish, so the caller decides what the clock does meanwhile.
    engine::Engine::get().scheduler.delay(
        PlaySettings::Paced(1.f), [] { if (GameGUIController::Instance) GameGUIController::Instance->SendFinishTurn(); }, false,
        owner->lifeToken());
}

}  // namespace

LudoPawnController::LudoPawnController(std::string name)
    : engine::Node(std::move(name)), audioSource(std::make_unique<engine::AudioSource>()) {
    size = kSize;
    killedPawnSound = engine::clip("capture");
    inHomeSound = engine::clip("home");
    movePawnSound = engine::clip("step");

    // The base of the pawn stands on the square's point.
    highlight = make<engine::Image>("Highlight", BoardArt::MoveRing(72), engine::Vec2(kRingSize, kRingSize));
    highlight->setActive(false);
    pawnImage = make<engine::Image>("PawnImage");
    pawnImage->size = kSize;
    pawnImage->pivot = {0.5f, 0.85f};
    pawnImage->preserveAspect = true;
    // The colour's shape on the pawn's body, for players who cannot tell the colours apart.
    colorMark = pawnImage->make<engine::Image>("ColorMark", nullptr, engine::Vec2(kMarkSize, kMarkSize));
    colorMark->position = {0, -kSize.y * 0.3f};
    atHomeEffect = make<engine::Image>("AtHomeEffect", BoardArt::PawnGlow(96), engine::Vec2(90, 90), engine::Color(255, 215, 64));
    atHomeEffect->setActive(false);
    // Two pawns of a joint stand side by side under one badge.
    auto* badge = make<engine::Image>("JointBadge",
                                      engine::ui::circle(kBadgeSize, engine::Paint(engine::Color(30, 30, 40, 235)), 2.5f,
                                                         engine::Color(255, 255, 255)),
                                      engine::Vec2(kBadgeSize, kBadgeSize));
    // The pivot leaves 0.85 of the height above the pawn's point, so -kSize.y * 0.85 is the top
    // edge of the picture. Settle writes the same formula with the bounce added, so the two must
    // be changed together.
    badge->position = {kJointOffset + 10, -kSize.y * 0.85f + 2};
    auto* two = badge->make<engine::Text>("Count", "2", 16, engine::Color(255, 255, 255));
    two->bold = true;
    two->size = {kBadgeSize, kBadgeSize};
    badge->setActive(false);
    jointBadge = badge;
    button = make<engine::Button>("Button");
    button->size = kSize;
    button->pivot = {0.5f, 0.85f};
    // The button has the size and pivot of the picture but draws nothing. It takes taps only while
    // Highlight has turned it on.
    button->color = engine::Color(0, 0, 0, 0);
    button->interactable = false;
    button->raycastTarget = false;
    button->addListener([this] { MakeMove(); });
}

LudoPawnController::~LudoPawnController() = default;

engine::Vec2 LudoPawnController::PointOf(const LudoPathObjectController* square) const {
    if (!square) throw std::runtime_error("missing square");
    engine::Vec2 w = square->worldPosition();
    // position is relative to the parent, so the square's world point is brought into the parent's
    // coordinates; without a parent the world point already serves.
    return parent() ? parent()->toLocal(w) : w;
}

namespace {
LudoPathObjectController* squareAt(const std::vector<LudoPathObjectController*>& path, int i) {
    // An index outside the path and a hole in the path raise different errors, so the log tells a
    // bad move from a badly laid board.
    if (i < 0 || i >= int(path.size())) throw std::out_of_range("path index " + std::to_string(i) + " outside the path");
    if (!path[i]) throw std::runtime_error("missing square at path index " + std::to_string(i));
    return path[i];
}
}  // namespace

void LudoPawnController::PreparePawn(PlayerController* player) {
    if (!player) return;
    const Config& config = StaticDataController::Instance()->mConfig;
    const Pawn* design = nullptr;
    for (const Pawn& p : config.customPawns)
        if (p.id == player->mPawnId) { design = &p; break; }
    if (design) {
        pawnSprite = design->getSprite(int(player->mColor));
    } else {
        // A player whose design is not in the config still gets a picture in the right colour, so
        // the pawn is never left without one.
        engine::Log::warning("PreparePawn: no pawn design " + std::to_string(player->mPawnId));
        pawnSprite = Art::Pawn(0, int(player->mColor));
    }
    if (pawnImage) pawnImage->picture = pawnSprite;
    if (colorMark) colorMark->picture = ColorMarks::PawnMark(int(player->mColor));
    rect = this;
    // The scale and position of this moment become the pawn's normal scale and its place in the
    // yard. It must therefore stand there, unscaled, when this is called: walks out, captures and
    // ResetScale all return to these values.
    initScale = scale;
    initPosition = position;
    mPlayerId = player->mId;
    button->interactable = false;
    button->raycastTarget = false;
    Highlight(false);
    if (atHomeEffect) atHomeEffect->setActive(false);
}

void LudoPawnController::Highlight(bool active) {
    auto* seat = gm()->mCurrentPlayer;
    bool on = active && !isBotSeat(seat);  // computer players' pawns are never highlighted
    // On a human's turn this brings the pawn to the front even when the light is being turned off.
    if (!isBotSeat(seat)) setAsLastSibling();
    button->interactable = on;
    button->raycastTarget = on;
    if (!highlight) return;
    if (on) {
        // A ring that is already lit is left alone, so a repeated call does not start its pulse
        // over.
        if (!highlight->activeSelf()) {
            highlight->setActive(true);
            highlight->scale = {1, 1};
            if (pulse_) pulse_->kill();
            pulse_ = engine::tween::scale(highlight, {1.25f, 1.25f}, 0.45f, engine::Ease::InOutSine);
            // The pulse loops without end, so the branch below has to kill it when the light goes
            // out.
            pulse_->setLoops(-1, engine::LoopType::Yoyo).setStepped();
        }
    } else {
        if (pulse_) pulse_->kill();
        pulse_.reset();
        highlight->scale = {1, 1};
        highlight->setActive(false);
    }
}

bool LudoPawnController::CheckIfCanMove(int steps) {
    try {
        LudoGameController& logic = table();
        const TableModel& m = logic.Model();
        int seat = -1, k = -1;
        if (!logic.Locate(this, seat, k)) throw std::runtime_error("the pawn is not seated");
        if (!m.CanMove(seat, k, steps)) return false;
        // The question has a side effect: a pawn that can move is lit as well. A failure is logged
        // and answered as false.
        Highlight(true);
        return true;
    } catch (const std::exception& e) {
        engine::Log::error(std::string("CheckIfCanMove: ") + e.what());
        return false;
    }
}

int LudoPawnController::GetMoveScore(int steps) {
    try {
        LudoGameController& logic = table();
        const TableModel& m = logic.Model();
        int seat = -1, k = -1;
        if (!logic.Locate(this, seat, k)) throw std::runtime_error("the pawn is not seated");
        return m.MoveScore(seat, k, steps);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("GetMoveScore: ") + e.what());
        // An error is logged and scored as 0, so a caller comparing pawns can go on.
        return 0;
    }
}

void LudoPawnController::MakeMove() { Move(true); }

void LudoPawnController::MakeMovePC() { Move(false); }

void LudoPawnController::Move(bool local) {
    try {
        LudoGameController& logic = table();
        if (local) gm()->DiceShot = true;
        // The clock is stopped before the rules are asked, so it cannot choose a pawn while this
        // one walks. ApplyLanding or the end of the turn takes over from there.
        gui().PauseTimers();
        if (local) logic.Unhighlight();
        logic.Play(this, local);
    } catch (const std::exception& e) {
        engine::Log::error(std::string(local ? "MakeMove: " : "MakeMovePC: ") + e.what());
        // The clock has been paused by now, so without this the turn would wait for a walk that
        // never started.
        if (GameGUIController::Instance) GameGUIController::Instance->SendFinishTurn();
    }
}

void LudoPawnController::MoveBySteps(int steps, bool /*injoint*/) {
    try {
        // L - 1 is the last index a pawn can stand on: with 10 squares, a pawn at 7 may walk 2
        // steps to 9, while 3 steps throw. A pawn in the yard (-1) is left alone without an error.
        const int L = int(mPath.size());
        if (currentPosition < 0 || currentPosition > L - 1 || !mPath[currentPosition]) return;
        // Checked before anything changes, so a bad roll leaves the pawn where it is.
        if (steps < 1 || currentPosition + steps > L - 1)
            throw std::out_of_range("a move of " + std::to_string(steps) + " from " + std::to_string(currentPosition) +
                                    " leaves the path");
        // Every square of the walk is looked up first, so a hole in the path throws while the pawn
        // is still listed where it stands.
        for (int i = 1; i <= steps; ++i) squareAt(mPath, currentPosition + i);

        auto* here = mPath[currentPosition];
        here->RemovePawn(this);
        // The pawns left behind close up around the square's point, which is worked out after this
        // one is off the list.
        if (!here->Pawns.empty()) RepositionPawns(int(here->Pawns.size()), currentPosition);
        setAsLastSibling();

        walking_ = true;
        const float step = PlaySettings::Paced(singlePathSpeed);
        // All steps are started in this one loop and each waits its turn. From 5 with 3 steps of
        // 0.2 s they begin at 0, 0.2 and 0.4 s, while currentPosition is already 8 before the pawn
        // has moved.
        for (int k = 0; k < steps; ++k) {
            const int a = currentPosition;
            currentPosition = a + 1;
            StartStep(k, PointOf(mPath[a]), PointOf(mPath[a + 1]), step, k == steps - 1, true);
        }
    } catch (const std::exception& e) {
        engine::Log::error(std::string("MoveBySteps: ") + e.what());
        // Left set, this flag would make the main pawn of a joint wait for a partner that never
        // arrives.
        walking_ = false;
        if (GameGUIController::Instance) GameGUIController::Instance->SendFinishTurn();
    }
}

void LudoPawnController::StartStep(int k, engine::Vec2 from, engine::Vec2 to, float duration, bool last, bool sound) {
    scale = initScale * 1.2f;
    startRoutine(AnimatedStep(k, from, to, duration, last, sound));
}

engine::Routine LudoPawnController::AnimatedStep(int k, engine::Vec2 from, engine::Vec2 to, float duration, bool last,
                                                 bool sound) {
    if (k > 0) co_await engine::Wait{float(k) * duration};
    // Enlarged again after the wait, because a ResetScale still pending from an earlier landing
    // may have run in between.
    scale = initScale * 1.2f;
    if (sound) playOnce(audioSource.get(), movePawnSound);
    auto tw = engine::tween::value(
        this, 0.f, 1.f, duration, [this, from, to](float t) { UpdatePosition(engine::lerp(from, to, t)); },
        engine::Ease::Linear);
    // Only the last step reports the end of the walk, so a move of several squares is landed once.
    if (last) tw->onComplete([this] { MoveFinished(); });
}

void LudoPawnController::UpdatePosition(engine::Vec2 p) { position = p; }

void LudoPawnController::GoToStartPosition() {
    setAsLastSibling();
    currentPosition = 0;
    walking_ = true;
    // The walk starts from the yard place kept by PreparePawn, not from wherever the pawn is
    // drawn.
    StartStep(0, initPosition, PointOf(squareAt(mPath, 0)), PlaySettings::Paced(MoveToStartPositionSpeed), true, true);
    if (pawnInJoint) {
        LudoPawnController* other = pawnInJoint;
        // The partner's links are cut before it is sent off, so its own call finds no partner and
        // does not call back here.
        other->pawnInJoint = nullptr;
        other->mainInJoint = false;
        other->GoToStartPosition();
        pawnInJoint = nullptr;
        mainInJoint = false;
    }
}

void LudoPawnController::GoToInitPosition(bool /*callEnd*/) {
    playOnce(audioSource.get(), killedPawnSound);
    setAsLastSibling();
    isOnBoard = false;
    // -1 tells ApplyLanding at the end of this walk that the pawn is in the yard, so it joins no
    // square and takes no landing.
    currentPosition = -1;
    walking_ = true;
    StartStep(0, position, initPosition, PlaySettings::Paced(MoveToStartPositionSpeed), true, false);
    if (pawnInJoint) {
        LudoPawnController* other = pawnInJoint;
        other->pawnInJoint = nullptr;
        other->mainInJoint = false;
        // Capturing one pawn of a joint sends both back. As above, the partner's links are cut
        // first to stop the calls from going round.
        other->GoToInitPosition();
        pawnInJoint = nullptr;
        mainInJoint = false;
    }
}

void LudoPawnController::MoveFinished() {
    // Cleared before the landing is applied, because the main pawn of a joint looks at its
    // partner's flag to see whether it has arrived.
    walking_ = false;
    try {
        ApplyLanding();
    } catch (const std::exception& e) {
        engine::Log::error(std::string("MoveFinished: ") + e.what());
        CrashReports::ReportNonFatal(std::string("MoveFinished: ") + e.what());
        // A landing that failed starts neither dice nor finish, so the clock is set to end the
        // turn and the game goes on.
        if (GameGUIController::Instance) GameGUIController::Instance->RestartTimer(UpdatePlayerTimer::EndTurn);
    }
}

void LudoPawnController::ApplyLanding() {
    const int L = int(mPath.size());
    const int p = currentPosition;
    // A captured pawn finishes its walk here during someone else's move, so it must return before
    // TakeLanding, which would otherwise hand it the landing of another pawn.
    if (p < 0 || p >= L) {  // back in the yard
        ScaleStep();
        return;
    }
    LudoPathObjectController* S = squareAt(mPath, p);

    // Both pawns of a joint arrive in the same frame; the main pawn applies
    // the landing once its partner stands on the square.
    if (pawnInJoint && mainInJoint && pawnInJoint->walking_) {
        // Nothing has been added to the square yet, so running MoveFinished again later does not
        // list this pawn twice.
        landAfterPartner_ = true;
        return;
    }

    S->AddPawn(this);
    if (pawnInJoint && !mainInJoint) {
        ScaleStep();
        LudoPawnController* main = pawnInJoint;
        // If the main pawn has not arrived yet the flag is unset and nothing is called; it will
        // then find its partner standing and land by itself. Either way one landing is taken for
        // the pair.
        if (main->landAfterPartner_) {
            main->landAfterPartner_ = false;
            main->MoveFinished();
        }
        return;
    }

    PlayerController* seat = gm()->mCurrentPlayer;
    LudoGameController& logic = table();

    // What the move does, as the rules answered when it was chosen; the
    // table plays it out now that the walk is over.
    const TableModel::Landing land = logic.TakeLanding(this);
    // Captures come before Show, since Capture still needs the victim's joint link and Show
    // replaces the links with those the rules left.
    for (const TableModel::PawnRef& v : land.captured) Capture(logic.PawnAt(v.seat, v.pawn), S);
    logic.Show();  // joints, home columns and counts as the rules left them

    // Asked after Show, so a pawn that has just formed a joint is left out and one whose joint
    // came apart is included. Settle sets the pictures of a joint side by side.
    if (!pawnInJoint) RepositionPawns(int(S->Pawns.size()), p);

    if (land.home) {
        playOnce(audioSource.get(), inHomeSound);
        ShowAtHomeEffect();
    }
    switch (land.next) {
        case TableModel::Next::SeatFinished:
            // FinishedGame takes over from here, so neither the dice nor the clock is started for
            // this seat.
            gui().FinishedGame();
            return;
        case TableModel::Next::RollAgain:
            if (seat && seat->mDice) seat->mDice->EnableShot();
            gui().RestartTimer(UpdatePlayerTimer::Roll);
            break;
        case TableModel::Next::PassTurn:
            if (land.dissolved) {
                // A joint came apart on a safe square: no other roll, even after a six.
                if (isBotSeat(seat))
                    gui().RestartTimer(UpdatePlayerTimer::EndTurn);
                else
                    gui().PauseTimers();
            }
            finishTurnLater(this);
            break;
        case TableModel::Next::ClockEndsTurn:
            gui().RestartTimer(UpdatePlayerTimer::EndTurn);
            break;
    }

    ScaleStep();
}

void LudoPawnController::Capture(LudoPawnController* victim, LudoPathObjectController* square) {
    if (!victim) return;
    PlayerController* seat = gm()->mCurrentPlayer;
    // Kept before GoToInitPosition, which clears the link; afterwards the partner could no longer
    // be found and would stay listed on the square.
    LudoPawnController* partner = victim->pawnInJoint;
    victim->GoToInitPosition();
    square->RemovePawn(victim);
    if (partner) square->RemovePawn(partner);
    // Captures count for the player's record; a pass-and-play game counts in none.
    // The stored total grows with the turn's save (a turn played again
    // after a resume counts its captures once); a pawn on no table stores it now.
    if (seat && !seat->IsBot && !gm()->PassAndPlay) {
        killedpawn += 1;
        if (GameGUIController::Instance) {
            GameGUIController::Instance->NoteCapture();
        } else {
            auto& prefs = engine::Engine::get().prefs();
            PlayGamesController::ReportCapture(prefs.AddInt("KilledPawn", 1));
        }
    }
}

void LudoPawnController::ScaleStep() {
    ResetScale();
    // While a delayed reset is pending no second one is started, so landings close together share
    // it.
    if (!pending(resetScale_)) resetScale_ = callLater(*this, 1.f, [this] { ResetScale(); }, 0.5f);
}

void LudoPawnController::RepositionPawns(int otherCount, int position) {
    if (otherCount <= 0) return;
    LudoPathObjectController* S = squareAt(mPath, position);
    const PlayerController* current = gm()->mCurrentPlayer;

    // The current seat's pawns last, in arrival order; the others first, in reverse.
    std::vector<LudoPawnController*> order;
    // With pawns a, x, y, b in order of arrival and a and b of the current seat, the result is y,
    // x, a, b. Later ones are drawn in front, so the current seat's pawns end up on top.
    for (auto* p : S->Pawns) {
        if (!p) continue;
        if (current && p->mPlayerId == current->mId)
            order.push_back(p);
        else
            order.insert(order.begin(), p);
    }
    const int n = otherCount;
    // The gap narrows as the square fills. Two pawns stand 10 apart at -5 and +5 with scale 0.95;
    // four stand 5 apart from -7.5 to +7.5 with scale 0.85.
    const float s = 20.f / float(n);
    const float shrink = 1.f - 0.05f * float(n - 1);
    for (size_t j = 0; j < order.size(); ++j) {
        LudoPawnController* p = order[j];
        engine::Vec2 at = p->PointOf(S);
        p->position = {at.x - s * float(n - 1) / 2.f + float(j) * s, at.y};
        p->scale = initScale * shrink;
        p->setAsLastSibling();
    }
}

void LudoPawnController::ResetScale() { scale = initScale; }

void LudoPawnController::ShowAtHomeEffect() {
    if (!atHomeEffect) return;
    atHomeEffect->setActive(true);
    atHomeEffect->scale = {0.4f, 0.4f};
    engine::tween::scale(atHomeEffect, {1.3f, 1.3f}, 0.6f, engine::Ease::OutBack);
    // A hide left over from an earlier arrival would cut the new glow short, so it is cancelled
    // first.
    if (hideGlow_) hideGlow_->cancel();
    hideGlow_ = callLater(*this, kGlowSeconds, [this] { atHomeEffect->setActive(false); });
}

// Works on the picture and the badge and never on the pawn's own position, so it does not disturb
// a walk or the sharing of a square.
void LudoPawnController::Settle() {
    // A pawn that may move bounces, on the idle beats while the game waits
    // for the player; the pawns of a joint stand side by side.
    const bool bouncing = highlight && highlight->activeSelf();
    const bool joint = pawnInJoint != nullptr && isOnBoard;
    float lift = 0;
    if (bouncing) {
        auto& eng = engine::Engine::get();
        // Time adds up on each call, but the lift is worked out again only when the beat changes,
        // so between beats the picture holds still.
        bounceTime_ += float(eng.time.deltaTime);
        const int64_t beat = engine::idleBeat(eng.time.time);
        if (beat != bounceBeat_) {
            bounceBeat_ = beat;
            // The absolute sine keeps the lift at or above the ground, with negative being up.
            // Halfway through kBounceSeconds the sine is 1 and the pawn is at its full
            // kBounceHeight.
            bounceLift_ = -kBounceHeight * std::fabs(std::sin(bounceTime_ * 3.14159265f / kBounceSeconds));
        }
        lift = bounceLift_;
        // Asks for a frame at the next beat, so the bounce continues even when nothing else on the
        // table needs drawing.
        eng.requestFrameIn(engine::toNextIdleBeat(eng.time.time));
    } else {
        bounceTime_ = 0;
        // Forgets the last beat, so the next bounce works out its lift afresh instead of reusing
        // the old one.
        bounceBeat_ = -1;
    }
    // Both pawns of a joint stand on the same point; their pictures part to either side, the main
    // one by +kJointOffset and the other by -kJointOffset.
    pawnImage->position = {joint ? (mainInJoint ? kJointOffset : -kJointOffset) : 0.f, lift};
    if (jointBadge && jointBadge->activeSelf() != joint) jointBadge->setActive(joint);
    if (jointBadge) jointBadge->position.y = -kSize.y * 0.85f + 2 + lift;
}
