/*
 * Checks the engine's core by building a fresh Engine in nearly every test and moving it on by
 * hand with step and runFor, so timing depends on simulated frames and not on the machine. Small
 * probe nodes record what the engine does to them: some count hooks and pointer events, others run
 * coroutines that write to a log whose exact order is compared. The tests go from the node tree
 * through timers, routines, tweens and scene loads to input, random draws and device facts. The
 * random generator and the log's stderr switch are shared by the whole process, so tests reseed
 * the one and switch the other back on.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace engine;

namespace {

// Counts the hooks it receives, so a test can tell a hook that ran once from one that ran twice or
// not at all.
struct Counter : Node {
    using Node::Node;
    int starts = 0, updates = 0, lates = 0, enables = 0, disables = 0, destroys = 0;
    // Points to a counter outside the node, because the node's own tallies can't be read once it
    // has been destroyed. Several nodes may share one counter.
    int* destroyedFlag = nullptr;
    void start() override { ++starts; }
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
    void onDestroy() override {
        ++destroys;
        if (destroyedFlag) ++*destroyedFlag;
    }
};

// Its routines write to a log held in the node, so the log may only be read while the node is
// alive.
struct Walker : Node {
    using Node::Node;
    std::vector<std::string> log;
    // Logs before each pause. Walk(3, 0.5) writes step0 at once, step1 after about 0.5 s, step2
    // after 1.0 s and "done" after 1.5 s, because the last step is followed by a pause too.
    Routine Walk(int steps, float pause) {
        for (int i = 0; i < steps; ++i) {
            log.push_back("step" + std::to_string(i));
            co_await Wait{pause};
        }
        log.push_back("done");
    }
    Routine Outer() {
        log.push_back("outer-begin");
        // The nested routine starts at once, and the outer one goes on in the same frame in which
        // the inner one ends.
        co_await Inner(2);
        log.push_back("outer-end");
    }
    Routine Inner(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("inner" + std::to_string(i));
            co_await NextFrame{};
        }
    }
    // Notes the frame at each end of frame it sees, `n` times.
    Routine FrameEnds(std::string tag, int n) {
        // The first note is written as the routine starts, before any end of frame, so n notes
        // need n - 1 waits and the last wait only delays the finish. The tag is taken by value
        // because the coroutine lives on after the call that passed it.
        for (int i = 0; i < n; ++i) {
            log.push_back(tag + std::to_string(Engine::get().time.frameCount));
            co_await EndOfFrame{};
        }
    }
    Routine Failing() {
        // Waits a frame first, so the exception is thrown while the engine resumes the routine and
        // not out of startRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    Routine RealtimeWait() {
        co_await WaitRealtime{0.5f};
        log.push_back("real");
    }
    Routine UntilFlag(bool* flag) {
        // Captures the pointer and reads through it at each check, so the caller's bool must
        // outlive the wait.
        co_await WaitUntil{[flag] { return *flag; }};
        log.push_back("flag");
    }
};

}  // namespace

TEST(NodeTree, ActivationHooksAndUpdatesFollowTheHierarchy) {
    Engine eng;
    auto* parent = eng.root()->make<Counter>("parent");
    auto* child = parent->make<Counter>("child");
    eng.step(0.016f);
    EXPECT_EQ(child->starts, 1);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(child->lates, 1);

    // The child gets its onDisable from the parent's switch alone, at once and without a step,
    // while its own flag stays on.
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(child->disables, 1);
    eng.step(0.016f);
    EXPECT_EQ(child->updates, 1);  // inactive nodes get no updates

    child->setActive(false);  // already inactive in hierarchy: no second hook
    EXPECT_EQ(child->disables, 1);
    parent->setActive(true);
    EXPECT_EQ(child->enables, 0);  // its own flag is still off
    // A node is active only when its own flag and those of its ancestors are on, so onEnable comes
    // with the second of the two switches, whichever that is.
    child->setActive(true);
    EXPECT_EQ(child->enables, 1);
}

TEST(NodeTree, DestroyIsDeferredToTheEndOfTheFrame) {
    Engine eng;
    int gone = 0;
    auto* a = eng.root()->make<Counter>("a");
    auto* b = a->make<Counter>("b");
    b->destroyedFlag = &gone;
    a->destroyedFlag = &gone;
    // Destroying the parent takes the child along, which is why the shared counter reaches 2 after
    // the step.
    a->destroy();
    EXPECT_EQ(eng.root()->find("a"), nullptr);  // no longer found by path
    EXPECT_EQ(gone, 0);                        // but still alive
    eng.step(0.016f);
    EXPECT_EQ(gone, 2);
}

TEST(NodeTree, FindPathsSiblingOrderAndReparenting) {
    Engine eng;
    auto* a = eng.root()->make<Node>("a");
    auto* b = a->make<Node>("b");
    auto* c = a->make<Node>("c");
    EXPECT_EQ(eng.root()->find("a/c"), c);
    // The path leaves out the root, so it can be passed straight back to the root's find.
    EXPECT_EQ(c->path(), "a/c");
    EXPECT_EQ(b->siblingIndex(), 0);
    // The order was b, c. Moving b to the end gives c index 0 and b index 1.
    b->setAsLastSibling();
    EXPECT_EQ(b->siblingIndex(), 1);
    auto* d = eng.root()->make<Node>("d");
    c->setParent(d);
    EXPECT_EQ(eng.root()->find("d/c"), c);
    EXPECT_EQ(a->childCount(), 1u);
    // Accepting this would make a and b each other's ancestor and cut both off from the root, so
    // the call has to leave the tree as it was.
    a->setParent(b);  // into its own child: refused
    EXPECT_EQ(a->parent(), eng.root());
}

TEST(NodeTree, WorldTransformsAndHitTests) {
    Engine eng;
    auto* a = eng.root()->make<Node>("a");
    // Worked through: a quarter turn takes b's offset (50, 0) to (0, 50), so b lands at (100,
    // 150). Its 20 by 10 box then reaches 5 to each side in x and 10 in y. The point (103, 158) is
    // off by (3, 8) and hits, while (108, 150) is off by 8 in x and misses.
    a->position = {100, 100};
    a->rotation = 90;
    auto* b = a->make<Node>("b");
    b->position = {50, 0};
    b->size = {20, 10};
    Vec2 w = b->worldPosition();
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 150, 1e-3);  // clockwise on screen with y down
    EXPECT_TRUE(b->hitTest({100, 150}));
    EXPECT_TRUE(b->hitTest({103, 158}));   // rotated: 10 wide along y
    EXPECT_FALSE(b->hitTest({108, 150}));  // only 10 tall along x
    // The call has to undo the parent's move and turn: for b to appear at the world origin, its
    // own position must become (-100, 100).
    b->setWorldPosition({0, 0});
    EXPECT_NEAR(b->worldPosition().x, 0, 1e-3);
}

TEST(Scheduler, DelaysCountFrameDurationsAndRunStrictlyAfter) {
    Engine eng;
    int ran = 0;
    eng.scheduler.delay(0, [&] { ++ran; });
    EXPECT_EQ(ran, 0);  // never during the call
    eng.step(0.016f);
    EXPECT_EQ(ran, 1);

    ran = 0;
    eng.scheduler.delay(0.1f, [&] { ++ran; });
    for (int i = 0; i < 6; ++i) eng.step(0.02f);  // 0.12 s total: below zero only on the 6th frame
    EXPECT_EQ(ran, 1);
}

TEST(Scheduler, GameTimeDelaysStopWhilePausedRealTimeOnesDoNot) {
    Engine eng;
    int game = 0, real = 0;
    eng.scheduler.delay(0.5f, [&] { ++game; });
    // The last argument makes this delay count real time, so a time scale of 0 doesn't hold it up.
    eng.scheduler.delay(0.5f, [&] { ++real; }, true);
    eng.time.timeScale = 0;
    eng.runFor(1.0f);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    eng.time.timeScale = 1;
    // The paused second took nothing off the game delay, so it still needs its full 0.5 s here.
    eng.runFor(1.0f);
    EXPECT_EQ(game, 1);
}

TEST(Scheduler, CancelledAndOrphanedTimersNeverRun) {
    Engine eng;
    int ran = 0;
    auto h = eng.scheduler.delay(0.1f, [&] { ++ran; });
    h->cancel();
    auto* n = eng.root()->make<Node>("owner");
    n->invoke("Tick", 0.1f, [&] { ++ran; });
    EXPECT_TRUE(n->isInvoking("Tick"));
    n->destroy();
    // Both calls were due at 0.1 s, so this run is long enough for either to show if cancelling
    // its handle or destroying its owner had not stopped it.
    eng.runFor(0.5f);
    EXPECT_EQ(ran, 0);
}

TEST(Scheduler, NamedCallsRepeatAndCancelByName) {
    Engine eng;
    auto* n = eng.root()->make<Node>("n");
    int ticks = 0, other = 0;
    n->invokeRepeating("Tick", 0.1f, 0.1f, [&] { ++ticks; });
    n->invoke("Other", 0.2f, [&] { ++other; });
    // Ticks fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s; the sixth, at 0.6 s, lies outside the run.
    eng.runFor(0.55f, 100);
    EXPECT_EQ(ticks, 5);
    n->cancelInvoke("Tick");
    EXPECT_FALSE(n->isInvoking("Tick"));
    eng.runFor(0.5f, 100);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(other, 1);
}

TEST(Scheduler, TimersKeepTheirOrderAsSpentOnesLeaveAndActionsMayChangeTheList) {
    Engine eng;
    std::vector<std::string> ran;
    size_t pendingSeen = 0;
    // Declared ahead of the timers because the second action captures "later" by reference. The
    // handle is filled in below, before the first step can run that action.
    DelayHandle later, earlier;
    earlier = eng.scheduler.delay(0.05f, [&] { ran.push_back("earlier"); });
    eng.scheduler.delay(0.01f, [&] { ran.push_back("a"); });
    eng.scheduler.delay(0.01f, [&] {
        ran.push_back("b");
        // At this point a has left the list and b, now running, isn't counted either, which leaves
        // four.
        pendingSeen = eng.scheduler.pendingTimers();  // read while the pass closes up the list
        later->cancel();
        eng.scheduler.delay(0, [&] { ran.push_back("added"); });
    });
    later = eng.scheduler.delay(0.03f, [&] { ran.push_back("later"); });
    eng.scheduler.delay(0.01f, [&] { ran.push_back("c"); });
    auto* n = eng.root()->make<Node>("n");
    n->invokeRepeating("Tick", 0.01f, 0.02f, [&] { ran.push_back("tick"); });
    eng.step(0.015f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "tick"}));
    EXPECT_EQ(pendingSeen, 4u) << "the earlier, later (cancelled just after), c and tick timers";
    // 0.035 s have passed. The cancelled timer would have been due at 0.03 s, the tick is due for
    // the second time, and the zero delay set by b stands behind the tick in the list.
    eng.step(0.02f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "tick", "tick", "added"}))
        << "a timer set during a frame counts from the next one, after those set before it";
    // At 0.055 s the 0.05 s timer and the third tick are both due. They run in the order they were
    // set, and only the repeating tick stays pending.
    eng.step(0.02f);
    EXPECT_EQ(ran.back(), "tick");
    EXPECT_EQ(ran[ran.size() - 2], "earlier") << "a cancelled timer never runs; the others in the order they were set";
    EXPECT_EQ(eng.scheduler.pendingTimers(), 1u);

    // An action that empties the scheduler ends the pass; what is set after it runs later.
    ran.clear();
    // The clear also removes the timer set right after this one, although it is due in the same
    // pass, as well as the repeating tick. Only the delay set after the clear survives, and it
    // waits for the second step.
    eng.scheduler.delay(0, [&] {
        ran.push_back("clear");
        eng.scheduler.clear();
        eng.scheduler.delay(0, [&] { ran.push_back("after"); });
    });
    eng.scheduler.delay(0, [&] { ran.push_back("gone"); });
    eng.step(0.01f);
    eng.step(0.01f);
    EXPECT_EQ(ran, (std::vector<std::string>{"clear", "after"}));
    EXPECT_EQ(eng.scheduler.pendingTimers(), 0u);
}

// Starts a routine from its late update, once, in the frame asked for.
struct LateStarter : Walker {
    using Walker::Walker;
    uint64_t atFrame = 0;
    void lateUpdate() override {
        // Late updates see each frame number once, so comparing for equality starts the routine a
        // single time.
        if (Engine::get().time.frameCount == atFrame) startRoutine(FrameEnds("late", 3));
    }
};

TEST(Routines, EndOfFrameWaitsResumeAtEveryFrameEndHoweverTheyBegan) {
    Engine eng;
    auto* w = eng.root()->make<Walker>("w");
    eng.step(0.016f);
    // Writes "between1" at once, since the frame count is still 1, and then sees the ends of
    // frames 2 and 3.
    w->startRoutine(w->FrameEnds("between", 3));  // between frames 1 and 2
    // Set after frame 1, the 0.02 s are used up in frame 3 (0.032 s).
    w->invoke("FromATimer", 0.02f, [w] { w->startRoutine(w->FrameEnds("timer", 3)); });  // in frame 3, before the routines
    auto* late = eng.root()->make<LateStarter>("late");
    late->atFrame = 4;  // in frame 4, after the routines
    for (int i = 0; i < 8; ++i) eng.step(0.016f);
    auto* alone = eng.root()->make<LateStarter>("alone");
    // By frame 12 the earlier routines have finished, so this checks that end-of-frame waits work
    // with no other routine to keep them going.
    alone->atFrame = 12;  // the only routine there is
    for (int i = 0; i < 8; ++i) eng.step(0.016f);
    EXPECT_EQ(alone->log, (std::vector<std::string>{"late12", "late13", "late14"}));
    // "timer3" appears twice because a wait begun before the routines' turn already ends with that
    // same frame. The routine started in a late update begins after their turn, so its first wait
    // ends a frame later and each number shows up once.
    EXPECT_EQ(w->log, (std::vector<std::string>{"between1", "between2", "timer3", "between3", "timer3", "timer4"}));
    EXPECT_EQ(late->log, (std::vector<std::string>{"late4", "late5", "late6"}));
}

TEST(Routines, WaitsNestAndFinish) {
    Engine eng;
    auto* w = eng.root()->make<Walker>("w");
    w->startRoutine(w->Walk(3, 0.5f));
    EXPECT_EQ(w->log, std::vector<std::string>{"step0"});  // runs at once to its first wait
    // The pauses end at about 0.5 and 1.0 s, giving three entries; the one ending at 1.5 s falls
    // into the next run.
    eng.runFor(1.2f);
    EXPECT_EQ(w->log.size(), 3u);
    eng.runFor(0.5f);
    EXPECT_EQ(w->log.back(), "done");
    EXPECT_EQ(w->runningRoutines(), 0u);

    w->log.clear();
    w->startRoutine(w->Outer());
    EXPECT_EQ(w->log, (std::vector<std::string>{"outer-begin", "inner0"}));
    // The first step resumes the inner routine for "inner1". The second ends its last wait, and
    // the outer routine finishes in that same frame.
    eng.step(0.016f);
    eng.step(0.016f);
    EXPECT_EQ(w->log, (std::vector<std::string>{"outer-begin", "inner0", "inner1", "outer-end"}));
}

TEST(Routines, EndWithTheirNodeOrWhenItGoesInactive) {
    Engine eng;
    auto* w = eng.root()->make<Walker>("w");
    w->startRoutine(w->Walk(10, 0.1f));
    w->setActive(false);
    // Going inactive ended the routine for good: switching the node back on doesn't resume it, so
    // "step0" stays the only entry.
    w->setActive(true);
    eng.runFor(0.5f);
    EXPECT_EQ(w->log.size(), 1u);

    auto* v = eng.root()->make<Walker>("v");
    v->startRoutine(v->Walk(10, 0.1f));
    v->destroy();
    eng.runFor(0.5f);  // must not touch the dead node (ASan would tell)
    SUCCEED();
}

TEST(Routines, FailureIsLoggedAndOnlyThatRoutineEnds) {
    Engine eng;
    LogCapture cap;
    // The error is expected, so it is kept off the console while the capture still records it. The
    // switch affects the whole process and has to be set back for later tests.
    Log::setStderr(false);
    auto* w = eng.root()->make<Walker>("w");
    w->startRoutine(w->Failing());
    // Runs on the same node as the failing routine and must still reach "done", which shows that
    // the failure doesn't spread to its neighbours.
    w->startRoutine(w->Walk(2, 0.05f));
    eng.runFor(0.3f);
    Log::setStderr(true);
    EXPECT_TRUE(cap.contains("boom"));
    EXPECT_EQ(w->log.back(), "done");
}

TEST(Routines, RealtimeAndUntilWaits) {
    Engine eng;
    auto* w = eng.root()->make<Walker>("w");
    bool flag = false;
    w->startRoutine(w->RealtimeWait());
    w->startRoutine(w->UntilFlag(&flag));
    // With game time stopped, the real-time wait still runs out. The flag's wait is checked as
    // well but stays put until the flag is set.
    eng.time.timeScale = 0;
    eng.runFor(0.6f);
    EXPECT_EQ(w->log, std::vector<std::string>{"real"});
    flag = true;
    eng.step(0.016f);
    EXPECT_EQ(w->log.back(), "flag");
}

TEST(Tweens, EaseCurvesHitTheirEnds) {
    // Walks the curves by their integer values, so it relies on the enumerators being consecutive
    // with Linear first and InOutBounce last. A curve added outside that range would not be
    // checked.
    for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(evaluateEase(Ease(e), 0), 0, 1e-4) << e;
        EXPECT_NEAR(evaluateEase(Ease(e), 1), 1, 1e-4) << e;
    }
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.7f), 1.0f);  // overshoots
    Ease out;
    EXPECT_TRUE(easeFromName("OutBounce", out));
    EXPECT_EQ(out, Ease::OutBounce);
    EXPECT_FALSE(easeFromName("Wobble", out));
}

TEST(Tweens, MoveCompletesAndDiesWithItsNode) {
    Engine eng;
    auto* n = eng.root()->make<Node>("n");
    bool done = false;
    int updates = 0;
    tween::move(n, {100, 0}, 0.5f, Ease::Linear)->onComplete([&] { done = true; }).onUpdate([&] { ++updates; });
    eng.runFor(0.25f);
    // Half of a linear 0.5 s move to 100 is 50; the tolerance allows for frames that don't end
    // exactly on 0.25 s.
    EXPECT_NEAR(n->position.x, 50, 4);
    eng.runFor(0.3f);
    EXPECT_TRUE(done);
    // The run goes past the tween's 0.5 s, yet the end value must be hit exactly and not overshot.
    EXPECT_FLOAT_EQ(n->position.x, 100);
    EXPECT_GT(updates, 20);

    auto* m = eng.root()->make<Node>("m");
    tween::scale(m, {2, 2}, 1.0f);
    m->destroy();
    eng.runFor(1.2f);  // the tween notices its owner is gone
    EXPECT_EQ(eng.tweens.active(), 0u);
}

TEST(Tweens, RealtimeTweensRunWhilePausedAndKillCanComplete) {
    Engine eng;
    auto* n = eng.root()->make<Node>("n");
    eng.time.timeScale = 0;
    auto t = tween::value(n, 0, 10, 0.2f, [n](float v) { n->rotation = v; }, Ease::Linear);
    t->setRealtime();
    eng.runFor(0.3f);
    EXPECT_FLOAT_EQ(n->rotation, 10);
    auto u = tween::fade(n, 0, 5);
    // Killing with true jumps to the end value at once: no frame is stepped before alpha is read,
    // and game time is still stopped.
    u->kill(true);
    EXPECT_FLOAT_EQ(n->alpha, 0);
}

TEST(Tweens, EndedTweensLeaveTheListWhateverEndedThem) {
    Engine eng;
    auto* n = eng.root()->make<Node>("n");
    // Killed from outside, killed by another tween's callback, or still running.
    auto outside = tween::value(n, 0, 1, 5, [](float) {});
    auto victim = tween::value(n, 0, 1, 5, [](float) {});
    auto killer = tween::value(n, 0, 1, 0.05f, [](float) {});
    // Holds the victim's handle by value and kills it while the manager is in the middle of its
    // update, unlike the kill further down, which comes between frames.
    killer->onComplete([victim] { victim->kill(); });
    float runner = 0;
    tween::value(n, 0, 1, 0.5f, [&runner](float v) { runner = v; }, Ease::Linear);
    eng.step(0.016f);
    outside->kill();
    eng.runFor(0.2f);
    EXPECT_FALSE(victim->isActive());
    // The outside, victim and killer tweens are gone; only the 0.5 s runner is left, a little over
    // 0.2 s in.
    EXPECT_EQ(eng.tweens.active(), 1u);
    eng.runFor(0.4f);
    EXPECT_FLOAT_EQ(runner, 1);
    EXPECT_EQ(eng.tweens.active(), 0u);

    // A callback that empties the manager and then fails: logged, and the
    // frames go on with the tweens made afterwards.
    Log::setStderr(false);
    // Passes 0.1 after about 0.05 s, then clears the manager from inside the tween that is being
    // updated and throws. The update must cope with the list vanishing under it as well as with
    // the exception.
    tween::value(n, 0, 1, 0.5f, [&eng](float v) {
        if (v > 0.1f) {
            eng.tweens.clear();
            throw std::runtime_error("gone");
        }
    }, Ease::Linear);
    eng.runFor(0.2f);
    Log::setStderr(true);
    EXPECT_EQ(eng.tweens.active(), 0u);
    float after = 0;
    tween::value(n, 0, 1, 0.1f, [&after](float v) { after = v; }, Ease::Linear);
    eng.runFor(0.2f);
    EXPECT_FLOAT_EQ(after, 1);
}

TEST(Scenes, HeldBackActivationAndKeptNodes) {
    Engine eng;
    int built = 0;
    eng.scenes.registerScene(0, "Start", [&](Node* root) { root->make<Node>("startThing"); ++built; });
    eng.scenes.registerScene(1, "MenuScene", [&](Node* root) { root->make<Node>("menuThing"); ++built; });
    EXPECT_EQ(eng.scenes.activeIndex(), -1);
    eng.scenes.load(0);
    eng.runFor(0.1f);
    EXPECT_EQ(eng.scenes.activeIndex(), 0);
    auto* kept = eng.sceneRoot()->make<Node>("service");
    // Moves the node out of the scene's tree, so it is later found under the persistent root when
    // the scene it was made in is gone.
    kept->dontDestroyOnLoad();

    auto load = eng.scenes.loadAsync("MenuScene");
    // Must be set before the next step, because a load that isn't held back is built there. While
    // held, the load stays at 0.9 and the old scene remains active.
    load->allowSceneActivation = false;
    eng.step(0.016f);
    EXPECT_FLOAT_EQ(load->progress, 0.9f) << "ready at its first frame";
    eng.runFor(0.5f);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(eng.scenes.activeIndex(), 0);
    load->allowSceneActivation = true;
    eng.step(0.016f);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(eng.scenes.activeName(), "MenuScene");
    EXPECT_NE(eng.sceneRoot()->find("menuThing"), nullptr);
    EXPECT_EQ(eng.sceneRoot()->find("startThing"), nullptr);
    EXPECT_EQ(eng.persistentRoot()->find("service"), kept);
    EXPECT_EQ(built, 2);
}

// A load nobody holds back is built at the start of the next frame, with
// its callbacks; one asked for in the middle of a frame (here from a node's
// update) waits for that frame to end.
TEST(Scenes, AReadyLoadIsBuiltAtTheNextFrameNeverDuringTheOneThatAskedForIt) {
    struct Asker : Node {
        using Node::Node;
        // Left empty until the test sets it, so updates before that do nothing.
        std::function<void()> onUpdate;
        void update() override {
            if (onUpdate) onUpdate();
        }
    };
    Engine eng;
    std::vector<std::string> events;
    eng.scenes.registerScene(0, "Start", [&](Node* root) { root->make<Asker>("asker"); events.push_back("built Start"); });
    eng.scenes.registerScene(1, "Menu", [&](Node*) { events.push_back("built Menu"); });
    eng.scenes.onLoaded([&](int i) { events.push_back("loaded " + std::to_string(i)); });
    auto first = eng.scenes.load(0);
    // Can still be added after load() has returned, because the scene isn't built before the next
    // step. It runs last, after the builder and the general onLoaded callbacks.
    first->completed.push_back([&] { events.push_back("completed Start"); });
    EXPECT_TRUE(events.empty()) << "nothing is built by the call";
    eng.step(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"built Start", "loaded 0", "completed Start"}));
    EXPECT_TRUE(first->isDone);
    EXPECT_FLOAT_EQ(first->progress, 1);

    auto* asker = dynamic_cast<Asker*>(eng.sceneRoot()->find("asker"));
    ASSERT_NE(asker, nullptr);
    events.clear();
    SceneLoadPtr second;
    asker->onUpdate = [&] {
        // Keeps it to one request, however many more updates the node receives.
        if (second) return;
        second = eng.scenes.load(1);
        events.push_back("asked");
    };
    eng.step(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"asked"})) << "the asking frame ends in the old scene";
    EXPECT_EQ(eng.scenes.activeName(), "Start");
    // The load is built before this frame's updates, so the old scene's node gets no further turn.
    eng.step(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"asked", "built Menu", "loaded 1"}));
    EXPECT_EQ(eng.scenes.activeName(), "Menu");
}

TEST(Scenes, ANewerLoadReplacesAPendingOneAndAnOrphanedLoadStillActivates) {
    Engine eng;
    std::vector<std::string> built;
    for (int i = 0; i < 3; ++i)
        eng.scenes.registerScene(i, "S" + std::to_string(i), [&built, i](Node*) { built.push_back("S" + std::to_string(i)); });
    auto first = eng.scenes.loadAsync(1);
    first->allowSceneActivation = false;
    auto second = eng.scenes.loadAsync(2);
    // The replaced load is reported as done although S1 is never built, so code waiting on it
    // isn't stuck; superseded tells the two outcomes apart.
    EXPECT_TRUE(first->isDone);
    EXPECT_TRUE(first->superseded);
    eng.runFor(0.2f);
    EXPECT_EQ(built, (std::vector<std::string>{"S2"}));

    // Held back, and then its handle dropped: nobody can allow it any more.
    eng.scenes.loadAsync(0)->allowSceneActivation = false;
    eng.runFor(0.2f);
    EXPECT_EQ(eng.scenes.activeName(), "S0");
    EXPECT_FALSE(eng.scenes.loading());
}

TEST(Scenes, UnknownSceneIsLoggedNotFatal) {
    Engine eng;
    LogCapture cap;
    Log::setStderr(false);
    auto l = eng.scenes.load("Nowhere");
    Log::setStderr(true);
    // An unknown name still returns a handle, already done, so callers can wait on it without a
    // special case.
    EXPECT_TRUE(l->isDone);
    EXPECT_EQ(cap.errors(), 1);
}

namespace {
// Counts pointer events. Its two switches let a test choose whether it takes drags and whether it
// can be clicked at all.
struct Tappable : Node {
    using Node::Node;
    int clicks = 0, downs = 0, drags = 0;
    bool dragHandler = false;
    bool on = true;
    bool interactable() const override { return on; }
    void onPointerDown(PointerEvent&) override { ++downs; }
    void onPointerClick(PointerEvent&) override { ++clicks; }
    bool handlesDrag() const override { return dragHandler; }
    void onDrag(PointerEvent&) override { ++drags; }
};
void tap(Engine& eng, Vec2 p) {
    eng.input.pointerDown(p);
    // Steps between press and release, so the two are handled in separate frames.
    eng.step(0.016f);
    eng.input.pointerUp(p);
    eng.step(0.016f);
}
}  // namespace

TEST(Input, TapsReachTheTopmostTargetAndDragsCancelClicks) {
    Engine eng;
    auto* list = eng.root()->make<Tappable>("list");
    list->position = {360, 640};
    list->size = {400, 400};
    list->raycastTarget = true;
    list->dragHandler = true;
    auto* button = list->make<Tappable>("button");
    button->size = {100, 100};
    button->raycastTarget = true;
    // Made after the list and therefore above it. It spans x 450 to 550, clear of the button's 310
    // to 410, so the tap at 510 meets only the cover and the list beneath it.
    auto* cover = eng.root()->make<Tappable>("cover");  // drawn on top, only over the right part
    cover->position = {500, 640};
    cover->size = {100, 100};
    cover->raycastTarget = true;

    tap(eng, {360, 640});
    EXPECT_EQ(button->clicks, 1);
    EXPECT_EQ(list->clicks, 0);
    tap(eng, {510, 640});
    EXPECT_EQ(cover->clicks, 1);

    eng.input.pointerDown({360, 640});
    eng.step(0.016f);
    // The 60 units moved turn the press into a drag. The button doesn't handle drags, so its
    // parent list gets them and the release no longer counts as a click.
    eng.input.pointerMove({360, 700});
    eng.step(0.016f);
    eng.input.pointerUp({360, 700});
    eng.step(0.016f);
    EXPECT_EQ(button->clicks, 1);  // the drag went to the list
    EXPECT_GE(list->drags, 1);

    button->on = false;
    tap(eng, {360, 640});
    EXPECT_EQ(button->clicks, 1);  // non-interactable still blocks, never clicks
    EXPECT_EQ(list->clicks, 0);
}

TEST(Input, BackKeyAndTouchedThisFrame) {
    Engine eng;
    int backs = 0;
    eng.input.onBack([&] { ++backs; });
    eng.input.backKey();
    eng.input.pointerDown({1, 1});
    eng.step(0.016f);
    EXPECT_EQ(backs, 1);
    eng.step(0.016f);
    // The pointer was never released, so this shows that the flag reports a press in the current
    // frame and not a finger still held down.
    EXPECT_FALSE(eng.input.touchedThisFrame());
}

TEST(RandomGen, SeededDrawsRepeatAndStayInBounds) {
    auto& r = Random::instance();
    r.seed(42);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(r.range(1, 7));
    r.seed(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(r.range(1, 7), a[i]);
    // For integers the upper bound is excluded, so range(1, 7) gives 1 to 6. An empty range such
    // as (5, 5) returns its lower bound, while the float version below may also reach its upper
    // one.
    for (int v : a) EXPECT_TRUE(v >= 1 && v <= 6);
    EXPECT_EQ(r.range(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        float f = r.range(0.5f, 1.5f);
        EXPECT_TRUE(f >= 0.5f && f <= 1.5f);
    }
}

TEST(DeviceFacts, OfflineForcesUnreachable) {
    EngineOptions o;
    o.offline = true;
    Engine eng(o);
    EXPECT_FALSE(eng.device.reachable());
    // Lifting the offline mode isn't enough for a fixed answer, so reachability is also overridden
    // and the test doesn't depend on the machine's network.
    eng.device.forceOffline(false);
    eng.device.setReachableOverride(true);
    EXPECT_TRUE(eng.device.reachable());
    EXPECT_EQ(eng.device.share("code 12345"), "Shared");
}

// Every build draws the same numbers from a seed (the browser's standard
// library has other distributions): the draws match what the desktop's
// std::uniform_int_distribution gives for the same generator, range by range.
TEST(RandomDraws, MatchTheDesktopLibrarysDistributionForTheSameSeed) {
#if defined(__GLIBCXX__)
    // hi is excluded, as in Random::range, while the standard distribution includes its upper
    // bound; hence the hi - 1 below. {0, 1} can therefore only give 0, and the last pair spans
    // more values than an int can count.
    struct Range { int lo, hi; };
    for (const Range r : {Range{0, 1}, {0, 6}, {1, 7}, {-5, 5}, {100000, 999999}, {0, 1 << 30},
                          {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}}) {
        SCOPED_TRACE(std::to_string(r.lo) + ".." + std::to_string(r.hi));
        Random::instance().seed(42);
        // Both generators start from the same seed and are compared draw by draw, so using even
        // one raw number too many or too few would throw off the draws that follow.
        std::mt19937_64 ref(42);
        std::uniform_int_distribution<int> d(r.lo, r.hi - 1);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::instance().range(r.lo, r.hi), d(ref)) << "draw " << i;
    }
    Random::instance().seed(7);
    std::mt19937_64 ref(7);
    std::uniform_int_distribution<uint32_t> d(0, 0xFFFFFF);
    // A float draw is an integer from 0 to 0xFFFFFF divided by that maximum. Such 24-bit integers
    // fit a float exactly, and both 0 and 1 can come up.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::instance().range(0.f, 1.f), float(d(ref)) / float(0xFFFFFF));
#else
    GTEST_SKIP() << "the reference is the desktop's library";
#endif
}
