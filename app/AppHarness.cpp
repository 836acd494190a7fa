/*
 * Drives a game engine from code in steps of 1/60 second. The constructor settles the data
 * directory, builds the engine on it and boots the start scene if asked. After that the waiting,
 * tapping and dragging methods all move time through tick(), and the lookups by path go through
 * find(). The engine must be alive for all of them, so none may be called after shutdown().
 */
#include "app/AppHarness.h"

#include <filesystem>
#include <random>

#include "app/GameApp.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "match/HowToPlay.h"
#include "table/RulesRead.h"

using namespace engine;
namespace fs = std::filesystem;

AppHarness::AppHarness() : AppHarness(Options{}) {}

AppHarness::AppHarness(Options o) : opts_(std::move(o)) {
    dir_ = opts_.dataDir;
    // Two random draws go into the name, so harnesses running side by side are unlikely to share a
    // directory. ownDir_ marks it for removal; a directory named by the caller is left in place.
    if (dir_.empty()) {
        std::random_device rd;
        dir_ = (fs::temp_directory_path() / ("ludo-test-" + std::to_string(rd()) + std::to_string(rd()))).string();
        ownDir_ = true;
    }
    EngineOptions eo;
    eo.dataDir = dir_;
    eo.seeded = opts_.seeded;
    eo.seed = opts_.seed;
    eo.offline = opts_.offline;
    eng_ = std::make_unique<Engine>(eo);
    if (!opts_.offline && opts_.online) eng_->device.setReachableOverride(true);
    if (opts_.rulesRead) RulesRead::MarkAllRead();
    if (opts_.boot) GameApp::boot(*eng_);
}

AppHarness::~AppHarness() {
    // The engine goes first so that nothing still uses the directory when it is deleted. The
    // error_code form of remove_all reports a failed deletion without throwing out of the
    // destructor.
    eng_.reset();
    if (ownDir_) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

void AppHarness::shutdown() { eng_.reset(); }

// One frame, then the store's housekeeping, as the window loop does after
// each frame (without it the store's write-ahead log only ever grows).
void AppHarness::tick() {
    eng_->step(1.f / 60);
    eng_->prefs().idle();
}

void AppHarness::frames(int n) {
    for (int i = 0; i < n; ++i) tick();
}
void AppHarness::run(float seconds) {
    // Rounds to the nearest frame: 0.33 seconds is 19.8 frames, so 20 are run. Unlike frames(),
    // the loop ends early once the game asks to quit.
    const int n = int(seconds * 60 + 0.5f);
    for (int i = 0; i < n && !eng_->quitRequested(); ++i) tick();
}
bool AppHarness::runUntil(const std::function<bool()>& pred, float maxSeconds) {
    const int n = int(maxSeconds * 60 + 0.5f);
    // The condition is tested before each frame and once more after the last, so a limit of 0
    // still tests it once.
    for (int i = 0; i < n; ++i) {
        if (pred()) return true;
        tick();
    }
    return pred();
}

bool AppHarness::untilScene(const std::string& name, float maxSeconds) {
    return runUntil([this, &name] { return eng_->scenes.activeName() == name && !eng_->scenes.loading(); }, maxSeconds);
}

bool AppHarness::untilSceneReached(const std::string& name, float maxSeconds) {
    return runUntil([this, &name] { return eng_->scenes.activeName() == name; }, maxSeconds);
}

Node* AppHarness::find(const std::string& path) const {
    if (Node* s = eng_->sceneRoot())
        if (Node* n = s->find(path)) return n;
    if (Node* n = eng_->persistentRoot()->find(path)) return n;
    return eng_->root()->find(path);
}

bool AppHarness::active(const std::string& path) const {
    Node* n = find(path);
    return n && n->activeInHierarchy();
}

void AppHarness::tapAt(Vec2 p) {
    // Press and release each get a frame of their own, so the game sees the pointer held down for
    // one frame.
    eng_->input.pointerDown(p);
    tick();
    eng_->input.pointerUp(p);
    tick();
}

bool AppHarness::tap(const std::string& path) {
    Node* n = find(path);
    if (!n || !n->activeInHierarchy()) {
        Log::warning("harness: nothing to tap at " + path);
        return false;
    }
    // The centre is taken in the node's own space and then carried through its world transform, so
    // moved and scaled nodes are hit correctly.
    Rect r = n->localRect();
    tapAt(n->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2}));
    return true;
}

void AppHarness::drag(Vec2 from, Vec2 to, int steps) {
    eng_->input.pointerDown(from);
    tick();
    for (int i = 1; i <= steps; ++i) {
        // With 8 steps the moves land at 1/8, 2/8 and so on up to exactly `to`. With 0 steps the
        // loop is skipped and nothing is divided.
        eng_->input.pointerMove(lerp(from, to, float(i) / steps));
        tick();
    }
    eng_->input.pointerUp(to);
    tick();
}

std::string AppHarness::text(const std::string& path) const {
    Node* n = find(path);
    // dynamic_cast of a null node gives null, so an unknown path falls through to the empty
    // string.
    if (auto* t = dynamic_cast<Text*>(n)) return t->text;
    if (auto* b = dynamic_cast<Button*>(n)) return b->label ? b->label->text : "";
    return {};
}

bool AppHarness::screenshot(const std::string& file) { return eng_->screenshot(file); }
