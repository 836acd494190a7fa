#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Layout.h"
#include "engine/ScrollRect.h"

// The parts the chat screens share: chat-line and emoji buttons, the
// scrolling rows that hold them, and what saying something does to a seat's
// speech bubble.
namespace ChatLook {

inline constexpr engine::Vec2 kLineCell{300, 72};
inline constexpr float kEmojiCell = 104;

// A vertical list of chat-line buttons, two to a row; returns the grid.
engine::GridLayout* LineGrid(engine::Node* parent, engine::Vec2 size, engine::Vec2 pos);
// A horizontal strip of emoji buttons; returns the row.
engine::HorizontalLayout* EmojiStrip(engine::Node* parent, engine::Vec2 size, engine::Vec2 pos);

engine::Button* LineButton(engine::Node* parent, const std::string& line, std::function<void()> onTap);
engine::Button* EmojiButton(engine::Node* parent, const engine::PicturePtr& emoji, std::function<void()> onTap);

// The bubble says `line`: shown, its emoji part hidden, its text part
// showing the line, popping out of the speaker.
void ShowLine(engine::Node* bubble, engine::Node* text, engine::Node* image, const std::string& line);
// The bubble shows `emoji` and no text.
void ShowEmoji(engine::Node* bubble, engine::Node* text, engine::Node* image, const engine::PicturePtr& emoji);

// The frame of a shop item of `item`'s size: a card with the pack's name at
// the top and, along the bottom, the price with a coin and the buy button.
struct ShopItemParts {
    engine::Text* name = nullptr;
    engine::Text* price = nullptr;
    engine::Button* button = nullptr;
    engine::Text* buttonText = nullptr;
};
ShopItemParts ShopItemFrame(engine::Node* item);

// The catalogue's emoji pictures, in order.
std::vector<engine::PicturePtr> EmojiPictures();

}  // namespace ChatLook
