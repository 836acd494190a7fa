#include "ui/CommonPopups.h"

#include <vector>

#include "framework/BasePopup.h"
#include "framework/CanvasManager.h"
#include "services/RewardedPanel.h"
#include "table/LeaveRoomPopup.h"
#include "ui/AlertPopup.h"
#include "ui/ErrorPopup.h"
#include "ui/ExitPopup.h"
#include "ui/NetworkErrorPopup.h"
#include "ui/PopupConfirm.h"
#include "ui/Theme.h"
#include "ui/ToastMessage.h"

CommonPopups CommonPopups::AddTo(engine::Node* sceneRoot) {
    CommonPopups p;
    if (!sceneRoot) return p;
    engine::Node* parent = sceneRoot;
    std::vector<CanvasManager*> managers;
    sceneRoot->collect(managers);
    if (!managers.empty()) parent = managers.front();

    p.confirm = parent->make<PopupConfirm>();
    p.alert = parent->make<AlertPopup>();
    p.error = parent->make<ErrorPopup>();
    p.leaveRoom = parent->make<LeaveRoomPopup>();
    p.rewarded = parent->make<RewardedPanel>();
    p.exit = parent->make<ExitPopup>();
    p.networkError = parent->make<NetworkErrorPopup>();
    p.toast = parent->make<ToastMessage>();
    return p;
}

engine::Image* CommonPopups::Frame(BasePopup* popup, const std::string& title, engine::Vec2 size) {
    popup->position = {360, 640};
    popup->size = {720, 1280};
    Theme::dimmer(popup);
    auto* panel = Theme::popupPanel(popup, title, size);
    popup->target = panel;
    popup->m_AudioClipOut = engine::clip("popup");
    return panel;
}

engine::Text* CommonPopups::Message(engine::Node* panel, const std::string& text, float y, engine::Vec2 size) {
    auto* t = panel->make<engine::Text>("Message", text, 36, Theme::kTextDark);
    t->wrap = true;
    t->bestFit = true;
    t->minFontSize = 22;
    t->size = size;
    t->position = {0, y};
    return t;
}
