/*
 * Shows the coin and gem balances and flies icons from a reward to the matching counter. A counter
 * shows the profile's balance less a withheld amount, which is static and so shared by all bars. A
 * reward passes through Withhold before its credit, then Show, which raises the collection event.
 * Collect launches the icons, Fly moves them, and Land counts them in until the last one calls
 * Arrive, which releases the amount and runs the completion. Flights cut short by a disable are
 * settled a frame later or at the next enable, whichever comes first.
 */
#include "economy/CurrencyController.h"

#include <algorithm>
#include <cstdlib>

#include "art/Art.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/Session.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;

namespace {


// Stays silent when there is no audio source yet or the clip is missing.
void playClip(const ClipPtr& clip) {
    if (UIAudioSource::m_Instance && clip) UIAudioSource::m_Instance->PlayAudio(clip);
}

// The node a flight is drawn in: the root object of the tree `n` belongs to
// (the scene root for anything on a screen), so icons pass over popups.
Node* flightLayer(Node* n) {
    // Without an engine the climb ends at the topmost node; with one it ends just below the
    // engine's root. `n` must not be null.
    Node* engineRoot = Engine::exists() ? Engine::get().root() : nullptr;
    while (n->parent() && n->parent() != engineRoot) n = n->parent();
    return n;
}

// Uses the middle of the rectangle, not the node's position, because a pivot can lie elsewhere: a
// rectangle from x = 0 with width 100 gives 50.
Vec2 centreOf(const Node* n) {
    const Rect r = n->localRect();
    return n->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2});
}

constexpr float kIconSize = 56;

// One counter: a dark pill with the currency icon on its left end, the
// amount in the middle and a green plus button on its right end.
struct Counter {
    Image* icon;
    Text* label;
    Button* add;
};

Counter buildCounter(Node* bar, const std::string& name, PicturePtr pic, float y) {
    auto* pill = bar->make<Image>(name, ui::pill(236, 50, Color(8, 12, 44, 210), 2, Color(255, 255, 255, 60)),
                                  Vec2{236, 50});
    // The offset leaves room for the settings button: the pill reaches from -156 to 80 in the bar,
    // and that button, 74 wide at 124, begins at 87.
    pill->position = {-38, y};
    auto* icon = pill->make<Image>(name + "Icon", std::move(pic), Vec2{62, 62});
    icon->preserveAspect = true;
    icon->position = {-112, 0};
    auto* label = pill->make<Text>(name + "Text", "0", 28, Theme::kText);
    label->bold = true;
    label->outline = 2;
    label->outlineColor = Color(10, 14, 40, 220);
    label->size = {140, 44};
    // Long amounts shrink to stay between the icon and the plus button, down to size 16.
    label->bestFit = true;
    label->minFontSize = 16;
    label->position = {-6, 0};
    auto* add = Theme::iconButton(pill, "Add" + name, Theme::Glyph::Plus, {100, 0}, 42, Theme::kGreen);
    return {icon, label, add};
}

}  // namespace

// A negative maximum becomes 0, which leaves the pools empty, so each collection shows its amount
// at once. The order in the body matters: Build needs the templates, and BuildPools hangs its
// icons on the counter icons that Build makes.
CurrencyController::CurrencyController(bool skip, int max)
    : Base("CurrencyController"), maxCoins(std::max(0, max)), skipAnimationListner(skip) {
    size = kSize;
    coinTemplate = Art::CoinIcon();
    gemTemplate = Art::GemIcon();
    m_CoinsAudioClip = engine::clip("coins");
    Build();
    // The balances are read only when an engine exists. The labels keep their initial "0" until
    // the first OnUpdateUI.
    if (Engine::exists()) {
        currentCoins = std::max(0, Profile().Coins() - heldCoins_);
        currentGems = std::max(0, Profile().Gems() - heldGems_);
    }
    if (!skipAnimationListner) BuildPools();
}

// Covers a bar that goes without onDestroy, whose handlers would otherwise keep pointing at it.
// After onDestroy this does nothing.
CurrencyController::~CurrencyController() { Unsubscribe(); }

CurrencyController* CurrencyController::Create(Node* parent, Vec2 pos, bool skip) {
    auto* bar = parent->make<CurrencyController>(skip);
    bar->position = pos;
    return bar;
}

