#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

struct SDL_Window;
union SDL_Event;

namespace engine {

class Input;

// The game's window: portrait, 720x1280 logical, scaled to fit the screen
// and resizable. Pumps SDL events into the engine's input.
class Window {
public:
    // None (and a log line) when no display can be opened.
    // scale 0 = as large as fits the screen.
    static std::unique_ptr<Window> create(const std::string& title, float scale);
    ~Window();
    SDL_Window* sdl() const { return win_; }
    // Delivers pending events, first waiting up to `waitSeconds` for one to
    // come; false once the window was closed.
    bool pump(Input& input, double waitSeconds = 0);
    // True once after the window was exposed or resized: its pixels are gone.
    bool takeExposed() { return std::exchange(exposed_, false); }
    // The last pump() handled at least one event.
    bool hadEvents() const { return hadEvents_; }
    // Window pixel -> logical point (letterboxing included).
    void toLogical(int px, int py, float& lx, float& ly) const;
    // The density at which the frame fills the window: window pixels per
    // logical pixel, held to the renderer's range (1 for a window no larger
    // than the logical frame).
    float density() const;

    // What the app's lifecycle hears of the window: keyboard focus going and
    // coming back, and the window being put away (minimised, or the app sent
    // to the background) and brought back. Listeners run inside pump().
    enum class State { FocusLost, FocusGained, Hidden, Shown };
    int addStateListener(std::function<void(State)> cb);
    void removeStateListener(int id);

private:
    void notify(State s);
    std::map<int, std::function<void(State)>> stateListeners_;
    int nextListener_ = 1;
    bool hidden_ = false;
    bool exposed_ = true;
    bool hadEvents_ = false;
    void handle(const SDL_Event& e, Input& input, bool& open, bool converted);
    Window() = default;
    SDL_Window* win_ = nullptr;
    // The finger that acts as the pointer; other fingers are ignored.
    bool fingerDown_ = false;
    long long finger_ = 0;
};

}  // namespace engine
