#pragma once
#include <functional>
#include <vector>

#include "engine/Button.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/Picture.h"
#include "engine/Text.h"

// A chat window that offers the canned lines and the first emoji pack, and
// besides them the lines and emojis of every pack the profile owns. It
// reads the owned packs once, when it starts.
class ChatWindowController : public engine::Node {
public:
    ChatWindowController() : engine::Node("ChatWindowController") {}

    engine::GridLayout* gridView = nullptr;
    engine::HorizontalLayout* horizontalEmojiView = nullptr;
    engine::Text* ChatButton = nullptr;  // the label of the button that opens the window, if any
    engine::Node* chatWindow = nullptr;  // hidden once something is said
    engine::Node* myChatBubble = nullptr;
    engine::Node* myChatBubbleText = nullptr;
    engine::Node* myChatBubbleImage = nullptr;
    std::vector<engine::PicturePtr> emojiSprites;
    int emojiPerPack = 2;
    int packsCount = 6;
    // Runs instead of hiding chatWindow when set (the popup slides out).
    std::function<void()> closeWindow;

    // The lists laid out in a `size` box.
    static ChatWindowController* Create(engine::Node* parent, engine::Vec2 size);

    void start() override;
    void OnChatLine(const std::string& line);
    void OnEmoji(size_t index);

    // What start() offered.
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<size_t>& emojis() const { return emojis_; }

private:
    std::vector<std::string> lines_;
    std::vector<size_t> emojis_;
    void close();
};
