#include "engine/Engine.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Window.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// The scene the last frame drew, to see when another has come.
struct DrawnScene {
    const Engine* engine = nullptr;
    uint64_t generation = 0;
};
DrawnScene g_drawnScene;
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
#ifdef __GLIBC__
    // Pictures' pixels live in blocks of their own that go back to the
    // system when freed: glibc would otherwise raise this threshold after
    // the first large free and keep later pictures in a heap that only grows.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
        prefs_ = openStore(opts_.dataDir);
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
        damage_ = window_ != nullptr;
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
    if (g_drawnScene.engine == this) g_drawnScene = {};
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

void Engine::rebuildWalk() {
    // Active nodes in tree order, less those known to need no calls.
    walk_.clear();
    lateWalk_.clear();
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->activeSelf() || n->isDestroyed()) continue;
        if (!n->started_ || (n->hooks_ & Node::kHookUpdate)) walk_.push_back(n);
        if (n->hooks_ & Node::kHookLate) lateWalk_.push_back(n);
        auto& ch = n->children();
        for (size_t i = ch.size(); i-- > 0;) stack.push_back(ch[i].get());
    }
    walkVersion_ = Node::treeVersion;
    walkChanged_ = true;
}

void Engine::updateTree(bool late) {
    if (walkVersion_ != Node::treeVersion) rebuildWalk();
    const uint64_t version = Node::treeVersion;
    const uint64_t drops = Node::hookDrops;
    bool started = false;
    std::vector<Node*>& list = late ? lateWalk_ : walk_;
    for (size_t i = 0; i < list.size(); ++i) {
        Node* n = list[i];
        // Only when something changed during the walk can a listed node have gone.
        if (Node::treeVersion != version && (n->isDestroyed() || !n->activeInHierarchy())) continue;
        try {
            if (late) {
                if (n->hooks_ & Node::kHookLate) n->lateUpdate();
            } else {
                if (!n->started_) {
                    n->started_ = true;
                    started = true;
                    n->start();
                }
                if (n->hooks_ & Node::kHookUpdate) n->update();
            }
        } catch (const std::exception& e) {
            Log::error(std::string("Update of '") + n->name + "' failed: " + e.what(), n->path());
        }
    }
    if (Node::treeVersion != version) return;
    // Nodes that turned out to need no calls leave the lists (looked for
    // only when one may have: a first start, or a hook turned off).
    if (started || Node::hookDrops != drops) {
        const size_t before = walk_.size() + lateWalk_.size();
        std::erase_if(walk_, [](Node* n) { return n->started_ && !(n->hooks_ & Node::kHookUpdate); });
        if (late) std::erase_if(lateWalk_, [](Node* n) { return !(n->hooks_ & Node::kHookLate); });
        if (walk_.size() + lateWalk_.size() != before) walkChanged_ = true;
    }
    if (!late || !walkChanged_) return;
    // Whether a node answers pollsTime() is fixed for its life: the lists
    // are asked again only when they changed.
    walkChanged_ = false;
    pollingNodes_ = false;
    for (auto* l : {&walk_, &lateWalk_})
        for (Node* n : *l)
            if (n->pollsTime()) {
                pollingNodes_ = true;
                return;
            }
}

