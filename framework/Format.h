#pragma once
#include <string>

// Number formats shown in labels, with the invariant culture's digits and
// separators.
class Format {
public:
    // "0,0": thousands separated by commas, at least two digits
    // (5 -> "05", 12500 -> "12,500", -1234 -> "-1,234", 0 -> "00").
    static std::string Grouped(long long v);
    // Coin and gem amounts: "0,0" for non-zero values, "0" for zero.
    static std::string Amount(long long v);
    // "{0:00}", "{0:0000}": at least `digits` digits, the sign in front
    // (-5 -> "-05", 123 -> "123").
    static std::string Padded(long long v, int digits);
    static std::string TwoDigits(long long v) { return Padded(v, 2); }
    // "{0:#}": the nearest whole number (halves away from zero); nothing at
    // all when that is 0.
    static std::string Hash(double v);
    // Whole numbers from fractions.
    static long long RoundHalfAway(double v);
    static long long RoundHalfEven(double v);
};
