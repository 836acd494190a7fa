/*
 * Checks number formatting and rounding against expected results, with weight on zero, negative
 * values, exact halves and the limits of the integer types. The tests share no state and can run
 * in any order.
 */
#include "framework/Format.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

struct IntCase {
    long long value;
    const char* text;
};

TEST(FormatTest, GroupedKeepsTwoDigitsAndCommaGroups) {
    // A lone digit is padded to two with the sign outside, so -5 gives -05. LLONG_MIN is included
    // because its magnitude does not fit in a long long: plain negation would overflow.
    const IntCase cases[] = {
        {0, "00"},       {5, "05"},           {-5, "-05"},          {12, "12"},          {999, "999"},
        {1000, "1,000"}, {12500, "12,500"},   {-1234, "-1,234"},    {100000, "100,000"}, {1234567, "1,234,567"},
        {INT_MAX, "2,147,483,647"},           {INT_MIN, "-2,147,483,648"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format::Grouped(c.value), c.text) << c.value;
}

TEST(FormatTest, AmountShowsZeroAsOneDigit) {
    EXPECT_EQ(Format::Amount(0), "0");
    EXPECT_EQ(Format::Amount(7), "07");
    EXPECT_EQ(Format::Amount(10000), "10,000");
    EXPECT_EQ(Format::Amount(-250), "-250");
}

TEST(FormatTest, PaddedPutsTheSignBeforeTheZeros) {
    // digits is a minimum, not a limit: 12345 at 4 digits stays whole. The sign is not counted, so
    // -7 at 4 gives -0007.
    const struct {
        long long value;
        int digits;
        const char* text;
    } cases[] = {
        {0, 2, "00"}, {5, 2, "05"}, {-5, 2, "-05"}, {59, 2, "59"}, {123, 2, "123"}, {-123, 2, "-123"},
        {512, 4, "0512"}, {0, 4, "0000"}, {999, 4, "0999"}, {12345, 4, "12345"}, {-7, 4, "-0007"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format::Padded(c.value, c.digits), c.text) << c.value << "/" << c.digits;
    EXPECT_EQ(Format::TwoDigits(-1), "-01");
}

TEST(FormatTest, HashPrintsNothingForZero) {
    // What counts is the rounded value: 0.4 rounds to 0 and prints nothing, while 0.5 rounds to 1
    // and prints.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, ""}, {0.4, ""}, {0.5, "1"}, {1, "1"}, {2.5, "3"}, {3.5, "4"}, {-2.5, "-3"}, {23, "23"}, {-0.4, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Format::Hash(c.value), c.text) << c.value;
}

TEST(FormatTest, RoundingModesDifferOnlyAtHalves) {
    const struct {
        double value;
        // For 2.5 the two results are 3 and 2. For 1.5 both are 2, since 2 is the neighbour
        // further from zero and also the even one.
        long long away, even;
    } cases[] = {
        {0.5, 1, 0},   {1.5, 2, 2},   {2.5, 3, 2},   {-0.5, -1, 0}, {-1.5, -2, -2}, {-2.5, -3, -2},
        {12.5, 13, 12}, {2.4999, 2, 2}, {2.5001, 3, 3}, {-2.6, -3, -3}, {7, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format::RoundHalfAway(c.value), c.away) << c.value;
        EXPECT_EQ(Format::RoundHalfEven(c.value), c.even) << c.value;
    }
    // A win rate of 1 in 8 games sits exactly on a half.
    EXPECT_EQ(Format::RoundHalfEven(100.0 * 1 / 8), 12);
    // 37.5 lies between 37 and 38 and goes up to the even 38, whereas 12.5 above goes down to 12.
    EXPECT_EQ(Format::RoundHalfEven(100.0 * 3 / 8), 38);
}

}  // namespace
