#include "ui/UIAudioSource.h"

#include <cmath>

#include "engine/Engine.h"
#include "ui/SoundSettings.h"

UIAudioSource* UIAudioSource::m_Instance = nullptr;

UIAudioSource::UIAudioSource()
    : engine::Node("UIAudioSource"),
      m_AudioSource(std::make_unique<engine::AudioSource>()),
      m_AudioSourceMusic(std::make_unique<engine::AudioSource>()) {
    m_AudioSourceMusic->clip = engine::clip("music");
    m_AudioSourceMusic->loop = true;
    m_AudioSourceMusic->volume = kMusicVolume;
    if (m_Instance && !m_Instance->isDestroyed()) {
        // Removes itself once it is in the tree (start); it never plays. The
        // app started over, perhaps on a wiped store: the one in charge
        // takes up what is stored now.
        duplicate_ = true;
        SoundSettings::ApplyStored(true);
        return;
    }
    m_Instance = this;
    current_ = this;
    // A player who muted the game hears nothing from the first frame on.
    SoundSettings::ApplyStored();
    if (!m_AudioSourceMusic->isPlaying()) m_AudioSourceMusic->Play();
}

UIAudioSource::~UIAudioSource() { unregister(); }

void UIAudioSource::start() {
    if (duplicate_) {
        destroy();
        return;
    }
    // Now in the tree: kept across scenes from here on.
    dontDestroyOnLoad();
}

void UIAudioSource::onDestroy() { unregister(); }

void UIAudioSource::unregister() {
    if (m_Instance == this) m_Instance = nullptr;
    if (current_ == this) current_ = nullptr;
}

void UIAudioSource::volume(float v) {
    m_Volume = v;
    if (engine::Engine::exists())
        engine::Engine::get().prefs().SetFloat("SOUND_VOLUME", std::trunc(v));
}

void UIAudioSource::musicvolume(float v) {
    m_musicVolume = v;
    if (m_AudioSourceMusic) m_AudioSourceMusic->setVolume(v);
}

void UIAudioSource::PlayAudio(const engine::ClipPtr& clip) {
    if (!clip || !m_AudioSource) return;
    m_AudioSource->PlayOneShot(clip, m_Volume * m_Volume);
}

void UIAudioSource::PlayAudio(const engine::ClipPtr& clip, float v) {
    if (!clip || !m_AudioSource) return;
    m_AudioSource->PlayOneShot(clip, m_Volume * v);
}
