/*
 * Builds the shop tab's chat section and its banner. The banner is a single button, so a tap on it
 * raises Events::RequestChatShop and this code needs no knowledge of the screen that answers.
 */
#include "economy/ChatShopEntry.h"

#include "art/Art.h"
#include "economy/ShopController.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/Events.h"
#include "ui/Theme.h"

using namespace engine;

// A null shop gives back null, so callers must check the result before using the banner.
Button* ChatShopEntry::AddToShop(ShopController* shop) {
    if (!shop) return nullptr;
    Node* section = shop->AddSection("ChatPacks", "CHAT & EMOJIS", kHeight);
    const Vec2 size{660, 124};
    auto* b = section->make<Button>("ChatShopEntry");
    b->size = size;
    // The vertical centre is 64 + 136 / 2 = 132, which leaves the first 64 units of the section
    // above the middle of the banner's own kHeight band.
    b->position = {section->size.x / 2, 64 + kHeight / 2};
    b->picture = Theme::buttonFace(size, Theme::kPurple, 30);
    b->raycastTarget = true;
    auto* bubble = b->make<Image>("Icon", Theme::glyph(Theme::Glyph::Chat, 96), Vec2{96, 96});
    bubble->position = {-size.x / 2 + 70, -6};
    auto* emoji = b->make<Image>("Emoji", Art::Emoji(1), Vec2{64, 64});
    emoji->preserveAspect = true;
    emoji->position = {-size.x / 2 + 130, 18};
    auto* title = Theme::leftLabel(b, "Title", "CHAT & EMOJI PACKS", 36, {40, -22}, {420, 46}, Theme::kText, true);
    title->outline = 2;
    title->outlineColor = Color(60, 20, 100, 220);
    Theme::leftLabel(b, "Hint", "New lines and emojis for the table", 24, {40, 22}, {420, 32}, Color(236, 226, 255),
                     false);
    b->addListener([] { Events::RequestChatShop.Call(); });
    return b;
}
