/*
 * Builds the settings popup once, in the constructor, and from then on only refreshes it.
 * Events::RequestSettings shows it; as it starts showing, the switches take their stored state,
 * their handlers are attached, and OnUpdateUI picks the account buttons that fit the login type. A
 * flipped switch or pressed button writes to the shared Prefs store at once, and OnBack saves that
 * store when the popup closes. Logging out runs as a chain: a confirmation, leaving the table, a
 * waiting overlay, then the profile service at the end of the frame.
 */
#include "app/SettingsScreen.h"

#include <cctype>

#include "app/LoginOptions.h"
#include "economy/Config.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "services/BannerController.h"
#include "services/FacebookManager.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"
#include "ui/CommonPopups.h"
#include "ui/Language.h"
#include "ui/LoadingIndicator.h"
#include "ui/PlaySettings.h"
#include "ui/SoundSettings.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;

// The position in this list is what the store keeps, so a new language belongs at the end:
// inserting or reordering entries would change the language of players who have already chosen.
// Literals such as "\xC3\xA7" "ais" are split because a hex escape takes in as many hex digits as
// follow, and the "a" would become part of the byte.
const std::vector<std::string> SettingsScreen::kLanguages = {
    "English", "Espa\xC3\xB1ol", "Fran\xC3\xA7" "ais", "Deutsch", "Portugu\xC3\xAAs", "Italiano",
    "T\xC3\xBCrk\xC3\xA7" "e", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"};

namespace {

// Positions are measured from the panel's centre with y growing downwards, so kTop is -550 and the
// bottom edge, -kTop, is 550.
constexpr Vec2 kPanel{660, 1100};
constexpr float kTop = -kPanel.y / 2;

// Works byte by byte, which suits the plain English captions passed here; accented letters take
// several bytes in UTF-8 and would not be raised in the default locale. The cast matters because
// toupper is undefined for negative values, which a signed char can hold.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

Prefs& prefs() { return Engine::get().prefs(); }

// A bell and a phone that shakes, for the rows without a glyph of their own.
PicturePtr bellIcon(float s) {
    // The picture is drawn on the first call and shared from then on, so a later call with another
    // size would still get the first one. The callers here pass 46. The other icon functions below
    // keep their picture the same way.
    static PicturePtr pic;
    if (pic) return pic;
    pic = std::make_shared<Picture>(int(s), int(s), "bell");
    Painter p(*pic);
    const Color c(255, 255, 255);
    p.fillCircle({s / 2, s * 0.42f}, s * 0.24f, c);
    p.fillRect({s * 0.26f, s * 0.42f, s * 0.48f, s * 0.2f}, c);
    p.fillRoundRect({s * 0.18f, s * 0.6f, s * 0.64f, s * 0.1f}, s * 0.04f, c);
    p.fillCircle({s / 2, s * 0.78f}, s * 0.07f, c);
    p.fillCircle({s / 2, s * 0.16f}, s * 0.05f, c);
    pic->touch();
    return pic;
}

PicturePtr phoneIcon(float s) {
    static PicturePtr pic;
    if (pic) return pic;
    pic = std::make_shared<Picture>(int(s), int(s), "phone");
    Painter p(*pic);
    const Color c(255, 255, 255);
    p.fillRoundRect({s * 0.34f, s * 0.18f, s * 0.32f, s * 0.64f}, s * 0.06f, c);
    p.fillRect({s * 0.39f, s * 0.25f, s * 0.22f, s * 0.44f}, Color(0, 0, 0, 0));
    // Clears the alpha byte of the screen's pixels directly, so the screen is a real hole in the
    // white body that shows the disc behind it. At size 46 this covers columns 17 to 27 and rows
    // 11 to 30.
    for (int y = int(s * 0.25f); y < int(s * 0.69f); ++y)
        for (int x = int(s * 0.39f); x < int(s * 0.61f); ++x) pic->at(x, y)[3] = 0;
    p.line({s * 0.2f, s * 0.36f}, {s * 0.2f, s * 0.64f}, s * 0.05f, c);
    p.line({s * 0.8f, s * 0.36f}, {s * 0.8f, s * 0.64f}, s * 0.05f, c);
    pic->touch();
    return pic;
}

// Four small shapes, one per colour's mark.
PicturePtr shapesIcon(float s) {
    static PicturePtr pic;
    if (pic) return pic;
    pic = std::make_shared<Picture>(int(s), int(s), "shapes");
    Painter p(*pic);
    const Color c(255, 255, 255);
    // The marks sit in a two by two grid, pulled slightly towards the middle. At size 46, q is
    // 11.5 and r is 7.82: the circle is centred at 13.34 and the diamond at 32.66, which leaves
    // under 4 pixels between the circle and the triangle beside it.
    const float q = s * 0.25f, r = s * 0.17f;
    p.fillCircle({q + s * 0.04f, q + s * 0.04f}, r, c);
    p.fillPolygon({{3 * q - s * 0.04f, q - r}, {3 * q - s * 0.04f + r, q + r * 0.8f}, {3 * q - s * 0.04f - r, q + r * 0.8f}}, c);
    p.fillRect({q + s * 0.04f - r * 0.85f, 3 * q - s * 0.04f - r * 0.85f, r * 1.7f, r * 1.7f}, c);
    const Vec2 d{3 * q - s * 0.04f, 3 * q - s * 0.04f};
    p.fillPolygon({{d.x, d.y - r}, {d.x + r * 0.8f, d.y}, {d.x, d.y + r}, {d.x - r * 0.8f, d.y}}, c);
    pic->touch();
    return pic;
}

// Two arrowheads pointing right: the computer players' pace.
PicturePtr paceIcon(float s) {
    static PicturePtr pic;
    if (pic) return pic;
    pic = std::make_shared<Picture>(int(s), int(s), "pace");
    Painter p(*pic);
    const Color c(255, 255, 255);
    // The second arrowhead starts at 0.48, just before the first one's tip at 0.5, so the two read
    // as a single sign.
    p.fillPolygon({{s * 0.16f, s * 0.26f}, {s * 0.5f, s * 0.5f}, {s * 0.16f, s * 0.74f}}, c);
    p.fillPolygon({{s * 0.48f, s * 0.26f}, {s * 0.82f, s * 0.5f}, {s * 0.48f, s * 0.74f}}, c);
    pic->touch();
    return pic;
}

// An on/off switch: a grey track with the knob left, green with it right when on.
Toggle* makeSwitch(Node* parent, const std::string& name, Vec2 pos) {
    const Vec2 sz{124, 62};
    auto* t = parent->make<Toggle>(name);
    t->size = sz;
    t->position = pos;
    t->raycastTarget = true;
    t->picture = ui::pill(sz.x, sz.y, Paint(Color(150, 156, 172)), 3, Color(255, 255, 255, 200));
    auto* offKnob = t->make<Image>("Knob", ui::circle(sz.y - 12, Paint(Color(255, 255, 255))), Vec2{sz.y - 12, sz.y - 12});
    // The knob is 50 across in a track 62 high, which leaves a rim of 6. Its centre lies half a
    // track height from the end, at -31 when off and at 31 when on.
    offKnob->position = {-sz.x / 2 + sz.y / 2, 0};
    auto* on = t->make<Image>("On", ui::pill(sz.x, sz.y, Paint(Theme::kGreen), 3, Color(255, 255, 255, 200)), sz);
    auto* onKnob = on->make<Image>("Knob", ui::circle(sz.y - 12, Paint(Color(255, 255, 255))), Vec2{sz.y - 12, sz.y - 12});
    onKnob->position = {sz.x / 2 - sz.y / 2, 0};
    // The "On" picture is as large as the grey track and carries its own knob, so showing or
    // hiding this one node changes the whole look of the switch; nothing has to slide.
    t->graphic = on;
    return t;
}

// The rows of settings, from the top of the panel.
constexpr float kRowsTop = kTop + 104;
constexpr float kRowStep = 76;
constexpr float kRowHeight = 68;
// Five switches, the pace row and the language row. BuildSwitches does not read this count, so it
// must be changed by hand when a row is added or removed; otherwise kRowsEnd is off and the
// account section runs into the rows or leaves a gap.
constexpr int kRowCount = 7;
// The lower edge of the last card: -446 + 6 * 76 + 34 = 44. The account and link sections are
// placed from here.
constexpr float kRowsEnd = kRowsTop + (kRowCount - 1) * kRowStep + kRowHeight / 2;

// A row card with a round icon, a caption and room on the right.
Node* rowCard(Node* parent, const std::string& name, const std::string& caption, PicturePtr icon, Color iconBase,
              float y, float captionWidth = 300) {
    const Vec2 sz{580, kRowHeight};
    auto* row = parent->make<Image>(name, ui::roundedRect(sz.x, sz.y, 22, Paint(Color(236, 230, 216))), sz);
    row->position = {0, y};
    auto* disc = row->make<Image>("Icon", Theme::buttonFace({60, 60}, iconBase, 30), Vec2{60, 60});
    disc->position = {-sz.x / 2 + 44, 0};
    auto* glyph = disc->make<Image>("Glyph", std::move(icon), Vec2{46, 46});
    glyph->position = {0, -2};
    // The caption is centred on its position, so half its width is added to keep the left edge at
    // -200 whatever the width. With 334 it ends at 134, short of a switch, whose left edge is at
    // 148; with 236 it ends at 36, short of the pace buttons, which begin at 46.
    auto* text = Theme::leftLabel(row, "Caption", caption, 30, {-sz.x / 2 + 90 + captionWidth / 2, 0}, {captionWidth, 44},
                                  Theme::kTextDark, true);
    text->bestFit = true;
    text->minFontSize = 20;
    return row;
}

}  // namespace

SettingsScreen::SettingsScreen() : BasePopup("SettingsScreen") { Build(); }

void SettingsScreen::Build() {
    auto* panel = CommonPopups::Frame(this, "SETTINGS", kPanel);
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 44, kTop + 10}, 78,
                                    Theme::kRed);
    close->addListener([this] { OnBack(); });
    BuildSwitches(panel);
    BuildAccount(panel);
    BuildLinks(panel);

    // The last two lines are placed from the panel's bottom edge, at 474 and 506, below the second
    // row of links, which ends at 412.
    gameVersionText = Theme::label(panel, "Version", std::string("Version ") + Config::GameVersion, 24,
                                   {0, -kTop - 76}, Theme::kTextDark, false, {580, 30});
    // The text stays empty until OnUpdateUI fills in the player id, which is read again on each
    // refresh because it can change with the account.
    userIdText = Theme::label(panel, "PlayerId", "", 24, {0, -kTop - 44}, Theme::kTextDark, false, {580, 30});
    userIdText->bestFit = true;

    // Made after the panel and as a child of the popup itself, so that it lies over the whole
    // panel. SwitchUser turns it on.
    MainMenuLoading = make<Node>("MainMenuLoading");
    Theme::dimmer(MainMenuLoading, 180);
    LoadingIndicator::create(MainMenuLoading, 120);
    MainMenuLoading->setActive(false);
}

