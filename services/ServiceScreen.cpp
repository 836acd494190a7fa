/*
 * Builds the common frame of a full-screen list and controls how it closes. The close button and
 * the back key both lead to Close(), which starts the hide animation, and OnFinishHiding() then
 * destroys the screen, so reopening builds a new one. Derived screens add their rows through
 * makeList().
 */
#include "services/ServiceScreen.h"

#include "engine/Audio.h"
#include "engine/UiShapes.h"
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

    // Placed from the panel's centre with y growing downward: a 640 x 1000 panel puts it at {276,
    // -488}, the top right corner.
    closeButton = Theme::iconButton(panel, "Close", Theme::Glyph::Close,
                                    {panelSize.x / 2 - 44, -panelSize.y / 2 + 12}, 80, Theme::kRed);
    closeButton->addListener([this] { Close(); });
}

void ServiceScreen::Close() {
    // A second tap or back key during the hide must not start it again.
    if (!hidePending) AnimateHide();
}

void ServiceScreen::OnBackKey() { Close(); }

void ServiceScreen::OnFinishHiding() { destroy(); }

engine::VerticalLayout* ServiceScreen::makeList(engine::Vec2 listSize, float spacing) {
    list = panel->make<engine::ScrollRect>("List");
    list->size = listSize;
    list->position = {0, -10};
    list->picture = engine::ui::roundedRect(listSize.x, listSize.y, 24, engine::Paint(engine::Color(236, 230, 216)));
    auto* column = list->makeContent<engine::VerticalLayout>("Content");
    column->padding = engine::Padding(12);
    column->spacing = spacing;
    column->childAlignment = engine::ChildAlignment::UpperCenter;
    column->fitHeight = true;
    return column;
}
