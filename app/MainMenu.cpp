/*
 * Lays out the home screen and keeps it in step with the player's profile and the connection.
 * Create builds the whole tree while it is inactive; enabling it subscribes to the events and
 * raises RequestHome, which comes back through ShowHome to UpdateUI. The tab toggles hold the
 * state of which page is open, and ShowPages derives the pages' visibility from them, so pages and
 * tabs must keep the same order. Button taps mostly leave as Events for other screens to answer,
 * and disabling the menu unsubscribes it and stops its badge timer.
 */
#include "app/MainMenu.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/NotificationIndicator.h"
#include "art/Art.h"
#include "economy/ChestSlot.h"
#include "economy/Config.h"
#include "economy/CurrencyController.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "services/AdsManagerAdmob.h"
#include "services/Analytics.h"
#include "services/BannerController.h"
#include "services/DailyRewards.h"
#include "services/PlayGamesController.h"
#include "table/GameManager.h"
#include "ui/LoadingIndicator.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// ---------------------------------------------------------------- pictures
// The home screen's own icons, drawn once at the size they are shown.

using Draw = void (*)(Painter&, float);

// Pictures are cached by name and whole-number size. The draw function is not part of the key, so
// two different drawings must not share a name and size: the second would get the first one's
// picture. Sizes under 8 are still drawn on an 8 by 8 picture.
PicturePtr icon(const char* name, float size, Draw draw) {
    static std::map<std::pair<std::string, int>, PicturePtr> cache;
    auto key = std::make_pair(std::string(name), int(size));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    int s = std::max(8, int(size));
    auto pic = std::make_shared<Picture>(s, s, name);
    Painter p(*pic);
    draw(p, float(s));
    pic->touch();
    cache[key] = pic;
    return pic;
}

const Color kWhite(255, 255, 255);
constexpr float kLockedAlpha = 0.5f;

// The icon painters take the side length S and place everything as fractions of it, so they work
// at whatever size they are asked for. Later shapes cover earlier ones, which makes the order of
// calls part of the drawing.
void drawGift(Painter& p, float S) {
    Color box(236, 64, 96), ribbon(255, 214, 70);
    p.fillRoundRect({S * 0.18f, S * 0.44f, S * 0.64f, S * 0.42f}, S * 0.05f,
                    Paint::linear({0, S * 0.44f}, box.scaled(1.15f), {0, S * 0.86f}, box.scaled(0.85f)));
    p.fillRoundRect({S * 0.13f, S * 0.32f, S * 0.74f, S * 0.16f}, S * 0.04f, box.scaled(1.25f));
    // Runs from 0.32 to 0.86, from the lid's top to the box's foot, so it has to be painted after
    // both.
    p.fillRect({S * 0.44f, S * 0.32f, S * 0.12f, S * 0.54f}, ribbon);
    // the bow
    p.fillEllipse({S * 0.38f, S * 0.26f}, {S * 0.12f, S * 0.08f}, ribbon);
    p.fillEllipse({S * 0.62f, S * 0.26f}, {S * 0.12f, S * 0.08f}, ribbon);
    p.fillCircle({S * 0.5f, S * 0.3f}, S * 0.06f, ribbon.scaled(0.85f));
}

void drawCalendar(Painter& p, float S) {
    Color red(232, 66, 66);
    p.fillRoundRect({S * 0.16f, S * 0.2f, S * 0.68f, S * 0.64f}, S * 0.08f, kWhite);
    p.fillRoundRect({S * 0.16f, S * 0.2f, S * 0.68f, S * 0.2f}, S * 0.08f, red);
    // Squares off the lower corners of the rounded red strip above (0.2 to 0.4), so that the
    // header meets the white page in a straight edge.
    p.fillRect({S * 0.16f, S * 0.3f, S * 0.68f, S * 0.1f}, red);
    p.fillRoundRect({S * 0.3f, S * 0.12f, S * 0.07f, S * 0.16f}, S * 0.03f, Color(90, 90, 110));
    p.fillRoundRect({S * 0.63f, S * 0.12f, S * 0.07f, S * 0.16f}, S * 0.03f, Color(90, 90, 110));
    p.strokePolyline({{S * 0.34f, S * 0.6f}, {S * 0.46f, S * 0.72f}, {S * 0.68f, S * 0.5f}}, S * 0.08f,
                     Color(50, 170, 70), false, true);
}

void drawTrophy(Painter& p, float S) {
    Color gold(255, 196, 40);
    Paint g = Paint::linear({S * 0.2f, 0}, gold.scaled(1.2f), {S * 0.8f, 0}, gold.scaled(0.8f));
    // The handles are full rings; the cup painted next hides their inner parts.
    p.strokeCircle({S * 0.27f, S * 0.36f}, S * 0.1f, S * 0.05f, gold.scaled(0.9f));
    p.strokeCircle({S * 0.73f, S * 0.36f}, S * 0.1f, S * 0.05f, gold.scaled(0.9f));
    p.fillPolygon({{S * 0.26f, S * 0.2f}, {S * 0.74f, S * 0.2f}, {S * 0.68f, S * 0.46f}, {S * 0.56f, S * 0.58f},
                   {S * 0.44f, S * 0.58f}, {S * 0.32f, S * 0.46f}},
                  g);
    p.fillRect({S * 0.45f, S * 0.56f, S * 0.1f, S * 0.14f}, gold.scaled(0.8f));
    p.fillRoundRect({S * 0.3f, S * 0.7f, S * 0.4f, S * 0.1f}, S * 0.03f, Color(150, 90, 40));
    p.fillStar({S * 0.5f, S * 0.35f}, S * 0.09f, S * 0.04f, 5, 0, kWhite.withAlpha(220));
}

