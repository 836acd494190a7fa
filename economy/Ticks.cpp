/*
 * Converts between tick counts of 100 nanoseconds, whole Unix seconds and ISO date text, on both
 * the UTC and the local clock. Both clocks use the same plain int64_t, so the caller must keep
 * track of which one a value belongs to. Conversions go through whole Unix seconds, where the time
 * zone offset is looked up, and the part below a second is carried separately and added back. Now
 * and UtcNow share a test override that replaces the running clock.
 */
#include "economy/Ticks.h"

#include <charconv>
#include <cstdio>
#include <time.h>

#include "engine/Time.h"

namespace {

// While set, this UTC tick value is the current time for both Now and UtcNow; empty means the real
// clock is used.
std::optional<int64_t> g_fixedUtc;

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1970-01-01 that gives year 1969, era 4, year of era 369 and day of year 306; the sum is
    // 719468, and subtracting the constant leaves 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

// Inverse of daysFromCivil. Day 0 becomes 719468, so era 4 and day 135080 in it, which gives year
// 1969, day 306 and month index 10; that maps back to January, and the year goes up to 1970.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Rounds down where plain division rounds towards zero. One second before 1970 is then in day -1,
// not day 0, and the remainder stays non-negative for a positive `b`.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Seconds the local clock is ahead of UTC at Unix time `t`.
int64_t localOffset(int64_t t) {
    time_t tt = static_cast<time_t>(t);
    struct tm tm {};
    // If the system cannot convert the time, local time is treated as UTC.
    if (!localtime_r(&tt, &tm)) return 0;
    // The local date and time are counted as if they were UTC, so the difference to `t` is the
    // offset: 7200 in a zone two hours ahead.
    const int64_t wall = daysFromCivil(tm.tm_year + 1900LL, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday)) * 86400 +
                         tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return wall - t;
}

// The game's calendar clock (the system clock, unless a script moved it).
void systemNow(int64_t& seconds, int64_t& sub) {
    const int64_t ns = engine::WallClock::unixNanos();
    seconds = ns / 1'000'000'000;
    int64_t rest = ns % 1'000'000'000;
    // Before 1970 the remainder is negative, so a second is borrowed: -1 ns becomes second -1 with
    // 9999999 ticks.
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    sub = rest / 100;
}

}  // namespace

int64_t Ticks::UtcFromUnix(int64_t seconds, int64_t subTicks) { return UnixEpoch + seconds * PerSecond + subTicks; }

int64_t Ticks::LocalFromUnix(int64_t seconds, int64_t subTicks) {
    return UtcFromUnix(seconds + localOffset(seconds), subTicks);
}

int64_t Ticks::UtcToUnix(int64_t utcTicks) { return floorDiv(utcTicks - UnixEpoch, PerSecond); }

int64_t Ticks::LocalToUnix(int64_t localTicks) {
    // The wall time read as if it were UTC, then corrected by the offsets in
    // force a day before and a day after it.
    const int64_t wall = UtcToUnix(localTicks);
    // A day to either side gives the offsets around a possible clock change. Each candidate counts
    // only if its offset is really in force at the time it yields. Going from +1 h to +2 h at
    // 02:00, local 02:30 does not exist: both checks fail and the result is 01:30 UTC, shown as
    // 03:30. When the clock goes back, 02:30 occurs twice and the earlier one is returned.
    const int64_t before = localOffset(wall - 86400);
    const int64_t after = localOffset(wall + 86400);
    const int64_t t1 = wall - before, t2 = wall - after;
    const bool ok1 = localOffset(t1) == before, ok2 = localOffset(t2) == after;
    if (ok1 && ok2) return t1 < t2 ? t1 : t2;  // both exist: the first occurrence
    if (ok1) return t1;
    if (ok2) return t2;
    return t1;  // skipped by a jump forward: the offset before the jump
}

int64_t Ticks::LocalToUtc(int64_t localTicks) {
    // LocalToUnix works in whole seconds, so the ticks below a second are taken out first and
    // added again afterwards.
    const int64_t sub = localTicks - (UnixEpoch + UtcToUnix(localTicks) * PerSecond);
    return UtcFromUnix(LocalToUnix(localTicks), sub);
}

int64_t Ticks::UtcToLocal(int64_t utcTicks) {
    const int64_t secs = UtcToUnix(utcTicks);
    return LocalFromUnix(secs, utcTicks - UtcFromUnix(secs));
}

