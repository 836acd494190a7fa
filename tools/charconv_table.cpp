// Prints how this build's standard library turns floats and doubles into
// text and back (std::to_chars / std::from_chars), one line per case. The
// browser build's library lacks these and uses headers of ours: the tests
// compare this table from both builds, line for line.
//   charconv_table [OUT-FILE]
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace {

std::FILE* g_out = stdout;
uint64_t g_state = 0x9E3779B97F4A7C15ull;
uint64_t next() {  // splitmix64: the same numbers in both builds
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

const char* ec(std::errc e) {
    return e == std::errc() ? "ok" : e == std::errc::invalid_argument ? "invalid" : e == std::errc::result_out_of_range ? "range" : "other";
}

template <class T, class Bits>
void out(T v) {
    if (v != v) return;  // NaN's text carries its sign by platform: not compared
    Bits b;
    std::memcpy(&b, &v, sizeof b);
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string shortest(buf, r.ptr);
    T back{};
    auto p = std::from_chars(shortest.data(), shortest.data() + shortest.size(), back);
    Bits bb;
    std::memcpy(&bb, &back, sizeof bb);
    std::fprintf(g_out, "%s %016" PRIx64 " %s %s %016" PRIx64, sizeof(T) == 4 ? "f" : "d", uint64_t(b), shortest.c_str(),
                ec(p.ec), uint64_t(bb));
    if constexpr (sizeof(T) == 8) {
        auto g = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
        std::fprintf(g_out, " %s", std::string(buf, g.ptr).c_str());
    }
    std::fprintf(g_out, "\n");
}

template <class T>
void read(const char* text) {
    T v = T(12345);
    auto r = std::from_chars(text, text + std::strlen(text), v);
    char buf[128];
    auto w = std::to_chars(buf, buf + sizeof buf, v);
    std::fprintf(g_out, "read%s \"%s\" %s %td %s\n", sizeof(T) == 4 ? "f" : "d", text, ec(r.ec), r.ptr - text,
                v != v ? "nan" : std::string(buf, w.ptr).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !(g_out = std::fopen(argv[1], "w"))) {
        std::perror(argv[1]);
        return 1;
    }
    const double edges[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.3, 1e-7, 1e7, 1e15, 1e16, 1e17, 1e21, 1e22, 1e23,
                            123456789012345678.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                            1.0 / 3, 2.0 / 3, 100.0, 1234.5, 0.000123, 9.5, 95.0, 1e100, 1e-100,
                            __builtin_inf(), -__builtin_inf()};
    for (double d : edges) {
        out<double, uint64_t>(d);
        out<float, uint32_t>(float(d));
    }
    for (int i = 0; i < 20000; ++i) {
        const uint64_t x = next();
        double d;
        std::memcpy(&d, &x, sizeof d);
        out<double, uint64_t>(d);
        const uint32_t y = uint32_t(x >> 17);
        float f;
        std::memcpy(&f, &y, sizeof f);
        out<float, uint32_t>(f);
        // Everyday numbers too: a few digits, with and without a fraction.
        out<double, uint64_t>(double(int64_t(x % 2000001) - 1000000) / 1000);
        out<float, uint32_t>(float(int64_t(x % 20001) - 10000) / 100);
    }
    const char* texts[] = {"0", "-0", "1", "+1", " 1", ".5", "5.", "-.5", "1e5", "1E5", "1e", "1e+", "1e-",
                           "1e400", "-1e400", "1e-400", "4e-320", "0x1p3", "inf", "-inf", "INF", "infinity",
                           "infin", "nan", "NaN", "nan(123)", "nan(", "-", "", "e5", "1.5x", "12abc", "3.14159",
                           "1e38", "1e39", "3.4028235e38", "3.4028236e38", "1.17549435e-38", "1e-46",
                           "00012", "1_000", "2.5e+3", "7e-1", "0.30000000000000004"};
    for (const char* t : texts) {
        read<double>(t);
        read<float>(t);
    }
    return std::fclose(g_out) == 0 ? 0 : 1;
}
