/*
 * Shows the chat and emoji packs for sale in a popup with two tabs and the player's balance. The
 * constructor builds the frame, the tabs and two empty lists once; each showing fills the lists
 * again and opens on the chat tab. While the shop is up, its coins notice takes the shared
 * GameManager dialog slot, and the former dialog returns there when hiding has finished.
 * Destroying the shop also clears the slot if the notice is still in it.
 */
#include "match/ChatShop.h"

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "match/AddChatBubbles.h"
#include "match/ChatLook.h"
#include "match/ChatShopController.h"
#include "match/EmojiShopController.h"
#include "table/GameManager.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

constexpr Vec2 kPanel{680, 1080};
constexpr Vec2 kList{640, 800};
constexpr float kNoticeSeconds = 2;

// "Not enough coins": shows itself for a moment whenever it is switched on.
class CoinsNotice : public Image {
public:
    CoinsNotice() : Image("NotEnoughCoins") {}
    void onEnable() override {
        // Without the cancel, an older timer could cut a new showing short: switched on at 0 s,
        // off, and on again at 1.5 s, the notice would vanish at 2 s after only half a second.
        if (hide_) hide_->cancel();
        // The callback uses this node, so the delay is tied to its life token.
        hide_ = Engine::get().scheduler.delay(kNoticeSeconds, [this] { setActive(false); }, true, lifeToken());
    }

private:
    DelayHandle hide_;
};

ScrollRect* packList(Node* panel, const char* name) {
    auto* view = panel->make<ScrollRect>(name);
    view->size = kList;
    // The list is 800 high, so it reaches from -318 to 482 in a panel that runs from -540 to 540.
    // Its top sits 8 below the tabs, which end at -326.
    view->position = {0, 82};
    view->picture = ui::roundedRect(kList.x, kList.y, 24, Paint(Color(236, 230, 216)));
    return view;
}

VerticalLayout* listColumn(ScrollRect* view) {
    auto* column = view->makeContent<VerticalLayout>("Items");
    column->padding = Padding(10, 10, 12, 12);
    column->spacing = 12;
    column->childAlignment = ChildAlignment::UpperCenter;
    // Lets the column grow with its items, so that a long list can scroll.
    column->fitHeight = true;
    return column;
}

}  // namespace

ChatShop::ChatShop() : BasePopup("ChatShop") {
    panel = CommonPopups::Frame(this, "CHAT SHOP", kPanel);
    panel->position = {0, 20};
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 44, -kPanel.y / 2 + 10},
                                    78, Theme::kRed);
    close->addListener([this] { OnClose(); });

    // The balance.
    auto* bar = panel->make<Image>("Balance", ui::pill(260, 60, Paint(Theme::kPanelDark)), Vec2{260, 60});
    bar->position = {0, -kPanel.y / 2 + 96};
    auto* coin = bar->make<Image>("Coin", Art::CoinIcon(), Vec2{50, 50});
    coin->preserveAspect = true;
    coin->position = {-98, 0};
    coinsText = Theme::label(bar, "Coins", "0", 32, {22, 0}, Theme::kText, true, {190, 50});
    coinsText->bestFit = true;

    // This comes to -364. The tabs are 290 wide and centred 156 to either side, which leaves 22
    // between them.
    const float tabsY = -kPanel.y / 2 + 176;
    chatsTab = Theme::button(panel, "ChatsTab", "CHAT PACKS", {-156, tabsY}, {290, 76}, Theme::kOrange);
    chatsTab->addListener([this] { ShowTab(false); });
    emojisTab = Theme::button(panel, "EmojisTab", "EMOJI PACKS", {156, tabsY}, {290, 76}, Theme::kGrey);
    emojisTab->addListener([this] { ShowTab(true); });

    chatsList = packList(panel, "ChatPacks");
    emojisList = packList(panel, "EmojiPacks");

    // Made after both lists, so that it is drawn over them.
    auto* n = panel->make<CoinsNotice>();
    n->picture = Theme::buttonFace({460, 96}, Theme::kRed, 30);
    n->size = {460, 96};
    n->position = {0, 40};
    auto* t = Theme::label(n, "Text", "Not enough coins!", 36, {0, -4}, Theme::kText, true, {420, 70});
    t->bestFit = true;
    n->setActive(false);
    notice = n;
}

void ChatShop::Subscribe() { Events::RequestChatShop += Handler(this, &ChatShop::OnRequestChatShop); }
void ChatShop::Unsubscribe() { Events::RequestChatShop -= Handler(this, &ChatShop::OnRequestChatShop); }

void ChatShop::OnRequestChatShop() {
    AnimateShow();
    // The shop can be opened while another popup is up, so it moves to the front.
    SetAsLastSibling();
}

void ChatShop::OnStartShowing() {
    Fill();
    ShowTab(false);
    notice->setActive(false);
    // The old dialog must be saved before the slot is overwritten, or the notice would be
    // remembered as its own predecessor.
    previousDialog_ = GameManager::Instance()->dialog;
    GameManager::Instance()->dialog = notice;
}

void ChatShop::OnFinishHiding() {
    // The slot is handed back only while it still holds the notice; a dialog that something else
    // put there meanwhile stays.
    if (GameManager::Instance()->dialog == notice) GameManager::Instance()->dialog = previousDialog_;
    previousDialog_ = nullptr;
}

void ChatShop::onDestroy() {
    // The notice goes with the shop: the game state must not keep it.
    if (GameManager::Instance()->dialog == notice) GameManager::Instance()->dialog = nullptr;
    BasePopup::onDestroy();
}

void ChatShop::Fill() {
    VerticalLayout* chats = listColumn(chatsList);
    if (chatItems) chatItems->destroy();
    // The filler makes its items in start, so parentNode has to be set before that runs; unset,
    // the items would go under the filler itself instead of into the column.
    chatItems = chatsList->make<AddChatBubbles>();
    chatItems->parentNode = chats;
    // Drops the pointers from the previous filling, so the vector holds just the items made below.
    emojiItems.clear();
    VerticalLayout* emojis = listColumn(emojisList);
    const auto sprites = ChatLook::EmojiPictures();
    // The price table decides how many packs are listed, and its index is the pack number given to
    // fillData.
    for (size_t i = 0; i < Config::emojisPrices.size(); ++i) {
        auto* item = emojis->make<EmojiShopController>();
        item->name = "EmojiPack" + std::to_string(i);
        item->emojiSprites = sprites;
        item->emojiPerPack = 2;
        item->packsCount = 6;
        // The pictures and counts are set before fillData, so that they are in place when it runs.
        item->fillData(int(i));
        emojiItems.push_back(item);
    }
    // Both lists go back to their start, wherever they were left last time.
    chatsList->setScrollOffset({0, 0});
    emojisList->setScrollOffset({0, 0});
}

// Checks the balance on each update, so a purchase shows without an event; the label is written
// only when its text differs.
void ChatShop::update() {
    const std::string coins = Format::Amount(Profile().Coins());
    if (coinsText->text != coins) coinsText->text = coins;
}

// Exactly one list is active after this call, and the orange tab is the one that belongs to it.
void ChatShop::ShowTab(bool emojis) {
    chatsList->setActive(!emojis);
    emojisList->setActive(emojis);
    chatsTab->picture = Theme::buttonFace(chatsTab->size, emojis ? Theme::kGrey : Theme::kOrange);
    emojisTab->picture = Theme::buttonFace(emojisTab->size, emojis ? Theme::kOrange : Theme::kGrey);
}

// Only starts the hiding; the dialog slot is given back later, in OnFinishHiding.
void ChatShop::OnClose() { AnimateHide(); }
