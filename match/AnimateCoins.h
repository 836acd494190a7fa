#pragma once
#include <deque>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Routine.h"

class CounterText;

// One seat's coin flight on the matchmaking screen: a small pool of coin
// sprites that fly one after another from the seat into the pot (`target`)
// when the seat pays its entry fee.
class AnimateCoins : public engine::Node {
public:
    explicit AnimateCoins(std::string name = "AnimateCoins") : engine::Node(std::move(name)) {}

    CounterText* coinUIText = nullptr;  // optional: counts the amount paid
    engine::PicturePtr coinTemplate;    // picture of one coin
    engine::Vec2 coinSize{56, 56};
    engine::Node* target = nullptr;     // where the coins fly
    int maxCoins = 6;
    std::deque<engine::Image*> coinsQueue;
    engine::ClipPtr m_CoinsAudioClip;
    float moveDuration = 1;
    bool EvenOdd = false;

    static constexpr float kFlightSeconds = 0.3f;

    // Makes the pool: maxCoins hidden coins at this node's top-right corner.
    void PrepareCoins();
    // The payment: the first wait (1.5 s, or 0.01 s on every second call),
    // the counter, then the coins one by one.
    engine::Routine Animate(int PayoutCoins);
    // Starts Animate on this node.
    void Play(int PayoutCoins);

    // Every coin made by PrepareCoins, wherever it is now.
    const std::vector<engine::Image*>& coins() const { return coins_; }

private:
    std::vector<engine::Image*> coins_;
    void park(engine::Image* coin);
};
