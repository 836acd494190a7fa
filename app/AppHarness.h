#pragma once
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "engine/Engine.h"
#include "framework/Event.h"

// Boots the whole game headless on a virtual clock for tests and
// benchmarks: step frames, run seconds, tap widgets by path, read texts.
class AppHarness {
public:
    struct Options {
        std::string dataDir;  // "" = a fresh temporary directory, removed at the end
        bool seeded = true;
        uint64_t seed = 1;
        bool offline = false;
        bool online = true;   // pin reachability on (unless offline)
        bool boot = true;     // load the start scene
        // The rules pages count as read, so a first game of a rule set
        // starts as any other; a test of the pages turns this off.
        bool rulesRead = true;
    };
    AppHarness();
    explicit AppHarness(Options o);
    ~AppHarness();

    engine::Engine& engine() { return *eng_; }
    const std::string& dataDir() const { return dir_; }

    void frames(int n = 1);
    void run(float seconds);
    bool runUntil(const std::function<bool()>& pred, float maxSeconds);
    // Runs until the named scene is the active one; false if it never came.
    bool untilScene(const std::string& name, float maxSeconds = 15);
    // Runs frames until the scene is the active one, even if the next
    // load has already begun (the start scene passes within a frame or two).
    bool untilSceneReached(const std::string& name, float maxSeconds = 15);
    // Paths are looked up under the scene root, then the kept nodes.
    engine::Node* find(const std::string& path) const;
    bool active(const std::string& path) const;
    // Taps the centre of the node (it must be shown); false if not found.
    bool tap(const std::string& path);
    void tapAt(engine::Vec2 p);
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 8);
    // Text of a Text node, or of a button's label.
    std::string text(const std::string& path) const;
    bool screenshot(const std::string& file);
    // Shuts the engine down (the store is closed) so a new harness can reopen the same data.
    void shutdown();

private:
    void tick();
    Options opts_;
    std::string dir_;
    bool ownDir_ = false;
    std::unique_ptr<engine::Engine> eng_;
};

// Counts the raises of one event while it lives, and keeps the last
// arguments: EventSpy<int> loads(Events::RequestLoading);
template <class... A>
class EventSpy {
public:
    explicit EventSpy(Event<A...>& e) : event_(e) { event_ += Handler(this, &EventSpy::On); }
    ~EventSpy() { event_ -= Handler(this, &EventSpy::On); }
    EventSpy(const EventSpy&) = delete;
    EventSpy& operator=(const EventSpy&) = delete;
    int count = 0;
    std::tuple<A...> last{};
    void On(A... args) {
        ++count;
        last = std::tuple<A...>(args...);
    }

private:
    Event<A...>& event_;
};
