/*
 * Builds the e-mail account popup once, in the constructor, and then only switches between its
 * panels and fills in their messages. Events open it or bring a failure or reset answer, and
 * opening leads through OnStartShowing to the sign-in panel. Sign-in and sign-up check the typed
 * values and, when these pass, end on the "not available" panel; a password reset is handed to
 * PlayFabManager instead. The panels lie on top of each other, so switching goes through showOnly.
 * Typed passwords stay in their fields until the popup has finished hiding.
 */
#include "services/CustomLogin.h"

#include "engine/Engine.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/TextRules.h"
#include "services/EmailAddress.h"
#include "services/PlayFabManager.h"
#include "ui/CommonPopups.h"
#include "ui/LoadingIndicator.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

constexpr Vec2 kPanel{640, 900};
constexpr Vec2 kField{520, 84};
const Color kError(200, 40, 40);

// Length rules go through this instead of size(), which counts bytes: an accented letter can take
// two of them in UTF-8.
size_t characters(const std::string& s) { return TextRules::Characters(s); }

// Each sub-panel gets the same size and place within the frame, so two active at once would
// overlap.
Node* subPanel(Node* parent, const std::string& name) {
    auto* p = parent->make<Node>(name);
    p->size = kPanel;
    p->position = {0, 30};
    return p;
}

InputField* field(Node* parent, const std::string& name, const std::string& placeholder, float y,
                  InputField::ContentType type) {
    auto* f = InputField::create(parent, name, kField, placeholder, 32);
    f->position = {0, y};
    f->contentType = type;
    // Addresses are typed freely (any script, quotes, brackets): the check is IsValidEmail's.
    f->characterLimit = type == InputField::ContentType::Password ? 64 : 254;
    return f;
}

Text* errorText(Node* parent, const std::string& name, float y) {
    auto* t = Theme::label(parent, name, "", 28, {0, y}, kError, true, {540, 40});
    t->bestFit = true;
    return t;
}

// The button itself is fully transparent and only its label is seen. It is still a raycast target,
// so the whole 420 by 54 box takes taps, not just the letters. The button is returned so that the
// caller can attach its action in the same statement.
Button* linkButton(Node* parent, const std::string& name, const std::string& text, float y) {
    auto* b = parent->make<Button>(name);
    b->size = {420, 54};
    b->position = {0, y};
    b->color = Color(0, 0, 0, 0);
    b->raycastTarget = true;
    b->label = b->make<Text>("Label", text, 28, Theme::kBlue);
    b->label->bold = true;
    b->label->size = b->size;
    return b;
}

}  // namespace

CustomLogin::CustomLogin() : BasePopup("CustomLogin") { Build(); }

// The leading :: picks the free function from EmailAddress.h. Without it the name would mean this
// member, which would call itself without end.
bool CustomLogin::IsValidEmail(const std::string& address) { return ::IsValidEmail(address); }

