#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "economy/Dice.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Node.h"
#include "engine/Picture.h"
#include "engine/Routine.h"

class PlayerController;

// The dice of one seat: the face at rest, the rolling animation, the shade
// when it is not this seat's roll and the hint pointer for the local player.
class GameDiceController : public engine::Node {
public:
    static constexpr engine::Vec2 kSize{96, 96};

    explicit GameDiceController(std::string name = "Dice");
    ~GameDiceController() override;

    engine::Image* mBackground = nullptr;
    engine::Text* mHintPointer = nullptr;
    engine::Image* mDiceValue = nullptr;
    engine::Image* mDiceAnim = nullptr;
    engine::Node* mNotInteractable = nullptr;
    std::array<engine::PicturePtr, 4> mColors;  // background per seat colour
    std::unique_ptr<engine::AudioSource> mAudioSource;
    bool isMyDice = false;
    std::string mPlayerId;
    engine::Button* mButton = nullptr;
    int32_t mSteps = 1;
    std::vector<DiceSide> mSides;
    DiceSide _finalSide;
    bool mDelay = false;
    float framedelay1 = 0.05f;

    // Rolls to play instead of drawing, in order, shared by every seat's
    // dice. Empty in play; tests fill it to fix the dice.
    static inline std::deque<int> forcedRolls;

    void PrepareDice(PlayerController* player);
    void EnableShot();
    void DisableShot();
    void EnableDiceShadow();
    void DisableDiceShadow();
    void RollDice(int delay);
    void SetDiceValue();

private:
    engine::Routine RollAnimation();
};
