/*
 * Holds the game's sound clips and plays them at the stored sound volume. PlayAudio with a clip
 * uses the controller's own source; single clips go through UIAudioSource or a source the caller
 * supplies. The stored volume is read again at each of these calls on a source, so a changed
 * setting is heard from the next one on.
 */
#include "ui/SoundsController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/SoundSettings.h"
#include "ui/UIAudioSource.h"

SoundsController* SoundsController::m_Instance = nullptr;

SoundsController::SoundsController()
    : engine::Node("SoundsController"), loopAudioSource(std::make_unique<engine::AudioSource>()) {
    // A controller already on its way out (destroyed, not yet swept) gives
    // way to the new one.
    if (m_Instance && !m_Instance->isDestroyed()) {
        // The extra controller still loads its clips below, but m_Instance keeps pointing at the
        // first.
        engine::Log::warning(
            "You have more than one SoundsController in the scene, please make sure you have only one.");
    } else {
        m_Instance = this;
    }
    using engine::clip;
    diceRoll = clip("dice_roll");
    pawnStep = clip("step");
    capture = clip("capture");
    home = clip("home");
    coins = clip("coins");
    gem = clip("gem");
    turn = clip("turn");
    oppTurn = clip("opp_turn");
    warning = clip("tick");
    bannerIn = clip("banner_in");
    bannerOut = clip("banner_out");
    click = clip("click");
    popup = clip("popup");
    join = clip("join");
    message = clip("message");
    search = clip("search");
    toast = clip("toast");
    win = clip("win");
    lose = clip("lose");
    chestOpen = clip("chest_open");
    card = clip("card");
    levelUp = clip("level_up");
    spin = clip("spin");
    whoosh = clip("whoosh");
    safe = clip("safe");
    joint = clip("joint");
    error = clip("error");
}

SoundsController::~SoundsController() { unregister(); }

void SoundsController::onDestroy() { unregister(); }

void SoundsController::unregister() {
    // Runs from both onDestroy and the destructor. The comparison makes the second run do nothing
    // and keeps an old controller, swept late, from clearing its successor's registration.
    if (m_Instance == this) m_Instance = nullptr;
}

float SoundsController::volume() const {
    if (!engine::Engine::exists()) return 1;
    return SoundSettings::Read(engine::Engine::get().prefs(), SoundSettings::kSoundKey, 1);
}

void SoundsController::PlayAudio(const engine::ClipPtr& clip, bool isLoop, bool stop) {
    auto* src = loopAudioSource.get();
    if (!src) return;
    src->clip = clip;
    src->setVolume(volume());
    src->loop = isLoop;
    // Clip, volume and loop are assigned even when stopping. Without stop, a source that is
    // already playing is not started again.
    if (stop) {
        if (src->isPlaying()) src->Stop();
    } else if (!src->isPlaying()) {
        src->Play();
    }
}

void SoundsController::PlayOneShot(const engine::ClipPtr& clip) {
    // No volume is set here, because UIAudioSource keeps its own, which the settings switch
    // updates.
    if (UIAudioSource::m_Instance) UIAudioSource::m_Instance->PlayAudio(clip);
}

void SoundsController::PlayOneShot(engine::AudioSource* source, const engine::ClipPtr& clip) {
    if (!source || !clip) return;
    source->setVolume(volume());
    source->PlayOneShot(clip);
}

void SoundsController::PlayAudio(engine::AudioSource* source) {
    if (!source) return;
    source->setVolume(volume());
    source->Play();
}

void SoundsController::StopAudio(engine::AudioSource* source) {
    if (source && source->isPlaying()) source->Stop();
}