// The switches come from a table whose last column points to the member that receives the toggle,
// so a further switch needs a line there and also an entry in SetSwitches, AttachHandlers and
// OnFinishHiding. The pace and language rows carry on from the same running y, at -66 and 10.
void SettingsScreen::BuildSwitches(Node* panel) {
    struct Row {
        const char* name;
        const char* caption;
        PicturePtr icon;
        Color base;
        Toggle* SettingsScreen::*field;
    };
    const Row rows[] = {
        {"Sound", "Sound", Theme::glyph(Theme::Glyph::Sound, 46), Theme::kBlue, &SettingsScreen::soundVolume},
        {"Music", "Music", Theme::glyph(Theme::Glyph::Music, 46), Theme::kPurple, &SettingsScreen::musicVolume},
        {"Notifications", "Notifications", bellIcon(46), Theme::kOrange, &SettingsScreen::togglePushNotification},
        {"Vibration", "Vibration", phoneIcon(46), Theme::kGreen, &SettingsScreen::toggleVibration},
        {"ColorMarks", "Colour-blind marks", shapesIcon(46), Theme::kRed, &SettingsScreen::toggleColorMarks},
    };
    float y = kRowsTop;
    for (const Row& r : rows) {
        // The caption runs up to the switch.
        Node* row = rowCard(panel, r.name, r.caption, r.icon, r.base, y, 334);
        this->*r.field = makeSwitch(row, "Switch", {210, 0});
        y += kRowStep;
    }

    // The computer players' pace: two buttons, the chosen one lit.
    Node* pace = rowCard(panel, "Pace", "Computer pace", paceIcon(46), Theme::kPurple, y, 236);
    paceNormal = Theme::button(pace, "Normal", "NORMAL", {109, 0}, {126, 52}, Theme::kGrey, 20);
    paceNormal->addListener([this] { OnPaceChanged(PlaySettings::Pace::Normal); });
    paceFast = Theme::button(pace, "Fast", "FAST", {226, 0}, {100, 52}, Theme::kGrey, 20);
    paceFast->addListener([this] { OnPaceChanged(PlaySettings::Pace::Fast); });
    y += kRowStep;

    Node* lang = rowCard(panel, "Language", "Language", Theme::glyph(Theme::Glyph::Info, 46), Theme::kGrey, y);
    languageButton = Theme::button(lang, "LanguageButton", kLanguages[0], {160, 0}, {220, 56}, Theme::kOrange, 28);
    languageButton->addListener([this] { OnNextLanguage(); });
}

