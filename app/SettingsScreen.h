#pragma once
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/BasePopup.h"
#include "ui/PlaySettings.h"

class Config;

// The settings popup (Events::RequestSettings, from the home screen, the
// currency bar and the table): sound, music, notification, vibration and
// colour-blind switches, the computer players' pace, the account buttons of
// the stored login type, the language, links to the store and the game's
// pages, the version and the player id.
//
// The switches' handlers exist only while the popup is shown: attached when
// it starts showing, removed once it has finished hiding.
class SettingsScreen : public BasePopup {
public:
    static constexpr const char* kNotificationsKey = "NOTIFICATIONS";
    static constexpr const char* kVibrationKey = "VIBRATION";
    static constexpr const char* kLanguageKey = "LANGUAGE";
    // Every way of logging out asks this first: a logout erases the profile
    // on this device (a copy of the store is kept beside it).
    static constexpr const char* kLogoutMessage =
        "Do you really want to log out? All progress on this device will be erased: coins, gems, levels and cards.";
    // The languages offered, in their own words; "LANGUAGE" stores the index.
    static const std::vector<std::string> kLanguages;

    SettingsScreen();

    engine::Button* BtnMoreGames = nullptr;
    engine::Button* BtnRate = nullptr;
    engine::Button* BtnTnC = nullptr;
    engine::Button* BtnPrivacy = nullptr;
    engine::Text* fbLoginText = nullptr;
    engine::Text* guestLoginText = nullptr;
    engine::Text* emailLoginText = nullptr;
    engine::Button* fbLogin = nullptr;
    engine::Button* logOut = nullptr;
    engine::Button* guestLogin = nullptr;
    engine::Button* emailLogin = nullptr;
    engine::Button* appleLogin = nullptr;
    engine::Text* appleText = nullptr;
    engine::Toggle* togglePushNotification = nullptr;
    engine::Toggle* soundVolume = nullptr;
    engine::Toggle* musicVolume = nullptr;
    engine::Toggle* toggleVibration = nullptr;
    const Config* config = nullptr;
    engine::Text* gameVersionText = nullptr;
    engine::Text* userIdText = nullptr;
    engine::Node* MainMenuLoading = nullptr;  // waiting overlay while the user switches

    // The rest of the layout.
    engine::Button* BtnSupport = nullptr;
    engine::Button* languageButton = nullptr;
    engine::Button* signInOptions = nullptr;  // the login options screen
    engine::Button* emailAccount = nullptr;   // the e-mail account screen
    engine::Text* accountStatus = nullptr;    // says so when no account button is shown
    engine::Toggle* toggleColorMarks = nullptr;  // shapes on every colour's pawns, yard and home column
    engine::Button* paceNormal = nullptr;        // the computer players' pace, the chosen one lit
    engine::Button* paceFast = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestSettings();
    void OnStartShowing() override;
    void OnFinishHiding() override;

    void OnUpdateUI();
    void OnTabClick() { OnUpdateUI(); }
    void OnGoogleSignIn() { OnUpdateUI(); }
    void OnHideLanguagePopup() { OnUpdateUI(); }
    void OnBack();
    void OnLangChange(int lang);
    void OnNextLanguage();
    void OnFbSignIn();
    void OnGuestSignIn();
    void OnAppleSignIn();
    void OnEmailSignIn();
    void OnOpenSuport();
    void OnOpenPrivacy();
    void OnOpenTnC();
    void OnOpenRate();
    void OnOpenMoreGames();

    // Stored values written by the switches.
    void OnSoundChanged(bool on);
    void OnMusicChanged(bool on);
    void OnNotificationsChanged(bool on);
    void OnVibrationChanged(bool on);
    void OnColorMarksChanged(bool on);
    void OnPaceChanged(PlaySettings::Pace pace);

private:
    void Build();
    void BuildSwitches(engine::Node* panel);
    void BuildAccount(engine::Node* panel);
    void BuildLinks(engine::Node* panel);
    void AttachHandlers();
    void SetSwitches(bool notify);
    void ShowPace();
    void ConfirmLogout();
    void SwitchUser();
    engine::Routine SwitchUserAtEndOfFrame();
    int currentLanguage();
};