std::string CurrencyController::AmountText(int value) { return Format::Amount(value); }

void CurrencyController::Build() {
    Counter coins = buildCounter(this, "Coins", coinTemplate, -30);
    coinIcon = coins.icon;
    playerCoins = coins.label;
    buttonAddCoins = coins.add;
    Counter gems = buildCounter(this, "Gems", gemTemplate, 30);
    gemIcon = gems.icon;
    playerGems = gems.label;
    buttonAddGems = gems.add;
    buttonSettings = Theme::iconButton(this, "Settings", Theme::Glyph::Settings, {124, 0}, 74, Color(110, 120, 150));
}

// Makes maxCoins hidden icons for each currency, as children of that currency's counter icon.
// Collect takes from the front of a pool and Land returns to the back.
void CurrencyController::BuildPools() {
    auto fill = [this](std::deque<Image*>& pool, Image* parent, const PicturePtr& pic, const char* name) {
        for (int i = 0; i < maxCoins; ++i) {
            auto* icon = parent->make<Image>(name, pic, Vec2{kIconSize, kIconSize});
            icon->preserveAspect = true;
            icon->setActive(false);
            pool.push_back(icon);
        }
    };
    fill(coinPool, coinIcon, coinTemplate, "FlyingCoin");
    fill(gemPool, gemIcon, gemTemplate, "FlyingGem");
}

// ---------------------------------------------------------------- life

void CurrencyController::Subscribe() {
    // The flag keeps a second call from registering the same handlers twice.
    if (subscribed_) return;
    subscribed_ = true;
    Events::RequestCurrencyUpdateUI += Handler(this, &CurrencyController::OnUpdateUI);
    // Withhold and Show count the handlers of these two events to learn whether a flight can be
    // shown, so a bar that only displays must not register here.
    if (!skipAnimationListner) {
        Events::RequesCoinsColectionAnimation += Handler(this, &CurrencyController::OnCoinsCollection);
        Events::RequesGemsColectionAnimation += Handler(this, &CurrencyController::OnGemsCollection);
    }
}

void CurrencyController::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    Events::RequestCurrencyUpdateUI -= Handler(this, &CurrencyController::OnUpdateUI);
    Events::RequesCoinsColectionAnimation -= Handler(this, &CurrencyController::OnCoinsCollection);
    Events::RequesGemsColectionAnimation -= Handler(this, &CurrencyController::OnGemsCollection);
}

void CurrencyController::Wire() {
    // Clearing first leaves one listener per button however often Wire runs. It also drops
    // listeners added from elsewhere, which therefore last only until the next enable or disable.
    Unwire();
    buttonAddCoins->addListener([] { Events::RequestShop.Call(); });
    buttonAddGems->addListener([] { Events::RequestShop.Call(); });
    buttonSettings->addListener([] { Events::RequestSettings.Call(); });
}

void CurrencyController::Unwire() {
    buttonAddCoins->removeAllListeners();
    buttonAddGems->removeAllListeners();
    buttonSettings->removeAllListeners();
}

// A bar made under a parent that is already shown gets no onEnable: it
// starts up at its first frame instead.
void CurrencyController::start() {
    if (!enabled_) onEnable();
}

void CurrencyController::onEnable() {
    enabled_ = true;
    // A flight cut short by an earlier disable is settled before anything else.
    SettleAll();
    // Subscribing after SettleAll keeps the refreshes raised by settled flights from starting a
    // count on this bar.
    Subscribe();
    // The balances can have moved while the bar was not subscribed. Taking them over first means
    // OnUpdateUI finds no difference and starts no count.
    currentCoins = std::max(0, Profile().Coins() - heldCoins_);
    currentGems = std::max(0, Profile().Gems() - heldGems_);
    OnUpdateUI(false);
    Wire();
}

void CurrencyController::onDisable() {
    enabled_ = false;
    Unsubscribe();
    Unwire();
    // The flights' routines have just stopped with the bar. Their icons are
    // hidden where they are and the amounts shown on the next frame (not
    // here: a disable can be part of tearing the tree down).
    for (auto& f : flying_)
        if (!f.alive.expired()) f.icon->setActive(false);
    if (!flights_.empty()) DelayAction(0, [this] { SettleAll(); }, true);
}