// Lights the button that matches the stored pace, not the one just pressed, so the display agrees
// with what the store reports. OnPaceChanged therefore has to store the pace before it calls this.
void SettingsScreen::ShowPace() {
    const PlaySettings::Pace pace = PlaySettings::ComputerPace(prefs());
    const std::pair<Button*, PlaySettings::Pace> choices[] = {{paceNormal, PlaySettings::Pace::Normal},
                                                               {paceFast, PlaySettings::Pace::Fast}};
    for (auto [b, p] : choices)
        if (b) b->picture = Theme::buttonFace(b->size, p == pace ? Theme::kOrange : Color(150, 156, 172));
}

void SettingsScreen::OnPaceChanged(PlaySettings::Pace pace) {
    PlaySettings::SetComputerPace(prefs(), pace);
    ShowPace();
}

void SettingsScreen::BuildAccount(Node* panel) {
    // The title is at 80, the account buttons at 142 and the two sign-in buttons at 226.
    // BuildLinks starts from the same base with its own offset, so moving this section means
    // moving that one too.
    const float y = kRowsEnd + 36;
    auto* title = Theme::label(panel, "AccountTitle", "ACCOUNT", 30, {0, y}, Theme::kTextDark, true, {580, 40});
    title->color = Color(120, 100, 70);

    // The row is 600 wide and holds two buttons of 270 with a gap of 20, making 560. OnUpdateUI
    // shows at most two for any login type; a third would not fit.
    auto* row = panel->make<HorizontalLayout>("AccountButtons");
    row->size = {600, 90};
    row->position = {0, y + 62};
    row->spacing = 20;
    row->childAlignment = ChildAlignment::MiddleCenter;
    const Vec2 b{270, 76};
    // Shares its place with the button row. OnUpdateUI shows it exactly when no account button is
    // active, so the two are not seen together.
    accountStatus = Theme::label(panel, "AccountStatus", "Playing without an account", 28, {0, y + 62},
                                 Color(120, 100, 70), false, {560, 40});
    fbLogin = Theme::button(row, "FacebookLogin", "LOGIN", {}, b, Color(59, 89, 182));
    fbLoginText = fbLogin->label;
    auto* badge = fbLogin->make<Image>("Badge", ui::circle(50, Paint(Color(255, 255, 255))), Vec2{50, 50});
    badge->position = {-b.x / 2 + 42, -4};
    auto* f = badge->make<Text>("F", "f", 40, Color(59, 89, 182));
    f->bold = true;
    f->size = {50, 50};
    fbLogin->addListener([this] { OnFbSignIn(); });
    logOut = Theme::button(row, "LogOut", "LOGOUT", {}, b, Theme::kRed);
    // Uses the guest handler, which for a logged-in player goes straight to the logout
    // confirmation.
    logOut->addListener([this] { OnGuestSignIn(); });
    guestLogin = Theme::button(row, "GuestLogin", "PLAY", {}, b, Theme::kGreen);
    guestLoginText = guestLogin->label;
    guestLogin->addListener([this] { OnGuestSignIn(); });
    emailLogin = Theme::button(row, "EmailLogin", "LOGIN", {}, b, Theme::kOrange);
    emailLoginText = emailLogin->label;
    emailLogin->addListener([this] { OnEmailSignIn(); });
    appleLogin = Theme::button(row, "AppleLogin", "SIGN IN WITH APPLE", {}, b, Color(40, 40, 46));
    appleText = appleLogin->label;
    appleLogin->addListener([this] { OnAppleSignIn(); });

    // The account screens themselves, whatever the stored login type.
    signInOptions = Theme::button(panel, "SignInOptions", "SIGN-IN OPTIONS", {-145, y + 146}, {270, 62}, Theme::kBlue, 26);
    // The account screens open over the settings, which are there again
    // when they close.
    signInOptions->addListener([] { Events::RequestLoginOptions.Call(); });
    emailAccount = Theme::button(panel, "EmailAccount", "E-MAIL ACCOUNT", {145, y + 146}, {270, 62}, Theme::kBlue, 26);
    emailAccount->addListener([] { Events::RequestIdLogin.Call(); });
}

