/*
 * Lets the player pick a canned line or an emoji and shows it in the speech bubble handed over
 * with the opening request. The popup is built once, but its window of owned packs is made anew on
 * each opening and gets the current bubble nodes. The open_ flag steers the flow: it turns true
 * when showing begins and false as soon as hiding begins, so a popup still sliding out already
 * counts as closed. The slide moves only the panel, and both directions share one tween handle.
 */
#include "match/ChatController.h"

#include "economy/Config.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "match/ChatLook.h"
#include "match/ChatWindowController.h"
#include "ui/SoundsController.h"
#include "ui/UIAudioSource.h"
#include "ui/Theme.h"

using namespace engine;

namespace {
constexpr Vec2 kPanel{680, 900};
constexpr Vec2 kPanelAt{0, 40};
// The packs page and its chat window use this size too, so both pages fill the same area.
constexpr Vec2 kLists{620, 700};  // both pages: emoji strip on top, lines below
}  // namespace

// The base popup's show and hide times equal the slide's, so that hiding is not finished before
// the panel has left.
ChatController::ChatController() : BasePopup("ChatController") {
    showTime = kSlideSeconds;
    hideTime = kSlideSeconds;
    messageClip = clip("message");
    Build();
}

void ChatController::Build() {
    position = {360, 640};
    size = {720, 1280};
    auto* dim = Theme::dimmer(this, 120);
    // An invisible button over the whole dimmer closes the popup on a tap outside. The panel is
    // made after it and so lies in front and keeps its own taps.
    auto* dimTap = dim->make<Button>("Close");
    dimTap->size = dim->size;
    dimTap->color = Color(0, 0, 0, 0);
    dimTap->raycastTarget = true;
    dimTap->addListener([this] { AnimateHide(); });

    auto* panel = Theme::popupPanel(this, "CHAT", kPanel);
    panel->position = kPanelAt;
    // Only the panel slides; the dimmer stays in place.
    target = panel;
    m_AudioClipOut = clip("popup");
    // Positions count from the panel's centre with y growing downwards, so this is the top right
    // corner: x 340 - 44 = 296, y -450 + 10 = -440.
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 44, -kPanel.y / 2 + 10},
                                    78, Theme::kRed);
    close->addListener([this] { AnimateHide(); });

    // Tabs: everything, or the packs the player owns; and the way to buy more.
    const float tabsY = -kPanel.y / 2 + 112;
    quickTab = Theme::button(panel, "QuickTab", "QUICK CHAT", {-200, tabsY}, {230, 76}, Theme::kOrange);
    quickTab->addListener([this] { ShowPage(false); });
    packsTab = Theme::button(panel, "PacksTab", "MY PACKS", {40, tabsY}, {230, 76}, Theme::kGrey);
    packsTab->addListener([this] { ShowPage(true); });
    auto* shop = Theme::button(panel, "ShopButton", "SHOP", {236, tabsY}, {140, 76}, Theme::kGreen);
    shop->addListener([this] { OnOpenShop(); });

    // The free-text field of a chat that reaches nobody: kept, emptied, never shown.
    ChatInputField = InputField::create(panel, "ChatInputField", {560, 70}, "");
    ChatInputField->setActive(false);
    ChatDisplayOutput = panel->make<Text>("ChatDisplayOutput", "", 24, Theme::kTextDark);
    ChatDisplayOutput->setActive(false);

    quickPage = panel->make<Node>("Quick");
    quickPage->size = kLists;
    quickPage->position = {0, 70};
    // The page is 700 high, so the strip covers y -350 to -226 and the 560 high grid covers -210
    // to 350, with a gap of 16 between them.
    horizontalEmojiView = ChatLook::EmojiStrip(quickPage, {kLists.x, 124}, {0, -kLists.y / 2 + 62});
    gridView = ChatLook::LineGrid(quickPage, {kLists.x, kLists.y - 140}, {0, 70});

    // One button per canned line and one per emoji of the catalogue, owned or not.
    for (size_t i = 0; i < Config::chatMessages.size(); ++i) {
        // The button remembers the index, not the text, so this order must stay that of
        // Config::chatMessages.
        auto* b = ChatLook::LineButton(gridView, Config::chatMessages[i], [this, i] { OnChatLine(i); });
        b->scale = {1, 1};
        mTextChat.push_back(b);
    }
    const auto emojis = ChatLook::EmojiPictures();
    for (size_t i = 0; i < emojis.size(); ++i) {
        auto* b = ChatLook::EmojiButton(horizontalEmojiView, emojis[i], [this, i] { OnEmoji(i); });
        b->scale = {1, 1};
        mEmojiChat.push_back(b);
    }

    packsPage = panel->make<Node>("Packs");
    packsPage->size = kLists;
    packsPage->position = {0, 70};
    packsPage->setActive(false);
}

