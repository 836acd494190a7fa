/*
 * Opens the SDL window and turns SDL's events into calls on the engine's input and on the state
 * listeners. The frame loop calls pump, which may sleep until an event comes, and passes each one
 * to handle; that maps positions to logical pixels and keeps the hidden, exposed and finger state
 * between calls. Positions are mapped here only when the window's renderer has not already done
 * so.
 */
#include "engine/SystemAllocations.h"
#include <cstdlib>
#include <cstring>
#include "engine/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

constexpr int kW = Renderer::kLogicalWidth, kH = Renderer::kLogicalHeight;

// True when the window's renderer letterboxes a logical size: SDL then
// rewrites mouse events into logical pixels and finger events into 0..1
// of the logical area.
bool rendererConverts(SDL_Window* w) {
    SDL_Renderer* r = SDL_GetRenderer(w);
    if (!r) return false;
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    return lw > 0 && lh > 0;
}

}  // namespace

// Each failure after the video subsystem was started gives it back before returning null, so the
// count stays balanced. On success the Window takes over both the SDL window and that count.
std::unique_ptr<Window> Window::create(const std::string& title, float scale) {
    SystemAllocations systemOnly;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {  // counted: the destructor gives it back
        Log::error(std::string("No display: ") + SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; only
    // use them when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint, or the SDL_VIDEODRIVER variable
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !(asked && *asked)) {
        Log::error("No display could be opened (only SDL's invisible '" + std::string(driver) + "' driver is there)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Zero, negative, NaN and infinite scales all mean "fit the screen". A usable area of 1920 x
    // 1280 gives min(0.9, 2.4) = 0.9, a window of 648 x 1152.
    if (!(scale > 0) || !std::isfinite(scale)) {
        // As large as fits about 90% of the screen.
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) SDL_GetDisplayBounds(0, &usable);
        if (usable.w > 0 && usable.h > 0)
            scale = std::min(0.9f * usable.h / kH, 0.9f * usable.w / kW);
        else
            scale = 0.5f;
    }
    scale = std::clamp(scale, 0.1f, 8.f);
    int w = std::max(72, int(std::lround(kW * scale))), h = std::max(128, int(std::lround(kH * scale)));
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE);
    if (!win) {
        Log::error(std::string("The window could not be opened: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(win, kW / 10, kH / 10);
    // Needed for SDL_TEXTINPUT events to arrive; the destructor stops it again.
    SDL_StartTextInput();
    std::unique_ptr<Window> out(new Window());
    out->win_ = win;
    return out;
}

Window::~Window() {
    SystemAllocations systemOnly;
    if (win_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(win_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Undoes a centred letterbox. In a window of 800 x 1280 the scale is 1 and the side bars are 40
// wide, so pixel x 400 becomes 360. Nothing is clamped: x 0 becomes -40, a point outside the
// frame.
void Window::toLogical(int px, int py, float& lx, float& ly) const {
    int w = 0, h = 0;
    if (win_) SDL_GetWindowSize(win_, &w, &h);
    // Without a size there is no scale to divide by, so the pixel passes through unchanged.
    if (w <= 0 || h <= 0) {
        lx = float(px);
        ly = float(py);
        return;
    }
    float s = std::min(float(w) / kW, float(h) / kH);
    float ox = (w - kW * s) / 2, oy = (h - kH * s) / 2;
    lx = (px - ox) / s;
    ly = (py - oy) / s;
}

float Window::density() const {
    int w = 0, h = 0;
    if (win_) SDL_GetWindowSize(win_, &w, &h);
    const float s = std::min(float(w) / kW, float(h) / kH);
    return std::isfinite(s) ? Renderer::densityFor(s) : 1.f;
}

// Ids count up from 1 and are not reused; 0 means an empty callback was refused. Removing 0 later
// does nothing.
int Window::addStateListener(std::function<void(State)> cb) {
    if (!cb) return 0;
    stateListeners_[nextListener_] = std::move(cb);
    return nextListener_++;
}

void Window::removeStateListener(int id) { stateListeners_.erase(id); }

// Walks a copy but checks the live map before each call: a listener removed by an earlier one is
// skipped, and one added meanwhile first hears the next state.
void Window::notify(State s) {
    auto listeners = stateListeners_;  // a listener may remove itself or others
    for (auto& [id, cb] : listeners)
        if (stateListeners_.count(id)) cb(s);
}

// Waits only for the first event, then drains the queue. Waits are capped at an hour, and a wait
// of zero or less just polls. Events after a close are still handled, since the result only ever
// turns from true to false.
bool Window::pump(Input& input, double waitSeconds) {
    SystemAllocations systemOnly;
    bool open = true;
    const bool converted = rendererConverts(win_);
    SDL_Event e;
    // Rounded up, and a millisecond more for the event wait's own
    // millisecond clock: waking before a timer is due only costs a frame.
    const int ms = waitSeconds > 0 ? int(std::ceil(std::min(waitSeconds, 3600.0) * 1000)) + 1 : 0;
    // Cleared before the wait, so a pump that times out reports no events.
    hadEvents_ = false;
    if (ms > 0) {
        // A wait that ran out has just looked at the queue and found it
        // empty: looking again would only cost another trip to the display.
        if (!SDL_WaitEventTimeout(&e, ms)) return open;
        hadEvents_ = true;
        handle(e, input, open, converted);
    }
    while (SDL_PollEvent(&e)) {
        hadEvents_ = true;
        handle(e, input, open, converted);
    }
    return open;
}

void Window::handle(const SDL_Event& e, Input& input, bool& open, bool converted) {
    // Already converted positions must not go through toLogical, which would scale and shift them
    // a second time.
    auto mouse = [&](int x, int y) {
        if (converted) return Vec2{float(x), float(y)};
        Vec2 p;
        toLogical(x, y, p.x, p.y);
        return p;
    };
    // Finger positions are fractions from 0 to 1, of the logical area when converted and of the
    // whole window otherwise. The second kind becomes window pixels first, so that the letterbox
    // is taken off.
    auto finger = [&](float nx, float ny) {
        if (converted) return Vec2{nx * kW, ny * kH};
        int w = 0, h = 0;
        SDL_GetWindowSize(win_, &w, &h);
        Vec2 p;
        toLogical(int(std::lround(nx * w)), int(std::lround(ny * h)), p.x, p.y);
        return p;
    };
    switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != SDL_GetWindowID(win_)) break;
            switch (e.window.event) {
                // SDL sends SDL_QUIT by itself only when the last window closes, so closing this
                // one is also caught here.
                case SDL_WINDOWEVENT_CLOSE: open = false; break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: exposed_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: notify(State::FocusLost); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: notify(State::FocusGained); break;
                // Minimising and hiding can both be reported for one change; hidden_ lets
                // listeners hear of it once. It is set before notify, so it already holds the new
                // state when they run.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!hidden_) {
                        hidden_ = true;
                        notify(State::Hidden);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (hidden_) {
                        hidden_ = false;
                        notify(State::Shown);
                    }
                    break;
                default: break;
            }
            break;
        // Shares hidden_ with the window events above, so going to the background while minimised
        // is not announced twice.
        case SDL_APP_WILLENTERBACKGROUND:
            if (!hidden_) {
                hidden_ = true;
                notify(State::Hidden);
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (hidden_) {
                hidden_ = false;
                notify(State::Shown);
            }
            break;
        // Touches also arrive as mouse events; those are left to the finger cases.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.pointerDown(mouse(e.button.x, e.button.y));
            break;
        // Moves count only while the left button is held; plain hovering does not reach the input.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                input.pointerMove(mouse(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.pointerUp(mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID && e.wheel.y != 0) {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                // A flipped wheel reports the opposite sign, so -1 becomes 1 and both directions
                // settings read alike.
                const int turn = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                input.wheel(mouse(mx, my), float(turn));
            }
            break;
        case SDL_FINGERDOWN:
            // The first finger down becomes the pointer. If it lifts while a second one still
            // rests on the screen, that second finger stays ignored until it touches down anew.
            if (!fingerDown_) {
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                input.pointerDown(finger(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (fingerDown_ && e.tfinger.fingerId == finger_) input.pointerMove(finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (fingerDown_ && e.tfinger.fingerId == finger_) {
                fingerDown_ = false;
                input.pointerUp(finger(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_KEYDOWN:
            // Holding the back key counts once, because its repeats are dropped. Backspace repeats
            // are let through, so holding it keeps deleting.
            if ((e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) &&
                !e.key.repeat)
                input.backKey();
            else if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE)
                input.keyBackspace();
            break;
        case SDL_TEXTINPUT: input.textTyped(e.text.text); break;
        default: break;
    }
}

}  // namespace engine
