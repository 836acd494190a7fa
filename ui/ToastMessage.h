#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"
#include "framework/PlayerText.h"

// A short message that slides in near the top of the screen for 3 seconds
// (Events::RequestToast). A new toast replaces the text of one on screen;
// each toast hides the toast 3 s after its own request.
class ToastMessage : public CanvasElement {
public:
    ToastMessage();

    static constexpr float kShowSeconds = 3;
    // Where the toast sits while shown, and where it waits off screen.
    static constexpr engine::Vec2 kShownPosition{360, 150};
    static constexpr engine::Vec2 kHiddenPosition{360, -1060};

    // The toast's box while shown. Menus use the wide one under their
    // header; a scene whose top corners hold what the player needs (the
    // table's seats) gives its own.
    struct Place {
        engine::Vec2 position;
        engine::Vec2 size;
    };
    static constexpr Place kMenuPlace{kShownPosition, {640, 110}};
    void UsePlace(const Place& place);
    const Place& place() const { return place_; }

    engine::ClipPtr m_AudioClipOut;  // as it comes in
    engine::ClipPtr m_AudioClipIn;   // as it goes
    engine::AudioSource m_AudioSource;
    engine::Text* mText = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnShow(const PlayerText::Message& message);
    void HideToast();

private:
    engine::Image* background_ = nullptr;
    Place place_ = kMenuPlace;
};
