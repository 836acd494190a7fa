#pragma once
#include <vector>

#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Layout.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "framework/BasePopup.h"

class ChatWindowController;

// The chat popup of the table and the results window (Events::RequestChatPopup,
// a second press closes it). Its quick-chat page offers the canned lines and
// every emoji; its "My packs" page is a chat window with the lines and
// emojis of the packs the player owns. Whatever is chosen appears in the
// local player's bubble. Nothing is sent anywhere: there is nobody to send
// it to.
class ChatController : public BasePopup {
public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kSlideOffset = 2000;

    ChatController();

    engine::InputField* ChatInputField = nullptr;  // emptied on every opening; typed text goes nowhere
    engine::Text* ChatDisplayOutput = nullptr;
    engine::GridLayout* gridView = nullptr;              // chat-line buttons
    engine::HorizontalLayout* horizontalEmojiView = nullptr;  // emoji buttons
    engine::Node* myChatBubble = nullptr;      // the local player's bubble, given when opened
    engine::Node* myChatBubbleText = nullptr;
    engine::Node* myChatBubbleImage = nullptr;
    engine::ClipPtr messageClip;
    std::vector<engine::Button*> mTextChat;
    std::vector<engine::Button*> mEmojiChat;

    // The pages and the window of owned packs (made anew on every opening,
    // so a pack bought meanwhile is there).
    engine::Node* quickPage = nullptr;
    engine::Node* packsPage = nullptr;
    ChatWindowController* chatWindow = nullptr;
    engine::Button* quickTab = nullptr;
    engine::Button* packsTab = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestChatPopup(engine::Node* const& bubble, engine::Node* const& text, engine::Node* const& image);

    void AnimateShow() override;
    void AnimateHide() override;
    void OnStartShowing() override;
    void OnStartHiding() override;
    void OnFinishHiding() override;
    void onDestroy() override;
    void update() override;

    void OnChatLine(size_t index);
    void OnEmoji(size_t index);
    void ShowPage(bool packs);
    void OnOpenShop();

    // Open and not on its way out.
    bool isOpen() const { return open_; }

private:
    bool open_ = false;
    engine::TweenPtr slide_;
    void Build();
    void MakeChatWindow();
};
