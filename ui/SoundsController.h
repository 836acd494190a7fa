#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Node.h"

// The game's effects player, one per scene. Every effect follows the
// player's sound switch ("SOUND_VOLUME"), read afresh on each call.
class SoundsController : public engine::Node {
public:
    // The first controller made registers here; a later one stays out.
    static SoundsController* m_Instance;
    static SoundsController* Instance() { return m_Instance; }

    SoundsController();
    ~SoundsController() override;

    // The source for looping or long sounds (may be reset to none).
    std::unique_ptr<engine::AudioSource> loopAudioSource;

    // The game's clips, ready for callers.
    engine::ClipPtr diceRoll, pawnStep, capture, home, coins, gem, turn, oppTurn, warning,
        bannerIn, bannerOut, click, popup, join, message, search, toast, win, lose, chestOpen,
        card, levelUp, spin, whoosh, safe, joint, error;

    // The stored "SOUND_VOLUME" (1 when missing).
    float volume() const;

    // On the loop source: set clip, volume and looping; then with `stop`
    // stop it if it plays, otherwise start it unless it already plays.
    void PlayAudio(const engine::ClipPtr& clip, bool isLoop, bool stop);
    // An interface sound through UIAudioSource.
    void PlayOneShot(const engine::ClipPtr& clip);
    // The clip once on `source`, at the sound volume.
    void PlayOneShot(engine::AudioSource* source, const engine::ClipPtr& clip);
    // Plays `source`'s own clip at the sound volume.
    void PlayAudio(engine::AudioSource* source);
    void StopAudio(engine::AudioSource* source);

    void onDestroy() override;

private:
    void unregister();
};
