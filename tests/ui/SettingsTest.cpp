// The settings popup on the real home screen and at launch: switches and
// what they store, account buttons by login type, switching user, links,
// and the stored volumes in force from the first frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "app/AppHarness.h"
#include "app/SettingsScreen.h"
#include "economy/Config.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "table/GameManager.h"
#include "ui/SoundsController.h"
#include "ui/UIAudioSource.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

const std::string kScreen = "CanvasManager/SettingsScreen";
// Ends in a slash so that a control's name can be added directly. It is built from kScreen, which
// therefore has to be defined first.
const std::string kPanel = kScreen + "/Panel/";

// Runs the whole app through a harness. The harness is made by boot() and not in SetUp, so that a
// test can choose the data directory or start the app several times.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { GameManager::Instance()->resetAllDataOnLogout(); }
    void TearDown() override { GameManager::Instance()->resetAllDataOnLogout(); }

    // A test that boots again resets `h` first: make_unique builds the new harness before the
    // assignment destroys the old one, and two would be alive at once. A failed ASSERT leaves only
    // this method.
    void boot(AppHarness::Options o = {}) {
        h = std::make_unique<AppHarness>(o);
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
    }
    // Opens the settings the way the player does, from the home screen.
    SettingsScreen* open() {
        // EXPECT and not ASSERT, since this method returns a value. The half second lets the
        // screen finish opening before it is used.
        EXPECT_TRUE(h->tap("CanvasManager/MainMenu/Pages/Home/TopButtons/Settings"));
        h->run(0.5f);
        return static_cast<SettingsScreen*>(h->find(kScreen));
    }
    void close() {
        EXPECT_TRUE(h->tap(kPanel + "CloseButton"));
        h->run(0.5f);
    }
    // Belongs to the current harness, so it must be fetched again after each boot.
    Prefs& prefs() { return h->engine().prefs(); }
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& p : h->engine().audio().played()) n += p.clip == clip;
        return n;
    }
    // The volume the music voice really plays at, asked from the audio engine. It shows whether a
    // switch reached the sound and not just the store.
    float musicVolume() {
        UIAudioSource* ui = UIAudioSource::m_Instance;
        return h->engine().audio().voiceVolume(ui->m_AudioSourceMusic->voice());
    }
    // Gives the visible account buttons as "name:label", such as "LogOut:LOGOUT", so one
    // comparison checks both which buttons show and what they say. Being a set, it does not depend
    // on their order.
    std::set<std::string> shownAccountButtons(SettingsScreen* s) {
        std::set<std::string> shown;
        for (Button* b : {s->fbLogin, s->logOut, s->guestLogin, s->emailLogin, s->appleLogin})
            if (b->activeInHierarchy()) shown.insert(b->name + ":" + b->label->text);
        return shown;
    }
    std::unique_ptr<AppHarness> h;
};

// Only makes up a path; nothing is created here. Two random numbers keep runs apart, and the
// caller removes the directory.
std::string freshDir() {
    std::random_device rd;
    return (fs::temp_directory_path() / ("ludo-settings-" + std::to_string(rd()) + std::to_string(rd()))).string();
}

}  // namespace

