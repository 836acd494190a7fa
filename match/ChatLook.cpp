/*
 * Builds the list views, buttons and shop frames of the chat screens, and switches a speech bubble
 * between text and picture. The builders keep no state of their own: each hangs its nodes under
 * the given parent and returns the part the caller goes on with. For the two lists that is the
 * inner layout, not the scroll view, so buttons are added to the returned node. Buttons and list
 * paddings share kLineCell and kEmojiCell, so changing a constant moves both together.
 */
#include "match/ChatLook.h"

#include "art/Art.h"
#include "economy/StaticDataController.h"
#include "engine/Text.h"
#include "engine/UiShapes.h"
#include "match/MessageBubbleAnimation.h"
#include "ui/Theme.h"

using namespace engine;

namespace ChatLook {

namespace {
const Color kListBack(236, 230, 216);
}

GridLayout* LineGrid(Node* parent, Vec2 size, Vec2 pos) {
    auto* view = parent->make<ScrollRect>("LineList");
    view->size = size;
    view->position = pos;
    view->picture = ui::roundedRect(size.x, size.y, 22, Paint(kListBack));
    auto* grid = view->makeContent<GridLayout>("Lines");
    grid->cellSize = kLineCell;
    grid->spacing = {10, 10};
    // The left padding centres the two columns: 300 + 10 + 300 is 610 wide, half of it 305. A view
    // 640 wide gets 320 - 300 - 5 = 15 on the left. Below 610 the padding turns negative.
    grid->padding = Padding(size.x / 2 - kLineCell.x - 5, 0, 12, 12);
    grid->constraint = GridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    // The content grows with its rows, which is what gives the view something to scroll.
    grid->fitHeight = true;
    return grid;
}

HorizontalLayout* EmojiStrip(Node* parent, Vec2 size, Vec2 pos) {
    auto* view = parent->make<ScrollRect>("EmojiList");
    view->size = size;
    view->position = pos;
    view->horizontal = true;
    view->vertical = false;
    view->picture = ui::roundedRect(size.x, size.y, 22, Paint(kListBack));
    auto* row = view->makeContent<HorizontalLayout>("Emojis");
    // The top padding centres the buttons in the strip's height: a strip 124 high leaves (124 -
    // 104) / 2 = 10 above them.
    row->padding = Padding(10, 10, (size.y - kEmojiCell) / 2, 0);
    row->spacing = 8;
    row->fitWidth = true;
    return row;
}

Button* LineButton(Node* parent, const std::string& line, std::function<void()> onTap) {
    // The number is the count of children already in the parent, so the first button in an empty
    // grid is Line0.
    auto* b = parent->make<Button>("Line" + std::to_string(parent->childCount()));
    b->size = kLineCell;
    b->picture = ui::pill(kLineCell.x, kLineCell.y, Paint::linear({0, 0}, Color(255, 255, 255), {0, kLineCell.y},
                                                                  Color(226, 232, 246)),
                          2, Color(120, 140, 200));
    b->raycastTarget = true;
    b->label = b->make<Text>("Label", line, 26, Theme::kTextDark);
    b->label->bold = true;
    b->label->size = {kLineCell.x - 28, kLineCell.y - 8};
    // A long line shrinks from 26 down to 14 to fit the 272 x 64 left inside the cell.
    b->label->bestFit = true;
    b->label->minFontSize = 14;
    b->addListener(std::move(onTap));
    return b;
}

Button* EmojiButton(Node* parent, const PicturePtr& emoji, std::function<void()> onTap) {
    auto* b = parent->make<Button>("Emoji" + std::to_string(parent->childCount()));
    b->size = {kEmojiCell, kEmojiCell};
    b->picture = ui::circle(kEmojiCell, Paint::radial({kEmojiCell * 0.4f, kEmojiCell * 0.35f}, kEmojiCell * 0.6f,
                                                      Color(255, 255, 255), Color(214, 222, 240)),
                            2, Color(120, 140, 200));
    b->raycastTarget = true;
    auto* pic = b->make<Image>("Picture", emoji, Vec2{kEmojiCell - 22, kEmojiCell - 22});
    pic->preserveAspect = true;
    b->addListener(std::move(onTap));
    return b;
}

void ShowLine(Node* bubble, Node* text, Node* image, const std::string& line) {
    if (!bubble) return;
    if (image) image->setActive(false);
    // The cast gives null for a missing node as well as for one that is not a Text; the bubble
    // then still plays, without a new line. Switching the text on undoes an earlier ShowEmoji.
    if (auto* t = dynamic_cast<Text*>(text)) {
        t->text = line;
        t->setActive(true);
    }
    MessageBubbleAnimation::Play(bubble);
}

void ShowEmoji(Node* bubble, Node* text, Node* image, const PicturePtr& emoji) {
    if (!bubble) return;
    if (text) text->setActive(false);
    if (auto* i = dynamic_cast<Image*>(image)) {
        i->picture = emoji;
        i->preserveAspect = true;
        i->setActive(true);
    }
    // Played last, when the bubble already holds its new content.
    MessageBubbleAnimation::Play(bubble);
}

// Everything is placed from the item's size, so the caller must set that size first. The texts
// come back empty for the caller to fill.
ShopItemParts ShopItemFrame(Node* item) {
    const Vec2 sz = item->size;
    auto* card = item->make<Image>("Card", Theme::panelFace(sz, Color(255, 252, 244), 24, Color(214, 196, 160), 3), sz);
    card->raycastTarget = false;
    ShopItemParts parts;
    // Positions are centres: 24 plus half the label's width of 400 puts its left edge 24 inside
    // the card.
    parts.name = Theme::leftLabel(item, "Name", "", 32, {-sz.x / 2 + 24 + 200, -sz.y / 2 + 34}, {400, 44},
                                  Theme::kTextDark, true);
    auto* coin = item->make<Image>("Coin", Art::CoinIcon(), Vec2{44, 44});
    coin->preserveAspect = true;
    // The bottom row is measured from the right edge: the coin covers 352 to 308, the price 304 to
    // 164 and the button 161 to 11, so widening one part means moving its neighbours.
    coin->position = {sz.x / 2 - 330, sz.y / 2 - 50};
    parts.price = Theme::leftLabel(item, "Price", "", 32, {sz.x / 2 - 234, sz.y / 2 - 50}, {140, 44}, Theme::kTextDark,
                                   true);
    parts.button = Theme::button(item, "BuyButton", "BUY", {sz.x / 2 - 86, sz.y / 2 - 52}, {150, 66}, Theme::kGreen);
    parts.buttonText = parts.button->label;
    return parts;
}

std::vector<PicturePtr> EmojiPictures() {
    std::vector<PicturePtr> out;
    // One entry per configured emoji, so an index here is also the index in the catalogue.
    for (const PictureRef& r : StaticDataController::Instance()->mConfig.emojis) out.push_back(r.get());
    return out;
}

}  // namespace ChatLook
