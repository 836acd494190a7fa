#include <map>
#include <tuple>
#include "match/BidCardItem.h"


#include "art/Art.h"
#include "economy/Config.h"
#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "match/ChallengeConfigration.h"
#include "services/AdsManagerAdmob.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/RuleSets.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// Accent colours of the tiers, light and dark, matching their emblems.
struct Accent {
    uint32_t light, dark;
};
constexpr Accent kAccents[] = {
    {0xD08A4A, 0x6A3410}, {0xA8B4C8, 0x4A566A}, {0xFFC832, 0x9A5E00}, {0x2ED47A, 0x0A6A36},
    {0x3A8AFF, 0x12368E}, {0xA75CF0, 0x4A1890}, {0xF0384A, 0x7A0A1A}, {0x5ACDF0, 0x146A9E},
    {0x5A4A80, 0x1A1030}, {0xFF3A9A, 0x3A128E},
};

Accent accentOf(int tier) {
    const int n = int(sizeof(kAccents) / sizeof(kAccents[0]));
    return kAccents[((tier % n) + n) % n];
}

// The card face at design size: a tall panel in the tier's colours.
PicturePtr cardFace(int tier, Vec2 size) {
    // Both carousels show the same cards: one face per tier and size.
    static std::map<std::tuple<int, int, int>, PicturePtr> cache;
    auto key = std::make_tuple(tier, int(size.x), int(size.y));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    PicturePtr& slot = cache[key];
    const Accent a = accentOf(tier);
    const Color light = Color::hex(a.light), dark = Color::hex(a.dark);
    // Painted when a card is first shown, and again after the carousel has
    // been away long enough for its pixels to be let go.
    auto pic = Picture::later(int(size.x), int(size.y), "tier_card", [light, dark, size](Picture& out) {
        Painter p(out);
        const float w = size.x, h = size.y;
        p.fillRoundRect({0, 10, w, h - 10}, 44, Color(0, 0, 0, 110));
        p.fillRoundRect({0, 0, w, h - 10}, 44, Paint::linear({0, 0}, light.scaled(1.05f), {0, h}, dark));
        // A soft light behind the emblem and a darker lower half for the figures.
        p.fillCircle({w / 2, h * 0.33f}, w * 0.42f,
                     Paint::radial({w / 2, h * 0.33f}, w * 0.42f, Color(255, 255, 255, 90), Color(255, 255, 255, 0)));
        p.fillRoundRect({22, h * 0.55f, w - 44, h * 0.43f - 12}, 30, Color(0, 0, 0, 70));
        p.strokeRoundRect({4, 4, w - 8, h - 18}, 40, 6, Color(255, 236, 170, 230));
    });
    slot = pic;
    return pic;
}

PicturePtr lockIcon(float s) {
    static std::map<int, PicturePtr> cache;
    if (auto it = cache.find(int(s)); it != cache.end()) return it->second;
    auto pic = std::make_shared<Picture>(int(s), int(s), "lock");
    Painter p(*pic);
    p.strokeCircle({s / 2, s * 0.38f}, s * 0.2f, s * 0.09f, Color(255, 255, 255));
    p.fillRoundRect({s * 0.2f, s * 0.4f, s * 0.6f, s * 0.46f}, s * 0.08f,
                    Paint::linear({0, s * 0.4f}, Color(255, 214, 90), {0, s * 0.86f}, Color(220, 140, 20)));
    p.fillCircle({s / 2, s * 0.58f}, s * 0.06f, Color(120, 60, 0));
    p.line({s / 2, s * 0.6f}, {s / 2, s * 0.74f}, s * 0.05f, Color(120, 60, 0));
    pic->touch();
    cache[int(s)] = pic;
    return pic;
}

}  // namespace

void BidCardItem::Setup(const BidCard& card) {
    currentIndex = card.mId;
    entryFee = card.entryFee;
    if (logo) logo->picture = card.logo.get();
    if (nameText) nameText->text = card.mName;
    if (auto* face = Content ? Content->findAs<Image>("Face") : nullptr) face->picture = cardFace(card.mId, face->size);
    Refresh();
}

bool BidCardItem::CanAfford() const { return Profile().Coins() >= entryFee; }

void BidCardItem::Refresh() {
    if (prizeText) {
        // What the table pays the winner: every seat's fee.
        const GameType type = GameManager::Instance()->Type;
        const int seats = type == GameType::FourPlayer ? 4 : 2;
        prizeText->text = Config::GetAbreviation(GameGUIController::FirstPrize(type, seats, entryFee));
        // Coin and amount centred together, whatever the amount's width.
        const float w = prizeText->preferredSize().x;
        const float coinW = prizeCoin ? prizeCoin->size.x + 10 : 0;
        const float left = -(coinW + w) / 2;
        if (prizeCoin) prizeCoin->position.x = left + prizeCoin->size.x / 2;
        prizeText->position.x = left + coinW + w / 2;
    }
    if (entryFeeText) entryFeeText->text = Config::GetAbreviation(entryFee);
    const RuleSet& rules = RuleSetOf(GameManager::Instance()->Mode);
    if (gameModeText) gameModeText->text = std::string(rules.title) + ":";
    if (gameModeHintText) gameModeHintText->text = rules.cardHint;
    if (playersCountText)
        playersCountText->text = GameManager::Instance()->Type == GameType::FourPlayer ? "4 PLAYERS" : "2 PLAYERS";
    // Locked, the mode lines give way to the lock's message.
    const bool afford = CanAfford();
    if (lockedObject) lockedObject->setActive(!afford);
    if (gameModeText) gameModeText->setActive(afford);
    if (gameModeHintText) gameModeHintText->setActive(afford);
}

