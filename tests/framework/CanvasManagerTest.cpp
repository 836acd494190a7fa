#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"

namespace {

// A toast-like screen: opens itself when RequestToast is raised.
class ToastScreen : public CanvasElement {
public:
    explicit ToastScreen(std::string n) : CanvasElement(std::move(n)) {}
    std::vector<std::string> shown;
    int subscribes = 0;
    void Subscribe() override {
        ++subscribes;
        Events::RequestToast += Handler(this, &ToastScreen::OnRequestToast);
    }
    void Unsubscribe() override { Events::RequestToast -= Handler(this, &ToastScreen::OnRequestToast); }
    void OnRequestToast(const PlayerText::Message& text) {
        shown.push_back(PlayerText::Plain(text));
        InstantShow();
    }
};

struct Menu {
    CanvasManager* manager = nullptr;
    ToastScreen* top = nullptr;
    ToastScreen* nested = nullptr;
    ToastScreen* hidden = nullptr;
};

// Builds a manager with three screens: one right below it, one deeper
// inside a plain panel, and one that the builder left inactive.
Menu buildMenu(engine::Node* root, bool callSetup) {
    Menu m;
    m.manager = root->make<CanvasManager>();
    m.top = m.manager->make<ToastScreen>("Top");
    auto* panel = m.manager->make<engine::Node>("Panel");
    m.nested = panel->make<ToastScreen>("Nested");
    m.hidden = m.manager->make<ToastScreen>("Hidden");
    m.hidden->setActive(false);
    if (callSetup) m.manager->Setup();
    return m;
}

class CanvasManagerTest : public ::testing::Test {
protected:
    engine::Engine eng;
    size_t before = Events::RequestToast.count();
    Menu menu;
    void load(bool callSetup) {
        eng.scenes.registerScene(1, "MenuScene", [this, callSetup](engine::Node* root) { menu = buildMenu(root, callSetup); });
        eng.scenes.registerScene(2, "GameScene", [](engine::Node*) {});
        eng.scenes.load(1);
        ASSERT_TRUE(eng.runUntil([&] { return eng.scenes.activeIndex() == 1; }, 1.0f));
        ASSERT_NE(menu.manager, nullptr);
    }
};

}  // namespace

TEST_F(CanvasManagerTest, EveryScreenIsSubscribedAndHiddenBeforeTheFirstRaise) {
    load(true);
    ASSERT_EQ(menu.manager->canvasElements.size(), 3u);
    EXPECT_EQ(menu.manager->canvasElements[0], menu.top);
    EXPECT_EQ(menu.manager->canvasElements[1], menu.nested);
    EXPECT_EQ(menu.manager->canvasElements[2], menu.hidden);
    for (auto* s : {menu.top, menu.nested, menu.hidden}) {
        EXPECT_FALSE(s->isShown()) << s->name;
        EXPECT_EQ(s->subscribes, 1) << s->name;
    }
    EXPECT_EQ(Events::RequestToast.count(), before + 3);

    // Never shown, yet the first raise reaches each of them.
    Events::RequestToast.Call("Gift sent");
    for (auto* s : {menu.top, menu.nested, menu.hidden}) {
        EXPECT_EQ(s->shown, std::vector<std::string>{"Gift sent"}) << s->name;
        EXPECT_TRUE(s->isShown()) << s->name;
    }
}

TEST_F(CanvasManagerTest, SetupRunsOnceWhetherCalledOrLeftToStart) {
    engine::LogCapture log;
    load(false);  // the builder did not call Setup: start() does it
    EXPECT_TRUE(menu.manager->isSetUp());
    menu.manager->Setup();
    eng.step(0.016f);
    EXPECT_EQ(menu.top->subscribes, 1);
    EXPECT_EQ(Events::RequestToast.count(), before + 3);
    EXPECT_FALSE(log.contains("duplicate subscription"));
}

TEST_F(CanvasManagerTest, LeavingTheSceneTakesEveryScreenOffTheBus) {
    load(true);
    // One screen goes on its own before the scene does.
    menu.nested->destroy();
    eng.step(0.016f);
    EXPECT_EQ(Events::RequestToast.count(), before + 2);

    eng.scenes.load(2);
    ASSERT_TRUE(eng.runUntil([&] { return eng.scenes.activeIndex() == 2; }, 1.0f));
    EXPECT_EQ(Events::RequestToast.count(), before);
    Events::RequestToast.Call("nobody home");  // must not reach a dead screen
}
