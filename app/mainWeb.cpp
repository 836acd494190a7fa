// The game's entry in the browser. The page (web/shell.html) passes the
// command line from its address and has read the store before main runs.
// A script, a screenshot or a simulation runs to its end at once, headless
// on the virtual clock, as on the desktop; otherwise the game plays in the
// page, its loop driven by the browser: a frame on the next animation frame
// while something moves, a timer for the next thing due while nothing
// does, and every input wakes it. Nothing here ever blocks the page.

#include <emscripten.h>
#include <emscripten/html5.h>
#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/PageWeb.h"
#include "engine/Renderer.h"
#include "engine/Window.h"
#include "framework/Events.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"

using namespace engine;

namespace {

constexpr const char* kPageDataDir = "/ludo";  // its store is the page's IndexedDB

struct Loop {
    Engine* eng = nullptr;
    long timer = 0;       // a pending timeout, 0 when none
    bool frameAsked = false;
    bool keyboard = false;
    double lastTurnEnd = 0;
    // For the page's figures: turns run, and the milliseconds they took.
    long turns = 0, drawn = 0;
    double turnMs = 0;
    // The page undid a logout whose copy of the store could not be kept:
    // the player hears it once the home screen can say it.
    bool logoutUndone = false;
};
Loop g_loop;

void schedule(double seconds);

EM_BOOL onAnimationFrame(double, void*) {
    g_loop.frameAsked = false;
    Loop& l = g_loop;
    if (!l.eng || !l.eng->window()) return EM_FALSE;
    const double t0 = web::now();
    const double slept = t0 - l.lastTurnEnd;
    if (!l.eng->window()->pump(l.eng->input, 0)) l.eng->requestQuit();
    if (!l.eng->loopTurn(slept)) {
        Log::info("The game has ended");
        return EM_FALSE;
    }
    if (l.logoutUndone && l.eng->scenes.activeName() == "MenuScene" && Events::RequestToast.count() > 0) {
        l.logoutUndone = false;
        Events::RequestToast.Call(PlayFabManager::kNothingErased);
    }
    // The phone's keyboard follows the text field's focus.
    const bool typing = SDL_IsTextInputActive();
    if (typing != l.keyboard) {
        l.keyboard = typing;
        web::showKeyboard(typing);
    }
    const double t1 = web::now();
    ++l.turns;
    l.turnMs += (t1 - t0) * 1000;
    l.lastTurnEnd = t1;
    schedule(l.eng->loopWait());
    return EM_FALSE;
}

void onTimer(void*) {
    g_loop.timer = 0;
    if (!g_loop.frameAsked) {
        g_loop.frameAsked = true;
        emscripten_request_animation_frame(onAnimationFrame, nullptr);
    }
}

void schedule(double seconds) {
    // A wait shorter than a frame is the next animation frame.
    if (seconds <= 1.0 / 60 + 0.002) {
        onTimer(nullptr);
        return;
    }
    g_loop.timer = emscripten_set_timeout(onTimer, seconds * 1000, nullptr);
}

std::string g_answer;  // what the last hook returned, kept until the next call

}  // namespace

