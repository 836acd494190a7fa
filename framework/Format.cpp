/*
 * Turns whole numbers and fractions into label text without consulting a locale. Grouped and
 * Padded work on the bare digits and put the sign back last, so a minus never counts towards the
 * padding or the comma positions.
 */
#include "framework/Format.h"

#include <cmath>
#include <cstdint>

namespace {

// Digits of |v|, safe for the most negative value.
std::string magnitude(long long v) {
    // Negating in unsigned arithmetic avoids the overflow that -v would cause for the lowest long
    // long.
    unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    return std::to_string(m);
}

}  // namespace

std::string Format::Grouped(long long v) {
    std::string digits = magnitude(v);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // For 12500, n is 5 and the comma goes in at i = 2, where three digits remain.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string Format::Amount(long long v) { return v == 0 ? "0" : Grouped(v); }

std::string Format::Padded(long long v, int digits) {
    std::string m = magnitude(v);
    if (static_cast<int>(m.size()) < digits) m.insert(0, static_cast<size_t>(digits) - m.size(), '0');
    return v < 0 ? "-" + m : m;
}

std::string Format::Hash(double v) {
    const long long r = RoundHalfAway(v);
    return r == 0 ? std::string() : std::to_string(r);
}

long long Format::RoundHalfAway(double v) { return static_cast<long long>(std::round(v)); }

// An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is the
// odd -3, gives -2.
long long Format::RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double diff = v - f;
    double r;
    if (diff > 0.5) r = f + 1;
    else if (diff < 0.5) r = f;
    else r = std::fmod(f, 2.0) == 0 ? f : f + 1;
    return static_cast<long long>(r);
}
