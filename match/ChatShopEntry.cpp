/*
 * Builds the banner on the shop page and lets the scheduler move it into the shop's list
 * afterwards. A press raises Events::RequestChatShop, so the banner holds no pointer to the shop
 * it opens.
 */
#include "match/ChatShopEntry.h"

#include "economy/Art.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/Events.h"
#include "ui/Theme.h"

using namespace engine;

Button* ChatShopEntry::AddTo(Node* canvas) {
    Node* page = canvas ? canvas->find(kShopPage) : nullptr;
    if (!page) return nullptr;
    const Vec2 size{660, 124};
    auto* b = page->make<Button>("ChatShopEntry");
    b->size = size;
    b->position = {360, 1000};
    // It goes in as the last section of the shop's list (built after this
    // entry), so that it scrolls with the packs instead of lying under them.
    std::weak_ptr<void> alive = b->lifeToken();
    // Looks the list up only when the delayed call runs, as it does not exist yet here. If it is
    // not found, the banner stays on the page at the position set above.
    Engine::get().scheduler.delay(0, [page, b, alive] {
        if (alive.expired()) return;
        if (Node* sections = page->find("ShopController/List/Sections")) b->setParent(sections);
    }, true);
    b->picture = Theme::buttonFace(size, Theme::kPurple, 30);
    b->raycastTarget = true;
    auto* bubble = b->make<Image>("Icon", Theme::glyph(Theme::Glyph::Chat, 96), Vec2{96, 96});
    // Measured from the left edge at -330: the chat glyph is centred at -260 and the emoji at
    // -200, overlapping by 20.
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
