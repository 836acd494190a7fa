/*
 * Carries one seat's dice from being dressed for a player to handing over a rolled number.
 * PrepareDice must come first, since it fills mSides, the list that both the roll and its
 * animation read. RollDice settles the result at once in _finalSide and mSteps and reports it to
 * the table. RollAnimation then plays the frames and ends in SetDiceValue, which shows the face
 * and asks the rules to highlight the pawns that may move. EnableShot and DisableShot decide
 * between rolls whether a tap counts.
 */
#include "table/GameDiceController.h"

#include <stdexcept>

#include "art/Art.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/PlayerController.h"
#include "ui/PlaySettings.h"
#include "ui/SoundsController.h"

namespace {

GameManager* gm() { return GameManager::Instance(); }

// A null seat counts as no bot, so mCurrentPlayer can be passed in unchecked.
bool isBotSeat(const PlayerController* seat) { return seat && seat->IsBot; }

}  // namespace

GameDiceController::GameDiceController(std::string name)
    : engine::Node(std::move(name)), mAudioSource(std::make_unique<engine::AudioSource>()) {
    size = kSize;
    for (int c = 0; c < 4; ++c) {
        engine::Color seat = Art::SeatColor(c);
        mColors[c] = engine::ui::roundedRect(kSize.x + 16, kSize.y + 16, 20, engine::Paint(seat), 4,
                                             engine::Color(255, 255, 255, 220));
    }
    mBackground = make<engine::Image>("Background", mColors[0], kSize + engine::Vec2(16, 16));
    mDiceValue = make<engine::Image>("DiceValue");
    mDiceValue->size = kSize;
    mDiceAnim = make<engine::Image>("DiceAnim");
    mDiceAnim->size = kSize;
    mDiceAnim->setActive(false);
    mNotInteractable = make<engine::Image>(
        "Shade", engine::ui::roundedRect(kSize.x + 16, kSize.y + 16, 20, engine::Paint(engine::Color(0, 0, 0, 130))),
        kSize + engine::Vec2(16, 16));
    auto* hint = make<engine::Text>("HintPointer", "\xE2\x96\xBC", 40, engine::Color(255, 255, 255));
    hint->outline = 2;
    hint->size = {60, 50};
    hint->position = {0, -kSize.y / 2 - 36};
    mHintPointer = hint;
    mHintPointer->setActive(false);
    mButton = make<engine::Button>("Button");
    mButton->size = kSize + engine::Vec2(16, 16);
    mButton->color = engine::Color(0, 0, 0, 0);
    mButton->interactable = false;
    mButton->addListener([this] { RollDice(0); });
    mAudioSource->clip = engine::clip("dice_roll");
}

GameDiceController::~GameDiceController() {
    // Gives up the pictures PrepareDice held under this node's address. The engine may already be
    // gone when the table is torn down.
    if (engine::Engine::exists()) engine::Engine::get().releasePictures(this);
}

void GameDiceController::PrepareDice(PlayerController* player) {
    if (!player) return;
    mPlayerId = player->mId;
    // Cleared before the lookup so that an unknown design leaves no faces of an earlier player.
    // With the list empty, RollDice finds no face and passes the turn on.
    mSides.clear();
    for (const Dice& d : StaticDataController::Instance()->mConfig.customDices)
        if (d.id == player->mDiceId) {
            mSides = d.mSides;
            break;
        }
    if (mSides.empty()) engine::Log::warning("PrepareDice: no dice design " + std::to_string(player->mDiceId));
    // The modulo keeps the index inside the four backgrounds: 3 stays 3, 4 would wrap to 0.
    mBackground->picture = mColors[size_t(player->mColor) % mColors.size()];
    mBackground->color = engine::Color(255, 255, 255);
    auto& profile = gm()->PlayerData;
    isMyDice = profile && player->mId == profile->PlayerID();
    if (!mSides.empty()) mDiceValue->picture = mSides[0].mValueSprite;
    // The roll's frames and the faces are kept painted while the table is
    // open: a roll then costs no painting. So is the tap hint, which comes
    // back each turn after being hidden for longer than textures are kept.
    std::vector<engine::PicturePtr> frames;
    for (const DiceSide& side : mSides) {
        frames.push_back(side.mAnimSprite);
        frames.push_back(side.mValueSprite);
    }
    frames.push_back(mHintPointer->picture());
    if (engine::Engine::exists()) engine::Engine::get().holdPictures(this, std::move(frames));
    mDiceValue->setActive(true);
    mDiceAnim->setActive(false);
    mNotInteractable->setActive(true);
    mHintPointer->setActive(false);
}

