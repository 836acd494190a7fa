// The social lists with 10,000 entries each: the friends tab, the inbox,
// the gift picker and the room invitation. Each list opens in a fresh
// process of its own (this program started again with --list NAME) that
// boots the game headless on a data directory whose social.json holds the
// entries, opens the list and draws it; the parent prints the time from
// the request to the first drawn frame of the list and the child's peak
// memory (its whole life: boot, reading the file, the list).
//   bench_social [ENTRIES]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchSupport.h"
#include "app/AppHarness.h"
#include "framework/Events.h"
#include "social/FriendsPage.h"
#include "table/GameManager.h"

namespace {

constexpr double kBudgetMs = 500, kBudgetMB = 80;

void writeSocialFile(const std::string& dir, int entries) {
    nlohmann::ordered_json friends = nlohmann::ordered_json::array(), inbox = nlohmann::ordered_json::array();
    for (int i = 0; i < entries; ++i) {
        const std::string id = "f" + std::to_string(i);
        nlohmann::ordered_json f = {{"mId", id},         {"mName", "Friend " + std::to_string(i)},
                                    {"isOnline", i % 7 == 0}, {"mAvatar", i % 20},
                                    {"mFrame", i % 10},  {"mRank", 1 + i % 300},
                                    {"LastSeen", "2026-12-25T11:00:00Z"}};
        friends.push_back(f);
        inbox.push_back({{"Id", i}, {"mSender", id}, {"mMessage", "Sent you 500 coins! Come and play a game with me."},
                         {"Action", 101 + i % 3}, {"mFriend", f}});
    }
    std::ofstream(dir + "/social.json") << nlohmann::ordered_json{{"friends", friends}, {"inbox", inbox}}.dump();
}

// The child: boot, open one list, draw it; prints the milliseconds.
int openList(const std::string& list, const std::string& dir) {
    AppHarness::Options o;
    o.dataDir = dir;
    AppHarness h(o);
    if (!h.untilScene("MenuScene")) return 2;
    h.frames(2);
    h.engine().render();
    const auto t0 = std::chrono::steady_clock::now();
    if (list == "friends" || list == "inbox") {
        Events::RequestFriends.Call();
        h.frames(1);
        auto* page = dynamic_cast<FriendsPage*>(h.find("CanvasManager/FriendsPage"));
        if (!page) return 3;
        page->ShowTab(list == "friends" ? FriendsPage::kFriendsTab : FriendsPage::kInboxTab);
    } else if (list == "gift") {
        Events::RequestSendGift.Call(0);
    } else if (list == "invite") {
        Events::RequestInvite.Call("QX7P2");
    } else {
        return 4;
    }
    for (int i = 0; i < 2; ++i) {
        h.frames(1);
        h.engine().render();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.1f\n", ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--list") == 0) return openList(argv[2], argv[3]);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    bench::BenchDir dir(std::filesystem::temp_directory_path(), "ludo-bench-social");
    writeSocialFile(dir.path.string(), entries);
    std::printf("social lists, %d entries each, a fresh process per list, %ld cores\n", entries, sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("  %-8s %12s %10s\n", "list", "open (ms)", "peak (MB)");
    int failures = 0;
    for (const char* list : {"friends", "inbox", "gift", "invite"}) {
        int out[2];
        if (pipe(out) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string d = dir.path.string();
            execl("/proc/self/exe", argv[0], "--list", list, d.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string text;
        char buf[256];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
        close(out[0]);
        int status = 0;
        rusage ru{};
        wait4(pid, &status, 0, &ru);
        const double peakMB = double(ru.ru_maxrss) / 1024;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("  %-8s failed (status %d)\n", list, status);
            ++failures;
            continue;
        }
        const double ms = std::atof(text.c_str());
        const bool within = ms < kBudgetMs && peakMB < kBudgetMB;
        failures += !within;
        std::printf("  %-8s %12.1f %10.1f%s\n", list, ms, peakMB, within ? "" : "  over budget");
    }
    std::printf("budget: under %.0f ms and %.0f MB each%s\n", kBudgetMs, kBudgetMB, failures ? " (missed)" : " (met)");
    return 0;  // a figure, not a test: the other benchmarks run on after it
}
