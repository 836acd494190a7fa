#pragma once
#include <vector>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/BasePopup.h"

class SelectedFriendUIItem;

// Picks the friends a gift goes to, or who are asked for one
// (Events::RequestSendGift(mode): 0 send, 1 request). Every candidate starts
// selected; the select-all toggle follows the rows and sets them all.
// Long lists are built a few rows per frame.
class SelectForGiftPopup : public BasePopup {
public:
    SelectForGiftPopup();

    static constexpr int kRowsPerFrame = 40;

    int mode = 0;
    engine::Text* titleText = nullptr;
    engine::Toggle* selectAllToggle = nullptr;
    engine::Node* content = nullptr;
    engine::Node* emptyText = nullptr;
    std::vector<SelectedFriendUIItem*> items;
    std::vector<PlayerFriend> pending;  // candidates whose rows are not built yet

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnStartHiding() override;
    void update() override;
    void OnBackKey() override;

    void OnRequestSendGift(int mode);
    void OnSelectAll(bool isOn);
    void OnSend();
    void OnClose();
    // Rows still to be built come after the ones on screen.
    void BuildPending(size_t count);

    static SelectForGiftPopup* Create(engine::Node* parent);

private:
    bool suppressSelectAll_ = false;
    void onRowChanged();
};
