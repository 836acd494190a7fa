#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// Instants as tick counts: 100-nanosecond units since 00:00 on 1 January of
// the year 1. "Local" ticks count on the device's local clock (zone and
// daylight saving applied), "UTC" ticks on the universal clock. The profile
// stores local ticks; chest ids carry UTC ticks.
class Ticks {
public:
    static constexpr int64_t PerMillisecond = 10'000;
    static constexpr int64_t PerSecond = 10'000'000;
    static constexpr int64_t PerMinute = 60 * PerSecond;
    static constexpr int64_t PerHour = 60 * PerMinute;
    static constexpr int64_t PerDay = 24 * PerHour;
    // Ticks of 1970-01-01 00:00.
    static constexpr int64_t UnixEpoch = 621'355'968'000'000'000;

    // The current instant.
    static int64_t Now();     // local
    static int64_t UtcNow();  // universal

    // Conversions of an instant given as Unix time (seconds and 100 ns units
    // past the second).
    static int64_t UtcFromUnix(int64_t seconds, int64_t subTicks = 0);
    static int64_t LocalFromUnix(int64_t seconds, int64_t subTicks = 0);
    // Back to Unix seconds (the sub-second part is dropped). A local time that
    // occurs twice at the end of daylight saving reads as its first occurrence;
    // one that never occurs (skipped hour) is taken as if the clock had not
    // jumped yet.
    static int64_t UtcToUnix(int64_t utcTicks);
    static int64_t LocalToUnix(int64_t localTicks);
    static int64_t LocalToUtc(int64_t localTicks);
    static int64_t UtcToLocal(int64_t utcTicks);

    // Ticks of a calendar date and time (no zone applied).
    static int64_t FromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    // The millisecond part (0-999) of an instant.
    static int Millisecond(int64_t ticks);

    // Decimal text <-> ticks. Parse accepts only a whole decimal number.
    static std::string ToText(int64_t ticks);
    static std::optional<int64_t> Parse(const std::string& text);

    // ISO 8601 text of a UTC instant, as the JSON writer prints it:
    // "2024-03-05T14:07:09.1234567Z" (fraction digits only when non-zero, trailing zeros trimmed).
    static std::string ToIsoUtc(int64_t utcTicks);
    // Reads ISO 8601 date-time text back as UTC ticks: "YYYY-MM-DDTHH:MM:SS",
    // an optional fraction of up to 7 digits, then "Z", "+hh:mm", "-hh:mm" or
    // nothing (taken as local time).
    static std::optional<int64_t> ParseIso(const std::string& text);

    // Tests: fix the current instant (UTC ticks); nullopt
    // returns to the system clock.
    static void SetNowForTesting(std::optional<int64_t> utcTicks);
    static void AdvanceForTesting(int64_t ticks);  // moves the fixed instant (fixes it first if needed)
};