extern "C" {

// An input came (a touch, a key, the page resized or came back): a frame now.
EMSCRIPTEN_KEEPALIVE void ludo_wake() {
    if (g_loop.timer) {
        emscripten_clear_timeout(g_loop.timer);
        g_loop.timer = 0;
    }
    onTimer(nullptr);
}

// The page is being hidden or left: the game hears it at once (it saves
// what it keeps on pause) while the page can still run.
EMSCRIPTEN_KEEPALIVE void ludo_page_hidden(int hidden) {
    if (!g_loop.eng || !g_loop.eng->window()) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(g_loop.eng->window()->sdl());
    e.window.event = hidden ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
    SDL_PushEvent(&e);
    if (hidden) {
        g_loop.eng->window()->pump(g_loop.eng->input, 0);
        g_loop.eng->loopTurn(0);
    } else {
        ludo_wake();
    }
}

// The page shows the frame at `density` device pixels per logical pixel:
// the canvas (the game's window) takes the frame's size, and the frames
// from the next one on are drawn at it.
EMSCRIPTEN_KEEPALIVE void ludo_set_density(float density) {
    if (!g_loop.eng || !g_loop.eng->window()) return;
    if (!(density >= Renderer::kMinDensity && density <= Renderer::kMaxDensity)) return;
    SDL_SetWindowSize(g_loop.eng->window()->sdl(), Renderer::frameSize(Renderer::kLogicalWidth, density),
                      Renderer::frameSize(Renderer::kLogicalHeight, density));
    ludo_wake();
}

// The phone's back gesture or key (the browser's history went back).
EMSCRIPTEN_KEEPALIVE void ludo_back() {
    if (!g_loop.eng) return;
    g_loop.eng->input.backKey();
    ludo_wake();
}

// Text typed on the phone's keyboard (the page's hidden text field).
EMSCRIPTEN_KEEPALIVE void ludo_text(const char* text) {
    if (!g_loop.eng || !text) return;
    g_loop.eng->input.textTyped(text);
    ludo_wake();
}

// The page started again after a logout whose copy of the store could not
// be written (web/ludo.js): nothing was erased, and the player is told so.
EMSCRIPTEN_KEEPALIVE void ludo_logout_undone() {
    g_loop.logoutUndone = true;
    ludo_wake();
}

// ---- hooks the page's tests use ----

// The labels on screen now, one a line.
EMSCRIPTEN_KEEPALIVE const char* ludo_labels() {
    g_answer.clear();
    if (!g_loop.eng) return g_answer.c_str();
    ScriptRunner runner(*g_loop.eng, [] { return false; }, std::cout);
    for (const std::string& s : runner.visibleLabels()) g_answer += s + "\n";
    return g_answer.c_str();
}

// Where the button that reads `text` is, as "x y" in the 720x1280 frame, or "".
EMSCRIPTEN_KEEPALIVE const char* ludo_locate(const char* text) {
    g_answer.clear();
    if (!g_loop.eng || !text) return g_answer.c_str();
    ScriptRunner runner(*g_loop.eng, [] { return false; }, std::cout);
    if (Selectable* b = runner.findButton(text)) {
        Rect r = b->localRect();
        Vec2 c = b->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2});
        g_answer = std::to_string(c.x) + " " + std::to_string(c.y);
    }
    return g_answer.c_str();
}

// The frame last drawn, as a PNG at `path` in the page's files (what the
// canvas should show once it is on screen); 0 when there is none.
EMSCRIPTEN_KEEPALIVE int ludo_save_frame(const char* path) {
    return g_loop.eng && g_loop.eng->renderer() && g_loop.eng->renderer()->savePNG(path) ? 1 : 0;
}

// The local seat plays itself (1) or is the player's again (0).
EMSCRIPTEN_KEEPALIVE void ludo_autoplay(int on) {
    GameManager::HoldAutoPlay = on != 0;
    ludo_wake();
}

// Game time runs `scale` times as fast (a whole game in a test's time).
EMSCRIPTEN_KEEPALIVE void ludo_time_scale(float scale) {
    if (g_loop.eng && scale > 0) g_loop.eng->time.timeScale = scale;
    ludo_wake();
}

// "turns turnMs": loop turns run, and the milliseconds they took.
EMSCRIPTEN_KEEPALIVE const char* ludo_loop_stats() {
    g_answer = std::to_string(g_loop.turns) + " " + std::to_string(g_loop.turnMs);
    return g_answer.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = CommandLine::parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    if (cl->dataDir.empty()) cl->dataDir = kPageDataDir;
    if (!CommandLine::prepareDataDir(cl->dataDir, error)) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    // What runs to its end: a script, a screenshot, a simulation.
    if (!cl->script.empty() || !cl->screenshot.empty() || cl->simulate > 0) {
        if (!cl->script.empty()) cl->headless = true;
        const int rc = GameApp::main(*cl);
        std::printf("ludo: finished with status %d\n", rc);
        std::fflush(stdout);
        return rc;
    }
    EngineOptions o = GameApp::options(*cl);
    o.window = true;
    o.virtualClock = false;
    o.realAudio = true;
    o.windowScale = 1;  // the logical frame's pixels until the page sets the density it is shown at
    auto* eng = new Engine(o);  // lives as long as the page
    if (!eng->window()) {
        Log::error("The page has no canvas to draw on");
        return 1;
    }
    // The keyboard comes up only while a text field has focus.
    SDL_StopTextInput();
    GameApp::boot(*eng);
    g_loop.eng = eng;
    g_loop.lastTurnEnd = web::now();
    EM_ASM({ if (Module['onGameStarted']) Module['onGameStarted'](); });
    ludo_wake();
    emscripten_exit_with_live_runtime();
    return 0;
}