void CurrencyController::onDestroy() {
    // Goes first, so that the refresh raised by Release below does not reach a bar that is being
    // destroyed.
    Unsubscribe();
    // Show what is still flying; the completions belong to screens that go
    // away with this one, so they are not run.
    auto open = std::move(flights_);
    flights_.clear();
    // Each open flight still has to release its amount: the withheld total outlives this bar and
    // would keep the reward off the counters of other bars.
    for (auto& f : open) {
        f.onComplete = nullptr;
        Arrive(std::move(f));
    }
    // Icons away from the bar go the frame after, unless their tree goes first.
    for (auto& f : flying_) {
        // An expired token means the icon went with the tree it was flying in, so its pointer must
        // not be used.
        if (f.alive.expired()) continue;
        Image* icon = f.icon;
        icon->setActive(false);
        if (Engine::exists()) Engine::get().scheduler.delay(0, [icon] { icon->destroy(); }, true, icon->lifeToken());
    }
    flying_.clear();
}

// ---------------------------------------------------------------- counters

void CurrencyController::SetInteractable() {
    // The add buttons work only while the session is connected; the settings button is not
    // affected. OnUpdateUI is the one caller, so a change of connection shows at the next balance
    // refresh.
    const bool online = Session::Current().isConnected;
    buttonAddCoins->interactable = online;
    buttonAddGems->interactable = online;
}

// With a balance of 500, withholding 50 and then crediting 50 leaves the counter at 500, since 550
// - 50 = 500. Release then lets it count to 550.
void CurrencyController::Withhold(bool gems, int amount) {
    const size_t listening =
        gems ? Events::RequesGemsColectionAnimation.count() : Events::RequesCoinsColectionAnimation.count();
    if (amount <= 0 || listening == 0) return;
    int& held = gems ? heldGems_ : heldCoins_;
    // No refresh here: the credit that follows shows the balance less this.
    held = PlayerData::Saturated(static_cast<long long>(held) + amount);
}

// `done` is either handed to the listening bar, which runs it when the flight is over, or run
// here.
void CurrencyController::Show(bool gems, Node* from, int amount, std::function<void()> done) {
    auto& event = gems ? Events::RequesGemsColectionAnimation : Events::RequesCoinsColectionAnimation;
    if (event.count() > 0) {
        event.Call(from, amount, std::move(done));
        return;
    }
    // Something can still be withheld here if a bar was listening at the time of Withhold and has
    // been disabled since.
    Release(gems, amount);
    if (done) done();
}

// With 30 withheld and 50 asked for, 30 is released and the total stops at 0. When nothing was
// withheld there is no refresh, as the counters already show the full balance.
void CurrencyController::Release(bool gems, int amount) {
    int& held = gems ? heldGems_ : heldCoins_;
    if (amount <= 0 || held == 0) return;
    held -= std::min(held, amount);
    Events::RequestCurrencyUpdateUI.Call(true);
}

// currentCoins and currentGems take the new balance as soon as a count begins, not when the label
// gets there. If gems are counting from 100 to 200 and the balance becomes 250, the next count
// therefore starts at 200, whatever the label shows.
void CurrencyController::OnUpdateUI(bool animate) {
    PlayerData& pd = Profile();
    const int coins = std::max(0, pd.Coins() - heldCoins_);
    if (coins != currentCoins) {
        if (coinCount_) stopRoutine(coinCount_);
        coinCount_.reset();
        // A count needs an active bar to run in; a hidden one gets its text directly.
        if (animate && activeInHierarchy())
            coinCount_ = startRoutine(CountCoins(currentCoins, coins));
        else
            playerCoins->text = AmountText(coins);
        currentCoins = coins;
    } else if (!coinCount_ || coinCount_->finished) {
        playerCoins->text = AmountText(currentCoins);
    }

    const int gems = std::max(0, pd.Gems() - heldGems_);
    if (gems != currentGems) {
        // A count still running would end on the old balance: it makes way.
        if (gemCount_) stopRoutine(gemCount_);
        gemCount_.reset();
        if (animate && activeInHierarchy())
            gemCount_ = startRoutine(CountGems(currentGems, gems));
        else
            playerGems->text = AmountText(gems);
        currentGems = gems;
    } else if (!gemCount_ || gemCount_->finished) {
        // With an unchanged balance the label is rewritten only when no count is running, because
        // the count would be disturbed and ends on this amount anyway.
        playerGems->text = AmountText(currentGems);
    }
    SetInteractable();
}

