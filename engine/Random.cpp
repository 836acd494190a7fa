#include "engine/Random.h"

#include <chrono>

namespace engine {

namespace {
// A whole number in [0, span), span > 0, from the 64-bit generator by
// multiplying and keeping the high half, the low half deciding when to draw
// again (Lemire's method). It is what the desktop's standard library does
// for a 64-bit generator, spelled out here so that every build - the
// browser's library draws differently - plays the same game from a seed.
uint64_t below(std::mt19937_64& g, uint64_t span) {
    unsigned __int128 product = (unsigned __int128)g() * span;
    uint64_t low = uint64_t(product);
    if (low < span) {
        const uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            product = (unsigned __int128)g() * span;
            low = uint64_t(product);
        }
    }
    return uint64_t(product >> 64);
}
}  // namespace

Random& Random::instance() {
    static Random r;
    return r;
}
Random::Random() {
    seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ 0x9E3779B97F4A7C15ull);
}
void Random::seed(uint64_t s) {
    seed_ = s;
    gen_.seed(s);
}
int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    return int(int64_t(lo) + int64_t(below(gen_, uint64_t(int64_t(hi) - lo))));
}
float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    // inclusive of both ends, like the engines we learn from
    const uint32_t n = uint32_t(below(gen_, 0x1000000));
    return lo + (hi - lo) * (float(n) / float(0xFFFFFF));
}
float Random::value() { return range(0.f, 1.f); }

}  // namespace engine
