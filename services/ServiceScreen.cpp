#include "services/ServiceScreen.h"

#include "engine/Audio.h"
#include "ui/Theme.h"

ServiceScreen::ServiceScreen(const std::string& name, const std::string& title, engine::Vec2 panelSize)
    : BasePopup(name) {
    size = {720, 1280};
    position = {360, 640};
    m_AudioClipOut = engine::clip("popup");

    auto* bg = Theme::background(this);
    bg->position = {-360, -640};
    bg->raycastTarget = true;  // the scene below takes no taps

    panel = Theme::popupPanel(this, title, panelSize);
    panel->position = {0, 30};
    target = panel;

    closeButton = Theme::iconButton(panel, "Close", Theme::Glyph::Close,
                                    {panelSize.x / 2 - 44, -panelSize.y / 2 + 12}, 80, Theme::kRed);
    closeButton->addListener([this] { Close(); });
}

void ServiceScreen::Close() {
    if (!hidePending) AnimateHide();
}

void ServiceScreen::update() {
    if (engine::Engine::get().input.backPressed() && !hidePending) Close();
}

void ServiceScreen::OnFinishHiding() { destroy(); }
