#include "app/QuitGame.h"

#include "app/MainMenu.h"
#include "engine/Engine.h"
#include "framework/CanvasElement.h"
#include "framework/Events.h"
#include "services/HouseAd.h"
#include "ui/ToastMessage.h"

namespace {

// Later nodes draw above earlier ones and children above their parent, so
// the last open screen of a walk in tree order is the topmost one. An advert
// on screen counts as one.
void FindTop(engine::Node* n, engine::Node* home, engine::Node*& top) {
    if (!n->activeSelf() || n->isDestroyed() || n == home) return;
    if (auto* screen = dynamic_cast<CanvasElement*>(n);
        screen && !screen->hidePending && !dynamic_cast<ToastMessage*>(screen))
        top = screen;
    if (auto* ad = dynamic_cast<HouseAd*>(n); ad && !ad->isClosed()) top = ad;
    for (auto& child : n->children()) FindTop(child.get(), home, top);
}

engine::Node* TopLayer(engine::Node* root) {
    engine::Node* top = nullptr;
    if (root) FindTop(root, MainMenu::instance, top);
    return top;
}

}  // namespace

CanvasElement* QuitGame::TopScreen(engine::Node* root) { return dynamic_cast<CanvasElement*>(TopLayer(root)); }

void QuitGame::update() {
    auto& engine = engine::Engine::get();
    if (!engine.input.backPressed()) return;
    if (engine::Node* top = TopLayer(engine.root())) {
        // An advert keeps the press: it is left with its own close button.
        if (auto* screen = dynamic_cast<CanvasElement*>(top)) screen->OnBackKey();
        return;
    }
    if (whenNothingIsOpen) {
        whenNothingIsOpen();
        return;
    }
    MainMenu* menu = MainMenu::instance;
    if (menu && menu->activeInHierarchy() && !menu->mBottomButtons.empty() && menu->mBottomButtons[0] &&
        !menu->mBottomButtons[0]->isOn() && menu->mBottomButtons[0]->activeInHierarchy()) {
        menu->mBottomButtons[0]->setIsOn(true);
        return;
    }
    Events::RequestExitGame.Call();
}