void CustomLogin::Build() {
    panel_ = CommonPopups::Frame(this, "E-MAIL ACCOUNT", kPanel);
    // Positions count from the middle of the panel with negative y upwards, so this is the top
    // right corner: 640 / 2 - 44 = 276 across and -900 / 2 + 10 = -440 up.
    auto* close = Theme::iconButton(panel_, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 44, -kPanel.y / 2 + 10},
                                    78, Theme::kRed);
    close->addListener([this] { OnClose(); });

    signinPanel = subPanel(panel_, "SignIn");
    Theme::label(signinPanel, "Hint", "Sign in with your e-mail", 32, {0, -300}, Theme::kTextDark, true, {540, 44});
    emailText = field(signinPanel, "Email", "E-mail", -210, InputField::ContentType::Standard);
    passwordText = field(signinPanel, "Password", "Password", -110, InputField::ContentType::Password);
    rememberMeToggle = Toggle::create(signinPanel, "RememberMe", {52, 52}, Color(255, 255, 255), Theme::kGreen);
    rememberMeToggle->position = {-220, -26};
    rememberMeToggle->raycastTarget = true;
    // Each change by the player is saved at once; ShowLogin sets the box without notifying, so
    // loading the saved value does not write it back.
    rememberMeToggle->onValueChanged.addListener([this](bool) { OnRememberMe(); });
    Theme::leftLabel(signinPanel, "RememberMeLabel", "Remember me", 30, {-20, -26}, {340, 44}, Theme::kTextDark, false);
    errorMessage = errorText(signinPanel, "Error", 40);
    auto* login = Theme::button(signinPanel, "LoginButton", "LOGIN", {0, 130}, {380, 96}, Theme::kGreen);
    login->addListener([this] { OnIDLogin(); });
    linkButton(signinPanel, "CreateAccount", "Create an account", 235)->addListener([this] { ShowRegister(); });
    linkButton(signinPanel, "ForgotPassword", "Forgot password?", 300)->addListener([this] { ShowReset(); });

    signupPanel = subPanel(panel_, "SignUp");
    Theme::label(signupPanel, "Hint", "Create your account", 32, {0, -300}, Theme::kTextDark, true, {540, 44});
    r_emailText = field(signupPanel, "Email", "E-mail", -210, InputField::ContentType::Standard);
    r_passwordText = field(signupPanel, "Password", "Password (6 or more)", -110, InputField::ContentType::Password);
    r_nickNameText = field(signupPanel, "Nickname", "Nickname", -10, InputField::ContentType::Standard);
    r_nickNameText->characterLimit = 24;
    r_errorMessage = errorText(signupPanel, "Error", 62);
    auto* reg = Theme::button(signupPanel, "RegisterButton", "REGISTER", {0, 150}, {380, 96}, Theme::kGreen);
    reg->addListener([this] { OnIDRegister(); });
    linkButton(signupPanel, "BackToLogin", "I have an account", 270)->addListener([this] { ShowLogin(); });

    forgetPasswordPanel = subPanel(panel_, "ForgotPassword");
    auto* hint = Theme::label(forgetPasswordPanel, "Hint", "Enter the e-mail of your account", 32, {0, -280},
                              Theme::kTextDark, true, {540, 44});
    hint->bestFit = true;
    forgetEmail = field(forgetPasswordPanel, "Email", "E-mail", -180, InputField::ContentType::Standard);
    f_errorMessage = errorText(forgetPasswordPanel, "Error", -90);
    auto* reset = Theme::button(forgetPasswordPanel, "ResetButton", "RESET PASSWORD", {0, 10}, {420, 96}, Theme::kOrange);
    reset->addListener([this] { OnReset(); });
    linkButton(forgetPasswordPanel, "BackToLogin", "Back to sign in", 130)->addListener([this] { ShowLogin(); });

    // A complaint is about what was typed: it goes as soon as its form is typed in again.
    auto clearsOnTyping = [](InputField* f, Text* error) {
        // The listener keeps a bare pointer to the label, which holds as long as field and label
        // live together in this popup.
        f->onValueChanged.addListener([error](const std::string&) { error->text.clear(); });
    };
    for (InputField* f : {emailText, passwordText}) clearsOnTyping(f, errorMessage);
    for (InputField* f : {r_emailText, r_passwordText, r_nickNameText}) clearsOnTyping(f, r_errorMessage);
    clearsOnTyping(forgetEmail, f_errorMessage);

    loadingPanel = subPanel(panel_, "Loading");
    LoadingIndicator::create(loadingPanel, 120, Theme::kBlue)->position = {0, -60};
    Theme::label(loadingPanel, "Text", "Please wait...", 34, {0, 70}, Theme::kTextDark, true, {540, 50});

    networkErrorPanel = subPanel(panel_, "NetworkError");
    Theme::label(networkErrorPanel, "Text", "No internet connection", 34, {0, -40}, Theme::kTextDark, true, {540, 50});
    auto* retry = Theme::button(networkErrorPanel, "Retry", "TRY AGAIN", {0, 80}, {320, 90}, Theme::kBlue);
    retry->addListener([this] { ShowLogin(); });

    noServicePanel = subPanel(panel_, "NoService");
    Theme::label(noServicePanel, "Title", "Not available", 40, {0, -230}, Theme::kOrange, true, {540, 56});
    auto* sorry =
        Theme::label(noServicePanel, "Text", kNoServiceText, 32, {0, -80}, Theme::kTextDark, false, {520, 200});
    sorry->wrap = true;
    auto* back = Theme::button(noServicePanel, "BackButton", "BACK", {0, 110}, {320, 90}, Theme::kBlue);
    back->addListener([this] { ShowLogin(); });

    // The popup starts with no panel up; OnStartShowing picks the first one through ShowLogin.
    for (Node* p : {signinPanel, signupPanel, forgetPasswordPanel, loadingPanel, networkErrorPanel, noServicePanel})
        p->setActive(false);
}

// Each handler added here needs its twin in Unsubscribe, with the same object and method, or the
// event would keep calling a popup that no longer listens.
void CustomLogin::Subscribe() {
    Events::RequestIdLogin += Handler(this, &CustomLogin::OnRequestIdLogin);
    Events::RequestIdLoginFailed += Handler(this, &CustomLogin::OnIdLoginFailed);
    Events::RequestIdRegisterFailed += Handler(this, &CustomLogin::OnIdRegisterFailed);
    Events::RequestOnResetPassword += Handler(this, &CustomLogin::OnResetPasswordAnswer);
}

void CustomLogin::Unsubscribe() {
    Events::RequestIdLogin -= Handler(this, &CustomLogin::OnRequestIdLogin);
    Events::RequestIdLoginFailed -= Handler(this, &CustomLogin::OnIdLoginFailed);
    Events::RequestIdRegisterFailed -= Handler(this, &CustomLogin::OnIdRegisterFailed);
    Events::RequestOnResetPassword -= Handler(this, &CustomLogin::OnResetPasswordAnswer);
}

void CustomLogin::OnRequestIdLogin() {
    AnimateShow();
    SetAsLastSibling();
}

void CustomLogin::OnStartShowing() {
    isActive = true;
    ShowLogin();
}

