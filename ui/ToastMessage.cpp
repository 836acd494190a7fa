/*
 * Shows a short message when Events::RequestToast fires and puts it away after a delay. OnShow
 * fills the text and moves the box to the current place, and HideToast moves it back off screen.
 * UsePlace sets that place and resizes the box, even while a toast is up.
 */
#include "ui/ToastMessage.h"

#include "engine/Image.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "ui/SoundsController.h"
#include "ui/Theme.h"

ToastMessage::ToastMessage() : CanvasElement("ToastMessage") {
    position = kHiddenPosition;
    background_ = make<engine::Image>("Background");
    mText = make<engine::Text>("Text", "", 34, Theme::kText);
    mText->bold = true;
    mText->wrap = true;
    mText->bestFit = true;
    mText->minFontSize = 20;
    // Needs background_ and mText already made, and position already hidden so the toast stays off
    // screen.
    UsePlace(kMenuPlace);
    m_AudioClipOut = engine::clip("toast");
    m_AudioClipIn = engine::clip("whoosh");
}

void ToastMessage::UsePlace(const Place& place) {
    place_ = place;
    size = place.size;
    background_->picture = engine::ui::pill(int(place.size.x), int(place.size.y), engine::Color(20, 24, 60, 235), 3,
                                            engine::Color(255, 206, 60, 255));
    background_->size = place.size;
    // Text gets less than the full box: 580 by 96 in the 640 by 110 menu place.
    mText->size = {place.size.x - 60, place.size.y - 14};
    // The position tells whether the toast is up: a shown one moves at once, a hidden one waits
    // for OnShow.
    if (position != kHiddenPosition) position = place.position;
}

void ToastMessage::Subscribe() { Events::RequestToast += Handler(this, &ToastMessage::OnShow); }
void ToastMessage::Unsubscribe() { Events::RequestToast -= Handler(this, &ToastMessage::OnShow); }

void ToastMessage::OnShow(const PlayerText::Message& message) {
    Show();
    SetAsLastSibling();
    if (auto* s = SoundsController::Instance(); s && m_AudioClipOut) s->PlayOneShot(&m_AudioSource, m_AudioClipOut);
    PlayerText::ShowMessage(mText, message);
    position = place_.position;
    // Each request hides the toast 3 s later; a newer one does not move an
    // earlier one's hide.
    DelayAction(kShowSeconds, [this] { HideToast(); }, true);
}

void ToastMessage::HideToast() {
    if (auto* s = SoundsController::Instance(); s && m_AudioClipIn) s->PlayOneShot(&m_AudioSource, m_AudioClipIn);
    position = kHiddenPosition;
    Hide();
}
