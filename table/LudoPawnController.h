#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Picture.h"
#include "engine/Routine.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"

class LudoPathObjectController;
class PlayerController;

// One pawn on the board. It carries its own path (start square .. home) and
// moves by index along it. The table's model decides whether a roll lets it
// move and what its landing does (capture, joints, safe squares, home,
// whether the seat rolls again); the pawn shows the answers: it lights up
// when it may move, walks the squares with a short animation and plays out
// the landing.
//
// The pawn is a child of the board's pawn layer, in the same space as the
// squares. Its picture stays upright on screen however the board is turned.
class LudoPawnController : public engine::Node {
public:
    static constexpr engine::Vec2 kSize{40, 53};  // board units
    static constexpr float kRingSize = 70;        // the movable pawn's ring
    static constexpr float kBounceHeight = 9;     // and its bounce
    static constexpr float kBounceSeconds = 0.5f;
    static constexpr float kJointOffset = 9;      // each pawn of a joint, off the square's point
    static constexpr float kBadgeSize = 24;
    static constexpr float kMarkSize = 17;        // the colour's shape on the body
    static constexpr float kGlowSeconds = 1.5f;   // the glow of a pawn brought home

    explicit LudoPawnController(std::string name = "Pawn");
    ~LudoPawnController() override;

    // Captures by the local player since the app started.
    static inline int32_t killedpawn = 0;

    engine::ClipPtr killedPawnSound, inHomeSound, movePawnSound;
    std::unique_ptr<engine::AudioSource> audioSource;
    engine::PicturePtr pawnSprite;
    engine::Image* pawnImage = nullptr;  // shows pawnSprite
    engine::Image* colorMark = nullptr;  // child of pawnImage; the board shows it while the colour marks are on
    engine::Image* highlight = nullptr;  // pulsing ring while the pawn may be chosen (the pawn bounces too)
    engine::Node* jointBadge = nullptr;  // "2" over the pair while the pawn is in a joint
    engine::Node* atHomeEffect = nullptr;
    engine::Button* button = nullptr;    // tap target; enabled only while highlighted
    std::vector<LudoPathObjectController*> mPath;
    LudoPawnController* pawnInJoint = nullptr;
    bool mainInJoint = false;
    bool isOnBoard = false;
    int32_t currentPosition = -1;  // -1 in the yard, else index into mPath
    float singlePathSpeed = 0.13f;
    float MoveToStartPositionSpeed = 0.25f;
    engine::Node* rect = this;  // place and scale on the board
    engine::Vec2 initScale{1, 1};
    int32_t index = 0;  // number within the seat
    bool myTurn = false;  // last moved by the local player
    std::string mPlayerId;
    engine::Vec2 initPosition;  // spot in the yard

    void PreparePawn(PlayerController* player);
    void Highlight(bool active);
    bool CheckIfCanMove(int steps);
    int GetMoveScore(int steps);
    void MakeMove();
    void MakeMovePC();
    void MoveBySteps(int steps, bool injoint = false);
    void GoToStartPosition();
    void GoToInitPosition(bool callEnd = false);
    void MoveFinished();
    void RepositionPawns(int otherCount, int currentPosition);
    void ResetScale();
    void UpdatePosition(engine::Vec2 p);

    // Where a square stands in the pawn's own parent space.
    engine::Vec2 PointOf(const LudoPathObjectController* square) const;
    bool InJoint() const { return pawnInJoint != nullptr; }
    // True from the start of a walk until its landing has been applied.
    bool isWalking() const { return walking_; }

    // Upright on screen however the board is turned, bouncing while it may
    // move, side by side in a joint: run by the board once a frame, after
    // the frame's tweens (BoardLayout::lateUpdate), so that a board's pawns
    // cost one call a frame and not one each.
    // False when there was nothing to set.
    bool SettleLate() {
        // A pawn standing alone and still: nothing to set (most pawns, most
        // frames). Looked at first and alone, as it is every frame for every pawn.
        if (!pawnImage) return false;
        if (!(highlight && highlight->activeSelf()) && !(pawnInJoint != nullptr && isOnBoard) && bounceBeat_ < 0 &&
            pawnImage->position.x == 0 && pawnImage->position.y == 0 && (!jointBadge || !jointBadge->activeSelf()))
            return false;
        Settle();
        return true;
    }

private:
    bool walking_ = false;
    // The bounce and the joint's places, for a pawn that is not simply standing.
    [[gnu::noinline]] void Settle();
    float bounceTime_ = 0, bounceLift_ = 0;
    int64_t bounceBeat_ = -1;
    bool landAfterPartner_ = false;  // joint: the main pawn lands once its partner is on the square
    engine::TweenPtr pulse_;
    engine::DelayHandle resetScale_, hideGlow_;

    void Move(bool local);
    void StartStep(int k, engine::Vec2 from, engine::Vec2 to, float duration, bool last, bool sound);
    engine::Routine AnimatedStep(int k, engine::Vec2 from, engine::Vec2 to, float duration, bool last, bool sound);
    void ApplyLanding();
    void ScaleStep();
    void Capture(LudoPawnController* victim, LudoPathObjectController* square);
    void ShowAtHomeEffect();
};
