#include "engine/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Window.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine& Engine::get() {
    if (!g_current) {
        Log::error("No engine is running");
        std::abort();
    }
    return *g_current;
}
bool Engine::exists() { return g_current != nullptr; }

Engine::Engine(EngineOptions opts) : opts_(std::move(opts)) {
    if (g_current) Log::warning("A second engine replaces the running one");
    g_current = this;
    if (opts_.virtualClock) {
        auto vc = std::make_unique<VirtualClock>();
        vclock_ = vc.get();
        clock_ = std::move(vc);
    } else {
        clock_ = std::make_unique<RealClock>();
    }
    startReal_ = lastReal_ = clock_->now();
    if (opts_.seeded) Random::instance().seed(opts_.seed);
    device.forceOffline(opts_.offline);
    device.dataDir = opts_.dataDir;

    if (opts_.dataDir.empty()) {
        prefs_ = makeMemoryPrefs();
    } else {
        std::error_code ec;
        std::filesystem::create_directories(opts_.dataDir, ec);
        if (ec) Log::error("Cannot create the data directory " + opts_.dataDir + ": " + ec.message());
        prefs_ = openSqlitePrefs((std::filesystem::path(opts_.dataDir) / "prefs.db").string());
    }
    audio_ = opts_.realAudio ? makeMixerAudio() : makeSilentAudio();

    root_ = std::make_unique<Node>("Root");
    root_->size = {float(Renderer::kLogicalWidth), float(Renderer::kLogicalHeight)};
    root_->pivot = {0, 0};
    auto keep = std::make_unique<Node>("DontDestroyOnLoad");
    keep->size = root_->size;
    keep->pivot = {0, 0};
    persistent_ = keep.get();
    root_->adopt(std::move(keep), -1);

    if (opts_.window) {
        window_ = Window::create(opts_.title, opts_.windowScale);
        if (!window_) Log::error("No window could be opened; running without one");
    }
}

Engine::~Engine() {
    // Tear the tree down while the engine can still be reached from destructors.
    if (root_) {
        root_->runDestroyHooks();
        root_.reset();
    }
    scheduler.clear();
    tweens.clear();
    renderer_.reset();
    window_.reset();
    audio_.reset();
    if (prefs_) prefs_->Save();
    prefs_.reset();
    if (g_current == this) g_current = nullptr;
}

Renderer* Engine::renderer() {
    if (!renderer_) {
        if (window_) {
            // The game's own rasteriser unless the GPU path is asked for
            // (LUDO_GPU=1): it is fast enough, looks the same as headless
            // and needs no graphics driver.
            const char* gpu = std::getenv("LUDO_GPU");
            if (gpu && std::string(gpu) == "1") renderer_ = makeWindowRenderer(window_->sdl());
            if (!renderer_) renderer_ = makeSurfaceWindowRenderer(window_->sdl());
            if (!renderer_) renderer_ = makeWindowRenderer(window_->sdl());
        }
        if (!renderer_) renderer_ = makeSoftwareRenderer();
    }
    return renderer_.get();
}

void Engine::deferDestroy(Node* n) { doomed_.push_back(n); }

void Engine::sweepDestroyed() {
    while (!doomed_.empty()) {
        auto doomed = std::move(doomed_);
        doomed_.clear();
        // Drop nodes whose ancestor goes too: the ancestor takes them along.
        std::vector<Node*> tops;
        for (Node* n : doomed) {
            bool covered = false;
            for (Node* p = n->parent(); p; p = p->parent())
                if (p->isDestroyed()) { covered = true; break; }
            if (!covered && std::find(tops.begin(), tops.end(), n) == tops.end()) tops.push_back(n);
        }
        for (Node* n : tops) {
            try {
                n->runDestroyHooks();
            } catch (const std::exception& e) {
                Log::error(std::string("Destroy hook failed: ") + e.what(), n->name);
            }
            if (Node* p = n->parent()) {
                auto owned = p->release(n);
                owned.reset();
            }
        }
    }
}