void GameDiceController::EnableShot() {
    mNotInteractable->setActive(false);
    PlayerController* seat = gm()->mCurrentPlayer;
    // A bot's turn goes to the rules controller and returns early, so the button stays off and no
    // hint, buzz or turn sound follows.
    if (isBotSeat(seat)) {
        if (LudoGameController::Instance) LudoGameController::Instance->BotTurn(false);
        mButton->interactable = false;
        return;
    }
    if (engine::Engine::get().prefs().GetInt("VIBRATION", 0) == 1) engine::Engine::get().device.vibrate();
    const bool mine = gm()->IsMyTurn;
    mButton->interactable = mine;
    mHintPointer->setActive(mine);
    mDelay = !mine;
    auto* sounds = SoundsController::Instance();
    auto* table = GameGUIController::Instance;
    if (sounds && table) sounds->PlayOneShot(table->mAudioSource.get(), table->myTurnAudioClip);
}

void GameDiceController::DisableShot() {
    mNotInteractable->setActive(true);
    mButton->interactable = false;
    mHintPointer->setActive(false);
}

void GameDiceController::EnableDiceShadow() { mNotInteractable->setActive(true); }

// Changes only the shade. SetTurn closes every seat's dice and then calls this for the current
// one, which still takes no tap until EnableShot turns the button on.
void GameDiceController::DisableDiceShadow() { mNotInteractable->setActive(false); }

void GameDiceController::RollDice(int delay) {
    try {
        mDelay = delay != 0;
        if (GameGUIController::Instance) GameGUIController::Instance->PauseTimers();

        // Switched off before the roll is drawn, so a second tap during the animation cannot start
        // another roll.
        mButton->interactable = false;
        mDiceValue->setActive(false);
        mDiceAnim->setActive(true);
        mHintPointer->setActive(false);

        const int n = int(mSides.size());
        int r;
        // Forced rolls come first, then the rules' own draw, and the plain random number serves
        // only when no rules controller exists.
        if (!forcedRolls.empty()) {
            r = forcedRolls.front();
            forcedRolls.pop_front();
        } else if (LudoGameController::Instance) {
            r = LudoGameController::Instance->DrawRoll(n);
        } else {
            r = engine::Random::instance().range(1, n + 1);
        }
        const DiceSide* face = nullptr;
        // Matched by value and not by position, so the order of the sides in a design does not
        // affect the result.
        for (const DiceSide& s : mSides)
            if (s.mValue == r) {
                face = &s;
                break;
            }
        // Thrown before NoteRoll, so a roll without a face is never counted.
        if (!face) throw std::runtime_error("the dice has no face " + std::to_string(r));
        // A copy, because SetDiceValue reads it after the animation and a pointer into mSides
        // would dangle if PrepareDice refilled the list.
        _finalSide = *face;
        mSteps = face->mValue;
        if (GameGUIController::Instance) GameGUIController::Instance->NoteRoll(mPlayerId, mSteps);

        if (auto* sounds = SoundsController::Instance()) sounds->PlayAudio(mAudioSource.get());
        startRoutine(RollAnimation());
    } catch (const std::exception& e) {
        engine::Log::error(std::string("RollDice: ") + e.what());
        // The clock was paused above, so the turn is passed on from here after a second. Instance
        // is looked up again then, as the table may have closed meanwhile.
        engine::Engine::get().scheduler.delay(
            1.f, [] { if (GameGUIController::Instance) GameGUIController::Instance->SendFinishTurn(); }, false,
            lifeToken());
    }
}

engine::Routine GameDiceController::RollAnimation() {
    const int n = int(mSides.size());
    const float frame = PlaySettings::PacedRollFrame(framedelay1, n);
    mDiceAnim->scale = {1.2f, 1.2f};
    for (int k = 0; k < n; ++k) {
        // The first frame uses n instead of 0, which avoids a division by zero and starts the dice
        // small. With six sides the scale runs about 1.13, 1.8, 1.4, 1.27, 1.2, 1.16: a jump on
        // the second frame that settles towards 1.
        const int i = k == 0 ? n : k;
        const float s = 1.f + 0.8f / float(i);
        mDiceAnim->scale = {s, s};
        mDiceAnim->picture = mSides[size_t(k)].mAnimSprite;
        co_await engine::Wait{frame};
    }
    mDiceAnim->scale = {1, 1};
    SetDiceValue();
}

void GameDiceController::SetDiceValue() {
    mDiceValue->picture = _finalSide.mValueSprite;
    mDiceValue->setActive(true);
    mDiceAnim->setActive(false);
    PlayerController* seat = gm()->mCurrentPlayer;
    // Pawns are highlighted for the local player's turn, or for a bot when this device owns the
    // room. Any other seat's roll only shows its face.
    if (gm()->IsMyTurn || (isBotSeat(seat) && gm()->RoomOwner)) {
        if (LudoGameController::Instance) LudoGameController::Instance->HighlightPawnsToMove(mSteps);
    }
}
