/*
 * Builds full-screen ads from the game's own art, runs their countdown, and draws a banner for a
 * slot. Present() creates the view, whose constructor picks a creative and lays out the card;
 * update() then adds up real time until the countdown ends. At that point a rewarded ad calls
 * onRewardEarned and lingers briefly, while the other kinds close. Both the button and the timer
 * end in Close(), which reports through onClosed. Present() takes no callbacks, so the caller sets
 * them on the returned ad.
 */
#include "services/HouseAd.h"

#include <cmath>

#include "art/Art.h"
#include "engine/Engine.h"
#include "engine/UiShapes.h"
#include "ui/Theme.h"

using engine::Color;
using engine::Image;
using engine::Node;
using engine::Paint;
using engine::Text;
using engine::Vec2;

namespace {

// The words and gradient colours of one card. Its pictures are chosen by index in addArt(), so
// reordering kCreatives means reordering the switch there as well.
struct Creative {
    const char* headline;
    const char* line;
    Color top, bottom;
};

// What the house ads advertise, taken in turn (never from the game's random
// generator, which belongs to the dice).
const Creative kCreatives[] = {
    {"QUICK MODE", "Two pawns home and the game is yours!", Color(230, 70, 90), Color(120, 20, 60)},
    {"LUCKY DICE", "Collect new dice designs from chests and cards.", Color(60, 150, 240), Color(20, 40, 130)},
    {"FREE SPIN", "Spin the fortune wheel for coins and gems every day.", Color(250, 170, 40), Color(170, 70, 10)},
};
const Creative kRewarded = {"FREE REWARD", "Watch to the end to earn your reward.", Color(90, 200, 110),
                            Color(20, 100, 60)};
// Shared by all ads and held only in memory: each launch begins with the first creative. Rewarded
// ads do not advance it.
int g_nextCreative = 0;

Image* badge(Node* parent, bool testAd, Vec2 pos, float height) {
    // The longer text needs a wider pill: at height 50 it is 180 wide for "Test Ad" and 80 for
    // "Ad".
    float w = testAd ? height * 3.6f : height * 1.6f;
    auto* b = parent->make<Image>("AdBadge");
    b->picture = engine::ui::pill(w, height, Paint(Color(255, 206, 60)));
    b->size = {w, height};
    // `pos` gives the left edge and the vertical middle, so the badge grows to the right. From x =
    // -330 a 180-wide badge is centred at -240 and an 80-wide one at -290.
    b->position = {pos.x + w / 2, pos.y};
    auto* t = b->make<Text>("Text", testAd ? "Test Ad" : "Ad", int(height * 0.62f), Color(40, 30, 10));
    t->bold = true;
    t->size = {w, height};
    return b;
}

void addArt(Node* card, int creative, bool rewarded) {
    auto* art = card->make<Node>("Art");
    art->position = {0, -60};
    auto put = [&](engine::PicturePtr pic, Vec2 pos, float side) {
        auto* img = art->make<Image>("Picture", pic, Vec2{side, side});
        img->preserveAspect = true;
        img->position = pos;
    };
    // Tested before the index, because the constructor passes 0 for a rewarded ad and that would
    // otherwise draw the pawns.
    if (rewarded) {
        put(Art::CoinIcon(), {-110, 0}, 170);
        put(Art::GemIcon(), {110, 0}, 170);
        return;
    }
    switch (creative) {
        case 0:
            // The centres fall at -195, -65, 65 and 195, symmetric about the middle of the card.
            for (int c = 0; c < 4; ++c) put(Art::Pawn(0, c), {-195 + c * 130.f, 0}, 140);
            break;
        case 1:
            for (int i = 0; i < 3; ++i) put(Art::DiceFace(i * 3, 6 - i), {-170 + i * 170.f, 0}, 140);
            break;
        // Draws the third creative, and would also catch the index of an entry added to the table
        // without a case of its own.
        default:
            put(Art::ChestIcon(2), {-120, 0}, 200);
            put(Art::CoinIcon(), {120, 0}, 150);
            break;
    }
}

}  // namespace

HouseAd::HouseAd(Kind k, float secs, bool testAd) : Node("HouseAd"), kind(k), seconds(secs) {
    size = {720, 1280};
    position = {360, 640};

    auto* curtain = make<Image>("Curtain");
    curtain->color = Color(0, 0, 0);
    curtain->size = {2000, 3000};
    curtain->raycastTarget = true;  // the game below takes no taps

    bool rewarded = kind == Kind::Rewarded;
    int creative = 0;
    if (!rewarded) {
        creative = g_nextCreative;
        // Runs 0, 1, 2 and back to 0; the table's size sets the wrap, so new entries join the
        // rotation by themselves.
        g_nextCreative = (g_nextCreative + 1) % int(std::size(kCreatives));
    }
    const Creative& c = rewarded ? kRewarded : kCreatives[creative];

    Vec2 cardSize{640, 880};
    auto* card = make<Image>("Card");
    card->picture = engine::ui::roundedRect(cardSize.x, cardSize.y, 40,
                                            Paint::linear({0, 0}, c.top, {0, cardSize.y}, c.bottom), 6,
                                            Color(255, 255, 255, 230));
    card->size = cardSize;
    card->position = {0, 10};
    auto* head = card->make<Text>("Headline", c.headline, 72, Color(255, 255, 255));
    head->bold = true;
    head->outline = 5;
    head->outlineColor = Color(0, 0, 0, 140);
    head->size = {560, 110};
    head->bestFit = true;
    head->position = {0, -330};
    auto* brand = card->make<Text>("Brand", "LUDO", 44, Theme::kGold);
    brand->bold = true;
    brand->outline = 3;
    brand->position = {0, -245};
    brand->size = {400, 60};
    addArt(card, creative, rewarded);
    auto* line = card->make<Text>("Line", c.line, 38, Color(255, 255, 255));
    line->wrap = true;
    line->size = {540, 130};
    line->position = {0, 130};
    auto* cta = card->make<Image>("PlayNow");
    cta->picture = Theme::buttonFace({380, 110}, Theme::kGreen);
    cta->size = {380, 110};
    cta->position = {0, 300};
    auto* ctaText = cta->make<Text>("Text", rewarded ? "KEEP WATCHING" : "PLAY NOW", 40, Color(255, 255, 255));
    ctaText->bold = true;
    ctaText->outline = 3;
    ctaText->size = {340, 90};
    ctaText->bestFit = true;

    badge(this, testAd, {-330, -590}, 50);
    closeButton = Theme::iconButton(this, "Close", Theme::Glyph::Close, {300, -580}, 84, Theme::kGrey);
    closeButton->addListener([this] { Close(); });

    countdownText = make<Text>("Countdown", "", 36, Color(230, 230, 230));
    countdownText->size = {640, 60};
    countdownText->position = {0, 540};
    // Gives the text its starting value, so the view does not appear with an empty countdown
    // before its first update.
    refreshCountdown();
}