Routine CurrencyController::CountCoins(int from, int to) {
    // Kept in 64 bits because `covered` steps past the difference at the end, which could exceed
    // int for a very large one.
    const long long d = std::llabs(static_cast<long long>(to) - from);
    const int dir = to >= from ? 1 : -1;
    // A difference of 2550 gives steps of 25: the loop writes 102 amounts, the last one 2525 away
    // from `from`, and the line after it writes the balance itself.
    const long long step = d < 1000 ? 1 : d / 100;
    // Every step is written, all within this frame; the label ends on the balance.
    for (long long covered = 0; covered < d; covered += step)
        playerCoins->text = AmountText(static_cast<int>(from + dir * covered));
    playerCoins->text = AmountText(to);
    // This is the only suspension, and it is what makes the function a coroutine. The label is
    // final before it, yet the count stays unfinished until the wait is over.
    co_await WaitRealtime{0.01f};
}

Routine CurrencyController::CountGems(int from, int to) {
    const long long d = std::llabs(static_cast<long long>(to) - from);
    const int dir = to >= from ? 1 : -1;
    // A difference of 49 takes 49 steps of one. A difference of 275 moves by 27, so the loop
    // writes 11 amounts, from 0 to 270 away, before the final balance. Unlike coins, each step
    // waits, so the count is visible.
    const long long step = d < 50 ? 1 : d / 10;
    for (long long covered = 0; covered < d; covered += step) {
        playerGems->text = AmountText(static_cast<int>(from + dir * covered));
        co_await WaitRealtime{0.001f};
    }
    playerGems->text = AmountText(to);
}

// ---------------------------------------------------------------- collections

void CurrencyController::OnCoinsCollection(Node* from, int amount, std::function<void()> onComplete) {
    Collect(false, from, amount, std::move(onComplete));
}

void CurrencyController::OnGemsCollection(Node* from, int amount, std::function<void()> onComplete) {
    Collect(true, from, amount, std::move(onComplete));
}

// Starts one flight of up to maxCoins icons. The number depends on what the pool holds, not on
// `amount`: while a first collection has all the icons in the air, a second one finds none and
// shows at once.
void CurrencyController::Collect(bool gems, Node* from, int amount, std::function<void()> onComplete) {
    // Returns stray icons first, so that they are available to this flight.
    Reclaim();
    auto& pool = gems ? gemPool : coinPool;
    Image* counterIcon = gems ? gemIcon : coinIcon;
    Flight f;
    // Ids start at 1 because 0 marks an icon that belongs to no flight.
    f.id = nextFlight_++;
    f.gems = gems;
    f.amount = amount;
    f.onComplete = std::move(onComplete);

    // Read once for the whole flight; icons do not follow a bar that moves meanwhile.
    const Vec2 target = counterIcon->worldPosition();
    Node* layer = flightLayer(from ? from : this);
    // Without a source node the icons start from the middle of a 720 by 1280 screen.
    const Vec2 source = from ? centreOf(from) : Vec2{360, 640};
    auto& rnd = Random::instance();
    for (int i = 0; i < maxCoins && !pool.empty(); ++i) {
        Image* icon = pool.front();
        pool.pop_front();
        icon->setActive(true);
        icon->scale = {1, 1};
        icon->position = {0, 0};
        icon->setParent(layer);
        // The world position is set after the change of parent, because the new parent decides
        // which local position it corresponds to.
        icon->setWorldPosition(source + Vec2{rnd.range(-100.f, 100.f), rnd.range(-30.f, 30.f)});
        icon->setAsLastSibling();
        // The token is kept because the icon now lives in another tree, which can be destroyed
        // while this bar stays.
        flying_.push_back({icon, icon->lifeToken(), f.id, gems});
        ++f.inFlight;
        // The delay spreads out the icons. Being at least 0.1 seconds, it also ensures that no
        // icon lands before the flight is stored in flights_ below.
        startRoutine(Fly(icon, target, rnd.range(0.1f, 0.5f)));
    }
    // Coins sound once per collection, at the start; gems sound once per icon, in Land.
    if (!gems) playClip(m_CoinsAudioClip);
    if (f.inFlight == 0) {
        // Nothing free to fly: the amount shows at once.
        Arrive(std::move(f));
        return;
    }
    flights_.push_back(std::move(f));
}

