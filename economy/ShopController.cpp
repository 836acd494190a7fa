/*
 * Builds the shop page and turns a tap on a buy button into a purchase offer. AddTo makes the
 * controller, has it build its list and creates the wheel and free-rewards screens on the same
 * canvas. The buttons pass an index into the price tables to BuyCoins or BuyChest. These put the
 * writes in the offer's grant and the follow-up in its bought callback, then leave the question,
 * the balance checks and the payment to Purchase::Ask.
 */
#include "economy/ShopController.h"

#include <algorithm>
#include <memory>

#include "art/Art.h"
#include "economy/ChatShopEntry.h"
#include "economy/ChestSlot.h"
#include "economy/Config.h"
#include "economy/FortuneWheelManager.h"
#include "economy/FreeRewards.h"
#include "economy/OpenChest.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/Purchase.h"
#include "economy/StaticDataController.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/Text.h"
#include "engine/UiShapes.h"
#include "framework/Achievements.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "ui/Theme.h"

using namespace engine;

namespace {


constexpr float kWidth = 720;
constexpr float kTop = 142, kBottom = 1064;  // between the header and the banner slot
constexpr Vec2 kCard{214, 300};
// Short enough that both rows of coin packs show whole above the banner.
constexpr Vec2 kPack{214, 224};

// A pile of `n` coins, bigger packs taller.
PicturePtr coinPile(int n) {
    // Indexed by pile size, 1 to 5; entry 0 stays unused. Calls for the same size share one
    // picture.
    static PicturePtr cache[6];
    n = std::clamp(n, 1, 5);
    if (cache[n]) return cache[n];
    // Painted when first shown and let go once drawn.
    auto pic = Picture::later(160, 130, "coin-pile", [n](Picture& out) {
        Painter p(out);
        PicturePtr coin = Art::CoinIcon();
        const Vec2 spots[] = {{80, 70}, {48, 80}, {112, 80}, {64, 50}, {96, 50}};
        // Painted from the last spot to the first, so the middle coin at {80, 70} ends up on top.
        // Subtracting 40 centres each 80 by 80 coin on its spot.
        for (int i = n - 1; i >= 0; --i) p.blit(*coin, {spots[i].x - 40, spots[i].y - 40, 80, 80});
    });
    return cache[n] = pic;
}

// A buy button that reads its price in gems: the gem icon, then the price.
Button* priceButton(Node* parent, int gems, Vec2 pos, Vec2 size) {
    auto* b = Theme::button(parent, "Buy", Format::Amount(gems), pos, size, Theme::kGreen, 32);
    // The label is moved right and narrowed to leave the left side to the gem: on a button 186
    // wide it keeps 122, and the gem sits at x = -61.
    b->label->position = {18, -3};
    b->label->size = {size.x - 64, size.y - 10};
    auto* gem = b->make<Image>("Gem", Art::GemIcon(), Vec2{40, 40});
    gem->position = {-size.x / 2 + 32, -3};
    return b;
}

Text* sectionTitle(Node* section, const std::string& title) {
    auto* ribbon = section->make<Image>("Ribbon", Theme::buttonFace({360, 50}, Theme::kPurple, 24), Vec2{360, 50});
    ribbon->position = {kWidth / 2, 28};
    return Theme::label(ribbon, "Title", title, 30, {0, -2}, Theme::kText, true, {340, 44});
}

}  // namespace

ShopController::ShopController() : Base("ShopController") {}

ShopController* ShopController::AddTo(Node* canvas) {
    if (!canvas) return nullptr;
    Node* page = canvas->find("MainMenu/Pages/Shop");
    auto* shop = (page ? page : canvas)->make<ShopController>();
    shop->Build();
    FortuneWheelManager::Create(canvas);
    FreeRewards::Create(canvas);
    return shop;
}

void ShopController::onEnable() {
    if (mProfileHeader) mProfileHeader->setActive(true);
}

// ---------------------------------------------------------------- buying

void ShopController::BuyCoins(int index) {
    if (index < 0 || index >= int(coinPrice.size())) return;
    const int price = coinPrice[size_t(index)], coins = coinAmount[size_t(index)];
    // The currency is left at the offer's default, gems. Index 0 gives a price of 150 and the
    // question "Convert 150 gems to 20,000 coins?".
    Purchase::Offer o;
    o.price = price;
    o.question = "Convert " + Purchase::PriceText(Purchase::Currency::Gems, price) + " to " +
                 Purchase::PriceText(Purchase::Currency::Coins, coins) + "?";
    // Runs as part of the payment, so the coins are not added when the player declines.
    o.grant = [coins] { Profile().AddCoins(coins); };
    o.bought = [] { Achievements::Send(Achievements::Report::GemConversion); };
    o.fromShop = true;
    Purchase::Ask(std::move(o));
}

void ShopController::BuyChest(int index) {
    if (index < 0 || index >= int(chestPrice.size())) return;
    const int price = chestPrice[size_t(index)];
    if (price <= 0) return;  // kinds 0 to 2 are not sold
    const Config& cfg = StaticDataController::Instance()->mConfig;
    // Used when the config has no named chest of this kind; if several match, the last name wins.
    std::string name = "this chest";
    for (const Chest& c : cfg.mChests)
        if (c.mType == index && !c.mName.empty()) name = c.mName;
    // The chest is made as it is paid for (its id and the chest counter are
    // written in the same commit as the price).
    auto chest = std::make_shared<Chest>();
    Purchase::Offer o;
    o.price = price;
    o.question = "Buy " + name + " for " + Purchase::PriceText(Purchase::Currency::Gems, price) + "?";
    // Its hand is stored with the price: a kill right after still gives its cards.
    o.grant = [chest, index] {
        *chest = StaticDataController::Instance()->mConfig.CreateChest(index);
        chest->mState = 2;
        chest->mSlot = -1;  // opened at once, never put in a slot
        OpenChest::StoreHand(*chest);
    };
    o.bought = [chest] { Events::RequestOpenChest.Call(*chest); };
    o.ready = [index] { return ChestOpensNow(index); };
    o.fromShop = true;
    Purchase::Ask(std::move(o));
}