void drawPodium(Painter& p, float S) {
    Color c1(255, 196, 40), c2(200, 210, 225), c3(222, 140, 70);
    // The three blocks differ in height but share one foot line: 0.34 + 0.5, 0.5 + 0.34 and 0.6 +
    // 0.24 all come to 0.84.
    p.fillRoundRect({S * 0.38f, S * 0.34f, S * 0.24f, S * 0.5f}, S * 0.03f, c1);
    p.fillRoundRect({S * 0.13f, S * 0.5f, S * 0.24f, S * 0.34f}, S * 0.03f, c2);
    p.fillRoundRect({S * 0.63f, S * 0.6f, S * 0.24f, S * 0.24f}, S * 0.03f, c3);
    p.fillStar({S * 0.5f, S * 0.2f}, S * 0.11f, S * 0.05f, 5, 0, c1.scaled(1.1f));
}

void drawHouse(Painter& p, float S) {
    p.fillPolygon({{S * 0.5f, S * 0.14f}, {S * 0.9f, S * 0.5f}, {S * 0.1f, S * 0.5f}}, kWhite);
    p.fillRect({S * 0.2f, S * 0.46f, S * 0.6f, S * 0.4f}, kWhite);
    p.fillRoundRect({S * 0.42f, S * 0.6f, S * 0.16f, S * 0.26f}, S * 0.03f, Color(60, 80, 170));
}

void drawPadlock(Painter& p, float S) {
    Color body(255, 200, 50);
    // A closed ring from 0.14 down to 0.6. The body starts at 0.42 and covers its lower part,
    // which leaves the open arch of a shackle.
    p.strokeRoundRect({S * 0.3f, S * 0.14f, S * 0.4f, S * 0.46f}, S * 0.2f, S * 0.09f, Color(220, 225, 235));
    p.fillRoundRect({S * 0.18f, S * 0.42f, S * 0.64f, S * 0.48f}, S * 0.1f,
                    Paint::linear({0, S * 0.42f}, body.scaled(1.15f), {0, S * 0.9f}, body.scaled(0.8f)));
    p.fillCircle({S * 0.5f, S * 0.6f}, S * 0.07f, Color(90, 60, 20));
    p.fillRect({S * 0.47f, S * 0.62f, S * 0.06f, S * 0.16f}, Color(90, 60, 20));
}

void drawRobot(Painter& p, float S) {
    Color metal(210, 220, 240), eye(80, 230, 255);
    p.line({S * 0.5f, S * 0.1f}, {S * 0.5f, S * 0.24f}, S * 0.04f, metal);
    p.fillCircle({S * 0.5f, S * 0.1f}, S * 0.05f, Color(255, 90, 90));
    // The ears reach to 0.18 and the head starts at 0.16, so the head, painted after them,
    // overlaps their inner edge and no gap shows.
    p.fillRoundRect({S * 0.08f, S * 0.4f, S * 0.1f, S * 0.22f}, S * 0.04f, metal.scaled(0.8f));
    p.fillRoundRect({S * 0.82f, S * 0.4f, S * 0.1f, S * 0.22f}, S * 0.04f, metal.scaled(0.8f));
    p.fillRoundRect({S * 0.16f, S * 0.24f, S * 0.68f, S * 0.56f}, S * 0.14f,
                    Paint::linear({0, S * 0.24f}, metal.scaled(1.1f), {0, S * 0.8f}, metal.scaled(0.8f)));
    p.fillRoundRect({S * 0.24f, S * 0.34f, S * 0.52f, S * 0.24f}, S * 0.1f, Color(40, 50, 80));
    p.fillCircle({S * 0.38f, S * 0.46f}, S * 0.06f, eye);
    p.fillCircle({S * 0.62f, S * 0.46f}, S * 0.06f, eye);
    p.fillRoundRect({S * 0.36f, S * 0.65f, S * 0.28f, S * 0.06f}, S * 0.03f, Color(60, 70, 100));
}

void drawPerson(Painter& p, float S) {
    p.fillCircle({S * 0.5f, S * 0.34f}, S * 0.16f, kWhite);
    p.fillEllipse({S * 0.5f, S * 0.82f}, {S * 0.3f, S * 0.24f}, kWhite);
}

// The fortune wheel's home button: a little wheel in a gold rim, a pointer
// on top and a plate for the caption.
void drawWheel(Painter& p, float S) {
    const Color cols[] = {Color(236, 64, 80), Color(40, 150, 235), Color(255, 176, 32), Color(140, 80, 210),
                          Color(52, 186, 96), Color(250, 110, 40), Color(30, 190, 200), Color(220, 60, 160)};
    const Vec2 c{S * 0.5f, S * 0.46f};
    p.fillCircle({c.x, c.y + S * 0.03f}, S * 0.44f, Color(0, 0, 0, 90));
    p.fillCircle(c, S * 0.44f, Paint::linear({0, 0}, Color(255, 222, 110), {0, S}, Color(200, 120, 20)));
    // Eight sectors of 45 degrees close the full 360, one for each entry of `cols`; the colours,
    // the count and the angle have to change together.
    for (int i = 0; i < 8; ++i) p.fillArc(c, S * 0.38f, 0, i * 45.f, i * 45.f + 45, cols[i]);
    p.fillCircle(c, S * 0.08f, Color(255, 236, 170));
    p.fillPolygon({{S * 0.42f, S * 0.0f}, {S * 0.58f, S * 0.0f}, {S * 0.5f, S * 0.16f}}, Color(230, 40, 40));
    p.fillRoundRect({S * 0.18f, S * 0.72f, S * 0.64f, S * 0.22f}, S * 0.08f, Color(230, 60, 40));
    p.strokeRoundRect({S * 0.18f, S * 0.72f, S * 0.64f, S * 0.22f}, S * 0.08f, 2, Color(255, 226, 120));
}