void SettingsScreen::BuildLinks(Node* panel) {
    // Two rows of links, at 310 and 382: three buttons above, two below.
    const float y = kRowsEnd + 36 + 230;
    const Vec2 b{192, 60};
    BtnRate = Theme::button(panel, "Rate", "RATE US", {-202, y}, b, Theme::kGold, 26);
    BtnRate->addListener([this] { OnOpenRate(); });
    BtnMoreGames = Theme::button(panel, "MoreGames", "MORE GAMES", {0, y}, b, Theme::kGold, 26);
    BtnMoreGames->addListener([this] { OnOpenMoreGames(); });
    BtnSupport = Theme::button(panel, "Support", "SUPPORT", {202, y}, b, Theme::kGold, 26);
    BtnSupport->addListener([this] { OnOpenSuport(); });
    BtnTnC = Theme::button(panel, "Terms", "TERMS", {-98, y + 72}, b, Theme::kGrey, 26);
    BtnTnC->addListener([this] { OnOpenTnC(); });
    BtnPrivacy = Theme::button(panel, "Privacy", "PRIVACY", {98, y + 72}, b, Theme::kGrey, 26);
    BtnPrivacy->addListener([this] { OnOpenPrivacy(); });
}

void SettingsScreen::Subscribe() { Events::RequestSettings += Handler(this, &SettingsScreen::OnRequestSettings); }
void SettingsScreen::Unsubscribe() { Events::RequestSettings -= Handler(this, &SettingsScreen::OnRequestSettings); }