bool ShopController::ChestOpensNow(int kind) {
    // Gems are only taken for a chest that opens now.
    Chest probe;
    // A throwaway chest carrying only the kind, since the real one is not made until payment.
    probe.mType = kind;
    if (OpenChest::CanOpen(probe)) return true;
    Log::warning("Shop: a chest cannot be opened right now; no gems were taken");
    return false;
}

// ---------------------------------------------------------------- layout

Node* ShopController::AddSection(const std::string& name, const std::string& title, float height) {
    // mSections must exist already. A title adds a band of 64 above the content: the chests
    // section is 64 + 300 = 364 high, and its cards add the same 64 to their own positions.
    auto* section = mSections->make<Node>(name);
    section->pivot = {0, 0};
    section->size = {kWidth, (title.empty() ? 0 : 64) + height};
    if (!title.empty()) sectionTitle(section, title);
    return section;
}

void ShopController::Build() {
    position = {0, 0};
    pivot = {0, 0};
    size = {kWidth, 1280};
    mList = make<ScrollRect>("List");
    mList->pivot = {0, 0};
    mList->position = {0, kTop};
    mList->size = {kWidth, kBottom - kTop};
    mList->color = Color(0, 0, 0, 0);
    mList->raycastTarget = true;
    mSections = mList->makeContent<VerticalLayout>("Sections");
    mSections->padding = Padding(0, 0, 10, 24);
    mSections->spacing = 14;
    mSections->fitHeight = true;
    mSections->childAlignment = ChildAlignment::UpperCenter;
    // The column has to be in place by now, because each section is made inside it; the order of
    // these calls is the order down the page.
    BuildChests();
    BuildCoins();
    ChatShopEntry::AddToShop(this);
}

void ShopController::BuildChests() {
    Node* section = AddSection("Chests", "CHESTS", kCard.y);
    const Config& cfg = StaticDataController::Instance()->mConfig;
    for (size_t i = 0; i < kChestsForSale.size(); ++i) {
        const int kind = kChestsForSale[i];
        const Color tint = Art::ClassColor(2 + kind);
        auto* card = section->make<Image>("Chest" + std::to_string(kind),
                                          Theme::panelFace(kCard, tint.scaled(0.55f), 26, tint.scaled(1.2f), 4), kCard);
        // Card centres fall at x = 128, 360 and 592; at 214 wide they leave gaps of 18.
        card->position = {kWidth / 2 + (float(i) - 1) * 232, 64 + kCard.y / 2};
        auto* glow = card->make<Image>("Glow", ui::circle(180, Paint::radial({90, 90}, 90, tint.scaled(1.4f).withAlpha(200),
                                                                            tint.withAlpha(0))),
                                       Vec2{180, 180});
        glow->position = {0, -58};
        auto* icon = card->make<Image>("Icon", Art::ChestIcon(kind), Vec2{150, 150});
        icon->position = {0, -60};
        const std::string name = size_t(kind) < cfg.mChests.size() ? cfg.mChests[size_t(kind)].mName : "Chest";
        auto* t = Theme::label(card, "Name", name, 26, {0, 30}, Theme::kText, true, {196, 36});
        t->bestFit = true;
        Theme::label(card, "Hint", "Opens at once", 18, {0, 62}, Color(255, 255, 255, 200), true, {196, 26});
        // chestPrice is indexed by kind, not by place in the row: kinds 3, 4 and 5 cost 200, 500
        // and 1500.
        auto* buy = priceButton(card, chestPrice[size_t(kind)], {0, 108}, {186, 62});
        buy->addListener([this, kind] { BuyChest(kind); });
    }
}

void ShopController::BuildCoins() {
    // Two rows of 224 and a gap of 16 make 464, or 528 with the title. With 10 of top padding, 364
    // for the chests and 14 of spacing, the column reaches 916 here and still fits the 922 in
    // view.
    Node* section = AddSection("Coins", "COINS", kPack.y * 2 + 16);
    for (size_t i = 0; i < coinPrice.size(); ++i) {
        const int row = i < 3 ? 0 : 1;
        // The first row has three packs at columns -1, 0 and 1; the second has two at -0.5 and
        // 0.5, which centres the pair at x = 244 and 476.
        const float col = row == 0 ? float(i) - 1.f : float(i) - 3.5f;
        auto* card = section->make<Image>("Pack" + std::to_string(i),
                                          Theme::panelFace(kPack, Color(255, 244, 214), 26, Theme::kGold, 4), kPack);
        card->position = {kWidth / 2 + col * 232, 64 + kPack.y / 2 + row * (kPack.y + 16)};
        auto* pile = card->make<Image>("Coins", coinPile(int(i) + 1), Vec2{136, 110});
        pile->position = {0, -52};
        auto* amount = Theme::label(card, "Amount", Format::Amount(coinAmount[i]), 34, {0, 20}, Theme::kGold, true,
                                    {196, 44});
        amount->bestFit = true;
        amount->outline = 3;
        amount->outlineColor = Color(140, 70, 0, 230);
        auto* buy = priceButton(card, coinPrice[i], {0, 74}, {186, 64});
        const int index = int(i);
        buy->addListener([this, index] { BuyCoins(index); });
    }
}
