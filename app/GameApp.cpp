/*
 * Chooses how the program runs and starts the engine for it. main() hands simulations and scripts
 * to other classes, then handles the screenshot, headless and window runs itself: each adjusts the
 * options, creates an engine, boots the start scene and steps frames until it is done or asked to
 * quit.
 */
#include "app/GameApp.h"

#include <csignal>
#include <chrono>
#include <thread>

#include "app/Scenes.h"
#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Log.h"

using namespace engine;

namespace {
void onSignal(int) { Engine::quitFromSignal(); }
}  // namespace

EngineOptions GameApp::options(const CommandLine& cl) {
    EngineOptions o;
    o.dataDir = cl.dataDir.empty() ? CommandLine::defaultDataDir() : cl.dataDir;
    o.seeded = cl.seeded;
    o.seed = cl.seed;
    o.offline = cl.offline;
    o.windowScale = cl.windowScale;
    return o;
}

void GameApp::registerScenes(Engine& eng) {
    eng.scenes.registerScene(0, "StartScene", Scenes::BuildStartScene);
    eng.scenes.registerScene(1, "MenuScene", Scenes::BuildMenuScene);
    eng.scenes.registerScene(2, "GameScene", Scenes::BuildGameScene);
}

void GameApp::boot(Engine& eng) {
    registerScenes(eng);
    // The scenes must be registered before this, as the load goes by number.
    eng.scenes.load(0);
    // The start scene is built before the first frame, so that frame shows
    // the splash rather than an empty window. Nobody holds this load back:
    // it comes within a couple of the loader's steps.
    for (int i = 0; i < 4 && eng.scenes.loading(); ++i) eng.scenes.tick(eng.root());
}

int GameApp::main(const CommandLine& cl) {
    if (cl.simulate > 0) return Scenes::RunSimulation(cl);
    if (!cl.script.empty()) return ScriptRunner::main(cl);
    EngineOptions o = options(cl);
    if (!cl.screenshot.empty()) {
        o.window = false;
        o.virtualClock = true;
        Engine eng(o);
        boot(eng);
        // The default of 3 seconds gives 180 frames of 1/60 second. They run as fast as the
        // machine allows, and a quit request ends them early, though the picture is still taken.
        const int frames = int(cl.after * 60 + 0.5f);
        for (int i = 0; i < frames && !eng.quitRequested(); ++i) {
            eng.step(1.f / 60);
            eng.prefs().idle();  // the store's housekeeping, as in the window loop
        }
        if (!eng.screenshot(cl.screenshot)) {
            Log::error("Could not write the screenshot " + cl.screenshot);
            return 1;
        }
        return 0;
    }
    // Installed only for the two runs that go on until told to stop. The signal becomes a quit
    // request, so the loop ends normally and the engine is destroyed in order.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (cl.headless) {
        o.window = false;
        o.virtualClock = false;
        Engine eng(o);
        boot(eng);
        while (!eng.quitRequested()) {
            eng.frame();
            eng.prefs().idle();
            // The pause keeps the loop from taking a whole processor core.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return 0;
    }
    o.window = true;
    o.virtualClock = false;
    o.realAudio = true;
    Engine eng(o);
    // Checked before boot, so no scene is built when the window could not be opened.
    if (!eng.window()) {
        Log::error("The game needs a display to open its window (try --headless or --screenshot)");
        return 1;
    }
    boot(eng);
    return eng.run();
}