// A request can come while other screens are open, so the popup is also moved to the end of its
// siblings.
void SettingsScreen::OnRequestSettings() {
    AnimateShow();
    SetAsLastSibling();
}

void SettingsScreen::OnStartShowing() {
    for (Button* b : {BtnMoreGames, BtnRate, BtnTnC, BtnPrivacy})
        if (b) b->interactable = true;
    config = &StaticDataController::Instance()->mConfig;
    // Clears an overlay that may remain from an earlier attempt to switch users.
    MainMenuLoading->setActive(false);
    // The switches take their stored state before their handlers listen, so
    // opening the screen neither sounds nor vibrates.
    SetSwitches(false);
    // Must stay between the two passes over the switches: the silent one above has already set the
    // stored values, so the notifying one inside OnUpdateUI finds the switches as it wants them.
    AttachHandlers();
    OnUpdateUI();
}

// Undoes AttachHandlers. The toggles outlive a closing of the popup, so without this the next
// opening would add a second set of handlers and one flip would run its handler twice.
void SettingsScreen::OnFinishHiding() {
    for (Toggle* t : {soundVolume, musicVolume, togglePushNotification, toggleVibration, toggleColorMarks})
        if (t) t->onValueChanged.removeAllListeners();
}

void SettingsScreen::AttachHandlers() {
    soundVolume->onValueChanged.addListener([this](bool on) { OnSoundChanged(on); });
    musicVolume->onValueChanged.addListener([this](bool on) { OnMusicChanged(on); });
    togglePushNotification->onValueChanged.addListener([this](bool on) { OnNotificationsChanged(on); });
    toggleVibration->onValueChanged.addListener([this](bool on) { OnVibrationChanged(on); });
    toggleColorMarks->onValueChanged.addListener([this](bool on) { OnColorMarksChanged(on); });
}

