/*
 * Drives the alpha of one node along a curve from a coroutine. FadeIn and FadeOut go through
 * Begin, which prepares the curve, stops the old routine and starts Fade; Fade then samples
 * Evaluate once per frame, forwards or backwards.
 */
#include "ui/FadeEffect.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

void FadeEffect::start() { Prepare(); }

void FadeEffect::Prepare() {
    // Begin calls this too, since a fade may be asked for before start(). The work is done once,
    // so keys added afterwards are not sorted.
    if (prepared_) return;
    prepared_ = true;
    if (!canvas) canvas = this;
    if (curve.empty()) {
        engine::Log::info("Animation curve not assigned: Create a default animation curve");
        curve = {{0, 0}, {1, 1}};
    }
    std::sort(curve.begin(), curve.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

float FadeEffect::Evaluate(float t) const {
    if (curve.empty()) return std::clamp(t, 0.f, 1.f);
    if (t <= curve.front().time) return curve.front().value;
    if (t >= curve.back().time) return curve.back().value;
    for (size_t i = 1; i < curve.size(); ++i) {
        const Key& a = curve[i - 1];
        const Key& b = curve[i];
        // Stops at the first key at or after t. On the default curve t = 0.25 gives s = 0.0625 *
        // 2.5, about 0.156.
        if (t > b.time) continue;
        float span = b.time - a.time;
        float u = span > 0 ? (t - a.time) / span : 1;
        float s = u * u * (3 - 2 * u);  // flat at both keys
        return a.value + (b.value - a.value) * s;
    }
    return curve.back().value;
}

void FadeEffect::SetAlpha(float a) {
    if (canvas) canvas->alpha = std::clamp(a, 0.f, 1.f);
}

bool FadeEffect::isFading() const { return running_ && !running_->finished; }

void FadeEffect::FadeIn(float duration) { Begin(true, duration); }
void FadeEffect::FadeOut(float duration) { Begin(false, duration); }

void FadeEffect::Begin(bool in, float duration) {
    Prepare();
    if (running_) stopRoutine(running_);
    running_ = startRoutine(Fade(in, duration));
}

engine::Routine FadeEffect::Fade(bool in, float duration) {
    auto now = [] { return engine::Engine::get().time.realtimeSinceStartup; };
    double start = now();
    double end = start + duration;
    SetAlpha(Evaluate(in ? 0.f : 1.f));
    for (;;) {
        co_await engine::EndOfFrame{};
        double t = now();
        // A fade of no length has nothing in between: it ends at once.
        if (duration <= 0 || t > end) break;
        float k = float((t - start) / duration);
        SetAlpha(Evaluate(in ? k : 1 - k));
    }
    // The last sample may fall short of the end, so the final value is set exactly.
    SetAlpha(Evaluate(in ? 1.f : 0.f));
}
