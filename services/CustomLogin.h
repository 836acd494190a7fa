#pragma once
#include <string>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/BasePopup.h"

// The e-mail account screen (Events::RequestIdLogin): sign in, sign up and
// forgotten password, one panel at a time. Addresses and passwords are
// checked here; there is no account service on this device, so a request
// that passes says so plainly and offers the way back to the sign-in. Passwords are typed into masked fields
// and never logged or stored; the screen forgets them when it closes.
class CustomLogin : public BasePopup {
public:
    static constexpr const char* kRememberMeKey = "REMEMBER_ME";
    static constexpr const char* kNoServiceText =
        "E-mail accounts are not available on this device. Your progress is kept here, on this device.";

    CustomLogin();

    engine::Node* loadingPanel = nullptr;
    engine::Node* networkErrorPanel = nullptr;
    engine::Node* noServicePanel = nullptr;  // "not available on this device"
    engine::Node* signinPanel = nullptr;
    engine::InputField* emailText = nullptr;
    engine::InputField* passwordText = nullptr;
    engine::Text* errorMessage = nullptr;
    engine::Toggle* rememberMeToggle = nullptr;
    engine::Node* signupPanel = nullptr;
    engine::InputField* r_emailText = nullptr;
    engine::InputField* r_passwordText = nullptr;
    engine::InputField* r_nickNameText = nullptr;
    engine::Text* r_errorMessage = nullptr;
    engine::Node* forgetPasswordPanel = nullptr;
    engine::InputField* forgetEmail = nullptr;
    engine::Text* f_errorMessage = nullptr;
    std::string email;
    std::string password;
    std::string nickname;
    bool isActive = false;

    static bool IsValidEmail(const std::string& address);

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestIdLogin();
    void OnIdLoginFailed(const std::string& message);
    void OnIdRegisterFailed(const std::string& message);
    void OnResetPasswordAnswer(const std::string& message);

    void OnStartShowing() override;
    void OnFinishHiding() override;

    void ShowLogin();
    void ShowRegister();
    void ShowReset();
    void OnIDLogin();
    void OnIDRegister();
    void OnReset();
    void OnRememberMe();
    void OnClose();

private:
    engine::Image* panel_ = nullptr;
    void Build();
    void showOnly(engine::Node* panel);
    void forgetSecrets();
};
