/*
 * Builds the parts popups share, with Theme supplying the looks. Frame adds the dimmer before the
 * panel, so the panel lies over it, and the returned panel is what Message takes as its parent.
 */
#include "ui/CommonPopups.h"

#include "framework/BasePopup.h"
#include "ui/Theme.h"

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
