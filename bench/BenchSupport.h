#pragma once
// Helpers shared by the benchmarks: a scratch directory and latency figures.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A fresh directory below `base`, removed when it goes.
struct BenchDir {
    std::filesystem::path path;
    BenchDir(const std::filesystem::path& base, const std::string& prefix) {
        std::string tmpl = (base / (prefix + "-XXXXXX")).string();
        if (char* p = mkdtemp(tmpl.data())) path = p;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Median, 99th percentile and worst of per-operation times in microseconds.
inline void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = us.back();
}

}  // namespace bench
