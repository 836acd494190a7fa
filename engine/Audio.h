#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound made in code: mono 16-bit samples.
// Clips from clip() are synthesised when first heard (a silent run never
// synthesises them: it needs only their lengths); ensure() does it at once.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    // Seconds; a clip whose length its recipe fixes is measured without
    // being synthesised (a silent run needs only the lengths).
    float length() const {
        if (!knownSamples) ensure();
        const size_t n = knownSamples ? knownSamples : samples.size();
        return sampleRate ? float(n) / sampleRate : 0.f;
    }
    void ensure() const;
    std::shared_ptr<AudioClip> (*make)() = nullptr;  // the synthesis still to run
    size_t knownSamples = 0;  // the samples synthesis gives, when known before it runs; 0 otherwise
};
using ClipPtr = std::shared_ptr<AudioClip>;

// The game's clip library, synthesised on first use and cached. Known names:
// "dice_roll", "step", "capture", "home", "coins", "turn", "tick",
// "banner_in", "banner_out", "music", "click", "popup", "win", "lose",
// "join", "toast", "chest_open", "card", "level_up", "spin", "whoosh",
// "safe", "joint", "error", "gem", "opp_turn", "message", "search" ("music"
// and "search" loop without a seam). An unknown name gives none.
ClipPtr clip(const std::string& name);
// Bytes of samples the clips synthesised so far hold.
size_t clipBytes();
// Every name clip() knows.
const std::vector<std::string>& clipNames();
// The samples a clip's recipe is known to give (0 when not known).
size_t knownClipSamples(const std::string& name);

struct PlayRecord {
    std::string clip;
    float volume;
    bool loop;
    double at;  // real time
};

// Where sound goes: SDL_mixer or a silent recorder.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int play(const ClipPtr& c, float volume, bool loop) = 0;  // voice id, -1 on failure
    virtual void stop(int voice) = 0;
    virtual bool playing(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // The current volume of a playing voice; -1 when it is not playing.
    virtual float voiceVolume(int voice) = 0;
    // How many voices are sounding right now.
    virtual int playingVoices() = 0;
    virtual void setRealTime(double t) { now_ = t; }
    double realTime() const { return now_; }
    // Unique per backend ever made, so a voice id kept from an older engine
    // is never applied to a newer one.
    uint64_t serial() const { return serial_; }
    // The sounds started lately, oldest first (both backends keep it, for
    // tests and logs). A game plays a few thousand sounds, so the record
    // keeps only the newest: once it holds kKeptPlays the older half goes,
    // and its storage never grows past that however long the session.
    static constexpr size_t kKeptPlays = 1024;
    const std::vector<PlayRecord>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }
protected:
    double now_ = 0;
    std::vector<PlayRecord> played_;
private:
    static uint64_t nextSerial() {
        static std::atomic<uint64_t> n{0};
        return ++n;
    }
    const uint64_t serial_ = nextSerial();
};
std::unique_ptr<AudioBackend> makeSilentAudio();
// Falls back to the silent backend (with a log line) when no device opens.
std::unique_ptr<AudioBackend> makeMixerAudio();

// A sound source: a clip, a volume, looping; play, play once, stop.
// Plays through the current engine's backend; without an engine it is mute.
class AudioSource {
public:
    ClipPtr clip;
    float volume = 1;
    bool loop = false;
    // Starts `clip` on the source's voice (restarting it).
    void Play();
    // An extra voice at volume * volumeScale; the main voice keeps playing.
    void PlayOneShot(const ClipPtr& c, float volumeScale = 1);
    // Stops the main voice and every one-shot.
    void Stop();
    // True while the main voice or a one-shot sounds.
    bool isPlaying() const;
    // Sets `volume` and applies it at once to what is sounding.
    void setVolume(float v);
    int voice() const { return voice_; }  // the main voice's id, -1 if none
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource();
private:
    struct Shot {
        int voice;
        float scale;
    };
    int voice_ = -1;
    std::vector<Shot> shots_;
    uint64_t backend_ = 0;  // serial of the backend the voices belong to
    AudioBackend* backend() const;
};

}  // namespace engine