// A play card's face: a glossy rounded card in `base` with a soft light
// from the top left and a darker band at the foot for the caption.
PicturePtr cardFace(Vec2 size, Color base) {
    static std::map<std::tuple<int, int, uint32_t>, PicturePtr> cache;
    // Packs the colour into one number, for example (40, 130, 235) into 0x2882EB. Alpha is left
    // out, so two bases that differ only in alpha share one face.
    uint32_t key = (uint32_t(base.r) << 16) | (uint32_t(base.g) << 8) | base.b;
    auto k = std::make_tuple(int(size.x), int(size.y), key);
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    int w = int(size.x), h = int(size.y);
    // The painter captures the size and colour by value, so it stays valid after this function has
    // returned, whenever it is run.
    auto pic = Picture::later(w, h, "card", [w, h, base](Picture& out) {
    Painter p(out);
    float W = float(w), H = float(h), r = 30, lip = 10;
    // The dark slab sits 10 lower than the front face painted over it, so only its bottom edge
    // stays visible, as the card's thickness. On a card 214 high the front covers 0 to 204 and the
    // slab 10 to 214.
    p.fillRoundRect({0, lip, W, H - lip}, r, base.scaled(0.55f));
    p.fillRoundRect({0, 0, W, H - lip}, r, Paint::linear({0, 0}, base.scaled(1.2f), {0, H - lip}, base.scaled(0.85f)));
    p.fillRoundRect({0, 0, W, H - lip}, r,
                    Paint::radial({W * 0.25f, H * 0.2f}, W * 0.55f, Color(255, 255, 255, 70), Color(255, 255, 255, 0)));
    // sparkles
    p.fillStar({W * 0.86f, H * 0.16f}, 12, 4, 4, 0, Color(255, 255, 255, 150));
    p.fillStar({W * 0.12f, H * 0.5f}, 8, 3, 4, 0, Color(255, 255, 255, 110));
    // On a card 214 high this band runs from 140 to 194. BuildPlayButtons places its label by the
    // same measure, so the two have to move together.
    p.fillRoundRect({10, H - lip - 64, W - 20, 54}, 20, base.scaled(0.6f).withAlpha(170));
    p.strokeRoundRect({2, 2, W - 4, H - lip - 4}, r - 2, 3, Color(255, 255, 255, 90));
    });
    cache[k] = pic;
    return pic;
}

// A round top-row button with an icon picture and a caption below it.
Button* topButton(Node* parent, const std::string& name, const std::string& caption, PicturePtr pic, Vec2 pos,
                  Color base) {
    const float d = 92;
    auto* b = parent->make<Button>(name);
    b->size = {d, d};
    b->position = pos;
    // A corner radius of half the side turns the square face into a circle.
    b->picture = Theme::buttonFace({d, d}, base, d * 0.5f);
    b->raycastTarget = true;
    auto* img = b->make<Image>("Icon", std::move(pic), Vec2{d * 0.72f, d * 0.72f});
    img->preserveAspect = true;
    img->position = {0, -4};
    auto* t = b->make<Text>("Caption", caption, 18, kWhite);
    t->bold = true;
    t->outline = 2;
    t->outlineColor = Color(10, 14, 40, 220);
    t->size = {96, 28};  // narrower than the row's spacing: neighbouring captions never touch
    t->bestFit = true;
    t->minFontSize = 14;
    // Measured from the button's centre: the circle ends at 46 and the caption, 28 high around 64,
    // starts at 50.
    t->position = {0, d / 2 + 18};
    return b;
}

}  // namespace


// ---------------------------------------------------------------- life

MainMenu::MainMenu() : Base("MainMenu") {
    // The first menu made keeps the slot; a later one does not take it over, and on its way out it
    // clears the slot only if it holds it.
    if (!instance) instance = this;
}

// Unsubscribe can run here after onDisable and onDestroy have already run it. The handlers hold a
// raw `this`, so none may outlive the menu, and removing one that is already gone has to stay
// harmless.
MainMenu::~MainMenu() {
    Unsubscribe();
    if (instance == this) instance = nullptr;
}

void MainMenu::Subscribe() {
    Events::RequestHome += Handler(this, &MainMenu::ShowHome);
    // Raised right after ShowHome is hooked up, so each enabling of the menu refreshes it without
    // a separate call. Other listeners of RequestHome hear it too.
    Events::RequestHome.Call();
    Events::RequestUpdateUI += Handler(this, &MainMenu::UpdateUI);
    Events::ShowUILoader += Handler(this, &MainMenu::ShowUILoader);
    Events::RequestShop += Handler(this, &MainMenu::OnShowShop);
    Events::RequestFortuneWheel += Handler(this, &MainMenu::OnCoveredByWheel);
    Events::RequestChestsUpdate += Handler(this, &MainMenu::RefreshBadges);
}

// Has to mirror Subscribe entry for entry: a handler left behind would be called on a hidden menu,
// and would be added a second time at the next enabling.
void MainMenu::Unsubscribe() {
    Events::RequestHome -= Handler(this, &MainMenu::ShowHome);
    Events::RequestUpdateUI -= Handler(this, &MainMenu::UpdateUI);
    Events::ShowUILoader -= Handler(this, &MainMenu::ShowUILoader);
    Events::RequestShop -= Handler(this, &MainMenu::OnShowShop);
    Events::RequestFortuneWheel -= Handler(this, &MainMenu::OnCoveredByWheel);
    Events::RequestChestsUpdate -= Handler(this, &MainMenu::RefreshBadges);
}

