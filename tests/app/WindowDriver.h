#pragma once
// Plays the game in its real window the way a player does: pointer and key
// events go into SDL's queue at window pixels, the window pumps them into
// the engine, frames run on the virtual clock at 60 fps and are drawn into
// the window. The node tree is only read, to find where a button is shown
// and whether it is there yet.

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Window.h"

namespace windowtest {

inline bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// A fresh directory under the system's temporary one, removed with the object.
struct TempDir {
    std::string path;
    TempDir() {
        std::random_device rd;
        path = (std::filesystem::temp_directory_path() /
                ("ludo-window-" + std::to_string(rd()) + std::to_string(rd())))
                   .string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// One game window on the display at a time, across the test processes
// that run side by side: without a window manager each new window takes
// the keyboard focus, and the game all but stops while it is away from it
// (as a phone app sent to the background does).
class DisplayLock {
public:
    DisplayLock() {
        fd_ = ::open((std::string(LUDO_BUILD_DIR) + "/window-tests.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DisplayLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    int fd_ = -1;
};

inline std::string screenPath(const std::string& file) {
    std::filesystem::path dir = std::filesystem::path(LUDO_BUILD_DIR) / "screens";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / file).string();
}

// Depth-first over the shown part of the tree.
inline void forShown(engine::Node* n, const std::function<bool(engine::Node*)>& visit) {
    if (!n || !n->activeSelf() || n->isDestroyed()) return;
    if (!visit(n)) return;
    for (auto& c : n->children()) forShown(c.get(), visit);
}

// The first shown node of type T anywhere under `root`.
template <class T>
T* findShown(engine::Node* root) {
    T* out = nullptr;
    forShown(root, [&](engine::Node* n) {
        if (out) return false;
        if (auto* t = dynamic_cast<T*>(n)) out = t;
        return !out;
    });
    return out;
}

// The first shown node called `name` under `root`.
inline engine::Node* findShownNamed(engine::Node* root, std::string_view name) {
    engine::Node* out = nullptr;
    forShown(root, [&](engine::Node* n) {
        if (out) return false;
        if (n != root && n->name == name) out = n;
        return !out;
    });
    return out;
}

inline bool isWithin(const engine::Node* n, const engine::Node* ancestor) {
    for (; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

class WindowDriver {
public:
    static constexpr float kDt = 1.f / 60;

    // Draws every `renderEvery`-th frame into the window.
    explicit WindowDriver(engine::Engine& eng, int renderEvery = 1) : eng_(eng), renderEvery_(renderEvery) {}

    engine::Engine& engine() { return eng_; }
    engine::Window& window() { return *eng_.window(); }
    Uint32 windowId() { return SDL_GetWindowID(window().sdl()); }
    bool closed() const { return closed_; }
    void setRenderEvery(int n) { renderEvery_ = n < 1 ? 1 : n; }

    // One frame: the window's events into the input, 1/60 s of game, and
    // the draw when it is due. False once the window was closed.
    bool frame() {
        if (!window().pump(eng_.input)) closed_ = true;
        keepFocus();
        eng_.step(kDt);
        if (++frames_ % renderEvery_ == 0) eng_.render();
        return !closed_;
    }
    void run(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n && !closed_; ++i) frame();
    }
    bool runUntil(const std::function<bool()>& pred, float maxSeconds) {
        for (int i = 0, n = int(std::lround(maxSeconds / kDt)); i < n && !closed_; ++i) {
            if (pred()) return true;
            frame();
        }
        return pred();
    }

    // Windows of other programs on the display (a renderer test, say) take
    // the focus as they open and leave it with nobody as they close: take
    // it back, as a player clicks the window again.
    void keepFocus() {
        if (!closed_ && !(SDL_GetWindowFlags(window().sdl()) & SDL_WINDOW_INPUT_FOCUS))
            SDL_SetWindowInputFocus(window().sdl());
    }

    // Logical point -> window pixel, through the letterbox.
    SDL_Point toPixels(engine::Vec2 p) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window().sdl(), &w, &h);
        const float kW = engine::Renderer::kLogicalWidth, kH = engine::Renderer::kLogicalHeight;
        float s = std::min(w / kW, h / kH);
        float ox = (w - kW * s) / 2, oy = (h - kH * s) / 2;
        return {int(std::lround(ox + p.x * s)), int(std::lround(oy + p.y * s))};
    }

    // The centre of a node's rect as it is shown now, in logical points.
    static engine::Vec2 centreOf(const engine::Node* n) {
        engine::Rect r = n->localRect();
        return n->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2});
    }

    void pushButton(Uint32 type, SDL_Point p) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = windowId();
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
        SDL_PushEvent(&e);
    }
    void pushMotion(SDL_Point p, bool held) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId();
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        e.motion.x = p.x;
        e.motion.y = p.y;
        SDL_PushEvent(&e);
    }
    void pushKey(SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void pushWindowClose() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
    }

    // A press and a release at one window pixel, a frame each.
    void tapPixels(SDL_Point p) {
        pushButton(SDL_MOUSEBUTTONDOWN, p);
        frame();
        pushButton(SDL_MOUSEBUTTONUP, p);
        frame();
    }
    void tap(const engine::Node* n) { tapPixels(toPixels(centreOf(n))); }

    // What a tap at the node's centre would reach now.
    bool reachable(const engine::Node* n) {
        if (!n || !n->activeInHierarchy() || !n->interactable()) return false;
        engine::Node* h = eng_.input.hit(eng_.root(), centreOf(n));
        return h && isWithin(h, n);
    }

    // Why a tap at the node would not reach it now (for failure messages).
    std::string whyNotReachable(const engine::Node* n) {
        std::string clock = " (game time " + std::to_string(eng_.time.time) + " s, time scale " +
                            std::to_string(eng_.time.timeScale) + ")";
        if (!n) return "not there" + clock;
        if (!n->activeInHierarchy()) return n->path() + " is not shown" + clock;
        if (!n->interactable()) return n->path() + " takes no taps" + clock;
        engine::Node* h = eng_.input.hit(eng_.root(), centreOf(n));
        if (!h || !isWithin(h, n)) return n->path() + " is covered by " + (h ? h->path() : "nothing") + clock;
        return n->path() + " is reachable" + clock;
    }

    // Waits until the node `locate` gives is shown, takes taps, stands
    // still (its pop-in or slide is over) and nothing covers it, then taps
    // it. False if that never came within `maxSeconds`.
    bool tapWhenReady(const std::function<engine::Node*()>& locate, float maxSeconds) {
        engine::Vec2 last{-1e9f, -1e9f};
        int still = 0;
        bool ok = runUntil(
            [&] {
                engine::Node* n = locate();
                if (!reachable(n)) {
                    still = 0;
                    return false;
                }
                engine::Vec2 c = centreOf(n);
                still = (c - last).length() < 0.01f ? still + 1 : 0;
                last = c;
                return still >= 6;
            },
            maxSeconds);
        if (ok) tap(locate());
        return ok;
    }
    bool tapWhenReady(engine::Node* n, float maxSeconds) {
        return tapWhenReady([n] { return n; }, maxSeconds);
    }

    bool screenshot(const std::string& file) {
        return eng_.screenshot(screenPath(file));
    }

private:
    engine::Engine& eng_;
    int renderEvery_ = 1;
    long frames_ = 0;
    bool closed_ = false;
};

}  // namespace windowtest
