// A helper the preference store's tests drive.
//
//   prefs_child <store>         writes a counter in a loop, printing each value
//                               on stdout (flushed) after its set returns; the
//                               kill test ends it with SIGKILL at random moments.
//   prefs_child <store> hold    opens the store, prints "ready persistent=<0|1>",
//                               keeps it open until stdin is closed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Prefs.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: prefs_child <store> [hold]\n");
        return 64;
    }
    auto prefs = engine::openSqlitePrefs(argv[1]);
    if (argc > 2 && std::strcmp(argv[2], "hold") == 0) {
        std::printf("ready persistent=%d\n", prefs->persistent() ? 1 : 0);
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        return 0;
    }
    if (!prefs->persistent()) {
        std::fprintf(stderr, "prefs_child: the store is not persistent\n");
        return 2;
    }
    int n = prefs->GetInt("counter", 0);
    std::printf("start %d\n", n);
    std::fflush(stdout);
    // Never outlive a test that died: stop after a minute.
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        ++n;
        // Now and then a value of several pages, so kills land in the middle
        // of multi-page commits too; its text is one letter repeated.
        if (n % 4 == 0) prefs->SetString("pad", std::string(std::size_t(n % 7) * 3000, char('a' + n % 26)));
        prefs->SetInt("counter", n);
        if (!prefs->persistent()) return 3;
        std::printf("%d\n", n);
        std::fflush(stdout);
        // The engine calls idle() between frames; it checkpoints once the WAL
        // is large (the pads see to that), so kills land in checkpoints too.
        if (n % 37 == 0) prefs->Save();
        prefs->idle();
    }
    return 0;
}
