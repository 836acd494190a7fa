/*
 * Runs the coin flight as a routine over a first-in, first-out pool. PrepareCoins has to come
 * before Play, since Animate only takes coins from coinsQueue and park puts each one back after
 * landing. A coin lands before the next one leaves, so one run shows a single coin in the air.
 */
#include "match/AnimateCoins.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "match/CounterText.h"
#include "ui/SoundsController.h"

using namespace engine;

void AnimateCoins::PrepareCoins() {
    // A second preparation replaces the pool rather than growing it.
    for (Image* c : coins_) c->destroy();
    coins_.clear();
    coinsQueue.clear();
    for (int i = 0; i < maxCoins; ++i) {
        auto* coin = make<Image>("Coin", coinTemplate, coinSize);
        coin->scale = {1, 1};
        coins_.push_back(coin);
        park(coin);
    }
}

// Back in the pool: under the animator, at its top-right corner, hidden.
void AnimateCoins::park(Image* coin) {
    if (coin->parent() != this) coin->setParent(this);
    const Rect r = localRect();
    coin->position = {r.x + r.w, r.y};
    coin->setActive(false);
    coinsQueue.push_back(coin);
}

void AnimateCoins::Play(int PayoutCoins) { startRoutine(Animate(PayoutCoins)); }

Routine AnimateCoins::Animate(int PayoutCoins) {
    const bool shortWait = EvenOdd;
    // Flipped before the wait, so a call that arrives while this one is still waiting gets the
    // other delay.
    EvenOdd = !EvenOdd;
    co_await Wait{shortWait ? 0.01f : 1.5f};

    if (coinUIText) coinUIText->SetText(PayoutCoins);

    for (int i = 0; i < maxCoins; ++i) {
        // Overlapping runs share the pool; when it is empty this turn is dropped without waiting.
        if (coinsQueue.empty()) continue;
        Image* coin = coinsQueue.front();
        coinsQueue.pop_front();
        auto& rnd = Random::instance();
        coin->position = {float(rnd.range(-100, 100)), float(rnd.range(-30, 30))};
        coin->setActive(true);
        if (!target) {
            park(coin);
            continue;
        }
        // Under the pot, keeping its place on screen; then a straight flight to the pot's centre.
        const Vec2 world = coin->worldPosition();
        coin->setParent(target);
        coin->setAsLastSibling();
        coin->setWorldPosition(world);
        // Read after the move to the new parent, so the start is in the target's coordinates and
        // {0, 0} is the target's own origin.
        const Vec2 from = coin->position;
        moveDuration = kFlightSeconds;
        float elapsed = 0;
        while (elapsed < moveDuration) {
            co_await NextFrame{};
            elapsed += Engine::get().time.deltaTime;
            // The clamp keeps a long frame from overshooting: with 0.2 s frames, t is about 0.67
            // and then 1, not 1.33.
            const float t = std::clamp(elapsed / moveDuration, 0.f, 1.f);
            coin->position = lerp(from, Vec2{0, 0}, t);
        }
        coin->position = {0, 0};
        park(coin);
        if (auto* sc = SoundsController::Instance()) sc->PlayOneShot(m_CoinsAudioClip);
    }
}