void HouseAd::refreshCountdown() {
    if (!countdownText) return;
    if (kind == Kind::Rewarded && rewardEarned) {
        countdownText->text = "Reward earned!";
        return;
    }
    // Rounding up keeps "1" on show until the time is really over: 3.8 seconds left reads 4. The
    // small subtraction stops float residue from adding a second, as 3.00005 would otherwise read
    // 4. The lower bound of 0 covers an update that overshoots the end.
    int left = std::max(0, int(std::ceil(seconds - elapsed - 1e-4f)));
    std::string n = std::to_string(left);
    countdownText->text = kind == Kind::Rewarded ? "Reward in " + n + " s" : "Ad closes in " + n + " s";
}

void HouseAd::update() {
    if (closed_) return;
    // Unscaled time keeps the countdown running even when the game's own time is slowed or paused.
    elapsed += engine::Engine::get().time.unscaledDeltaTime;
    // A negative value switches this off. It comes before the payout, so if both fall due in the
    // same update the ad closes unpaid; once the reward is earned it no longer applies.
    if (closeByItselfAt >= 0 && elapsed >= closeByItselfAt && !rewardEarned) {
        Close();
        return;
    }
    if (elapsed >= seconds) {
        if (kind != Kind::Rewarded) {
            refreshCountdown();
            Close();
            return;
        }
        if (!rewardEarned) {
            rewardEarned = true;
            // Measured from the actual payout, not from `seconds`: an ad paid at 5.02 closes on
            // the first update at or after 5.52.
            paidAt_ = elapsed;
            if (onRewardEarned) onRewardEarned();
        } else if (elapsed - paidAt_ >= kAfterReward) {
            refreshCountdown();
            Close();
            return;
        }
    }
    refreshCountdown();
}

void HouseAd::Close() {
    if (closed_) return;
    closed_ = true;
    // Taken into a local because the callback runs last, after destroy(): the caller finds the ad
    // already closed, and no member is read afterwards.
    auto cb = std::move(onClosed);
    onClosed = nullptr;
    // Dropping the reward callback is what makes an early close final.
    onRewardEarned = nullptr;
    destroy();
    if (cb) cb();
}

HouseAd* HouseAd::Present(Kind kind, float seconds, bool testAd) {
    Node* top = engine::Engine::get().persistentRoot();
    auto* ad = top->make<HouseAd>(kind, seconds, testAd);
    ad->dontDestroyOnLoad();
    ad->setAsLastSibling();
    return ad;
}

Image* HouseAd::AddBanner(Node* slot, bool testAd) {
    Vec2 s = slot->size;
    // A slot without a usable size still gets a banner, at 720 by 110.
    if (s.x <= 0 || s.y <= 0) s = {720, 110};
    auto* b = slot->make<Image>("HouseBanner");
    b->size = s;
    // The slot's own pivot decides where its rect lies; fill exactly that.
    b->position = {(0.5f - slot->pivot.x) * s.x, (0.5f - slot->pivot.y) * s.y};
    b->picture = engine::ui::roundedRect(s.x, s.y, std::min(16.f, s.y / 4),
                                         Paint::linear({0, 0}, Color(140, 80, 210), {s.x, 0}, Color(40, 140, 230)),
                                         2, Color(255, 255, 255, 200));
    // Follows the banner's height up to a limit: 60 gives 25.2, while 110 would give 46.2 and is
    // held at 44.
    float h = std::min(s.y * 0.42f, 44.f);
    badge(b, testAd, {-s.x / 2 + 12, -s.y / 2 + h / 2 + 6}, h);
    auto* pawn = b->make<Image>("Pawn", Art::Pawn(0, 2), Vec2{s.y * 0.8f, s.y * 0.8f});
    pawn->preserveAspect = true;
    pawn->position = {s.x / 2 - s.y * 0.55f, 0};
    auto* t = b->make<Text>("Text", "LUDO  \xC2\xB7  Free coins every day - play now!", int(s.y * 0.32f),
                            Color(255, 255, 255));
    t->bold = true;
    t->outline = 2;
    t->bestFit = true;
    // Leaves room for the pawn. On a 720 by 110 banner the text ends at x = 208.8 and the pawn's
    // box begins at 255.5.
    t->size = {s.x * 0.62f, s.y * 0.8f};
    t->position = {-s.x * 0.02f, 0};
    return b;
}
