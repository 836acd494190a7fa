// The e-mail check, the e-mail account screen, the login options and the
// social-login manager.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

#include "app/AppHarness.h"
#include "app/LoginOptions.h"
#include "app/QuitGame.h"
#include "economy/Config.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "services/CustomLogin.h"
#include "services/EmailAddress.h"
#include "services/FacebookManager.h"
#include "table/GameManager.h"
#include "tests/engine/TinyServer.h"

using namespace engine;
namespace fs = std::filesystem;

// Table test for the address pattern. Neighbouring rows often differ by a single character, so a
// changed clause fails next to the row that still passes. It is called first through the free
// function and then through CustomLogin's static of the same name.
TEST(EmailAddress, EveryClauseOfThePattern) {
    struct Case {
        const char* address;
        bool valid;
    };
    // A hex escape takes in as many hex digits as follow it. That is why one row splits its
    // literal before the "a" after \x80, and why "cole" is written with \x63 for its c: joined up,
    // the escape would swallow the letter and no longer fit in a char.
    const Case cases[] = {
        // local part: starts and ends with a lower-case letter or digit, case-sensitive
        {"john.doe@example.co", true},
        {"John.doe@example.com", false},
        {"a@example.com", true},
        {"7@example.com", true},
        {"joHn@example.com", true},        // capitals inside are word characters
        {"joHN@example.com", false},
        {"john_@example.com", false},
        {"_john@example.com", false},
        {"john.@example.com", false},
        {".john@example.com", false},
        {"jo..hn@example.com", false},
        {"j.o.h.n@example.com", true},
        {"a-b!c#d$e%f&g'h*i+j/k=l?m^n`o{p}q|r~s@example.com", true},
        {"jo hn@example.com", false},
        {"jo\"hn@example.com", false},
        {"jo(hn@example.com", false},
        {"jo@hn@example.com", false},
        // Unicode word characters inside the local part and the labels
        {"j\xC3\xB6rg@example.com", true},                  // ö
        {"\xC3\xB6rg@example.com", false},                   // a letter, but not a-z first
        {"m\xD0\xB8\xD1\x80" "a@example.com", true},       // Cyrillic
        {"a\xE4\xB8\xADz@\xC3\xA9\x63ole.fr", false},       // é first in a label
        {"a\xE4\xB8\xADz@e\xCC\x81\x63ole.fr", true},       // combining mark in a label
        {"a\xE2\x80\xBFz@example.com", true},               // connector punctuation
        {"a\xE2\x85\xA0z@example.com", false},              // Roman numeral: a letter number, no word character
        {"a\xF0\x9F\x98\x80z@example.com", false},          // emoji
        {"a\xC3z@example.com", false},                      // not UTF-8
        // quoted local parts
        {"\"john doe\"@example.com", true},
        {"\"j@hn\"@example.com", true},
        {"\"\"@example.com", false},
        {"\"jo\\\"@example.com", false},
        {"\"jo\\\"hn\"@example.com", true},
        {"\"line\nbreak\"@example.com", false},
        {"\"unclosed@example.com", false},
        // domains
        {"john@[192.168.0.1]", true},
        {"john@[1.2.3]", false},
        {"john@[1234.1.1.1]", false},
        {"john@[1.2.3.4", false},
        {"john@example", false},
        {"john@example.c", false},
        {"john@example.abcdefghijklmnopqrstuvwx", true},   // 24
        {"john@example.abcdefghijklmnopqrstuvwxy", false},  // 25
        {"john@example.COM", false},
        {"john@Example.com", false},
        {"john@exAMPLE.com", true},
        {"john@ex_ample.com", true},
        {"john@-example.com", false},
        {"john@example.-com", false},
        {"john@example.com-", false},
        {"john@ex-ample.c-m", true},
        {"john@mail.example.org", true},
        {"john@mail..example.org", false},
        {"john@.example.org", false},
        {"john@example.org.", false},
        {"john@", false},
        {"@example.com", false},
        {"", false},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The address is
    // printed because the rows carry no names.
    for (const Case& c : cases) EXPECT_EQ(IsValidEmail(c.address), c.valid) << c.address;
    // About as short as an address gets: one character before the @, a one-letter label and a
    // two-letter ending, as a one-letter ending is refused in the table above.
    EXPECT_EQ(CustomLogin::IsValidEmail("a@b.cd"), true);
}

namespace {

// The account screens on a bare scene.
class AccountTest : public ::testing::Test {
protected:
    // Engine data directory of this one test, removed in TearDown once the engine is gone.
    fs::path dir;
    std::unique_ptr<Engine> eng;
    // Both screens live in the node tree below the engine's root. These are plain pointers that
    // own nothing and must not be used after eng is reset.
    CustomLogin* login = nullptr;
    LoginOptions* options = nullptr;

    // Order matters: the engine has to exist before nodes are made on its root, and both screens
    // are made before the canvas manager's Setup is called.
    void SetUp() override {
        // The process id keeps parallel test processes apart and the counter keeps the tests of
        // one process apart, so no two fixtures share stored preferences.
        static int n = 0;
        dir = fs::temp_directory_path() / ("ludo-account-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        EngineOptions o;
        o.dataDir = dir.string();
        eng = std::make_unique<Engine>(o);
        StaticDataController::Load();
        // The game manager is reached through Instance() and is not made by this fixture, so login
        // type, avatar and flags of an earlier test could still be in it.
        GameManager::Instance()->resetAllDataOnLogout();
        auto* cm = eng->root()->make<CanvasManager>();
        options = cm->make<LoginOptions>();
        login = cm->make<CustomLogin>();
        cm->Setup();
        eng->step(1 / 60.f);
    }
    // The engine goes first, while its data directory still exists, and the directory last. The
    // error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        eng.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Frames while the real clock runs (downloads take real time).
    bool untilReal(const std::function<bool()>& pred, double seconds) {
        // The steady clock does not jump when the system time is set, so the limit holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is looked at after a frame, not before the first one. Running out of time
        // gives false, which the callers turn into a failed assertion.
        while (std::chrono::steady_clock::now() < end) {
            eng->step(1 / 60.f);
            if (pred()) return true;
            // Leaves real time for the transfer. A round advances the game by about 16.7 ms but
            // may take little more than 5 ms, so game time can run ahead of the clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // True when the given panel is switched on and the other five are off. It reads each panel's
    // own flag, so it says nothing about whether the screen around them is shown. With nullptr it
    // would ask for all six to be off.
    bool only(Node* shown) {
        for (Node* p : {login->signinPanel, login->signupPanel, login->forgetPasswordPanel, login->loadingPanel,
                        login->networkErrorPanel, login->noServicePanel})
            if (p->activeSelf() != (p == shown)) return false;
        return true;
    }
};

}  // namespace

TEST_F(AccountTest, SignInAndSignUpSayWhatIsWrongExactly) {
    // The screen is opened through the event, as the rest of the game does it, and gets one frame
    // before it is looked at.
    Events::RequestIdLogin.Call();
    eng->step(1 / 60.f);
    ASSERT_TRUE(login->isActive);
    EXPECT_TRUE(only(login->signinPanel));
    EXPECT_TRUE(login->rememberMeToggle->isOn());
    EXPECT_EQ(login->passwordText->contentType, InputField::ContentType::Password);

    struct Case {
        const char* email;
        const char* password;
        const char* message;  // "" = goes on, and is told there is no account service
    };
    // The first row fails on its capital J. The other two mark the shortest password: "12345" with
    // five characters is refused, "123456" with six goes through.
    const Case signIn[] = {
        {"John@mail.com", "secret1", "Invalid email formate"},
        {"john@mail.com", "12345", "Invalid email password"},
        {"john@mail.com", "123456", ""},
    };
    for (const Case& c : signIn) {
        SCOPED_TRACE(c.password);
        // A new capture for each row, so the search for the password further down sees this
        // attempt's lines alone.
        LogCapture log;
        login->ShowLogin();
        login->emailText->setText(c.email);
        login->passwordText->setText(c.password);
        login->OnIDLogin();
        EXPECT_EQ(login->errorMessage->text, c.message);
        // An empty message means the input was accepted, and then the panel must change. With a
        // message the sign-in panel has to stay, or the player would not see it.
        EXPECT_TRUE(only(*c.message == 0 ? login->noServicePanel : login->signinPanel));
        EXPECT_EQ(login->password, "") << "the password is not kept";
        // No log line may contain the typed password, whether the attempt was accepted or refused.
        for (const auto& e : log.entries()) EXPECT_EQ(e.message.find(c.password), std::string::npos);
    }

    struct Reg {
        const char* email;
        const char* password;
        const char* nickname;
        const char* message;
    };
    // One field is wrong at a time, in the order address, password, nickname. "Johny" with five
    // letters is refused with the same words as an empty nickname, while "Johnny" with six passes.
    const Reg signUp[] = {
        {"john..doe@mail.com", "123456", "Johnny", "Invalid email formate"},
        {"john@mail.com", "12345", "Johnny", "Invalid password"},
        {"john@mail.com", "123456", "Johny", "Nickname is empty"},
        {"john@mail.com", "123456", "Johnny", ""},
    };
    for (const Reg& c : signUp) {
        SCOPED_TRACE(c.nickname);
        login->ShowRegister();
        EXPECT_TRUE(only(login->signupPanel));
        login->r_emailText->setText(c.email);
        login->r_passwordText->setText(c.password);
        login->r_nickNameText->setText(c.nickname);
        login->OnIDRegister();
        EXPECT_EQ(login->r_errorMessage->text, c.message);
        EXPECT_EQ(login->signupPanel->activeSelf(), *c.message != 0) << "the message is seen where it was typed";
        EXPECT_TRUE(only(*c.message == 0 ? login->noServicePanel : login->signupPanel));
    }
    // No waiting for ever: the screen says why and BACK leads to the sign-in.
    EXPECT_EQ(login->noServicePanel->findAs<Text>("Text")->text, CustomLogin::kNoServiceText);
    // The click goes through the button itself, so this also covers the wiring from BACK to the
    // sign-in panel.
    login->noServicePanel->findAs<Button>("BackButton")->invokeClick();
    EXPECT_TRUE(only(login->signinPanel));

    // Remember me is stored at once.
    login->ShowLogin();
    login->rememberMeToggle->setIsOn(false);
    // The default of -1 tells a stored 0 from a key that was not written at all.
    EXPECT_EQ(eng->prefs().GetInt(CustomLogin::kRememberMeKey, -1), 0);
    // Showing the panel again must keep the stored choice and not switch the toggle back on.
    login->ShowLogin();
    EXPECT_FALSE(login->rememberMeToggle->isOn());

    // Closing forgets the typed passwords.
    login->passwordText->setText("hunter22");
    login->OnClose();
    // Closing gets a second of frames before the screen is expected to be inactive.
    eng->runFor(1);
    EXPECT_FALSE(login->isActive);
    EXPECT_EQ(login->passwordText->text(), "");
    EXPECT_EQ(login->r_passwordText->text(), "");
}

// The complaint is cleared inside setText: no frame runs between the new text and the check.
// Sign-in and sign-up have separate message fields, so both are tried.
TEST_F(AccountTest, AComplaintGoesOnceItsFormIsTypedInAgain) {
    Events::RequestIdLogin.Call();
    eng->step(1 / 60.f);
    login->emailText->setText("not an address");
    login->passwordText->setText("123456");
    login->OnIDLogin();
    ASSERT_EQ(login->errorMessage->text, "Invalid email formate");
    login->emailText->setText("john@mail.com");
    EXPECT_EQ(login->errorMessage->text, "");

    login->ShowRegister();
    login->r_emailText->setText("john@mail.com");
    // Three characters are too few, and the address before it is valid, so the complaint is about
    // the password.
    login->r_passwordText->setText("123");
    login->r_nickNameText->setText("Johnny");
    login->OnIDRegister();
    ASSERT_EQ(login->r_errorMessage->text, "Invalid password");
    login->r_passwordText->setText("123456");
    EXPECT_EQ(login->r_errorMessage->text, "");
}

TEST_F(AccountTest, FailureAndResetAnswersOpenTheirPanel) {
    // Nobody has opened the screen yet, so the failure event has to bring it up as well as pick
    // the panel.
    Events::RequestIdLoginFailed.Call("Wrong password");
    eng->step(1 / 60.f);
    EXPECT_TRUE(login->isShown());
    EXPECT_TRUE(only(login->signinPanel));
    EXPECT_EQ(login->errorMessage->text, "Wrong password");

    // This time the screen is already open, and the panel changes within the call, without a
    // frame.
    Events::RequestIdRegisterFailed.Call("Address taken");
    EXPECT_TRUE(only(login->signupPanel));
    EXPECT_EQ(login->r_errorMessage->text, "Address taken");

    // The reset goes out with the address typed on the reset panel and is answered there.
    login->ShowReset();
    EXPECT_TRUE(only(login->forgetPasswordPanel));
    EXPECT_FALSE(login->f_errorMessage->activeSelf());
    // A different address in the sign-up field, so a reset that read the wrong input would show up
    // in the email check below.
    login->r_emailText->setText("other@mail.com");
    login->forgetEmail->setText("john@mail.com");
    login->OnReset();
    EXPECT_EQ(login->email, "john@mail.com");
    EXPECT_TRUE(only(login->forgetPasswordPanel));
    // The input makes way for the answer: the address field is hidden and the message, hidden
    // until now, is switched on.
    EXPECT_FALSE(login->forgetEmail->activeSelf());
    EXPECT_TRUE(login->f_errorMessage->activeSelf());
    EXPECT_EQ(login->f_errorMessage->text, "Password reset is not available on this device");

    // The screen is closed first, so the answer that follows must open it again by itself.
    login->OnClose();
    eng->runFor(1);
    Events::RequestOnResetPassword.Call("Mail sent");
    eng->step(1 / 60.f);
    EXPECT_TRUE(login->isShown());
    EXPECT_EQ(login->f_errorMessage->text, "Mail sent");
}

TEST_F(AccountTest, LoginOptionsGuestOpensTheHomeOnceAndTheBackKeyGoesBack) {
    // Counts the requests to load a scene and keeps the arguments of the last one as a tuple.
    EventSpy<int> loads(Events::RequestLoading);
    eng->root()->make<QuitGame>();  // the scene's back key, which hands the press to the open screen
    Events::RequestLoginOptions.Call();
    eng->step(1 / 60.f);
    ASSERT_TRUE(options->isShown());
    EXPECT_FALSE(options->loadingPanel->activeSelf());
    EXPECT_FALSE(options->loginPanel->activeSelf());
    // Facebook from this screen is a login and not a link to an existing account, hence the flag
    // stays false.
    options->OnFacebook();
    EXPECT_TRUE(options->loginPanel->activeSelf());
    EXPECT_FALSE(GameManager::Instance()->LinkFbAccount);
    // The first guest choice stores the login type and asks for loading with the argument 1. The
    // later choice must leave this count at one.
    options->OnGuest();
    EXPECT_EQ(loads.count, 1);
    EXPECT_EQ(std::get<0>(loads.last), 1);
    EXPECT_EQ(GameManager::Instance()->PlayerData->LoginType(), Config::GUEST_KEY);

    // A guest choosing to play as a guest: nothing changes, the screen closes.
    Events::RequestLoginOptions.Call();
    eng->runFor(0.5f);
    options->OnGuest();
    eng->runFor(0.5f);
    EXPECT_EQ(loads.count, 1);
    EXPECT_FALSE(options->isShown());

    // The back key closes the screen instead of quitting the game.
    Events::RequestLoginOptions.Call();
    eng->runFor(0.5f);
    eng->input.backKey();
    eng->runFor(0.5f);
    EXPECT_FALSE(eng->device.quitRequested());
    EXPECT_FALSE(options->isShown());
}

TEST_F(AccountTest, SocialManagerFlagsAndAvatarWithoutConnection) {
    FacebookManager* fb = FacebookManager::Create(eng->root());
    eng->step(1 / 60.f);
    EXPECT_TRUE(eng->device.screenKeptOn());
    GameManager* gm = GameManager::Instance();
    fb->FBLinkAccount();
    EXPECT_TRUE(gm->LinkFbAccount);
    fb->FBLoginWithoutLink();
    EXPECT_FALSE(gm->LinkFbAccount);
    // Starts after the link calls, so the count covers the session start alone.
    LogCapture log;
    fb->InitSession(true);
    EXPECT_EQ(log.count("FbManager init session"), 1);

    // Without a connection the manager does not try a download: it drops both the address and the
    // held picture. The small old picture is there so that dropping it can be seen.
    gm->isConnected = false;
    gm->PlayerData->AvatarUrl("https://example.org/me.png");
    gm->FacebookAvatar = std::make_shared<Picture>(2, 2, "old");
    fb->loadMyAvatar(gm->PlayerData->AvatarUrl(), true);
    EXPECT_EQ(gm->PlayerData->AvatarUrl(), "");
    EXPECT_EQ(gm->FacebookAvatar, nullptr);
    EXPECT_FALSE(fb->downloading());

    // Connected, an address that is no web address: one log line, address cleared.
    gm->isConnected = true;
    // Three schemes that must not be fetched, and one accepted scheme with no host behind it.
    for (const char* bad : {"file:///etc/passwd", "ftp://example.org/a.png", "javascript:alert(1)", "http://"}) {
        SCOPED_TRACE(bad);
        log.clear();
        EventSpy<> profile(Events::RequestProfileUpdateUI);
        gm->PlayerData->AvatarUrl(bad);
        std::vector<PicturePtr> got;
        // The caller still gets a picture when the address is refused. The answer may take some
        // frames, but no transfer is involved, so game time is enough for the wait.
        Config::ProfilePictureLoader([&](PicturePtr p) { got.push_back(p); });
        ASSERT_TRUE(eng->runUntil([&] { return !got.empty(); }, 1));
        EXPECT_EQ(got[0], StaticDataController::Instance()->mConfig.GetAvatar(0)) << "the first avatar stands in";
        EXPECT_EQ(gm->PlayerData->AvatarUrl(), "");
        EXPECT_EQ(gm->FacebookAvatar, nullptr);
        // No new picture was stored, so the profile display is not asked to redraw.
        EXPECT_EQ(profile.count, 0);
        // One line for the address; the download library's own start line
        // comes once a process, in whichever test first fetches.
        EXPECT_EQ(log.entries().size() - size_t(log.count("the download library is loaded")), 1u);
    }
    // The loader in Config is global and would otherwise still lead to the removed manager. Both
    // it and Instance must be empty after a frame.
    fb->Destroy();
    eng->step(1 / 60.f);
    EXPECT_EQ(FacebookManager::Instance, nullptr);
    EXPECT_FALSE(bool(Config::ProfilePictureLoader));
}

TEST_F(AccountTest, SocialPictureArrivesFromTheStoredAddressOrTheAddressIsForgotten) {
    testing_support::TinyServer server;
    const std::string png = testing_support::pngBytes(16, 16);
    // Both routes are set before the server starts. They differ in what matters here: the first
    // body is a 16 by 16 picture, the second is readable but no picture.
    server.routes["/me.png"] = {testing_support::ok("image/png", png), png};
    server.routes["/page"] = {testing_support::ok("text/html", "<html></html>"), "<html></html>"};
    server.start();
    FacebookManager* fb = FacebookManager::Create(eng->root());
    GameManager* gm = GameManager::Instance();
    gm->isConnected = true;

    LogCapture log;
    EventSpy<> profile(Events::RequestProfileUpdateUI);
    gm->PlayerData->AvatarUrl(server.url("/me.png"));
    std::vector<PicturePtr> got;
    Config::ProfilePictureLoader([&](PicturePtr p) { got.push_back(p); });
    // The download starts within the call; the answer comes later.
    EXPECT_TRUE(fb->downloading());
    // The transfer runs on the real clock, so the wait does too, with at most ten seconds before
    // the test gives up.
    ASSERT_TRUE(untilReal([&] { return !got.empty(); }, 10));
    ASSERT_NE(gm->FacebookAvatar, nullptr);
    // The callback is handed the same picture object that is kept, not a second decoded one.
    EXPECT_EQ(got[0], gm->FacebookAvatar);
    EXPECT_EQ(gm->FacebookAvatar->width, 16);
    EXPECT_EQ(profile.count, 1);
    EXPECT_EQ(log.count("My avatar => me.png " + server.url("/me.png")), 1);
    EXPECT_EQ(gm->PlayerData->AvatarUrl(), server.url("/me.png"));
    // Held now: asked again, it is given at once.
    Config::ProfilePictureLoader([&](PicturePtr p) { got.push_back(p); });
    // Two answers without a frame in between: the kept picture is given inside the call.
    EXPECT_EQ(got.size(), 2u);

    // A page that is no picture: the address goes, with one line in the log.
    log.clear();
    fb->loadMyAvatar(server.url("/page"), true);
    ASSERT_TRUE(untilReal([&] { return !fb->downloading(); }, 10));
    EXPECT_EQ(gm->PlayerData->AvatarUrl(), "");
    EXPECT_EQ(gm->FacebookAvatar, nullptr);
    // The log was cleared before this load, so exactly one line belongs to the failure.
    EXPECT_EQ(log.entries().size(), 1u);
    // Still the one update from the good picture; losing the address does not raise another.
    EXPECT_EQ(profile.count, 1);
}