int64_t Ticks::Now() {
    if (g_fixedUtc) return UtcToLocal(*g_fixedUtc);
    int64_t s, sub;
    systemNow(s, sub);
    return LocalFromUnix(s, sub);
}

int64_t Ticks::UtcNow() {
    if (g_fixedUtc) return *g_fixedUtc;
    int64_t s, sub;
    systemNow(s, sub);
    return UtcFromUnix(s, sub);
}

// Applies no time zone: the result is on whichever clock the fields were given in. Fields are not
// checked, and a day past the end of the month runs on, so 31 April gives 1 May.
int64_t Ticks::FromDate(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    const int64_t secs = days * 86400 + hour * 3600LL + minute * 60LL + second;
    return UtcFromUnix(secs, millisecond * PerMillisecond);
}

int Ticks::Millisecond(int64_t ticks) {
    int64_t r = ticks % PerSecond;
    // Keeps the result within 0 to 999 for negative tick values as well.
    if (r < 0) r += PerSecond;
    return static_cast<int>(r / PerMillisecond);
}

std::string Ticks::ToText(int64_t ticks) { return std::to_string(ticks); }

std::optional<int64_t> Ticks::Parse(const std::string& text) {
    int64_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole text must be one number that fits 64 bits. Empty text, leading spaces, a plus
    // sign, trailing characters and overflow all give nullopt.
    if (ec != std::errc() || p != e || text.empty()) return std::nullopt;
    return v;
}

std::string Ticks::ToIsoUtc(int64_t utcTicks) {
    const int64_t secs = UtcToUnix(utcTicks);
    const int64_t frac = utcTicks - UtcFromUnix(secs);
    const int64_t days = floorDiv(secs, 86400);
    const int64_t rest = secs - days * 86400;
    const Civil c = civilFromDays(days);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(c.year), c.month, c.day,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    std::string out = buf;
    if (frac > 0) {
        char f[32];
        // Padded to seven digits before the trailing zeros go, so that the place values hold:
        // 5000000 ticks become ".5" and 500 ticks become ".00005".
        std::snprintf(f, sizeof f, "%07lld", static_cast<long long>(frac));
        std::string fs = f;
        while (!fs.empty() && fs.back() == '0') fs.pop_back();
        out += "." + fs;
    }
    return out + "Z";
}

std::optional<int64_t> Ticks::ParseIso(const std::string& text) {
    auto digits = [&](size_t pos, size_t n, int& out) {
        if (pos + n > text.size()) return false;
        out = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    // The length test comes before the first separator is looked at, so the fixed positions up to
    // 18 all exist.
    if (!digits(0, 4, y) || text.size() < 19 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' || !digits(8, 2, d) ||
        (text[10] != 'T' && text[10] != ' ') || !digits(11, 2, h) || text[13] != ':' || !digits(14, 2, mi) || text[16] != ':' ||
        !digits(17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    int64_t ticks = FromDate(y, mo, d, h, mi, s);
    size_t pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        int64_t frac = 0, scale = PerSecond;
        size_t n = 0;
        for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++n) {
            if (n >= 7) return std::nullopt;
            // Each digit is worth a tenth of the one before: ".25" adds 2000000 and 500000 ticks.
            // An eighth digit would be finer than a tick and is refused.
            scale /= 10;
            frac += (text[pos] - '0') * scale;
        }
        if (n == 0) return std::nullopt;
        ticks += frac;
    }
    // Text without a zone is read as local time; with "Z" it is already UTC.
    if (pos == text.size()) return LocalToUtc(ticks);
    if (text[pos] == 'Z' && pos + 1 == text.size()) return ticks;
    if ((text[pos] == '+' || text[pos] == '-') && pos + 6 == text.size() && text[pos + 3] == ':') {
        int oh, om;
        if (!digits(pos + 1, 2, oh) || !digits(pos + 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
        const int64_t offset = oh * PerHour + om * PerMinute;
        // A plus offset means the written time is ahead of UTC, so it is subtracted: 12:00+02:00
        // is 10:00 UTC.
        return text[pos] == '+' ? ticks - offset : ticks + offset;
    }
    return std::nullopt;
}

// Passing nullopt returns to the real clock.
void Ticks::SetNowForTesting(std::optional<int64_t> utcTicks) { g_fixedUtc = utcTicks; }

void Ticks::AdvanceForTesting(int64_t ticks) {
    // The first call freezes the clock at the current time. From then on it moves only through
    // these two test functions.
    if (!g_fixedUtc) g_fixedUtc = UtcNow();
    *g_fixedUtc += ticks;
}
