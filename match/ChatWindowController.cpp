/*
 * Fills a window with the lines and emojis the player may send and shows the chosen one in the
 * bubble nodes set by its owner. Create lays out the two lists, start fills them, and a tap closes
 * the window before the bubble is shown.
 */
#include "match/ChatWindowController.h"

#include "economy/Config.h"
#include "economy/Profile.h"
#include "match/ChatLook.h"
#include "match/ChatPacks.h"

using namespace engine;

ChatWindowController* ChatWindowController::Create(Node* parent, Vec2 box) {
    auto* w = parent->make<ChatWindowController>();
    w->size = box;
    // The strip takes the top 124 and the grid the rest below a gap of 16: in a box 600 high they
    // span -300 to -176 and -160 to 300.
    w->horizontalEmojiView = ChatLook::EmojiStrip(w, {box.x, 124}, {0, -box.y / 2 + 62});
    w->gridView = ChatLook::LineGrid(w, {box.x, box.y - 140}, {0, 70});
    return w;
}

void ChatWindowController::start() {
    emojiSprites = ChatLook::EmojiPictures();
    emojiPerPack = 2;
    packsCount = 6;
    PlayerData& pd = Profile();

    for (const std::string& line : Config::chatMessages) {
        // The lambda keeps its own copy of the line, so the button does not depend on the table's
        // string.
        ChatLook::LineButton(gridView, line, [this, line] { OnChatLine(line); });
        lines_.push_back(line);
    }

    // Emoji pack 0 is free; pack p is the bought emoji pack p - 1.
    const std::set<int> emojiPacks = ChatPacks::Owned(pd.Emoji(), packsCount - 1, Config::EMOJI_KEY);
    for (int p = 0; p < packsCount; ++p) {
        if (p != 0 && !emojiPacks.count(p - 1)) continue;
        for (int k = 0; k < emojiPerPack; ++k) {
            // With two emojis to a pack, pack 3 offers pictures 6 and 7, and needs bought pack 2.
            const size_t index = size_t(p * emojiPerPack + k);
            if (index >= emojiSprites.size()) break;
            ChatLook::EmojiButton(horizontalEmojiView, emojiSprites[index], [this, index] { OnEmoji(index); });
            emojis_.push_back(index);
        }
    }

    const int chatPacks = int(Config::chatMessagesExtended.size());
    const std::set<int> owned = ChatPacks::Owned(pd.Chats(), chatPacks, Config::CHAT_KEY);
    // A std::set runs in ascending order, so bought packs follow the canned lines by pack index.
    for (int c : owned)
        for (const std::string& line : Config::chatMessagesExtended[size_t(c)]) {
            ChatLook::LineButton(gridView, line, [this, line] { OnChatLine(line); });
            lines_.push_back(line);
        }
}

void ChatWindowController::close() {
    if (closeWindow)
        closeWindow();
    else if (chatWindow)
        chatWindow->setActive(false);
    if (ChatButton) ChatButton->text = "CHAT";
}

void ChatWindowController::OnChatLine(const std::string& line) {
    close();
    ChatLook::ShowLine(myChatBubble, myChatBubbleText, myChatBubbleImage, line);
}

void ChatWindowController::OnEmoji(size_t index) {
    // Checked before closing, so an index without a picture leaves the window open.
    if (index >= emojiSprites.size()) return;
    close();
    ChatLook::ShowEmoji(myChatBubble, myChatBubbleText, myChatBubbleImage, emojiSprites[index]);
}
