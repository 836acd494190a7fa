/*
 * Builds a full-screen chooser for the way to play and sends each choice on. The constructor lays
 * everything out once; after that RequestLoginOptions shows the screen over its siblings, and
 * OnStartShowing clears the two overlays that earlier choices may have left up. The guest choice
 * may first have to pass the table's leave question, then saves the login type and moves on to the
 * next scene. The e-mail choice hides this screen and raises RequestIdLogin, while the other two
 * end at the "SORRY" panel.
 */
#include "app/LoginOptions.h"

#include "app/Splash.h"
#include "economy/Config.h"
#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "framework/Events.h"
#include "services/FacebookManager.h"
#include "table/GameGUIController.h"
#include "ui/LoadingIndicator.h"
#include "ui/Theme.h"

using namespace engine;

LoginOptions::LoginOptions() : CanvasElement("LoginOptions") { Build(); }

void LoginOptions::Build() {
    position = {360, 640};
    size = {720, 1280};
    auto* bg = Theme::background(this);
    bg->position = {-360, -640};
    bg->raycastTarget = true;
    Splash::AddTitle(this, {0, -330});
    auto* close = Theme::iconButton(this, "CloseButton", Theme::Glyph::Close, {300, -580}, 84, Theme::kRed);
    close->addListener([this] { OnClose(); });

    Theme::label(this, "Prompt", "How do you want to play?", 40, {0, -60}, Theme::kText, true, {640, 60});
    const Vec2 b{520, 104};
    Theme::button(this, "Guest", "PLAY AS GUEST", {0, 60}, b, Theme::kGreen)->addListener([this] { OnGuest(); });
    Theme::button(this, "Facebook", "LOGIN WITH FACEBOOK", {0, 190}, b, Color(59, 89, 182))
        ->addListener([this] { OnFacebook(); });
    Theme::button(this, "Email", "LOGIN WITH E-MAIL", {0, 320}, b, Theme::kOrange)->addListener([this] { OnEmail(); });
    appleLoginPanel = make<Node>("AppleLogin");
    appleLoginPanel->position = {0, 450};
    appleLoginButton = Theme::button(appleLoginPanel, "AppleButton", "SIGN IN WITH APPLE", {0, 0}, b, Color(40, 40, 46));
    appleLoginButton->addListener([this] { OnApple(); });

    loginPanel = make<Node>("LoginPanel");
    Theme::dimmer(loginPanel, 170);
    auto* note = Theme::popupPanel(loginPanel, "SORRY", {580, 380});
    auto* text = Theme::label(note, "Text", "This login is not available on this device. Play as a guest or with your e-mail.",
                              32, {0, -10}, Theme::kTextDark, false, {500, 150});
    text->wrap = true;
    Theme::button(note, "Ok", "OK", {0, 120}, {220, 84}, Theme::kGreen)->addListener([this] {
        loginPanel->setActive(false);
    });

    loadingPanel = make<Node>("Loading");
    Theme::dimmer(loadingPanel, 170);
    LoadingIndicator::create(loadingPanel, 120);
}

void LoginOptions::Subscribe() { Events::RequestLoginOptions += Handler(this, &LoginOptions::OnRequestLoginOptions); }
void LoginOptions::Unsubscribe() { Events::RequestLoginOptions -= Handler(this, &LoginOptions::OnRequestLoginOptions); }

void LoginOptions::OnRequestLoginOptions() {
    Show();
    SetAsLastSibling();
}

// Build leaves both overlays switched on, and OnGuest, OnFacebook and OnApple switch one on again,
// so each showing has to start by clearing them or they would cover the buttons.
void LoginOptions::OnStartShowing() {
    loadingShownTime = float(Engine::get().time.realtimeSinceStartup);
    loadingPanel->setActive(false);
    loginPanel->setActive(false);
}

void LoginOptions::OnBackKey() { OnClose(); }

void LoginOptions::OnGuest() {
    if (Profile().LoginType() == Config::GUEST_KEY) {
        Log::info("Login: already playing as a guest; nothing changes");
        OnClose();
        return;
    }
    // The leave question can be answered long after this call, when the screen may be gone. The
    // weak token lets the callback notice that before it touches loadingPanel through `this`.
    std::weak_ptr<void> alive = lifeToken();
    LeaveTableThen([this, alive] {
        if (alive.expired()) return;
        loadingPanel->setActive(true);
        Profile().LoginType(Config::GUEST_KEY);
        // With a FacebookManager the rest is left to its GuestLogin; without one, scene 1 is
        // requested here. The login type is saved before either.
        if (FacebookManager* fb = FacebookManager::Instance)
            fb->GuestLogin();
        else
            Events::RequestLoading.Call(1);
    });
}

void LoginOptions::LeaveTableThen(std::function<void()> then) {
    const GameGUIController* table = GameGUIController::Instance;
    // The question is raised only if somebody listens to it: with no subscriber the call would
    // reach nobody and `then` would never run.
    if (table && !table->IsGameFinished && Events::RequestLeaveRoom.count() > 0)
        Events::RequestLeaveRoom.Call(then);
    else
        then();
}

void LoginOptions::OnFacebook() {
    if (FacebookManager* fb = FacebookManager::Instance) fb->FBLoginWithoutLink();
    loginPanel->setActive(true);
}

void LoginOptions::OnEmail() {
    Hide();
    Events::RequestIdLogin.Call();
}

void LoginOptions::OnApple() { loginPanel->setActive(true); }

void LoginOptions::OnExitGame() { Engine::get().device.quit(); }

void LoginOptions::OnClose() { Hide(); }
