/*
 * Seeds one shared generator from the clock on first use; each draw advances it, so repeating a
 * run takes the same seed and call order.
 */
#include "engine/Random.h"

#include <chrono>

namespace engine {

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
    // The distribution includes both ends, hence hi - 1: range(0, 6) gives 0 to 5.
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(gen_);
}
float Random::range(float lo, float hi) {
    // An empty range returns without advancing the generator.
    if (hi <= lo) return lo;
    // inclusive of both ends, like the engines we learn from
    std::uniform_int_distribution<uint32_t> d(0, 0xFFFFFF);
    return lo + (hi - lo) * (float(d(gen_)) / float(0xFFFFFF));
}
float Random::value() { return range(0.f, 1.f); }

}  // namespace engine
