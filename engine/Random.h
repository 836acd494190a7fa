#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one random generator behind every draw of the game. Seed it to make a
// run repeatable.
class Random {
public:
    static Random& instance();
    void seed(uint64_t s);
    uint64_t currentSeed() const { return seed_; }
    // Whole number in [minInclusive, maxExclusive); returns min when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Real number in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    float value();  // [0, 1]
    std::mt19937_64& engine() { return gen_; }
private:
    Random();
    uint64_t seed_;
    std::mt19937_64 gen_;
};

}  // namespace engine