TEST_F(SettingsTest, SwitchesStoreTheirValuesAndReachTheSoundAtOnce) {
    boot();
    // The store must not hold a music volume yet, or the check below that a missing one counts as
    // on would test nothing.
    ASSERT_FALSE(prefs().HasKey("MUSIC_VOLUME"));
    SettingsScreen* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->isShown());
    EXPECT_TRUE(s->musicVolume->isOn()) << "a missing music volume counts as on";
    EXPECT_TRUE(s->soundVolume->isOn());
    EXPECT_TRUE(s->togglePushNotification->isOn());
    EXPECT_FALSE(s->toggleVibration->isOn());
    EXPECT_TRUE(UIAudioSource::m_Instance->m_AudioSourceMusic->isPlaying());
    EXPECT_EQ(h->text(kPanel + "Version"), std::string("Version ") + Config::GameVersion);
    EXPECT_EQ(h->text(kPanel + "PlayerId"), "Player ID: " + GameManager::Instance()->PlayerData->PlayerID());

    LogCapture log;
    // The device's counter may already be above 0, so later checks compare with this value.
    const int vibrations = h->engine().device.vibrations();
    // Music: off stores 0 and silences the loop; on stores 0.2.
    h->tap(kPanel + "Music/Switch");
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_FLOAT_EQ(prefs().GetFloat("MUSIC_VOLUME", -1), 0);
    EXPECT_FLOAT_EQ(musicVolume(), 0);
    h->tap(kPanel + "Music/Switch");
    EXPECT_FLOAT_EQ(prefs().GetFloat("MUSIC_VOLUME", -1), 0.2f);
    EXPECT_FLOAT_EQ(musicVolume(), 0.2f);

    // Sound: off stores 0 and plays nothing; on stores 1 and plays the show sound once.
    const int popups = plays("popup");
    // Switching off must add no "popup" sound, and switching on adds exactly one, played at the
    // restored volume as an answer to the player.
    h->tap(kPanel + "Sound/Switch");
    EXPECT_FLOAT_EQ(prefs().GetFloat("SOUND_VOLUME", -1), 0);
    EXPECT_FLOAT_EQ(UIAudioSource::m_Instance->volume(), 0);
    EXPECT_EQ(plays("popup"), popups);
    h->tap(kPanel + "Sound/Switch");
    EXPECT_FLOAT_EQ(prefs().GetFloat("SOUND_VOLUME", -1), 1);
    EXPECT_EQ(plays("popup"), popups + 1);

    // Notifications and vibration.
    h->tap(kPanel + "Notifications/Switch");
    // Switching notifications off also clears those pending, seen here as one log line; switching
    // them on again logs nothing more of the kind.
    EXPECT_EQ(prefs().GetInt("NOTIFICATIONS", -1), 0);
    EXPECT_EQ(log.count("Clear notifications!"), 1);
    h->tap(kPanel + "Notifications/Switch");
    EXPECT_EQ(prefs().GetInt("NOTIFICATIONS", -1), 1);
    h->tap(kPanel + "Vibration/Switch");
    EXPECT_EQ(prefs().GetInt("VIBRATION", -1), 1);
    // Switching vibration on gives one buzz as a sample. Switching it off gives none, so the count
    // stays at one above the start.
    EXPECT_EQ(h->engine().device.vibrations(), vibrations + 1);
    h->tap(kPanel + "Vibration/Switch");
    EXPECT_EQ(prefs().GetInt("VIBRATION", -1), 0);
    EXPECT_EQ(h->engine().device.vibrations(), vibrations + 1);

    // Closed: the switches have no handlers left.
    close();
    EXPECT_FALSE(s->isShown());
    for (Toggle* t : {s->soundVolume, s->musicVolume, s->togglePushNotification, s->toggleVibration})
        EXPECT_EQ(t->onValueChanged.listenerCount(), 0u) << t->parent()->name;
    // Changed in code while the screen is closed. With no handler left, nothing is stored and 0.2
    // stays.
    s->musicVolume->setIsOn(false);
    EXPECT_FLOAT_EQ(prefs().GetFloat("MUSIC_VOLUME", -1), 0.2f);

    // Opened again with music on: shown on, left playing, nothing sounds twice.
    const int before = plays("popup");
    s = open();
    // The switch was left off just above, so being on again shows that opening reads the stored
    // value.
    EXPECT_TRUE(s->musicVolume->isOn());
    EXPECT_FLOAT_EQ(musicVolume(), 0.2f);
    EXPECT_EQ(plays("popup"), before + 1) << "only the popup's own opening sound";
    // One listener and not two: opening again does not pile up handlers, which would store and
    // sound everything twice.
    EXPECT_EQ(s->soundVolume->onValueChanged.listenerCount(), 1u);
}

