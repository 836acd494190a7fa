#pragma once
// Helpers shared by the benchmarks: a scratch directory and latency figures.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// The main of a benchmark that opens the game's window: with no display it
// starts itself again under xvfb-run, on a virtual one.
inline int runInAWindow(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("LUDO_BENCH_UNDER_XVFB")) {
        setenv("LUDO_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "no display and no xvfb-run: %s\n", std::strerror(errno));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
