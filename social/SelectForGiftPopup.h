#pragma once
#include <vector>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/BasePopup.h"
#include "framework/RecycledRows.h"
#include "social/SelectedFriendUIItem.h"

// Picks the friends a gift goes to, or who are asked for one
// (Events::RequestSendGift(mode): 0 send, 1 request). Every candidate starts
// selected; the select-all toggle follows the choices and sets them all.
// The choices belong to the candidates, not to the rows: rows are made for
// the part of the list in view and show another candidate as it scrolls.
class SelectForGiftPopup : public BasePopup {
public:
    SelectForGiftPopup();

    static constexpr float kRowPitch = SelectedFriendUIItem::kSize.y + 10;

    int mode = 0;
    engine::Text* titleText = nullptr;
    engine::Toggle* selectAllToggle = nullptr;
    engine::ScrollRect* friendsList = nullptr;
    engine::Node* emptyText = nullptr;
    std::vector<PlayerFriend> candidates;
    std::vector<bool> selected;  // one per candidate
    RecycledRows<SelectedFriendUIItem> rows;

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
    size_t SelectedCount() const { return selectedCount_; }

    static SelectForGiftPopup* Create(engine::Node* parent);

private:
    bool suppressSelectAll_ = false;
    bool binding_ = false;
    size_t selectedCount_ = 0;
    void onRowChanged(SelectedFriendUIItem* row, bool on);
    void showSelectAll();
};
