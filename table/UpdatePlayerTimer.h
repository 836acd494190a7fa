#pragma once
#include <cstdint>
#include <memory>

#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Node.h"

// A seat's turn clock: a ring that empties over the turn time while it is
// the seat's turn. When the local player's ring runs out the clock acts for
// them (ends the turn, rolls, or moves a pawn); a quarter before the end it
// warns once per table. Computer seats' rings never act.
class UpdatePlayerTimer : public engine::Node {
public:
    // What the clock does when the ring runs out.
    enum Action : int32_t { EndTurn = 0, Roll = 1, AutoMovePawn = 2 };

    explicit UpdatePlayerTimer(std::string name = "Timer");
    ~UpdatePlayerTimer() override;

    float playerTime = 10;
    engine::Image* mLoading = nullptr;  // the ring, showing fill()
    bool timeSoundsStarted = false;
    bool mPaused = true;
    int32_t mAction = Roll;
    float mAutoDelay = 0.9f;  // fill at which automatic play acts
    std::unique_ptr<engine::AudioSource> mAudioSource;  // the warning tick

    void Pause();
    void RestartTimer(int action);
    void UpdateClock();

    float fill() const;
    void setFill(float f);

    void onEnable() override;   // shown: a new turn's clock
    void onDisable() override;  // hidden
    void update() override;
    // Asks the loop for the frames it needs (see update()).
    bool pollsTime() const override { return false; }

private:
    float fill_ = 1;  // the clock: 1 full .. 0 run out; the ring shows it on the idle beats
    int64_t shownBeat_ = -1;
    void DrawAutoDelay();
    void showFill();
};