void MainMenu::onEnable() {
    // Nothing to show until the layout is complete (the scene enables the
    // screen once everything is in place).
    if (!built_) return;
    Subscribe();
    if (MainBanner) MainBanner->ShowAdsOnDemand();
    // The handle is kept because the routine never ends by itself; onDisable stops it through
    // this.
    badgeClock_ = startRoutine(KeepBadgesCurrent());
}

void MainMenu::onDisable() {
    Unsubscribe();
    if (badgeClock_) stopRoutine(badgeClock_);
    badgeClock_.reset();
}

void MainMenu::onDestroy() {
    Unsubscribe();
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- refresh

void MainMenu::ShowHome() {
    UpdateUI();
    // Logged for each RequestHome the menu hears, so choosing the Home tab counts as well as
    // enabling the menu.
    Analytics::LogEvent("Entering_MainMenu");
}

// Brings the whole menu back to a known state: profile, badges, Home tab, then the buttons for the
// current connection. A refresh while the shop or equipment page is open therefore takes the
// player back to Home. The buttons are first hidden or locked, and then opened again as far as the
// connection allows.
void MainMenu::UpdateUI() {
    UpdatePlayerInfo();
    RefreshBadges();
    // Switching to Home from another tab runs that tab's listener, and OnHome raises RequestHome,
    // which leads back here through ShowHome. The nested pass finds Home already on, so this
    // relies on setIsOn staying quiet when nothing changes.
    SwitchTab(kHomeTab);
    for (Node* b : mTopButtons)
        if (b) b->setActive(false);
    // Each play button is locked and switched off and on, so whatever it does on being enabled
    // runs afresh. It stays locked until one of the two branches below opens it.
    for (Button* b : mMiddleButtons) {
        if (!b) continue;
        b->interactable = false;
        b->setActive(false);
        b->setActive(true);
    }
    for (Toggle* t : mBottomButtons)
        if (t) t->setActive(false);
    if (!GameManager::Instance()->isConnected) {
        // Offline: the tabs show but stay shut, the top row stays away and
        // the play buttons stay locked until a refresh finds the connection.
        for (Toggle* t : mBottomButtons) {
            if (!t) continue;
            t->setActive(true);
            t->interactable = false;
            t->alpha = kLockedAlpha;  // the tab's icon and caption dim with it
        }
        // The game against the computer needs no network: it stays open.
        for (Button* b : mMiddleButtons)
            if (b && b->name == "PlayWithComputer") b->interactable = true;
        // Leaves before the part below, which would show the top row and unlock everything.
        return;
    }
    for (Node* b : mTopButtons)
        if (b) b->setActive(true);
    for (Button* b : mMiddleButtons) {
        if (!b) continue;
        b->interactable = true;
        b->setActive(true);
    }
    // The tabs open again too, or a refresh after being offline would leave them shut.
    for (Toggle* t : mBottomButtons) {
        if (!t) continue;
        t->interactable = true;
        t->alpha = 1;
        t->setActive(true);
    }
}

void MainMenu::UpdatePlayerInfo() {
    // PlayerData is used without a check, so the profile has to be in place before the menu is
    // enabled, since enabling it leads here.
    auto& profile = *GameManager::Instance()->PlayerData;
    PlayerText::Show(PlayerName, profile.PlayerName());
    if (PlayerAvatar) PlayerAvatar->picture = Art::Avatar(profile.AvatarIndex());
    if (PlayerFrame) PlayerFrame->picture = Art::Frame(profile.AvatarFrameIndex());
    const int level = profile.PlayerLevel();
    if (PlayerLevel) PlayerLevel->text = "Lv " + std::to_string(level);
    if (PlayerXp) {
        // The same steps as the level rule: one level per `step` experience.
        const int step = std::clamp(int(level * 2.5 + 150.0), 150, 500);
        // Negative experience counts as zero; the remainder of a negative number is negative in
        // C++ and would give a negative fill.
        const int xp = std::max(0, profile.PlayerXp());
        // At level 20 a step is 20 * 2.5 + 150 = 200, so 4150 experience leaves 150 and fills 0.75
        // of the bar. The step stops growing at 500, from level 140 on, and its lower bound of 150
        // also keeps this from dividing by zero.
        PlayerXp->fillAmount = float(xp % step) / float(step);
    }
}

// The badges are gathered anew on each call instead of being kept in a list, so one attached later
// needs no registration here.
void MainMenu::RefreshBadges() {
    std::vector<NotificationIndicator*> badges;
    collect(badges, false);
    for (NotificationIndicator* b : badges) b->Refresh();
}

// Waits before the first refresh, because Subscribe, which onEnable calls just before starting
// this, has already refreshed the badges through UpdateUI. The loop has no exit of its own and
// runs until onDisable stops it.
engine::Routine MainMenu::KeepBadgesCurrent() {
    for (;;) {
        co_await engine::WaitRealtime{kBadgeRefreshSeconds};
        RefreshBadges();
    }
}

// Hiding the loader also sets its title back to "Loading Game". Both nodes are checked because
// they do not exist until BuildLoader has run.
void MainMenu::ShowUILoader(bool show) {
    if (LoadingTitle) LoadingTitle->text = show ? "Loading Video" : "Loading Game";
    if (UILoader) {
        UILoader->setActive(show);
        // Raises it over siblings that were added or moved to the front since Build.
        if (show) UILoader->setAsLastSibling();
    }
}

// ---------------------------------------------------------------- tabs

void MainMenu::SwitchTab(int index) {
    // An index out of range leaves the selection as it is; the pages are still brought into line
    // with it below.
    if (index >= 0 && index < int(mBottomButtons.size()) && mBottomButtons[index])
        mBottomButtons[index]->setIsOn(true);
    // Called here as well as from the tabs' listeners: if the tab was already on there may be no
    // change to report, yet the wheel may have switched Pages off, and this brings them back.
    ShowPages();
}

// The wheel covers the whole screen: the pages beneath stop drawing until
// the next refresh (the header stays, its balance bar takes the wheel's rewards).
void MainMenu::OnCoveredByWheel() {
    if (Pages) Pages->setActive(false);
}

// Page i shows exactly when toggle i is on, and a page without a toggle stays hidden. setActive is
// called only on a difference, so a page that is already right is not disabled and enabled again
// by each refresh.
void MainMenu::ShowPages() {
    if (Pages && !Pages->activeSelf()) Pages->setActive(true);
    for (size_t i = 0; i < mPages.size(); ++i) {
        if (!mPages[i]) continue;
        const bool on = i < mBottomButtons.size() && mBottomButtons[i] && mBottomButtons[i]->isOn();
        if (mPages[i]->activeSelf() != on) mPages[i]->setActive(on);
    }
    // A table screen that was opened and closed took the banner with it:
    // every page is laid out over the banner's strip, so it comes back.
    if (MainBanner && !MainBanner->adsRequested && MainBanner->activeInHierarchy()) MainBanner->ShowAdsOnDemand();
}

// The tab listeners pass on switching off as well as switching on; these three handlers act only
// on the latter, or leaving a tab would ask for its screen again.
void MainMenu::OnHome(bool isOn) {
    if (isOn) Events::RequestHome.Call();
}

void MainMenu::OnEquipments(bool isOn) {
    if (isOn) OnShowEquipments(0);
}

void MainMenu::OnShop(bool isOn) {
    if (isOn) OnShowShop();
}

void MainMenu::OnShowEquipments(int tab) {
    Events::RequestEquipments.Call(tab, false);
    // Switched quietly: the tab's own listener would ask again for tab 0
    // and the screen would not stay on the tab just asked for.
    if (kEquipmentTab < int(mBottomButtons.size()) && mBottomButtons[kEquipmentTab])
        mBottomButtons[kEquipmentTab]->setIsOnWithoutNotify(true);
    // The quiet switch ran no listener, so the pages have to be updated by hand.
    ShowPages();
}

// Answers RequestShop and also the shop tab's own listener. The event turns the tab on, its
// listener comes back here through OnShop, and this second pass finds the tab already on and goes
// no further.
void MainMenu::OnShowShop() { SwitchTab(kShopTab); }

// ---------------------------------------------------------------- buttons

void MainMenu::OnShowConfig(int index) {
    // The steps are packed up because the banner may be the one to run them. The lambda captures
    // only the index and looks up GameManager when it runs, so it does not depend on this menu
    // still being there.
    auto ask = [index] {
        GameManager* gm = GameManager::Instance();
        switch (index) {
            case 0: gm->Type = GameType::TwoPlayer; break;
            case 1: gm->Type = GameType::FourPlayer; break;
            case 2: gm->Type = GameType::Private; break;
            default: break;
        }
        // RequestGameConfig carries no argument, so the game type has to be stored in GameManager
        // before it is raised. An index outside 0 to 2 keeps the type that was set last.
        if (gm->Type == GameType::Private)
            Events::RequestPrivateConfig.Call(0);
        else
            Events::RequestGameConfig.Call();
    };
    if (MainBanner)
        MainBanner->HideAds(ask, false);
    else
        ask();
}

void MainMenu::ShowOfflinePanel() {
    // Captures nothing, so it can run after the advertisement even if the menu has gone by then.
    // Without an ads manager it runs at once.
    auto open = [] { Events::RequesOfflineMode.Call(); };
    if (AdsManagerAdmob::Instance)
        AdsManagerAdmob::Instance->ShowInterstitial(open, 0.01f);
    else
        open();
}

void MainMenu::OnShowChests() { Events::RequestChests.Call(); }
void MainMenu::OnSettings() { Events::RequestSettings.Call(); }
void MainMenu::OnDailyRewards() { Events::RequestDailyRewards.Call(); }
void MainMenu::OnFreeRewards() { Events::RequestFreeRewards.Call(); }
void MainMenu::OnPlayerProfile() { Events::RequestPlayerProfile.Call(); }
void MainMenu::OnFriends() { Events::RequestFriends.Call(); }

void MainMenu::OnExitGame() { Engine::get().device.quit(); }

// Without a PlayGamesController the tap does nothing; the same goes for the leaderboard.
void MainMenu::ShowAchivements() {
    if (PlayGamesController::instance) PlayGamesController::instance->ShowAchivements();
}

void MainMenu::ShowLeaderboard() {
    if (PlayGamesController::instance) PlayGamesController::instance->ShowLeaderboard();
}

// ---------------------------------------------------------------- layout

MainMenu* MainMenu::Create(Node* parent) {
    // The menu is returned inactive and the caller enables it. built_ is set only after Build, so
    // an onEnable that comes earlier returns before it can subscribe or touch nodes that are not
    // there yet.
    auto* m = parent->make<MainMenu>();
    m->setActive(false);
    m->Build();
    m->built_ = true;
    return m;
}

void MainMenu::Build() {
    // Points into the StaticDataController's own data; the menu does not own it.
    config = &StaticDataController::Instance()->mConfig;
    position = {0, 0};
    size = {720, 1280};
    // With the pivot in the top left corner, the children are placed in plain 720 by 1280 screen
    // coordinates, so {360, 640} is the middle. The pages do the same.
    pivot = {0, 0};

    // Pages first (drawn beneath the header and the tab bar).
    Pages = make<Node>("Pages");
    Pages->size = size;
    Pages->pivot = {0, 0};
    // The order has to match kHomeTab, kEquipmentTab and kShopTab and the toggles in BuildTabBar,
    // since ShowPages pairs them by index. Only the home page gets content here.
    for (const char* n : {"Home", "Equipment", "Shop"}) {
        auto* page = Pages->make<Node>(n);
        page->size = size;
        page->pivot = {0, 0};
        mPages.push_back(page);
    }
    Node* home = mPages[kHomeTab];
    BuildTopButtons(home);
    BuildTitle(home);
    BuildWheelButton(home);
    BuildPlayButtons(home);

    // The chest slots, between the play buttons and the banner.
    ChestSlots = home->make<Node>("ChestSlots");
    // Centred on 980 and 170 high, the row covers 895 to 1065. The play buttons' grid ends above
    // it at 890 and the banner's strip starts below it at 1067.
    ChestSlots->position = {360, 980};
    ChestSlots->size = {690, 170};
    ChestSlot::CreateRow(ChestSlots, {0, 0});

    BuildHeader();
    BuildTabBar();
    // The banner slot above the tab bar; its loader covers the whole screen,
    // so it comes after everything it has to cover.
    MainBanner = BannerController::Create(this, {360, 1115}, {720, 96});
    // Published so that code outside the menu can reach the home screen's banner.
    BannerController::HomeBanner = MainBanner;
    BuildLoader();
}

void MainMenu::BuildHeader() {
    auto* header = make<Image>("Header", ui::roundedRect(720, 136, 0,
                                                         Paint::linear({0, 0}, Color(10, 14, 50, 230), {0, 136},
                                                                       Color(10, 14, 50, 120))),
                               Vec2{720, 136});
    // The header's children are measured from its top left corner, so the badge, 340 wide around
    // 184, spans 14 to 354.
    header->pivot = {0, 0};

    // The player's badge: avatar in its frame, name, level and progress.
    auto* badge = header->make<Button>("PlayerBadge");
    badge->size = {340, 124};
    badge->position = {184, 68};
    badge->raycastTarget = true;
    // Fully transparent, but still a tap target: the whole area around avatar, name and level
    // opens the profile.
    badge->color = Color(0, 0, 0, 0);
    badge->addListener([this] { OnPlayerProfile(); });
    PlayerAvatar = badge->make<Image>("Avatar", nullptr, Vec2{88, 88});
    PlayerAvatar->position = {-106, 0};
    // Made after the avatar and larger than it (114 against 88), so the frame lies around and over
    // it. Both pictures are empty until UpdatePlayerInfo sets them.
    PlayerFrame = badge->make<Image>("Frame", nullptr, Vec2{114, 114});
    PlayerFrame->position = {-106, 0};
    PlayerName = badge->make<Text>("Name", "", 30, kWhite);
    PlayerName->bold = true;
    PlayerName->outline = 2;
    PlayerName->outlineColor = Color(10, 14, 40, 220);
    PlayerName->alignment = TextAlign::Left;
    PlayerName->size = {250, 40};
    PlayerName->bestFit = true;
    PlayerName->minFontSize = 16;  // the longest name, all W, still fits
    PlayerName->position = {82, -24};
    auto* lvPlate = badge->make<Image>("LevelPlate", ui::pill(70, 34, Theme::kGold, 2, Color(255, 255, 255, 160)),
                                       Vec2{70, 34});
    lvPlate->position = {-8, 22};
    PlayerLevel = lvPlate->make<Text>("Level", "Lv 1", 20, Theme::kTextDark);
    PlayerLevel->bold = true;
    PlayerLevel->size = {66, 30};
    auto* xpTrack = badge->make<Image>("XpTrack", ui::pill(128, 16, Color(0, 0, 0, 140)), Vec2{128, 16});
    xpTrack->position = {102, 22};
    PlayerXp = xpTrack->make<Image>("Xp", ui::pill(124, 12, Paint::linear({0, 0}, Color(120, 230, 90), {0, 12},
                                                                         Color(40, 170, 60))),
                                    Vec2{124, 12});
    // UpdatePlayerInfo only sets fillAmount, from 0 up to just under 1. The bar is 2 smaller than
    // its track on each side, which leaves a rim.
    PlayerXp->fillMethod = FillMethod::Horizontal;
    PlayerXp->fillAmount = 0;

    // The balances, right of the badge. This bar is the one that takes the
    // menu's flying rewards.
    // The settings button of the top row stands in for the bar's own.
    auto* bar = CurrencyController::Create(header, {629, 68}, false);
    bar->name = "CurrencyBar";
    // Hidden after creation, and checked first because the bar may have been made without one.
    if (bar->buttonSettings) bar->buttonSettings->setActive(false);
    CurrencyBar = bar;
}

void MainMenu::BuildTopButtons(Node* page) {
    auto* row = page->make<Node>("TopButtons");
    row->position = {360, 205};
    row->size = {720, 150};
    struct Spec {
        const char* name;
        const char* caption;
        PicturePtr pic;
        Color base;
        void (MainMenu::*action)();
    };
    const Spec specs[] = {
        {"Settings", "Settings", Theme::glyph(Theme::Glyph::Settings, 66), Color(110, 120, 150), &MainMenu::OnSettings},
        {"Chests", "Chests", Art::ChestIcon(0), Color(150, 90, 40), &MainMenu::OnShowChests},
        {"FreeRewards", "Rewards", icon("gift", 66, drawGift), Color(226, 60, 120), &MainMenu::OnFreeRewards},
        {"DailyRewards", "Daily", icon("calendar", 66, drawCalendar), Color(40, 150, 230),
         &MainMenu::OnDailyRewards},
        {"Achievements", "Trophies", icon("trophy", 66, drawTrophy), Color(140, 80, 210),
         &MainMenu::ShowAchivements},
        {"Leaderboard", "Ranking", icon("podium", 66, drawPodium), Color(30, 170, 130), &MainMenu::ShowLeaderboard},
        {"Friends", "Friends", icon("person", 66, drawPerson), Color(230, 110, 40), &MainMenu::OnFriends},
    };
    // As many as fit the screen's width, centred.
    const float spacing = std::min(116.f, 704.f / float(std::size(specs))), x0 = -spacing * (float(std::size(specs)) - 1) / 2;
    // Seven entries give a spacing of 704 / 7, about 100.6, and a first centre at about -301.7.
    // With a radius of 46 the outer buttons reach 347.7 from the middle, inside the 360 of half
    // the screen, and the captions shrink to about 92.6. The limit of 116 takes hold with six
    // entries or fewer.
    int i = 0;
    for (const Spec& s : specs) {
        auto* b = topButton(row, s.name, s.caption, s.pic, {x0 + spacing * i++, 0}, s.base);
        // Neighbouring captions keep a gap between them.
        if (auto* caption = b->findAs<Text>("Caption")) caption->size.x = std::min(caption->size.x, spacing - 8);
        // Copied out because `s` refers to the local table, which is gone by the time the button
        // is tapped.
        auto action = s.action;
        b->addListener([this, action] { (this->*action)(); });
        // UpdateUI hides the whole row through this list while offline.
        mTopButtons.push_back(b);
        using T = NotificationIndicator::Type;
        // The badges are matched by the node names in the table above, so renaming an entry there
        // without changing it here loses its badge.
        const std::string n = s.name;
        if (n == "Chests") NotificationIndicator::Attach(b, T::CHESTS, {34, -34});
        if (n == "FreeRewards") NotificationIndicator::Attach(b, T::FREE_REWARDS, {34, -34});
        if (n == "DailyRewards") DailyBadge = NotificationIndicator::Attach(b, T::DAILY_REWARDS, {34, -34})->mNotification;
    }
}

// The fortune wheel, left of the title where the eye lands first.
void MainMenu::BuildWheelButton(Node* page) {
    const float d = 128;
    auto* b = page->make<Button>("FortuneWheel");
    b->size = {d, d};
    b->position = {86, 362};
    b->picture = icon("wheel", d, drawWheel);
    b->raycastTarget = true;
    auto* t = b->make<Text>("Caption", "SPIN", 24, kWhite);
    t->bold = true;
    t->outline = 3;
    t->outlineColor = Color(120, 30, 0, 230);
    t->size = {72, 30};  // clear of the title beside it
    // Puts the word on the plate painted by drawWheel: the plate's middle is at 0.83 of 128, about
    // 42 below the centre.
    t->position = {0, 44};
    // The menu hears this event too: OnCoveredByWheel switches the pages off in answer to it.
    b->addListener([] { Events::RequestFortuneWheel.Call(); });
    NotificationIndicator::Attach(b, NotificationIndicator::Type::SPIN_WHEEL, {46, -46});
    // Kept out of mTopButtons, so UpdateUI does not hide the wheel while offline.
    WheelButton = b;
}

void MainMenu::BuildTitle(Node* page) {
    mTitle = page->make<Node>("Title");
    mTitle->position = {360, 362};
    mTitle->size = {600, 150};
    // The name with a die tumbling beside it.
    auto* die = mTitle->make<Image>("Dice", Art::DiceFace(0, 6), Vec2{96, 96});
    die->position = {218, -4};
    die->rotation = 14;
    auto* t = Theme::label(mTitle, "Name", "LUDO", 124, {-40, 0}, Theme::kGold, true);
    t->outline = 8;
    t->outlineColor = Color(130, 56, 0, 255);
}

void MainMenu::BuildPlayButtons(Node* page) {
    auto* grid = page->make<Node>("PlayButtons");
    grid->position = {360, 660};
    grid->size = {680, 460};
    struct Spec {
        const char* name;
        const char* caption;
        const char* hint;
        Color base;
    };
    // The order matters: positions 0 to 2 are passed to OnShowConfig as the game type to choose,
    // and the last opens the offline panel. UpdateUI finds "PlayWithComputer" by that name to keep
    // it open without a connection.
    const Spec specs[] = {
        {"TwoPlayers", "2 PLAYERS", "Beat one rival", Color(40, 130, 235)},
        {"FourPlayers", "4 PLAYERS", "Win the big pot", Color(52, 178, 70)},
        {"PrivateRoom", "PRIVATE ROOM", "Play with friends", Color(150, 80, 215)},
        {"PlayWithComputer", "VS COMPUTER", "Practice offline", Color(246, 140, 30)},
    };
    const Vec2 cardSize{324, 214};
    for (int i = 0; i < 4; ++i) {
        const Spec& s = specs[i];
        auto* b = grid->make<Button>(s.name);
        b->size = cardSize;
        // Two columns and two rows: i = 2 gives {-170, 114}, the left card of the lower row. Cards
        // of 324 by 214 leave gaps of 16 across and 14 down.
        b->position = {(i % 2 ? 1.f : -1.f) * 170, (i / 2 ? 1.f : -1.f) * 114};
        b->picture = cardFace(cardSize, s.base);
        b->raycastTarget = true;
        b->label = b->make<Text>("Label", s.caption, 34, kWhite);
        b->label->bold = true;
        b->label->outline = 3;
        b->label->outlineColor = s.base.scaled(0.4f).withAlpha(230);
        b->label->size = {cardSize.x - 30, 44};
        b->label->bestFit = true;
        // 55 below the centre of a card 214 high, which puts the text at 140 to 184, inside the
        // dark band cardFace paints from 140 to 194. The hint lies just above the band.
        b->label->position = {0, cardSize.y / 2 - 52};
        auto* hint = b->make<Text>("Hint", s.hint, 20, Color(255, 255, 255, 220));
        hint->bold = true;
        hint->size = {cardSize.x - 40, 26};
        hint->position = {0, cardSize.y / 2 - 100};
        // The card's picture.
        auto* art = b->make<Node>("Art");
        art->position = {0, -40};
        switch (i) {
            case 0:
                for (int k = 0; k < 2; ++k) {
                    auto* p = art->make<Image>("Pawn", Art::Pawn(0, k == 0 ? 1 : 2), Vec2{60, 80});
                    p->position = {k ? 34.f : -34.f, 0};
                }
                break;
            case 1:
                for (int k = 0; k < 4; ++k) {
                    auto* p = art->make<Image>("Pawn", Art::Pawn(0, k), Vec2{48, 64});
                    // Pawns at -78, -26, 26 and 78, centred on the card, with every second one a
                    // little lower.
                    p->position = {-78 + k * 52.f, k % 2 ? 6.f : -2.f};
                }
                break;
            case 2: {
                auto* lock = art->make<Image>("Lock", icon("padlock", 92, drawPadlock), Vec2{92, 92});
                lock->position = {-36, 0};
                for (int k = 0; k < 2; ++k) {
                    auto* f = art->make<Image>("Friend", icon("person", 50, drawPerson), Vec2{50, 50});
                    f->position = {44 + k * 34.f, k ? 14.f : -10.f};
                    f->color = Color(255, 255, 255, k ? 200 : 255);
                }
                break;
            }
            case 3: {
                auto* robot = art->make<Image>("Robot", icon("robot", 100, drawRobot), Vec2{100, 100});
                robot->position = {0, -2};
                break;
            }
        }
        // The listener takes `i` by value; the loop has moved on long before the button is tapped.
        if (i < 3)
            b->addListener([this, i] { OnShowConfig(i); });
        else
            b->addListener([this] { ShowOfflinePanel(); });
        mMiddleButtons.push_back(b);
    }
}

void MainMenu::BuildTabBar() {
    auto* bar = make<Image>("TabBar", ui::roundedRect(720, 116, 0,
                                                      Paint::linear({0, 0}, Color(30, 40, 110), {0, 116},
                                                                    Color(12, 16, 56))),
                            Vec2{720, 116});
    bar->position = {360, 1222};
    bar->raycastTarget = true;  // taps between the tabs stop here
    auto* edge = bar->make<Image>("Edge", nullptr, Vec2{720, 3});
    edge->color = Color(255, 255, 255, 60);
    edge->position = {0, -57};
    TabBar = bar->make<ToggleGroup>("Tabs");
    struct Spec {
        const char* name;
        const char* caption;
        PicturePtr pic;
    };
    const Spec specs[] = {
        {"Home", "Home", icon("house", 56, drawHouse)},
        {"Equipment", "Equipment", Art::DiceIcon(0)},
        {"Shop", "Shop", Art::GemIcon()},
    };
    for (int i = 0; i < 3; ++i) {
        auto* t = bar->make<Toggle>(specs[i].name);
        t->size = {236, 108};
        // Centres at -240, 0 and 240; tabs 236 wide leave a gap of 4 between them.
        t->position = {-240 + i * 240.f, 2};
        t->color = Color(0, 0, 0, 0);
        t->raycastTarget = true;
        // Made before the icon and the caption, so the highlight lies beneath them.
        auto* glow = t->make<Image>("Selected", Theme::buttonFace({220, 96}, Theme::kOrange, 28), Vec2{220, 96});
        t->graphic = glow;
        auto* img = t->make<Image>("Icon", specs[i].pic, Vec2{56, 56});
        img->preserveAspect = true;
        img->position = {0, -14};
        auto* cap = t->make<Text>("Caption", specs[i].caption, 22, kWhite);
        cap->bold = true;
        cap->outline = 2;
        cap->outlineColor = Color(10, 14, 40, 220);
        cap->size = {220, 30};
        cap->position = {0, 30};
        // Set quietly and before joining the group, so the three tabs enter it with exactly one of
        // them on.
        t->setIsOnWithoutNotify(i == kHomeTab);
        t->setGroup(TabBar);
        using T = NotificationIndicator::Type;
        // In the same order as the tabs, as it is read by the same index.
        const T badge[] = {T::HOME, T::EQUIPMENT, T::SHOP};
        NotificationIndicator::Attach(t, badge[i], {46, -38});
        mBottomButtons.push_back(t);
    }
    // The listeners are added once all three toggles are in mBottomButtons, because ShowPages
    // reads the whole list. In each of them the pages are switched first, so the chosen page is
    // already active when its handler raises further events.
    mBottomButtons[kHomeTab]->onValueChanged.addListener([this](bool on) {
        ShowPages();
        OnHome(on);
    });
    mBottomButtons[kEquipmentTab]->onValueChanged.addListener([this](bool on) {
        ShowPages();
        OnEquipments(on);
    });
    mBottomButtons[kShopTab]->onValueChanged.addListener([this](bool on) {
        ShowPages();
        OnShop(on);
    });
}

void MainMenu::BuildLoader() {
    auto* loader = make<Image>("UILoader");
    loader->color = Color(6, 8, 24, 200);
    loader->size = {720, 1280};
    loader->position = {360, 640};
    // Stops taps from reaching the menu for as long as the loader is up.
    loader->raycastTarget = true;
    auto* spinner = LoadingIndicator::create(loader, 120);
    spinner->position = {0, -30};
    LoadingTitle = Theme::label(loader, "LoadingTitle", "Loading Game", 40, {0, 90}, kWhite, true, {600, 60});
    UILoader = loader;
    // Starts hidden; ShowUILoader switches it on and off.
    loader->setActive(false);
}