// Copies the stored settings into the switches. With notify the change goes through setIsOn and so
// can reach the handlers; without it the switches change silently.
void SettingsScreen::SetSwitches(bool notify) {
    Prefs& p = prefs();
    const bool sound = SoundSettings::Read(p, SoundSettings::kSoundKey, 1) == 1;
    // Music counts as on at any level above zero, because OnMusicChanged stores kMusicOn as the
    // level, while sound is stored as exactly 1 or 0.
    const bool music = SoundSettings::Read(p, SoundSettings::kMusicKey, 1) > 0;
    // With nothing stored yet, notifications start on and vibration starts off.
    const bool push = p.GetInt(kNotificationsKey, 1) == 1;
    const bool vibrate = p.GetInt(kVibrationKey, 0) == 1;
    const bool marks = PlaySettings::ColorMarks(p);
    const std::pair<Toggle*, bool> states[] = {{soundVolume, sound},
                                               {musicVolume, music},
                                               {togglePushNotification, push},
                                               {toggleVibration, vibrate},
                                               {toggleColorMarks, marks}};
    for (auto [t, on] : states) {
        if (!t) continue;
        if (notify)
            t->setIsOn(on);
        else
            t->setIsOnWithoutNotify(on);
    }
}

// Brings the whole popup in line with the stored state and can be called at any time. It first
// hides the account buttons and resets their captions, since an earlier pass or OnFbSignIn may
// have left "LOGOUT" on one, and then shows those that fit. A guest who is logged in gets LOGIN
// and LOGOUT, one who is not gets LOGIN and PLAY; offline, or with the type "NONE", the status
// line takes their place.
void SettingsScreen::OnUpdateUI() {
    for (Button* b : {fbLogin, logOut, guestLogin, emailLogin, appleLogin})
        if (b) b->setActive(false);
    if (fbLoginText) fbLoginText->text = upper("Login");
    if (guestLoginText) guestLoginText->text = upper("Play");
    if (emailLoginText) emailLoginText->text = upper("Login");
    if (appleText) appleText->text = upper("Sign in with Apple");

    GameManager* gm = GameManager::Instance();
    auto show = [](Button* b) {
        if (b) b->setActive(true);
    };
    if (!gm->OfflineMode) {
        const std::string type = Profile().LoginType();
        const bool in = gm->isLogedIn;
        if (type == Config::FACEBOOK_KEY) {
            show(fbLogin);
            if (in) {
                show(logOut);
            } else {
                show(guestLogin);
            }
        } else if (type == Config::GOOGLE_KEY) {
            // The game-services account has no buttons here.
        } else if (type == Config::GUEST_KEY) {
            if (in) show(logOut);
            show(fbLogin);
            if (!in) show(guestLogin);
        } else if (type == Config::EMAIL_ACCOUNT_KEY) {
            show(emailLogin);
            if (in && emailLoginText) emailLoginText->text = upper("Logout");
        } else if (type == Config::APPLE_KEY) {
            show(appleLogin);
            if (in && appleText) appleText->text = upper("Logout");
        } else if (type != "NONE") {
            // Remembers the last unknown type, so that the many refreshes of one session log it
            // once and not each time; a different unknown value is logged again.
            static std::string reported;
            if (reported != type) {
                reported = type;
                Log::warning("\"LOGIN_TYPE\" holds \"" + type + "\", which is no login type; the settings show no account buttons.");
            }
        }
    }
    // Asks the buttons themselves instead of the login type, so the status line stays right for
    // types that show nothing.
    bool any = false;
    for (Button* b : {fbLogin, logOut, guestLogin, emailLogin, appleLogin}) any = any || (b && b->activeSelf());
    accountStatus->setActive(!any);
    PlayerText::Compose(userIdText, "Player ID: {0}", {PlayerText::Written(Profile().PlayerID())});
    if (languageButton && languageButton->label) languageButton->label->text = kLanguages[size_t(currentLanguage())];
    SetSwitches(true);
    ShowPace();
}