void Engine::frame() {
    inFrame_ = true;
    double now = clock_->now();
    double dt = now - lastReal_;
    lastReal_ = now;
    if (dt < 0) dt = 0;
    // A stall is not a leap in game time; a planned sleep is time that passed.
    const double longest = 0.25 + plannedSleep_;
    plannedSleep_ = 0;
    if (!vclock_ && dt > longest) dt = longest;
    time.unscaledDeltaTime = float(dt);
    time.deltaTime = float(dt * time.timeScale);
    time.time += time.deltaTime;
    time.realtimeSinceStartup = now - startReal_;
    ++time.frameCount;
    frameWanted_ = std::numeric_limits<double>::infinity();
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

void Engine::drawNode(Node* n, const Affine& parent, float alpha, Renderer& r, DrawList* rec) {
    if (!n->activeSelf() || n->drawsNothing || n->isDestroyed()) return;
    Affine world = parent * n->localTransform();
    float a = alpha * n->alpha;
    if (a <= 0.002f) return;
    if (rec) rec->setNode(n->serial);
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
    // Between two idle frames the nodes have left the caches: asking for the
    // lines the walk reads of all the children at once (their placement and
    // their flags) lets their trips to memory overlap.
    for (auto& c : n->children()) {
        const char* p = reinterpret_cast<const char*>(c.get());
        __builtin_prefetch(p);
        __builtin_prefetch(p + 128);
    }
    for (auto& c : n->children()) drawNode(c.get(), world, a, r, rec);
    if (clip) r.popClip();
}

void Engine::setDamageTracking(bool on) {
    // Already tracking: the last frame's list still tells what is on screen.
    if (on && damage_) return;
    damage_ = on;
    drawList_.invalidate();
}

void Engine::drawTree(Renderer& r) {
    r.beginFrame(Color(20, 24, 40));
    drawNode(root_.get(), Affine{}, 1, r);
    r.endFrame();
}

namespace {
// Free pages inside the heap go back to the system: what a closed screen
// held in small blocks no longer counts against the game.
void giveBackFreePages() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
}  // namespace

void Engine::holdPictures(const void* owner, std::vector<PicturePtr> pics) {
    releasePictures(owner);
    for (PicturePtr& p : pics) {
        if (!p) continue;
        bool prepared = false;
        for (const HeldPicture& h : held_)
            if (h.pic == p) prepared = h.prepared;
        held_.push_back({owner, std::move(p), prepared});
    }
}

void Engine::releasePictures(const void* owner) {
    std::erase_if(held_, [owner](const HeldPicture& h) { return h.owner == owner; });
}

// Work that no frame on screen waits for, done once a frame has been shown:
// one held picture not yet made a texture becomes one (painting it costs a
// few milliseconds: one a frame keeps every frame short). Not on another
// scene's first frame: what the old scene held went with its textures, and
// the new one's holds are made from the next frame.
void Engine::prepareAhead() {
    Renderer* r = renderer();
    if (!r || sceneJustChanged_) return;
    for (HeldPicture& h : held_) {
        if (h.prepared) continue;
        r->prepare(*h.pic);
        for (HeldPicture& same : held_)
            if (same.pic == h.pic) same.prepared = true;
        break;
    }
}

bool Engine::render() {
    Renderer* r = renderer();
    if (!r) return false;
    const Color kClear(20, 24, 40);
    constexpr long kScreen = long(Renderer::kLogicalWidth) * Renderer::kLogicalHeight;
    // Every two seconds (or 120 frames, on a virtual clock), textures of
    // pictures no longer shown are let go.
    bool collect = time.realtimeSinceStartup - lastCollect_ >= 2 || time.realtimeSinceStartup < lastCollect_ ||
                   time.frameCount - lastCollectFrame_ >= 120;
    // Another scene: the textures only the old one drew go before the new
    // one's are made, so the two scenes' pictures are never held together.
    // A sweep now ends the old scene's round; the one below keeps only what
    // this frame draws.
    const DrawnScene now{this, scenes.generation()};
    bool sceneChanged = false;
    if (now.engine != g_drawnScene.engine || now.generation != g_drawnScene.generation) {
        const bool first = g_drawnScene.engine != this;
        g_drawnScene = now;
        if (!first) {
            r->collectGarbage();
            collect = true;
            // Pictures held by the old scene go with its textures; what the
            // new one still holds is made again, one a frame, from the next.
            for (HeldPicture& h : held_) h.prepared = false;
            sceneChanged = true;
        }
    }
    if (collect) {
        lastCollect_ = time.realtimeSinceStartup;
        lastCollectFrame_ = time.frameCount;
    }
    sceneJustChanged_ = sceneChanged;
    if (!damage_) {
        drawTree(*r);
        redrawn_ = kScreen;
        if (collect) {
            if (!sceneChanged)
                for (const HeldPicture& h : held_) r->keepAlive(*h.pic);
            r->collectGarbage();
            giveBackFreePages();
        }
        return true;
    }
    drawList_.clearRecording();
    drawList_.setDensity(r->density());  // what the nodes that draw at density see
    drawNode(root_.get(), Affine{}, 1, drawList_, &drawList_);
    const std::vector<PixelBox> boxes = drawList_.damage();
    if (collect) {
        for (const auto& c : drawList_.commands())
            if (c.pic) r->keepAlive(*c.pic);
        if (!sceneChanged)
            for (const HeldPicture& h : held_) r->keepAlive(*h.pic);
        r->collectGarbage();
        giveBackFreePages();
    }
    long area = 0;
    for (const PixelBox& b : boxes) area += b.area();
    redrawn_ = area;
    if (boxes.empty()) return false;
    std::vector<Rect> rects;
    for (const PixelBox& b : boxes) rects.push_back(b.rect());
    // Most of the screen changed: one whole frame is cheaper than pieces.
    if (area * 10 > kScreen * 7 || !r->beginRegions(kClear, rects)) {
        r->beginFrame(kClear);
        drawList_.replay(*r, nullptr);
        redrawn_ = kScreen;
    } else {
        // What lies under the one picture that keeps changing (a clock's
        // ring) is kept once drawn: inside it, only that picture and what
        // lies over it are drawn again.
        const DrawList::Backdrop& bd = drawList_.backdrop();
        bool kept = false;
        for (const PixelBox& b : boxes) {
            if (bd.pos >= 0 && bd.valid && bd.box.intersect(b) == b && r->putBackdrop(b.rect())) {
                drawList_.replay(*r, &b, size_t(bd.pos));
                continue;
            }
            if (bd.pos >= 0 && !bd.valid && b.intersect(bd.box) == bd.box) {
                drawList_.replay(*r, &b, 0, size_t(bd.pos));
                kept = r->keepBackdrop(bd.box.rect());
                drawList_.replay(*r, &b, size_t(bd.pos));
                continue;
            }
            drawList_.replay(*r, &b);
        }
        if (bd.pos >= 0 && !bd.valid) drawList_.backdropKept(kept);
    }
    r->endFrame();
    return true;
}

double Engine::idleSeconds() const {
    bool beatsOnly = false;
    return idleSeconds(beatsOnly);
}

double Engine::idleSeconds(bool& beatsOnly) const {
    // A time-polling node gets a frame this often while nothing else is due.
    constexpr double kPollSeconds = 0.1;
    beatsOnly = false;
    if (scenes.loading()) return 0;  // a pending scene is built at the next frame
    double beats = tweens.secondsToNextChange(time);
    if (beats <= 0) return 0;
    beats = std::min(beats, frameWanted_ - time.realtimeSinceStartup);
    double due = scheduler.secondsToNextDue(time);
    if (pollingNodes_) due = std::min(due, kPollSeconds);
    beatsOnly = beats < due;
    return std::max(0.0, std::min(beats, due));
}

void Engine::requestFrameIn(double gameSeconds) {
    if (!(time.timeScale > 0) || !(gameSeconds >= 0)) return;
    frameWanted_ = std::min(frameWanted_, time.realtimeSinceStartup + gameSeconds / time.timeScale);
}

bool Engine::setDensity(float density) {
    Renderer* r = renderer();
    if (!r) return false;
    if (r->density() == density) return true;
    if (!r->setDensity(density)) return false;
    drawList_.invalidate();
    r->showWholeNextFrame();
    return true;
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
    while (runFrame()) {
    }
    return 0;
}

bool Engine::runFrame() {
    if (!window_ || quitRequested()) return false;
    const double sleep = loopWait();
    if (!window_->pump(input, sleep) || quitRequested()) return false;
    return loopTurn(sleep);
}

double Engine::loopWait() {
    // Something moving is drawn about 60 times a second; a still screen is
    // not drawn at all, and the loop sleeps until an input or the next due
    // timer, routine or time-polling node.
    constexpr double kFrameSeconds = 1.0 / 60, kLongestSleep = 0.5;
    if (loopFrameStart_ < 0) {
        setDamageTracking(true);
        loopFrameStart_ = clock_->now() - kFrameSeconds;
    }
    const double pace = std::max(0.0, loopFrameStart_ + kFrameSeconds - clock_->now());
    loopBeatsOnly_ = false;
    loopIdle_ = loopMoving_ || input.queued() ? 0.0 : idleSeconds(loopBeatsOnly_);
    return std::min(kLongestSleep, std::max(pace, loopIdle_));
}

bool Engine::loopTurn(double slept) {
    if (!window_ || quitRequested()) return false;
    // Woken only for an idle beat, with no input: what changes now was
    // asked for, and the next change is already known, so no frame follows
    // to see whether something goes on moving.
    const bool planned = loopBeatsOnly_ && slept >= loopIdle_ && !window_->hadEvents();
    if (window_->takeExposed()) {
        // A window larger than the logical frame gets a frame of its own
        // pixels (sharper than the logical one scaled up).
        setDensity(window_->density());
        drawList_.invalidate();
        if (Renderer* r = renderer()) r->showWholeNextFrame();
    }
    plannedSleep_ = slept;
    loopFrameStart_ = clock_->now();
    frame();
    loopMoving_ = render() && !planned;
    prepareAhead();
    prefs_->idle();
    return !quitRequested();
}

}  // namespace engine