void Engine::updateTree(bool late) {
    walk_.clear();
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->activeSelf() || n->isDestroyed()) continue;
        walk_.push_back(n);
        auto& ch = n->children();
        for (size_t i = ch.size(); i-- > 0;) stack.push_back(ch[i].get());
    }
    const uint64_t version = Node::treeVersion;
    for (Node* n : walk_) {
        // Only when something changed during the walk can a listed node have gone.
        if (Node::treeVersion != version && (n->isDestroyed() || !n->activeInHierarchy())) continue;
        try {
            if (late) {
                n->lateUpdate();
            } else {
                if (!n->started_) {
                    n->started_ = true;
                    n->start();
                }
                n->update();
            }
        } catch (const std::exception& e) {
            Log::error(std::string("Update of '") + n->name + "' failed: " + e.what(), n->path());
        }
    }
}

void Engine::frame() {
    inFrame_ = true;
    double now = clock_->now();
    double dt = now - lastReal_;
    lastReal_ = now;
    if (dt < 0) dt = 0;
    if (!vclock_ && dt > 0.25) dt = 0.25;  // a stall is not a leap in game time
    time.unscaledDeltaTime = float(dt);
    time.deltaTime = float(dt * time.timeScale);
    time.time += time.deltaTime;
    time.realtimeSinceStartup = now - startReal_;
    ++time.frameCount;
    device.setRealTime(time.realtimeSinceStartup);
    audio_->setRealTime(time.realtimeSinceStartup);

    sweepDestroyed();
    scenes.tick(root_.get());
    try {
        input.dispatch(root_.get());
    } catch (const std::exception& e) {
        Log::error(std::string("Input handler failed: ") + e.what());
    }
    updateTree(false);
    scheduler.tickTimers(time);
    scheduler.tickRoutines(time);
    tweens.tick(time);
    updateTree(true);
    scheduler.tickEndOfFrame(time);
    sweepDestroyed();
    input.endFrame();
    inFrame_ = false;
}

void Engine::step(float dt) {
    if (vclock_) vclock_->advance(dt);
    frame();
}

void Engine::runFor(float seconds, float fps) {
    float dt = 1.f / fps;
    int frames = int(seconds * fps + 0.5f);
    for (int i = 0; i < frames && !quitRequested(); ++i) step(dt);
}

bool Engine::runUntil(const std::function<bool()>& pred, float maxSeconds, float fps) {
    float dt = 1.f / fps;
    int frames = int(maxSeconds * fps + 0.5f);
    for (int i = 0; i < frames; ++i) {
        if (pred()) return true;
        step(dt);
    }
    return pred();
}

void Engine::drawNode(Node* n, const Affine& parent, float alpha, Renderer& r) {
    if (!n->activeSelf() || n->isDestroyed()) return;
    Affine world = parent * n->localTransform();
    float a = alpha * n->alpha;
    if (a <= 0.002f) return;
    DrawContext ctx(r, world, a);
    n->draw(ctx);
    if (n->children().empty()) return;
    bool clip = n->clipChildren;
    if (clip) {
        Rect lr = n->localRect();
        Vec2 c[4] = {world.apply({lr.x, lr.y}), world.apply({lr.x + lr.w, lr.y}),
                     world.apply({lr.x, lr.y + lr.h}), world.apply({lr.x + lr.w, lr.y + lr.h})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (auto& p : c) {
            x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
        }
        r.pushClip({x0, y0, x1 - x0, y1 - y0});
    }
    for (auto& c : n->children()) drawNode(c.get(), world, a, r);
    if (clip) r.popClip();
}

void Engine::render() {
    Renderer* r = renderer();
    if (!r) return;
    r->beginFrame(Color(20, 24, 40));
    drawNode(root_.get(), Affine{}, 1, *r);
    r->endFrame();
    if (time.frameCount % 600 == 0) r->collectGarbage();
}

bool Engine::screenshot(const std::string& path) {
    render();
    return renderer() && renderer()->savePNG(path);
}

int Engine::run() {
    if (!window_) {
        Log::error("There is no window to run in");
        return 1;
    }
    while (!quitRequested()) {
        uint32_t t0 = SDL_GetTicks();
        if (!window_->pump(input)) break;
        frame();
        render();
        prefs_->idle();
        uint32_t spent = SDL_GetTicks() - t0;
        if (spent < 16) SDL_Delay(16 - spent);  // ~60 frames a second when vsync is off
    }
    return 0;
}

}  // namespace engine