TEST_F(SettingsTest, AccountButtonsFollowTheLoginType) {
    boot();
    // A login type with the two flags, and the exact set of account buttons expected for them.
    struct Case {
        const char* type;
        bool loggedIn, offline;
        std::set<std::string> shown;
    };
    // Being offline hides the buttons whatever the type: FACEBOOK logged in shows two online and
    // none offline. GUEST and FACEBOOK share the same pairs, while email and Apple each have one
    // button that changes its label.
    const Case cases[] = {
        {"NONE", true, false, {}},
        {"FACEBOOK", true, true, {}},
        {"FACEBOOK", true, false, {"FacebookLogin:LOGIN", "LogOut:LOGOUT"}},
        {"FACEBOOK", false, false, {"FacebookLogin:LOGIN", "GuestLogin:PLAY"}},
        {"GOOGLE", true, false, {}},
        {"GUEST", true, false, {"FacebookLogin:LOGIN", "LogOut:LOGOUT"}},
        {"GUEST", false, false, {"FacebookLogin:LOGIN", "GuestLogin:PLAY"}},
        {"EMAIL_ACCOUNT", true, false, {"EmailLogin:LOGOUT"}},
        {"EMAIL_ACCOUNT", false, false, {"EmailLogin:LOGIN"}},
        {"APPLE", true, false, {"AppleLogin:LOGOUT"}},
        {"APPLE", false, false, {"AppleLogin:SIGN IN WITH APPLE"}},
        {"MYSPACE", true, false, {}},
    };
    GameManager* gm = GameManager::Instance();
    SettingsScreen* s = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.loggedIn ? " logged in" : "") + (c.offline ? " offline" : ""));
        // Made anew for each case, so that the count below covers this case only.
        LogCapture log;
        gm->PlayerData->LoginType(c.type);
        gm->isLogedIn = c.loggedIn;
        gm->OfflineMode = c.offline;
        // The fields were changed behind the open screen's back, so it is told to refresh.
        s->OnUpdateUI();
        h->frames(1);
        EXPECT_EQ(shownAccountButtons(s), c.shown);
        // The status line takes the place of the buttons: it shows exactly when none of them does.
        EXPECT_EQ(h->active(kPanel + "AccountStatus"), c.shown.empty());
        // Only the unknown type is reported, with a single line; NONE and GOOGLE show no buttons
        // either but are accepted silently.
        EXPECT_EQ(log.entries().size(), std::string(c.type) == "MYSPACE" ? 1u : 0u);
    }
    gm->OfflineMode = false;
    // The account screens are reachable whatever the type.
    EventSpy<> options(Events::RequestLoginOptions), email(Events::RequestIdLogin);
    // The spies count the events while the real listeners still answer, so the screens open as
    // well.
    ASSERT_TRUE(h->tap(kPanel + "SignInOptions"));
    EXPECT_EQ(options.count, 1);
    h->run(0.5f);
    EXPECT_TRUE(h->active("CanvasManager/LoginOptions"));
    h->tap("CanvasManager/LoginOptions/CloseButton");
    h->run(0.5f);
    open();
    ASSERT_TRUE(h->tap(kPanel + "EmailAccount"));
    EXPECT_EQ(email.count, 1);
    h->run(0.5f);
    EXPECT_TRUE(h->active("CanvasManager/CustomLogin"));
}

