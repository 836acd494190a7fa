#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Node.h"
#include "framework/InterfaceSound.h"

// Interface sounds and the background music; one for the whole run, kept
// across scenes. A second one removes itself.
class UIAudioSource : public engine::Node, public InterfaceSound {
public:
    static UIAudioSource* m_Instance;
    // The music source's own volume when the game starts (the value the
    // settings' music switch writes for "on").
    static constexpr float kMusicVolume = 0.2f;

    UIAudioSource();
    ~UIAudioSource() override;

    float m_Volume = 1;
    float m_musicVolume = 1;
    std::unique_ptr<engine::AudioSource> m_AudioSource;       // interface sounds
    std::unique_ptr<engine::AudioSource> m_AudioSourceMusic;  // the music loop

    float volume() const { return m_Volume; }
    // Sets m_Volume and stores its whole-number part as "SOUND_VOLUME".
    void volume(float v);
    float musicvolume() const { return m_musicVolume; }
    // Sets m_musicVolume and the music's volume at once.
    void musicvolume(float v);

    // The clip once at m_Volume * m_Volume.
    void PlayAudio(const engine::ClipPtr& clip) override;
    // The clip once at m_Volume * v.
    void PlayAudio(const engine::ClipPtr& clip, float v);

    void start() override;
    void onDestroy() override;

private:
    bool duplicate_ = false;
    void unregister();
};