// Passwords are dropped here, at the end of the hiding, so every way of closing that gets this far
// clears them, not just the close button.
void CustomLogin::OnFinishHiding() {
    isActive = false;
    forgetSecrets();
}

// The panel passed in must be one of the six in the list; any other pointer, null included, leaves
// all of them hidden. A new panel has to be added to this list, or it would stay up over the
// others.
void CustomLogin::showOnly(Node* panel) {
    for (Node* p : {signinPanel, signupPanel, forgetPasswordPanel, loadingPanel, networkErrorPanel, noServicePanel})
        p->setActive(p == panel);
}

void CustomLogin::ShowLogin() {
    showOnly(signinPanel);
    // With nothing saved yet the default of 1 ticks the box.
    rememberMeToggle->setIsOnWithoutNotify(Engine::get().prefs().GetInt(kRememberMeKey, 1) != 0);
    errorMessage->text = "";
}

void CustomLogin::ShowRegister() {
    showOnly(signupPanel);
    r_errorMessage->text = "";
}

// Undoes what OnResetPasswordAnswer leaves behind: that one hides the address field and shows the
// answer, so coming back here must bring the field up again and take the old text away.
void CustomLogin::ShowReset() {
    showOnly(forgetPasswordPanel);
    forgetEmail->setActive(true);
    f_errorMessage->setActive(false);
    f_errorMessage->text = "";
}

// The checks run in order and the first failure ends the attempt, so one complaint shows at a
// time. The copy in `password` is emptied before any of these returns, while the input field keeps
// its text, so the player can correct the address without typing the password again.
void CustomLogin::OnIDLogin() {
    errorMessage->text = "";
    email = emailText->text();
    password = passwordText->text();
    const size_t length = characters(password);
    password.clear();  // only its length was needed
    if (!IsValidEmail(email)) {
        errorMessage->text = "Invalid email formate";
        return;
    }
    // The same limit as in OnIDRegister, written the other way round: 5 characters are refused, 6
    // pass.
    if (length <= 5) {
        errorMessage->text = "Invalid email password";
        return;
    }
    showOnly(noServicePanel);
}

// Also empties the sign-in message, so no old complaint waits there when the player goes back.
void CustomLogin::OnIDRegister() {
    errorMessage->text = "";
    r_errorMessage->text = "";
    email = r_emailText->text();
    password = r_passwordText->text();
    nickname = r_nickNameText->text();
    const size_t length = characters(password);
    password.clear();
    // The messages go where the player is: the sign-up panel.
    if (!IsValidEmail(email)) {
        r_errorMessage->text = "Invalid email formate";
        return;
    }
    if (length < 6) {
        r_errorMessage->text = "Invalid password";
        return;
    }
    if (characters(nickname) <= 5) {
        r_errorMessage->text = "Nickname is empty";
        return;
    }
    showOnly(noServicePanel);
}

// The form is put in its waiting state before the request goes out, so an answer that arrives
// during the call is not wiped by these lines.
void CustomLogin::OnReset() {
    email = forgetEmail->text();
    forgetEmail->setActive(true);
    f_errorMessage->setActive(false);
    f_errorMessage->text = "";
    PlayFabManager::ResetPassword(email);
}

void CustomLogin::OnRememberMe() {
    Engine::get().prefs().SetInt(kRememberMeKey, rememberMeToggle->isOn() ? 1 : 0);
    Engine::get().prefs().Save();
}

// Opening has to come first: it leads to ShowLogin, which picks the sign-in panel and empties its
// message, so a text set earlier would be lost. A popup already on screen is not animated again
// and just changes panel.
void CustomLogin::OnIdLoginFailed(const std::string& message) {
    if (!isShown()) OnRequestIdLogin();
    showOnly(signinPanel);
    errorMessage->text = message;
}

// The order matters even more here, since opening selects the sign-in panel and the sign-up panel
// must replace it afterwards.
void CustomLogin::OnIdRegisterFailed(const std::string& message) {
    if (!isShown()) OnRequestIdLogin();
    showOnly(signupPanel);
    r_errorMessage->text = message;
}

// The answer takes the place of the address field, whatever it says. ShowReset or OnReset brings
// the field back.
void CustomLogin::OnResetPasswordAnswer(const std::string& message) {
    if (!isShown()) OnRequestIdLogin();
    loadingPanel->setActive(false);
    showOnly(forgetPasswordPanel);
    forgetEmail->setActive(false);
    f_errorMessage->setActive(true);
    f_errorMessage->text = message;
}

void CustomLogin::OnClose() {
    for (Node* p : {signinPanel, signupPanel, forgetPasswordPanel, loadingPanel, noServicePanel}) p->setActive(false);
    // The passwords are not cleared here but in OnFinishHiding.
    AnimateHide();
}

// The fields are emptied without notifying, so the listeners that clear complaints on typing do
// not run. The address and the nickname are kept, ready for the next time the popup opens.
void CustomLogin::forgetSecrets() {
    password.clear();
    passwordText->setTextWithoutNotify("");
    r_passwordText->setTextWithoutNotify("");
}