// A logout erases the profile on this device: every way to it asks first,
// says so, and keeps a copy of the store beside it.
TEST_F(SettingsTest, EveryLogoutAsksFirstAndKeepsACopyOfTheErasedStore) {
    // A login type and the button that logs it out; guest and Facebook share one.
    struct Case {
        const char* type;
        std::string button;
    };
    const Case cases[] = {
        {"GUEST", "LogOut"},
        {"APPLE", "AppleLogin"},
        {"EMAIL_ACCOUNT", "EmailLogin"},
        {"FACEBOOK", "LogOut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.button);
        // Started anew for each type, because the logout below erases the profile.
        boot();
        GameManager* gm = GameManager::Instance();
        gm->PlayerData->LoginType(c.type);
        // An amount that a new profile, which has 10000, does not start with. It shows both that
        // the profile was erased and that the copy holds the old one.
        gm->PlayerData->Coins(777);
        // A player who muted everything gets a new profile that sounds again.
        prefs().SetFloat("SOUND_VOLUME", 0);
        prefs().SetFloat("MUSIC_VOLUME", 0);
        // Muted in the running sound as well as in the store, so the volumes read after the logout
        // can only come from the new start.
        UIAudioSource::m_Instance->volume(0);
        UIAudioSource::m_Instance->musicvolume(0);
        gm->isLogedIn = true;
        SettingsScreen* s = open();
        s->OnUpdateUI();
        EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> confirm(Events::RequestConfirmPopup);
        EventSpy<int> loads(Events::RequestLoading);

        // Asked, and told what goes; saying no keeps everything.
        ASSERT_TRUE(h->tap(kPanel + "AccountButtons/" + c.button));
        h->frames(1);
        ASSERT_EQ(confirm.count, 1);
        EXPECT_EQ(std::get<0>(confirm.last), "Confirm!");
        EXPECT_EQ(std::get<1>(confirm.last), SettingsScreen::kLogoutMessage);
        ASSERT_TRUE(h->tap("CanvasManager/PopupConfirm/Panel/No"));
        h->run(0.5f);
        // After No there is no restart and the coins are untouched. The same button is then
        // pressed again for the real logout.
        EXPECT_EQ(loads.count, 0);
        EXPECT_EQ(gm->PlayerData->Coins(), 777);

        ASSERT_TRUE(h->tap(kPanel + "AccountButtons/" + c.button));
        h->frames(1);
        ASSERT_TRUE(h->tap("CanvasManager/PopupConfirm/Panel/Yes"));
        // The loading cover is up straight after Yes, before the request to load a scene, which
        // may take up to a second.
        EXPECT_TRUE(h->active(kScreen + "/MainMenuLoading"));
        ASSERT_TRUE(h->runUntil([&] { return loads.count > 0; }, 1));
        EXPECT_EQ(std::get<0>(loads.last), 0) << "restarts from the start scene";
        // The start scene has to be seen first: the app was already in the menu scene, so waiting
        // for that alone would not prove a restart.
        ASSERT_TRUE(h->untilSceneReached("StartScene"));
        ASSERT_TRUE(h->untilScene("MenuScene"));
        EXPECT_EQ(GameManager::Instance()->PlayerData->Coins(), 10000) << "a new local profile";
        EXPECT_EQ(GameManager::Instance()->PlayerData->LoginType(), "NONE");
        EXPECT_FLOAT_EQ(UIAudioSource::m_Instance->volume(), 1);
        EXPECT_FLOAT_EQ(musicVolume(), 0.2f);

        // The erased profile is in a copy beside the store.
        std::vector<fs::path> copies;
        for (const auto& e : fs::directory_iterator(h->dataDir()))
            if (e.path().filename().string().find(".logout-") != std::string::npos) copies.push_back(e.path());
        // Exactly one copy also shows that the refused logout made none.
        ASSERT_EQ(copies.size(), 1u);
        // The copy opens as a store of its own and still holds the old coins.
        EXPECT_EQ(openSqlitePrefs(copies[0].string())->GetInt("COINS"), 777);
        // The harness goes before the manager's data is reset, so the next case boots with no
        // other app alive.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
    }
}

TEST_F(SettingsTest, TheGuestButtonDoesNothingUntilLoggedIn) {
    boot();
    GameManager* gm = GameManager::Instance();
    // A guest who is not logged in: in this state the settings show the guest button labelled
    // PLAY.
    gm->PlayerData->LoginType("GUEST");
    gm->isLogedIn = false;
    SettingsScreen* s = open();
    s->OnUpdateUI();
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> confirm(Events::RequestConfirmPopup);
    EventSpy<int> loads(Events::RequestLoading);
    // The tap itself succeeds, so the button is there and can be pressed; it just asks nothing and
    // loads nothing.
    ASSERT_TRUE(h->tap(kPanel + "AccountButtons/GuestLogin"));
    h->run(0.5f);
    EXPECT_EQ(confirm.count, 0);
    EXPECT_EQ(loads.count, 0);
}

TEST_F(SettingsTest, SignInOptionsOpenOverTheSettingsAndTheBackKeyReturnsThere) {
    boot();
    open();
    ASSERT_TRUE(h->tap(kPanel + "SignInOptions"));
    h->run(0.5f);
    ASSERT_TRUE(h->active("CanvasManager/LoginOptions"));
    // The back key must close only the topmost screen. It must neither quit the app nor take the
    // settings away with the login options.
    h->engine().input.backKey();
    h->run(0.5f);
    EXPECT_FALSE(h->engine().device.quitRequested());
    EXPECT_FALSE(h->active("CanvasManager/LoginOptions"));
    EXPECT_TRUE(h->active(kScreen)) << "back where it was opened from";

    // A guest already: choosing to play as a guest changes nothing.
    GameManager::Instance()->PlayerData->LoginType("GUEST");
    EventSpy<int> loads(Events::RequestLoading);
    ASSERT_TRUE(h->tap(kPanel + "SignInOptions"));
    h->run(0.5f);
    ASSERT_TRUE(h->tap("CanvasManager/LoginOptions/Guest"));
    h->run(0.5f);
    // No scene load means no restart, so the profile in use carries on, and the player is back at
    // the settings.
    EXPECT_EQ(loads.count, 0);
    EXPECT_TRUE(h->active(kScreen));
}

TEST_F(SettingsTest, SocialConnectLinksTheAccountAndLinksOpenTheirPages) {
    boot();
    SettingsScreen* s = open();
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> confirm(Events::RequestConfirmPopup);
    // The handler is called directly, so the test does not depend on the Facebook button being on
    // show.
    s->OnFbSignIn();
    ASSERT_EQ(confirm.count, 1);
    EXPECT_EQ(std::get<1>(confirm.last), "Do you want to connect with facebook?");
    // The popup needs a frame to appear before its Yes can be tapped.
    h->frames(1);
    ASSERT_TRUE(h->tap("CanvasManager/PopupConfirm/Panel/Yes"));
    h->run(0.5f);
    EXPECT_TRUE(GameManager::Instance()->LinkFbAccount);
    EXPECT_EQ(s->fbLoginText->text, "LOGOUT");

    // A button in the panel and the address it must open. Terms and Privacy lead to the same page.
    struct Link { const char* button; std::string url; };
    const Link links[] = {
        {"Rate", std::string(Config::StorePagePrefix) + Config::AndroidPackageName},
        {"MoreGames", Config::DeveloperPageUrl},
        {"Support", Config::SupportUrl},
        {"Terms", Config::PrivacyUrl},
        {"Privacy", Config::PrivacyUrl},
    };
    for (const Link& l : links) {
        ASSERT_TRUE(h->tap(kPanel + l.button)) << l.button;
        EXPECT_EQ(h->engine().device.lastOpenedUrl(), l.url) << l.button;
    }
    // Read before the tap, which moves on to the next language: the index stored becomes 1 and the
    // button shows entry 1 of the list.
    const std::string first = h->text(kPanel + "Language/LanguageButton");
    h->tap(kPanel + "Language/LanguageButton");
    EXPECT_EQ(prefs().GetInt("LANGUAGE", -1), 1);
    EXPECT_EQ(h->text(kPanel + "Language/LanguageButton"), SettingsScreen::kLanguages[1]);
    EXPECT_EQ(first, "English");
}

TEST_F(SettingsTest, StoredVolumesAreInForceFromLaunchBeforeTheSettingsOpen) {
    // The stored texts, the volumes expected from them after a launch, and in `logged` how many
    // log lines should mention a volume: one for each text that cannot be used as it is.
    struct Case {
        const char* what;
        const char* sound;  // stored text, nullptr = missing
        const char* music;
        float uiVolume, music_;
        int logged;
    };
    // Text that is no number falls back to the defaults, 1 for sounds and 0.2 for music. A number
    // out of range is brought to the nearest limit: 7 becomes 1 and -3 becomes 0.
    const Case cases[] = {
        {"muted", "0", "0", 0, 0, 0},
        {"on", "1", "0.2", 1, 0.2f, 0},
        {"never set", nullptr, nullptr, 1, UIAudioSource::kMusicVolume, 0},
        {"not numbers", "loud", "x", 1, 0.2f, 2},
        {"out of range", "7", "-3", 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = freshDir();
        // The first launch only serves to fill the store in this directory; the second, on the
        // same directory, is the one tested.
        boot({.dataDir = dir});
        // Written as text, so that values which are not numbers can be stored too. A null leaves
        // the key missing.
        if (c.sound) prefs().SetString("SOUND_VOLUME", c.sound);
        if (c.music) prefs().SetString("MUSIC_VOLUME", c.music);
        h->shutdown();
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        // In place before the second launch, because the complaints about bad volumes are logged
        // while the app starts.
        LogCapture log;
        boot({.dataDir = dir});
        UIAudioSource* ui = UIAudioSource::m_Instance;
        ASSERT_NE(ui, nullptr);
        EXPECT_FLOAT_EQ(ui->volume(), c.uiVolume);
        EXPECT_FLOAT_EQ(musicVolume(), c.music_);
        // The first interface sound already plays at the stored volume.
        ui->PlayAudio(clip("click"));
        // PlayAudio is expected at the volume times itself and PlayOneShot below at the plain
        // volume; for the 0 and 1 used in the table both come to the same number.
        EXPECT_FLOAT_EQ(h->engine().audio().played().back().volume, c.uiVolume * c.uiVolume);
        SoundsController::Instance()->PlayOneShot(SoundsController::Instance()->loopAudioSource.get(), clip("step"));
        EXPECT_FLOAT_EQ(h->engine().audio().played().back().volume, c.uiVolume);
        int volumeLines = 0;
        for (const auto& e : log.entries())
            volumeLines += e.message.find("VOLUME") != std::string::npos;
        EXPECT_EQ(volumeLines, c.logged);
        // A bad value is corrected only for playing: the store still holds "loud" or "7". A key
        // that was never set is not read at all.
        EXPECT_STREQ(c.sound ? prefs().GetString("SOUND_VOLUME").c_str() : "", c.sound ? c.sound : "")
            << "stored text left as it was";
        h.reset();
        // With an error code, remove_all reports a failure without throwing, so a leftover file
        // cannot fail the test. The harness is gone by then and no longer uses the directory.
        std::error_code ec;
        fs::remove_all(dir, ec);
        GameManager::Instance()->resetAllDataOnLogout();
    }
}