void SettingsScreen::OnBack() {
    // A second press while the popup is already closing does nothing, so the save, the hiding and
    // the banner request happen once per closing.
    if (!activeSelf() || hidePending) return;
    prefs().Save();
    AnimateHide();
    if (BannerController* banner = BannerController::HomeBanner) banner->ShowAdsOnDemand();
}

// ---------------------------------------------------------------- switches

void SettingsScreen::OnSoundChanged(bool on) {
    const float x = on ? 1.f : 0.f;
    prefs().SetFloat(SoundSettings::kSoundKey, x);
    if (UIAudioSource* ui = UIAudioSource::m_Instance) {
        ui->volume(x);
        if (on) ui->PlayAudio(m_AudioClipOut);
    }
}

void SettingsScreen::OnMusicChanged(bool on) {
    const float x = on ? SoundSettings::kMusicOn : 0.f;
    prefs().SetFloat(SoundSettings::kMusicKey, x);
    if (UIAudioSource* ui = UIAudioSource::m_Instance) ui->musicvolume(x);
}

void SettingsScreen::OnNotificationsChanged(bool on) {
    prefs().SetInt(kNotificationsKey, on ? 1 : 0);
    if (!on) Log::info("Clear notifications!");
}

void SettingsScreen::OnVibrationChanged(bool on) {
    prefs().SetInt(kVibrationKey, on ? 1 : 0);
    // The game plays the phone's part here: one buzz to say it works.
    if (on) Engine::get().device.vibrate();
}

void SettingsScreen::OnColorMarksChanged(bool on) { PlaySettings::SetColorMarks(prefs(), on); }

// ---------------------------------------------------------------- language

int SettingsScreen::currentLanguage() {
    const int lang = prefs().GetInt(kLanguageKey, 0);
    return lang >= 0 && lang < int(kLanguages.size()) ? lang : 0;
}

