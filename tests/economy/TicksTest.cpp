#include "economy/Ticks.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace {

// Switches the process's time zone for one test and restores it after.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        Ticks::SetNowForTesting(std::nullopt);
    }

private:
    std::string saved_;
    bool had_ = false;
};

// 2024-07-01 10:00:00 UTC and 2024-01-15 10:00:00 UTC as Unix seconds,
// computed by hand: days since 1970 times 86400 plus the hour.
constexpr int64_t kSummer = 19905LL * 86400 + 10 * 3600;
constexpr int64_t kWinter = 19737LL * 86400 + 10 * 3600;

TEST(TicksTest, CalendarTicksMatchTheKnownEpochs) {
    EXPECT_EQ(Ticks::FromDate(1, 1, 1), 0);
    EXPECT_EQ(Ticks::FromDate(1970, 1, 1), Ticks::UnixEpoch);
    EXPECT_EQ(Ticks::FromDate(1, 1, 2), Ticks::PerDay);
    // 2000-03-01: crosses a leap day of a century year divisible by 400.
    EXPECT_EQ(Ticks::FromDate(2000, 3, 1) - Ticks::FromDate(2000, 2, 28), 2 * Ticks::PerDay);
    EXPECT_EQ(Ticks::FromDate(1900, 3, 1) - Ticks::FromDate(1900, 2, 28), 1 * Ticks::PerDay);
    EXPECT_EQ(Ticks::UtcFromUnix(kSummer), Ticks::FromDate(2024, 7, 1, 10));
    EXPECT_EQ(Ticks::UtcFromUnix(kWinter), Ticks::FromDate(2024, 1, 15, 10));
}

TEST(TicksTest, LocalTicksFollowTheZoneAndDaylightSaving) {
    ZoneGuard zone("Europe/Berlin");
    // Berlin is UTC+2 in summer and UTC+1 in winter.
    EXPECT_EQ(Ticks::LocalFromUnix(kSummer), Ticks::FromDate(2024, 7, 1, 12));
    EXPECT_EQ(Ticks::LocalFromUnix(kWinter), Ticks::FromDate(2024, 1, 15, 11));
    EXPECT_EQ(Ticks::UtcToLocal(Ticks::FromDate(2024, 7, 1, 10, 0, 0, 250)), Ticks::FromDate(2024, 7, 1, 12, 0, 0, 250));
    EXPECT_EQ(Ticks::LocalToUtc(Ticks::FromDate(2024, 7, 1, 12)), Ticks::FromDate(2024, 7, 1, 10));
    EXPECT_EQ(Ticks::LocalToUtc(Ticks::FromDate(2024, 1, 15, 11)), Ticks::FromDate(2024, 1, 15, 10));
    EXPECT_EQ(Ticks::LocalToUnix(Ticks::FromDate(2024, 7, 1, 12)), kSummer);

    // The hour repeated at the end of summer time (2024-10-27 02:30 happens
    // twice) reads as its first occurrence, 00:30 UTC.
    EXPECT_EQ(Ticks::LocalToUtc(Ticks::FromDate(2024, 10, 27, 2, 30)), Ticks::FromDate(2024, 10, 27, 0, 30));
    // The skipped hour (2024-03-31 02:30 never shows) is taken with winter time.
    EXPECT_EQ(Ticks::LocalToUtc(Ticks::FromDate(2024, 3, 31, 2, 30)), Ticks::FromDate(2024, 3, 31, 1, 30));
    // Across the switch, local time jumps by two hours in one real hour.
    const int64_t before = Ticks::FromDate(2024, 3, 31, 0, 30);  // UTC
    EXPECT_EQ(Ticks::UtcToLocal(before + Ticks::PerHour) - Ticks::UtcToLocal(before), 2 * Ticks::PerHour);
}

TEST(TicksTest, NowIsLocalAndUtcNowIsUniversal) {
    ZoneGuard zone("America/New_York");
    Ticks::SetNowForTesting(Ticks::UtcFromUnix(kWinter, 1234));
    EXPECT_EQ(Ticks::UtcNow(), Ticks::FromDate(2024, 1, 15, 10) + 1234);
    EXPECT_EQ(Ticks::Now(), Ticks::FromDate(2024, 1, 15, 5) + 1234);  // UTC-5 in winter
    Ticks::AdvanceForTesting(Ticks::PerDay * 170);                     // into July: UTC-4
    EXPECT_EQ(Ticks::Now() - Ticks::UtcNow(), -4 * Ticks::PerHour);
    Ticks::SetNowForTesting(std::nullopt);

    // The system clock: UTC now agrees with time() to the second.
    const int64_t sys = static_cast<int64_t>(std::time(nullptr));
    EXPECT_NEAR(static_cast<double>(Ticks::UtcToUnix(Ticks::UtcNow())), static_cast<double>(sys), 2.0);
}

TEST(TicksTest, TextParsesOnlyWholeNumbers) {
    EXPECT_EQ(Ticks::Parse("638500000000000000"), 638500000000000000);
    EXPECT_EQ(Ticks::Parse(Ticks::ToText(-42)), -42);
    for (const char* bad : {"", " 1", "1 ", "12a", "1.5", "99999999999999999999"}) EXPECT_FALSE(Ticks::Parse(bad)) << bad;
}

TEST(TicksTest, MillisecondAndIsoText) {
    const int64_t t = Ticks::FromDate(2024, 3, 5, 14, 7, 9, 512);
    EXPECT_EQ(Ticks::Millisecond(t), 512);
    EXPECT_EQ(Ticks::Millisecond(t + 9999), 512);
    EXPECT_EQ(Ticks::ToIsoUtc(t), "2024-03-05T14:07:09.512Z");
    EXPECT_EQ(Ticks::ToIsoUtc(Ticks::FromDate(2024, 3, 5, 14, 7, 9) + 1234567), "2024-03-05T14:07:09.1234567Z");
    EXPECT_EQ(Ticks::ToIsoUtc(Ticks::FromDate(1999, 12, 31, 23, 59, 59)), "1999-12-31T23:59:59Z");

    for (int64_t v : {t, t + 1234567 % Ticks::PerSecond, Ticks::FromDate(1999, 12, 31, 23, 59, 59)})
        EXPECT_EQ(Ticks::ParseIso(Ticks::ToIsoUtc(v)), v);
    EXPECT_EQ(Ticks::ParseIso("2024-03-05T15:07:09.512+01:00"), t);
    EXPECT_EQ(Ticks::ParseIso("2024-03-05T09:37:09.512-04:30"), t);
    for (const char* bad : {"", "2024-03-05", "2024-13-05T14:07:09Z", "2024-03-05T14:07:09.Z", "2024-03-05T14:07:09.12345678Z",
                            "2024-03-05T14:07:09Zjunk", "2024-03-05T14:07:09+0100"})
        EXPECT_FALSE(Ticks::ParseIso(bad)) << bad;
}

}  // namespace