Routine CurrencyController::Fly(Image* icon, Vec2 target, float wait) {
    // The icon can be destroyed during any suspension, so the token is checked after each one
    // before the pointer is used.
    std::weak_ptr<void> alive = icon->lifeToken();
    co_await WaitRealtime{wait};
    if (alive.expired()) co_return;
    const Vec2 start = icon->worldPosition();
    float elapsed = 0;
    while (elapsed < kFlightSeconds) {
        icon->setWorldPosition(lerp(start, target, elapsed / kFlightSeconds));
        co_await NextFrame{};
        if (alive.expired()) co_return;
        // Unscaled time keeps the icons moving when the game's time is slowed or stopped.
        elapsed += Engine::get().time.unscaledDeltaTime;
    }
    // The loop ends with a fraction below 1 on its last write, so the exact target is set here.
    icon->setWorldPosition(target);
    Land(icon);
}

void CurrencyController::Land(Image* icon) {
    auto it = std::find_if(flying_.begin(), flying_.end(), [icon](const FlyingIcon& f) { return f.icon == icon; });
    // An icon no longer listed has already been settled or reclaimed.
    if (it == flying_.end()) return;
    // Copied out because the erase below invalidates the iterator.
    const int flightId = it->flight;
    const bool gems = it->gems;
    flying_.erase(it);
    icon->setActive(false);
    icon->setParent(gems ? gemIcon : coinIcon);
    icon->position = {0, 0};
    icon->scale = {1, 1};
    (gems ? gemPool : coinPool).push_back(icon);
    if (gems) playClip(engine::clip("gem"));

    auto fl = std::find_if(flights_.begin(), flights_.end(), [flightId](const Flight& f) { return f.id == flightId; });
    // A stray icon carries id 0, which matches no flight, so it only returns to its pool.
    if (fl == flights_.end()) return;
    if (--fl->inFlight > 0) return;
    // The flight leaves the list before Arrive runs, because its completion may start another
    // collection and change flights_.
    Flight done = std::move(*fl);
    flights_.erase(fl);
    Arrive(std::move(done));
}

// The flight is over: the amount (in the balance already) shows.
void CurrencyController::Arrive(Flight f) {
    // Releasing before the completion lets the counters start towards the new balance before the
    // caller carries on.
    Release(f.gems, f.amount);
    if (f.onComplete) f.onComplete();
}

// Icons left away from their pool by a cut-short flight go back to it.
void CurrencyController::Reclaim() {
    for (auto it = flying_.begin(); it != flying_.end();) {
        // Icons of a running flight stay out; only those marked 0 by SettleAll are collected.
        if (it->flight != 0) {
            ++it;
            continue;
        }
        // A destroyed icon is dropped from the list and not replaced, so its pool stays one
        // smaller.
        if (!it->alive.expired()) {
            Image* icon = it->icon;
            icon->setActive(false);
            icon->setParent(it->gems ? gemIcon : coinIcon);
            icon->position = {0, 0};
            (it->gems ? gemPool : coinPool).push_back(icon);
        }
        it = flying_.erase(it);
    }
}

// Ends all flights at once: icons go back to their pools, then each amount is released and each
// completion run. Icons come first, so that a completion which starts a new collection finds them
// free.
void CurrencyController::SettleAll() {
    if (flights_.empty() && flying_.empty()) return;
    for (auto& f : flying_) f.flight = 0;  // every icon is a stray now
    Reclaim();
    auto open = std::move(flights_);
    // The flights were moved to a local list, so collections started by the completions are added
    // to flights_ without disturbing the loop.
    flights_.clear();
    for (auto& f : open) Arrive(std::move(f));
}