void ChatController::Subscribe() { Events::RequestChatPopup += Handler(this, &ChatController::OnRequestChatPopup); }
void ChatController::Unsubscribe() { Events::RequestChatPopup -= Handler(this, &ChatController::OnRequestChatPopup); }

// The nodes are stored before the popup opens, because MakeChatWindow copies them during the
// opening. A request during the slide out finds open_ false and opens the popup again.
void ChatController::OnRequestChatPopup(Node* const& bubble, Node* const& text, Node* const& image) {
    myChatBubble = bubble;
    myChatBubbleText = text;
    myChatBubbleImage = image;
    if (open_ && activeInHierarchy())
        AnimateHide();
    else
        AnimateShow();
}

// Slides in from above and out below; the base popup's pop-in is not used.
void ChatController::AnimateShow() {
    open_ = true;
    Show();
    SetAsLastSibling();
    if (UIAudioSource* ui = UIAudioSource::m_Instance) ui->PlayAudio(m_AudioClipOut);
}

void ChatController::AnimateHide() {
    // OnStartHiding clears open_, so further taps on the dimmer, the close button or a line during
    // the slide out do not hide it twice.
    if (!open_) return;
    Hide();
}

void ChatController::OnStartShowing() {
    if (ChatInputField) ChatInputField->setText("");
    // Made here and not in Build, so that it gets the bubble of this request.
    MakeChatWindow();
    ShowPage(false);
    // An earlier slide may still be running and would fight over the position. The panel then
    // starts at y 40 - 2000 = -1960 and moves down to 40.
    if (slide_) slide_->kill();
    target->position = kPanelAt - Vec2(0, kSlideOffset);
    slide_ = tween::move(target, kPanelAt, kSlideSeconds, Ease::OutCubic);
    if (slide_) slide_->setRealtime();
}

void ChatController::OnStartHiding() {
    open_ = false;
    if (slide_) slide_->kill();
    // Starts from wherever the panel is, even halfway in, and leaves downwards to y 40 + 2000 =
    // 2040.
    slide_ = tween::move(target, kPanelAt + Vec2(0, kSlideOffset), kSlideSeconds, Ease::InCubic);
    if (slide_) slide_->setRealtime();
}

void ChatController::OnFinishHiding() {
    if (slide_) slide_->kill();
    // Puts the panel back at its resting place, whatever point the slide had reached.
    target->position = kPanelAt;
}

void ChatController::update() {
    if (open_ && Engine::get().input.backPressed()) AnimateHide();
}

void ChatController::MakeChatWindow() {
    // The old window keeps the nodes of the previous opening, so it is replaced, not updated.
    if (chatWindow) chatWindow->destroy();
    chatWindow = ChatWindowController::Create(packsPage, kLists);
    chatWindow->myChatBubble = myChatBubble;
    chatWindow->myChatBubbleText = myChatBubbleText;
    chatWindow->myChatBubbleImage = myChatBubbleImage;
    chatWindow->chatWindow = this;
    chatWindow->closeWindow = [this] { AnimateHide(); };
}

void ChatController::ShowPage(bool packs) {
    quickPage->setActive(!packs);
    packsPage->setActive(packs);
    quickTab->picture = Theme::buttonFace(quickTab->size, packs ? Theme::kGrey : Theme::kOrange);
    packsTab->picture = Theme::buttonFace(packsTab->size, packs ? Theme::kOrange : Theme::kGrey);
}

void ChatController::OnChatLine(size_t index) {
    if (index >= Config::chatMessages.size()) return;
    ChatLook::ShowLine(myChatBubble, myChatBubbleText, myChatBubbleImage, Config::chatMessages[index]);
    if (SoundsController* s = SoundsController::Instance()) s->PlayOneShot(messageClip);
    AnimateHide();
}

void ChatController::OnEmoji(size_t index) {
    // The pictures are read again, so the index is checked against the catalogue as it is now, not
    // as it was when the buttons were made.
    const auto emojis = ChatLook::EmojiPictures();
    if (index >= emojis.size()) return;
    AnimateHide();
    ChatLook::ShowEmoji(myChatBubble, myChatBubbleText, myChatBubbleImage, emojis[index]);
}

void ChatController::OnOpenShop() {
    // Starts closing first, so the chat is on its way out when the shop is asked for.
    AnimateHide();
    Events::RequestChatShop.Call();
}

void ChatController::onDestroy() {
    // The buttons go with the popup; nothing may point at them afterwards.
    mTextChat.clear();
    mEmojiChat.clear();
    BasePopup::onDestroy();
}
