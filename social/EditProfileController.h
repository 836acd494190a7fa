#pragma once
#include "engine/InputField.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

class PlayerProfileController;

// The name editor (Events::RequestNameChange). A name is saved only when it
// is 3 to 16 characters once control characters are taken out; otherwise
// the editor says why and the old name stays.
class EditProfileController : public BasePopup {
public:
    EditProfileController();

    PlayerProfileController* pc = nullptr;  // may be absent
    engine::InputField* userNameInput = nullptr;
    engine::Text* messageText = nullptr;     // the length hint, or why a name was refused

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    void OnRequestNameChange();
    // True when the name was saved.
    bool OnSave();
    void OnNameChanged(const std::string& name);
    void OnClose();

    static EditProfileController* Create(engine::Node* parent);

private:
    void showHint();
};
