#pragma once
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Device.h"
#include "engine/DrawList.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

class Window;

struct EngineOptions {
    bool window = false;        // a real SDL window (else headless)
    bool virtualClock = true;   // time moves only by step()/runFor()
    std::string dataDir;        // "" = preference store in memory
    bool seeded = false;
    uint64_t seed = 0;
    bool offline = false;
    float windowScale = 0;      // 0 = fit the screen
    bool realAudio = false;     // SDL_mixer (else the silent recorder)
    std::string title = "Ludo";
};

// The running engine: time, tree, scheduler, tweens, scenes, input, device,
// store, audio and drawing. One exists at a time; Engine::get() reaches it.
class Engine {
public:
    explicit Engine(EngineOptions opts = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();
    static bool exists();

    const EngineOptions& options() const { return opts_; }
    Time time;
    Scheduler scheduler;
    TweenManager tweens;
    SceneManager scenes;
    Input input;
    Device device;
    Prefs& prefs() { return *prefs_; }
    void replacePrefs(std::unique_ptr<Prefs> p) { prefs_ = std::move(p); }
    AudioBackend& audio() { return *audio_; }
    Renderer* renderer();  // created on first use (software when headless)
    Window* window() { return window_.get(); }

    // Scene root (replaced on each scene change) and the root of the nodes
    // kept across scenes (drawn on top).
    Node* root() { return root_.get(); }
    Node* persistentRoot() { return persistent_; }
    Node* sceneRoot() { return scenes.sceneRoot(); }

    // One frame with the clock's time.
    void frame();
    // Virtual clock: advance `dt` seconds and run one frame.
    void step(float dt);
    // Virtual clock: run `seconds` of time in frames of 1/fps.
    void runFor(float seconds, float fps = 60);
    // Runs frames until `pred` holds or `maxSeconds` pass; true if it held.
    bool runUntil(const std::function<bool()>& pred, float maxSeconds, float fps = 60);

    // Draws the tree. With damage tracking on, only what changed since the
    // last frame is redrawn (and shown); returns false when nothing changed.
    bool render();
    // On in the window; tests and benchmarks may turn it on headless. The
    // pixels are the same either way.
    void setDamageTracking(bool on);
    bool damageTracking() const { return damage_; }
    // One whole frame of the tree into `r`, as an untracked render() draws it.
    void drawTree(Renderer& r);
    // The next render() redraws everything.
    void invalidateFrame() { drawList_.invalidate(); }
    // The frames from the next render() on are drawn at `density` device
    // pixels per logical pixel (as Renderer::setDensity; the tree, input and
    // layout stay logical). False when the renderer cannot draw at it.
    bool setDensity(float density);
    // Pixels redrawn by the last render() (the whole frame when untracked).
    long lastRedrawnPixels() const { return redrawn_; }
    // Real seconds the loop may sleep before the next frame is due: 0 while
    // something moves, the time to the next timer, routine or wake-up of a
    // time-polling node otherwise (infinity when nothing at all is due).
    double idleSeconds() const;
    // A node that changes the picture as game time passes, without polling
    // time every frame, asks here (during a frame) for the next frame it
    // needs, `gameSeconds` from now: the loop wakes for it then.
    void requestFrameIn(double gameSeconds);
    bool screenshot(const std::string& path);
    // Pictures shown in short bursts (a dice roll's frames): while `owner`
    // holds them, the renderer makes their textures ahead of need, one after
    // each frame (prepareAhead), and keeps them through its sweeps, so no
    // burst paints them again. Holding again replaces the owner's pictures.
    void holdPictures(const void* owner, std::vector<PicturePtr> pics);
    void releasePictures(const void* owner);
    // Work that no frame on screen waits for: one held picture made a
    // texture. The loop calls it once a frame has been shown.
    void prepareAhead();
    // The window's main loop until quit; returns the exit code.
    int run();
    // One turn of that loop: waits as long as the screen may stay as it is
    // (an input ends the wait), then runs and draws one frame. False once
    // the window was closed or quit was asked for.
    bool runFrame();
    // The two halves of that turn, for a host that waits in its own way
    // (the browser's event loop, which must never be blocked): how long the
    // screen may stay as it is, then, once that wait ended (or an input
    // came) and the window's events were delivered, the frame itself.
    double loopWait();
    bool loopTurn(double slept);
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_ || device.quitRequested() || quitSignal_; }
    // Safe to call from a signal handler: the main loop ends after its frame.
    static void quitFromSignal() { quitSignal_ = 1; }

    // Engine internals.
    void deferDestroy(Node* n);
    bool inFrame() const { return inFrame_; }

private:
    EngineOptions opts_;
    std::unique_ptr<Clock> clock_;
    VirtualClock* vclock_ = nullptr;
    double startReal_ = 0, lastReal_ = 0;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Node> root_;
    Node* persistent_ = nullptr;
    std::vector<Node*> doomed_;
    std::vector<Node*> walk_, lateWalk_;
    uint64_t walkVersion_ = ~uint64_t(0);
    bool pollingNodes_ = false;   // a listed node polls time
    bool walkChanged_ = true;     // the lists changed since pollingNodes_ was found
    DrawList drawList_;
    struct HeldPicture {
        const void* owner;
        PicturePtr pic;
        bool prepared;
    };
    std::vector<HeldPicture> held_;
    bool sceneJustChanged_ = false;  // the last render drew another scene's first frame
    bool damage_ = false, changed_ = true;
    long redrawn_ = 0;
    double lastCollect_ = 0;  // when the renderer last let go of textures no longer shown
    uint64_t lastCollectFrame_ = 0;
    double plannedSleep_ = 0;
    double frameWanted_ = 1e300;  // real seconds since startup of the earliest frame asked for (infinity: none)
    double loopFrameStart_ = -1;
    bool loopMoving_ = true;
    bool loopBeatsOnly_ = false;  // the last loopWait() ends for a tween's beat or an asked-for frame only
    double loopIdle_ = 0;         // the idle time the last loopWait() found
    bool quit_ = false, inFrame_ = false;
    static inline volatile std::sig_atomic_t quitSignal_ = 0;
    void updateTree(bool late);
    void sweepDestroyed();
    void drawNode(Node* n, const Affine& parent, float alpha, Renderer& r, DrawList* rec = nullptr);
    void rebuildWalk();
    // As idleSeconds(); `beatsOnly` tells whether the wait ends for a
    // stepped tween or a frame a node asked for, before any timer, routine
    // or polling node is due.
    double idleSeconds(bool& beatsOnly) const;
};

}  // namespace engine
