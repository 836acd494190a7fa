/*
 * Runs the popup in which the player changes the name. A request event brings it to the front,
 * OnStartShowing loads the current name, and OnSave checks the text, stores it and hides the
 * popup, or stays open with a complaint. The colour of messageText is also the state: red means a
 * complaint is showing, and OnNameChanged acts only then.
 */
#include "social/EditProfileController.h"

#include "economy/Profile.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "social/PlayerProfileController.h"
#include "social/SocialRules.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

EditProfileController::EditProfileController() : BasePopup("EditProfileController") {}

void EditProfileController::Subscribe() { Events::RequestNameChange += Handler(this, &EditProfileController::OnRequestNameChange); }

// The handler must name the same object and method as in Subscribe, so that the removal matches
// what was added.
void EditProfileController::Unsubscribe() { Events::RequestNameChange -= Handler(this, &EditProfileController::OnRequestNameChange); }

void EditProfileController::OnRequestNameChange() {
    setAsLastSibling();
    AnimateShow();
}

void EditProfileController::OnStartShowing() {
    // The text is set without notifying, so loading the name does not run OnNameChanged as if the
    // player had typed it. Edits left unsaved last time are replaced here.
    if (userNameInput) userNameInput->setTextWithoutNotify(Profile().PlayerName());
    showHint();
}

void EditProfileController::showHint() {
    if (!messageText) return;
    messageText->text = std::to_string(SocialRules::kMinNameLength) + " to " + std::to_string(SocialRules::kMaxNameLength) +
                        " characters";
    messageText->color = Theme::kGrey;
}

// A complaint about the name follows the typing: gone once the name is
// right, or saying what is still wrong with it.
void EditProfileController::OnNameChanged(const std::string& name) {
    // Until a save has been refused the hint stays as it is, so the player is not scolded while
    // still typing. Once the name is right, showHint turns the text grey and this check stops
    // further updates.
    if (!messageText || messageText->color != Theme::kRed) return;
    const SocialRules::NameCheck check = SocialRules::CheckName(name);
    if (check.ok)
        showHint();
    else
        messageText->text = check.message;
}

bool EditProfileController::OnSave() {
    const SocialRules::NameCheck check = SocialRules::CheckName(userNameInput ? userNameInput->text() : std::string());
    if (!check.ok) {
        if (messageText) {
            messageText->text = check.message;
            messageText->color = Theme::kRed;
        }
        Log::info("Name not saved: " + check.message);
        return false;
    }
    showHint();
    // The name returned by the check is stored, not the raw text of the field. It has to be in the
    // profile before RequestUpdateUI, whose listeners may read it.
    Profile().PlayerName(check.name);
    // The profile page is looked up at the first save that needs it and may be absent; the name is
    // saved either way.
    if (!pc) pc = PlayerProfileController::instance;
    if (pc) PlayerText::Show(pc->userNameText, check.name);
    Events::RequestUpdateUI.Call();
    AnimateHide();
    return true;
}

void EditProfileController::OnClose() { AnimateHide(); }

EditProfileController* EditProfileController::Create(Node* parent) {
    auto* p = parent->make<EditProfileController>();
    auto* panel = CommonPopups::Frame(p, "EDIT NAME", {600, 460});
    Theme::label(panel, "Caption", "Your name", 30, {0, -110}, Theme::kTextDark, true, {480, 40});
    p->userNameInput = InputField::create(panel, "NameInput", {480, 84}, "Type your name", 36);
    p->userNameInput->position = {0, -30};
    // The field counts code points: room for a name of letters with accents
    // typed apart, and for a few characters more, so the editor can say it is too long.
    p->userNameInput->characterLimit = int(SocialRules::kMaxNameLength) * 3;
    p->userNameInput->onValueChanged.addListener([p](const std::string& name) { p->OnNameChanged(name); });
    // The label is created red, but showHint makes it grey when the popup starts showing.
    p->messageText = Theme::label(panel, "Message", "", 24, {0, 40}, Theme::kRed, true, {500, 34});
    auto* save = Theme::button(panel, "SaveButton", "SAVE", {0, 140}, {260, 96}, Theme::kGreen);
    save->addListener([p] { p->OnSave(); });
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {260, -220}, 70, Theme::kRed);
    close->addListener([p] { p->OnClose(); });
    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