void SettingsScreen::OnLangChange(int lang) {
    prefs().SetInt(kLanguageKey, lang);
    // Applies the value read back through currentLanguage and not the argument, so an index out of
    // range, say 99, is stored but the first language is applied.
    Language::Apply(currentLanguage());
}

void SettingsScreen::OnNextLanguage() {
    // Wraps round after the last entry: with eight languages, index 7 is followed by (7 + 1) % 8 =
    // 0.
    OnLangChange((currentLanguage() + 1) % int(kLanguages.size()));
    OnHideLanguagePopup();
}

// ---------------------------------------------------------------- account

void SettingsScreen::OnFbSignIn() {
    GameManager* gm = GameManager::Instance();
    // Both conditions are needed: a player logged in as a guest is offered the link to Facebook,
    // and only one logged in through Facebook is asked about logging out.
    if (gm->isLogedIn && Profile().LoginType() == Config::FACEBOOK_KEY) {
        ConfirmLogout();
    } else {
        Events::RequestConfirmPopup.Call("Confirm!", "Do you want to connect with facebook?", [this] {
            if (fbLoginText) fbLoginText->text = upper("Logout");
            if (FacebookManager* fb = FacebookManager::Instance) fb->FBLinkAccount();
        }, true);
    }
}

void SettingsScreen::OnGuestSignIn() {
    if (GameManager::Instance()->isLogedIn) ConfirmLogout();
}

void SettingsScreen::OnAppleSignIn() {
    if (GameManager::Instance()->isLogedIn) ConfirmLogout();
}

// One button serves both ways, as its caption in OnUpdateUI does: it logs out a player who is
// logged in and otherwise opens the same account screen as the E-MAIL ACCOUNT button.
void SettingsScreen::OnEmailSignIn() {
    if (GameManager::Instance()->isLogedIn) {
        ConfirmLogout();
        return;
    }
    Events::RequestIdLogin.Call();
}

void SettingsScreen::ConfirmLogout() {
    // The answers come later, when this screen may be gone. The callbacks hold a raw this, so each
    // one tests the token before touching it: once after the confirmation and again after the
    // question about the table.
    std::weak_ptr<void> alive = lifeToken();
    Events::RequestConfirmPopup.Call("Confirm!", kLogoutMessage, [this, alive] {
        if (alive.expired()) return;
        // At a table the player is asked about leaving the game too.
        LoginOptions::LeaveTableThen([this, alive] {
            if (!alive.expired()) SwitchUser();
        });
    }, true);
}

void SettingsScreen::SwitchUser() {
    MainMenuLoading->setActive(true);
    startRoutine(SwitchUserAtEndOfFrame());
}

Routine SettingsScreen::SwitchUserAtEndOfFrame() {
    // Puts the logout off to the end of the frame, after SwitchUser has turned the waiting overlay
    // on, since a logout that succeeds restarts the game.
    co_await EndOfFrame{};
    PlayFabManager* pf = PlayFabManager::Instance;
    if (!pf) Log::error("Settings: there is no profile service to log out with; the player stays logged in.");
    // A logout that went ahead restarts the game; one that did not leaves the screen usable.
    if (!pf || !pf->LogOutRestart(false)) MainMenuLoading->setActive(false);
}

// ---------------------------------------------------------------- links

void SettingsScreen::OnOpenSuport() { Engine::get().device.openUrl(Config::SupportUrl); }
void SettingsScreen::OnOpenPrivacy() { Engine::get().device.openUrl(Config::PrivacyUrl); }
void SettingsScreen::OnOpenTnC() { Engine::get().device.openUrl(Config::PrivacyUrl); }
void SettingsScreen::OnOpenRate() {
    Engine::get().device.openUrl(std::string(Config::StorePagePrefix) + Config::AndroidPackageName);
}
void SettingsScreen::OnOpenMoreGames() { Engine::get().device.openUrl(Config::DeveloperPageUrl); }