void BidCardItem::SayLocked() { Events::RequestToast.Call(kLockedToast); }

void BidCardItem::OnClick() {
    auto* gm = GameManager::Instance();
    if (!CanAfford()) return SayLocked();
    gm->PayoutCoins = entryFee;
    gm->mRegion = currentIndex;
    auto& prefs = Engine::get().prefs();
    if (prefs.GetInt(kOneTimeKey, 0) != 0) {
        auto match = [] { Events::RequestGameMatch.Call(""); };
        if (AdsManagerAdmob::Instance)
            AdsManagerAdmob::Instance->ShowInterstitial(match, 0.01f);
        else
            match();
    } else {
        // The very first match goes straight in, without an advert.
        Events::RequestGameMatch.Call("");
        prefs.SetInt(kOneTimeKey, 1);
    }
}

void BidCardItem::OnSendChallenge() {
    auto* gm = GameManager::Instance();
    if (!CanAfford()) return SayLocked();
    gm->PayoutCoins = entryFee;
    gm->mRegion = currentIndex;
    Events::RequestSendChallenge.Call();
    if (auto* screen = findParentOfType<ChallengeConfigration>()) screen->Hide();
}

BidCardItem* BidCardItem::Create(Node* parent, const std::string& name) {
    auto* card = parent->make<BidCardItem>(name);
    card->size = kSize;
    const Vec2 d = kSize * kDesignScale;  // 480 x 690

    card->Content = card->make<Node>("Content");
    card->Content->scale = {1 / kDesignScale, 1 / kDesignScale};
    card->Content->size = d;
    Node* c = card->Content;

    auto* face = c->make<Image>("Face", cardFace(0, d), d);
    (void)face;

    card->nameText = Theme::label(c, "Name", "", 46, {0, -d.y / 2 + 62}, Theme::kText, true, {d.x - 60, 64});
    card->nameText->bestFit = true;

    card->logo = c->make<Image>("Logo", nullptr, Vec2{230, 230});
    card->logo->position = {0, -128};
    card->logo->preserveAspect = true;

    card->playersCountText = Theme::label(c, "PlayersCount", "2 PLAYERS", 26, {0, 6}, Color(255, 246, 214), true,
                                          {300, 36});

    // Prize: what a win pays.
    Theme::label(c, "PrizeCaption", "PRIZE", 28, {0, 62}, Color(255, 226, 140), true, {200, 36});
    card->prizeCoin = c->make<Image>("PrizeCoin", Art::CoinIcon(), Vec2{66, 66});
    card->prizeCoin->position = {-70, 112};
    card->prizeText = Theme::label(c, "Prize", "0", 60, {30, 112}, Theme::kGold, true, {240, 72});
    card->prizeText->outlineColor = Color(90, 40, 0, 230);

    card->gameModeText = Theme::label(c, "GameMode", "CLASSIC:", 30, {0, 168}, Theme::kText, true, {400, 40});
    card->gameModeHintText =
        Theme::label(c, "GameModeHint", "score 4 pucks", 28, {0, 201}, Color(255, 246, 214), false, {400, 36});

    // Entry fee on a pill at the foot of the card.
    auto* fee = c->make<Image>("EntryFee", Theme::buttonFace({340, 84}, Theme::kGreen, 42), Vec2{340, 84});
    fee->position = {0, d.y / 2 - 70};
    Theme::label(fee, "Caption", "ENTRY", 24, {-90, -4}, Color(230, 255, 220), true, {110, 32});
    auto* feeCoin = fee->make<Image>("Coin", Art::CoinIcon(), Vec2{44, 44});
    feeCoin->position = {-16, -4};
    card->entryFeeText = Theme::label(fee, "Fee", "0", 38, {76, -4}, Theme::kText, true, {140, 48});
    card->entryFeeText->alignment = engine::TextAlign::Left;
    card->entryFeeText->outlineColor = Color(20, 90, 20, 230);

    // Too few coins: a dark veil over the card, the lock on the emblem and
    // the message where the mode lines were (Refresh hides them), so that
    // nothing stands on anything else.
    auto* lock = c->make<Image>("Locked", ui::roundedRect(d.x, d.y - 10, 44, Color(8, 10, 30, 120)), Vec2{d.x, d.y - 10});
    lock->position = {0, -5};
    auto* lockImg = lock->make<Image>("Lock", lockIcon(140), Vec2{140, 140});
    lockImg->position = {0, card->logo->position.y + 5};
    auto* message = Theme::label(lock, "Message", "NOT ENOUGH COINS", 32, {0, 189}, Theme::kText, true, {420, 44});
    message->bestFit = true;
    card->lockedObject = lock;
    lock->setActive(false);

    // The tap area over everything; it draws nothing.
    card->button = card->make<Button>("Button");
    card->button->size = kSize;
    card->button->color = Color(0, 0, 0, 0);
    card->button->raycastTarget = true;
    return card;
}
