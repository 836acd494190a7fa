#pragma once
#include <cstdint>
#include <string>

#include "engine/Audio.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "framework/CanvasElement.h"

// A popup: a screen with a panel (`target`) that is put in place when the
// popup opens, pops in, and plays its opening sound. Dimming what lies
// behind is up to each popup. Inside a popup class, `Event` names the enum
// below; write ::Event<...> for the event template.
class BasePopup : public CanvasElement {
public:
    // How the panel is placed when the popup opens.
    enum class Event : int32_t {
        DONone = 0,
        DOLocalMove = 1,
        DOMove = 2,
        DOScale = 3,
        DOShake = 4,
        DORotate = 5,
        DOLocalRotate = 6,
    };

    explicit BasePopup(std::string name = "BasePopup") : CanvasElement(std::move(name)) {}

    Event m_AnimationType = Event::DOLocalMove;
    engine::Node* target = nullptr;          // the popup's panel
    engine::Vec3 mShowVector{0, 2000, 0};    // panel place when opening fails
    engine::Vec3 mHideVector{0, -2000, 0};
    float mDuration = 0.5f;
    engine::ClipPtr m_AudioClipOut;          // played when the popup opens
    engine::ClipPtr m_AudioClipIn;
    engine::Vec3 defaultVector{0, 0, 0};     // the panel's resting placement, taken at opening

    // Records the panel's placement for m_AnimationType in defaultVector,
    // puts the panel there and shows the popup (DONone shows nothing), then
    // plays m_AudioClipOut. If that fails, the sound still plays and the
    // panel is put at mShowVector and made visible.
    virtual void AnimateShow();
    // Hides the popup; if that fails, the panel goes back to defaultVector.
    virtual void AnimateHide();

    static constexpr float kPopInScale = 0.85f;
    static constexpr float kPopInTime = 0.25f;

private:
    engine::TweenPtr popIn_;
    void recordPlacement();
    void startPopIn();
    void playOpenSound();
};
