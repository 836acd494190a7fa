/*
 * Dresses a button as a collection card and returns its lock and selector nodes through the
 * reference parameters. Neither node is hidden here, so the caller must set both to the card's
 * state afterwards.
 */
#include "social/CollectionCard.h"

#include "engine/UiShapes.h"
#include "ui/Theme.h"

using namespace engine;

namespace CollectionCard {

void Build(Button* card, Node*& lockObj, Node*& selectorObj) {
    card->size = kSize;
    card->picture = ui::roundedRect(kSize.x, kSize.y, 20, Paint::linear({0, 0}, Color(70, 90, 180), {0, kSize.y}, Color(40, 50, 120)),
                                    3, Color(255, 255, 255, 90));
    card->raycastTarget = true;
    // The fill is fully transparent, so the picture below stays visible inside the gold outline.
    auto* selector = card->make<Image>("Selector", ui::roundedRect(kSize.x, kSize.y, 20, Paint(Color(0, 0, 0, 0)), 6, Theme::kGold),
                                       kSize);
    auto* tick = selector->make<Image>("Tick", ui::circle(40, Paint(Theme::kGreen), 3, Color(255, 255, 255)), Vec2{40, 40});
    // With the 136 tile this is {48, -48}, which sets the 40-wide tick flush with the top right
    // corner.
    tick->position = {kSize.x / 2 - 20, -kSize.y / 2 + 20};
    tick->make<Image>("Mark", Theme::glyph(Theme::Glyph::Check, 26), Vec2{26, 26});
    selectorObj = selector;
    auto* lock = card->make<Image>("Lock", ui::roundedRect(kSize.x, kSize.y, 20, Paint(Color(10, 12, 30, 140))), kSize);
    auto* badge = lock->make<Image>("Badge", ui::circle(48, Paint(Color(60, 60, 80)), 3, Theme::kGold), Vec2{48, 48});
    badge->position = {kSize.x / 2 - 26, kSize.y / 2 - 26};
    // A padlock: shackle and body.
    auto* shackle = badge->make<Image>("Shackle", ui::roundedRect(20, 20, 10, Paint(Color(0, 0, 0, 0)), 4, Theme::kGold), Vec2{20, 20});
    shackle->position = {0, -7};
    // Made after the shackle, so it covers the lower end of the ring and leaves an arch showing.
    auto* body = badge->make<Image>("Body", ui::roundedRect(26, 18, 4, Paint(Theme::kGold)), Vec2{26, 18});
    body->position = {0, 5};
    lockObj = lock;
}

}  // namespace CollectionCard
