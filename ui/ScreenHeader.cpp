/*
 * Builds the top bar of a 720 wide page. The bar is made first so that the back button, title and
 * wallet, added to the same screen after it, lie over it. The bar takes touches itself, and the
 * balance starts at "0" until the caller sets it through `coins`.
 */
#include "ui/ScreenHeader.h"

#include "art/Art.h"
#include "engine/Image.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "ui/Theme.h"

using namespace engine;

namespace ScreenHeader {

Text* Create(Node* screen, const std::string& title, Button*& back, Text*& coins) {
    auto* bar = screen->make<Image>(
        "Header", ui::roundedRect(720, 140, 0, Paint::linear({0, 0}, Color(10, 14, 50, 230), {0, 140}, Color(10, 14, 50, 110))),
        Vec2{720, 140});
    bar->position = {360, 70};
    bar->raycastTarget = true;
    back = Theme::iconButton(screen, "BackButton", Theme::Glyph::Back, {66, 70}, 88, Theme::kOrange);
    auto* t = Theme::label(screen, "Title", title, 46, {360, 70}, Theme::kText, true, {380, 70});
    t->bestFit = true;

    auto* wallet = screen->make<Image>("Coins", ui::pill(176, 56, Color(10, 14, 50, 220), 2, Color(255, 214, 90, 200)),
                                       Vec2{176, 56});
    // Centred at 616 and 176 wide, the pill ends at 704, 16 short of the right edge.
    wallet->position = {616, 70};
    auto* icon = wallet->make<Image>("Icon", Art::CoinIcon(), Vec2{52, 52});
    icon->position = {-64, 0};
    coins = Theme::label(wallet, "Amount", "0", 28, {18, 0}, Theme::kText, true, {120, 40});
    coins->bestFit = true;
    return t;
}

}  // namespace ScreenHeader
