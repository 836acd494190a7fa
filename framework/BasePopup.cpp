/*
 * Opens a popup by noting where its panel rests, showing the screen and then letting the panel
 * grow into its resting scale, with the sound last. defaultVector carries the noted placement from
 * opening to a failed close, which puts the panel's position back from it. Exceptions from either
 * path end here in a log line, so a popup that fails doesn't stop its caller.
 */
#include "framework/BasePopup.h"

#include <exception>

#include "engine/Log.h"
#include "framework/InterfaceSound.h"

void BasePopup::AnimateShow() {
    try {
        if (target && m_AnimationType != Event::DONone) {
            // Must come before startPopIn, which shrinks the panel: the other way round, the
            // shrunken scale would be noted as the resting one.
            recordPlacement();
            Show();
            startPopIn();
        }
        playOpenSound();
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Popup '") + name + "' failed to open: " + e.what(), path());
        // The sound may be what threw, so a second failure is swallowed to let the panel still be
        // placed below.
        try {
            playOpenSound();
        } catch (const std::exception&) {
        }
        if (target) {
            target->position = {mShowVector.x, mShowVector.y};
            target->setActive(true);
        }
    }
}

void BasePopup::AnimateHide() {
    try {
        Hide();
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Popup '") + name + "' failed to close: " + e.what(), path());
        if (target) target->position = {defaultVector.x, defaultVector.y};
    }
}

void BasePopup::recordPlacement() {
    // A pop-in still running would be recorded half-grown: finish it first.
    if (popIn_ && popIn_->isActive()) popIn_->complete();
    popIn_.reset();
    engine::Node* t = target;
    switch (m_AnimationType) {
        case Event::DOLocalMove:
            defaultVector = {t->position.x, t->position.y, 0};
            t->position = {defaultVector.x, defaultVector.y};
            break;
        case Event::DOMove: {
            // Taken on screen, put back as the local position.
            engine::Vec2 w = t->worldPosition();
            defaultVector = {w.x, w.y, 0};
            t->position = {defaultVector.x, defaultVector.y};
            break;
        }
        case Event::DOScale:
        case Event::DOShake:
            defaultVector = {t->scale.x, t->scale.y, 1};
            t->scale = {defaultVector.x, defaultVector.y};
            break;
        case Event::DORotate: {
            defaultVector = {0, 0, t->worldRotation()};
            // A panel seen at 50 degrees under a parent at 20 gets the local angle 30.
            float parentRot = t->parent() ? t->parent()->worldRotation() : 0;
            t->rotation = defaultVector.z - parentRot;
            break;
        }
        case Event::DOLocalRotate:
            defaultVector = {0, 0, t->rotation};
            t->rotation = defaultVector.z;
            break;
        case Event::DONone:
            break;
    }
}

void BasePopup::startPopIn() {
    engine::Vec2 rest = target->scale;
    // A resting scale of 1 starts at 0.85 and grows back to 1, passing it slightly on the way
    // because of OutBack.
    target->scale = rest * kPopInScale;
    popIn_ = engine::tween::scale(target, rest, kPopInTime, engine::Ease::OutBack);
    if (popIn_) popIn_->setRealtime();
}

void BasePopup::playOpenSound() {
    if (InterfaceSound* sound = InterfaceSound::Current(); sound && m_AudioClipOut) sound->PlayAudio(m_AudioClipOut);
}
