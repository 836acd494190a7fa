// Where the game's sounds go: SDL_mixer on a real device, or a silent
// recorder that keeps time by the engine's real clock. Also the sound
// source that game objects play through.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Volumes reach the device in [0, 1]; anything else (including NaN) is
// brought into range there, while the record keeps what was asked.
float deviceVolume(float v) {
    // Written as a negation because comparisons with NaN are false: a plain `v <= 0` would let NaN
    // reach the return below.
    if (!(v > 0)) return 0;
    return v > 1 ? 1.f : v;
}

// A long session keeps playing sounds; the record keeps the newest ones in
// storage made once at its full size, so it is the same after ten games as
// after one.
void record(std::vector<PlayRecord>& out, const ClipPtr& c, float volume, bool loop, double at) {
    constexpr size_t kKept = AudioBackend::kKeptPlays;
    if (out.capacity() < kKept) out.reserve(kKept);
    // At 1024 entries the oldest 512 go and the push leaves 513, so the shift is paid once in 512
    // plays rather than on each one.
    if (out.size() >= kKept) out.erase(out.begin(), out.begin() + kKept / 2);
    out.push_back({c->name, volume, loop, at});
}

// ---------------------------------------------------------------- silent

class SilentAudio : public AudioBackend {
public:
    int play(const ClipPtr& c, float volume, bool loop) override {
        if (!c) return -1;
        // Forgets voices that have run out, so the map holds little more than what still sounds.
        prune();
        record(played_, c, volume, loop, now_);
        int id = next_++;
        // A loop sounds until stopped, whatever its length.
        voices_[id] = {loop ? 0.0 : double(c->length()), now_, loop, volume};
        return id;
    }
    void stop(int voice) override { voices_.erase(voice); }
    bool playing(int voice) override {
        auto it = voices_.find(voice);
        return it != voices_.end() && sounding(it->second);
    }
    void setVolume(int voice, float volume) override {
        auto it = voices_.find(voice);
        if (it != voices_.end()) it->second.volume = volume;
    }
    float voiceVolume(int voice) override {
        // The playing() test comes first because operator[] would otherwise insert an entry for an
        // unknown id.
        return playing(voice) ? voices_[voice].volume : -1.f;
    }
    int playingVoices() override {
        prune();
        return int(voices_.size());
    }

private:
    struct Voice {
        double length;
        double start;
        bool loop;
        float volume;
    };
    std::map<int, Voice> voices_;
    int next_ = 1;

    // Time is whatever setRealTime() last gave: a 0.5 s clip started at 10.0 sounds until the
    // clock reaches 10.5. A loop ends only through stop().
    bool sounding(const Voice& v) const { return v.loop || now_ - v.start < v.length; }
    void prune() {
        for (auto it = voices_.begin(); it != voices_.end();)
            it = sounding(it->second) ? std::next(it) : voices_.erase(it);
    }
};

// ----------------------------------------------------------------- mixer

// SDL_mixer channels are reused; a voice id names one play on a channel, so
// a stale id never stops or reports the sound that took its channel later.
class MixerAudio : public AudioBackend {
public:
    static constexpr int kMaxChannels = 64;

    MixerAudio(int freq, Uint16 format, int channels) : freq_(freq), format_(format), channels_(channels) {
        // Sized by the number of channels really allocated, so that a channel number can index
        // owner_ directly.
        owner_.assign(size_t(Mix_AllocateChannels(16)), 0);
    }
    ~MixerAudio() override {
        // Order matters: channels halt before their chunks and sample buffers go, and the device
        // closes before the audio subsystem that makeMixerAudio() started.
        Mix_HaltChannel(-1);
        for (auto& [p, ch] : chunks_) Mix_FreeChunk(ch.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int play(const ClipPtr& c, float volume, bool loop) override {
        if (!c) return -1;
        // Recorded before anything can fail, so played() also lists sounds that got no chunk or no
        // channel.
        record(played_, c, volume, loop, now_);
        Mix_Chunk* chunk = chunkFor(c);
        if (!chunk) return -1;
        int ch = freeChannel();
        if (ch < 0) return -1;
        // Set before the start so the first mixed block does not use the volume left by the
        // channel's previous sound. 0.5 becomes 64 of 128.
        Mix_Volume(ch, int(std::lround(deviceVolume(volume) * MIX_MAX_VOLUME)));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return -1;
        Mix_Volume(ch, int(std::lround(deviceVolume(volume) * MIX_MAX_VOLUME)));
        int id = next_++;
        // Overwriting the entry is what makes the channel's previous voice id stale: channelOf()
        // no longer finds it.
        owner_[size_t(ch)] = id;
        return id;
    }
    void stop(int voice) override {
        int ch = channelOf(voice);
        if (ch < 0) return;
        Mix_HaltChannel(ch);
        owner_[size_t(ch)] = 0;
    }
    bool playing(int voice) override {
        int ch = channelOf(voice);
        // A finished voice keeps its owner_ entry until the channel is reused, so the mixer must
        // be asked as well.
        return ch >= 0 && Mix_Playing(ch);
    }
    void setVolume(int voice, float volume) override {
        int ch = channelOf(voice);
        if (ch >= 0) Mix_Volume(ch, int(std::lround(deviceVolume(volume) * MIX_MAX_VOLUME)));
    }
    float voiceVolume(int voice) override {
        if (!playing(voice)) return -1.f;
        // A volume of -1 only queries. The answer comes in steps of 1/128: 0.3 is stored as 38 and
        // reads back as about 0.297.
        return float(Mix_Volume(channelOf(voice), -1)) / MIX_MAX_VOLUME;
    }
    int playingVoices() override { return Mix_Playing(-1); }

private:
    struct Converted {
        ClipPtr clip;  // keeps the clip (and so its address) alive
        std::vector<Uint8> data;
        Mix_Chunk* chunk = nullptr;
    };
    int freq_;
    Uint16 format_;
    int channels_;
    // Entries stay until the destructor, so each clip is converted once and its chunk pointer
    // remains valid while channels play it.
    std::map<const AudioClip*, Converted> chunks_;
    std::vector<int> owner_;  // per channel: the voice id playing there, 0 none
    int next_ = 1;

    int channelOf(int voice) const {
        // 0 marks a free channel in owner_, so without this test voice 0 would match an idle one.
        if (voice <= 0) return -1;
        for (size_t i = 0; i < owner_.size(); ++i)
            if (owner_[i] == voice) return int(i);
        return -1;
    }

    int freeChannel() {
        int ch = Mix_GroupAvailable(-1);
        // Channels double from 16 to 32 to 64. With all 64 busy this gives -1 and play() fails; no
        // sounding voice is cut off.
        if (ch < 0 && int(owner_.size()) < kMaxChannels) {
            int n = Mix_AllocateChannels(std::min(kMaxChannels, int(owner_.size()) * 2));
            owner_.resize(size_t(n), 0);
            ch = Mix_GroupAvailable(-1);
        }
        return ch;
    }

    // The clip in the device's own format (rate, sample type, channels).
    Mix_Chunk* chunkFor(const ClipPtr& c) {
        auto it = chunks_.find(c.get());
        if (it != chunks_.end()) return it->second.chunk;
        c->ensure();
        if (c->samples.empty() || c->sampleRate <= 0) return nullptr;
        Converted conv;
        conv.clip = c;
        size_t bytes = c->samples.size() * sizeof(int16_t);
        SDL_AudioCVT cvt;
        int need = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, c->sampleRate, format_, Uint8(channels_), freq_);
        if (need < 0) {
            Log::warning(std::string("Audio: cannot convert clip \"") + c->name + "\": " + SDL_GetError());
            return nullptr;
        }
        if (need == 0) {
            // The device plays the clip's own samples: no copy of them is
            // kept (the clip stays alive with the entry, and its samples
            // never change once made).
            conv.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->samples.data()), Uint32(bytes));
            if (!conv.chunk) return nullptr;
            Mix_Chunk* chunk = conv.chunk;
            chunks_.emplace(c.get(), std::move(conv));
            return chunk;
        } else {
            conv.data.resize(bytes * size_t(cvt.len_mult));
            std::memcpy(conv.data.data(), c->samples.data(), bytes);
            cvt.buf = conv.data.data();
            cvt.len = int(bytes);
            if (SDL_ConvertAudio(&cvt) < 0) {
                Log::warning(std::string("Audio: cannot convert clip \"") + c->name + "\": " + SDL_GetError());
                return nullptr;
            }
            conv.data.resize(size_t(cvt.len_cvt));
        }
        conv.chunk = Mix_QuickLoad_RAW(conv.data.data(), Uint32(conv.data.size()));
        if (!conv.chunk) return nullptr;
        Mix_Chunk* chunk = conv.chunk;
        chunks_.emplace(c.get(), std::move(conv));  // the vector's buffer moves with it
        return chunk;
    }
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentAudio() { return std::make_unique<SilentAudio>(); }

std::unique_ptr<AudioBackend> makeMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
        return makeSilentAudio();
    }
    // Every clip is mono: a mono device plays them as they are, with no
    // converted copy of each held beside it (the system spreads the sound
    // to both speakers).
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
        Log::info(std::string("Audio: no sound device (") + Mix_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return makeSilentAudio();
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    return std::make_unique<MixerAudio>(freq, format, channels);
}

// ---------------------------------------------------------------- source

AudioBackend* AudioSource::backend() const {
    // The destructor also comes through here, so a source may outlive the engine.
    if (!Engine::exists()) return nullptr;
    return &Engine::get().audio();
}

void AudioSource::Play() {
    AudioBackend* a = backend();
    if (!a) return;
    // Only the main voice is restarted; one-shots on the same backend ring on.
    if (backend_ == a->serial() && voice_ >= 0) a->stop(voice_);
    voice_ = -1;
    if (backend_ != a->serial()) shots_.clear();  // ids of an engine that is gone
    backend_ = a->serial();
    // The old voice is already stopped and forgotten, so Play() without a clip acts as a stop for
    // the main voice.
    if (!clip) return;
    voice_ = a->play(clip, volume, loop);
}

void AudioSource::PlayOneShot(const ClipPtr& c, float volumeScale) {
    AudioBackend* a = backend();
    if (!a || !c) return;
    if (backend_ != a->serial()) {
        voice_ = -1;
        shots_.clear();
        backend_ = a->serial();
    }
    // Drops finished one-shots, so the list does not grow with every effect played.
    std::erase_if(shots_, [a](const Shot& s) { return !a->playing(s.voice); });
    int id = a->play(c, volume * volumeScale, false);
    // The scale is kept so setVolume() can rescale the shot later; a failed play (-1) leaves
    // nothing to track.
    if (id >= 0) shots_.push_back({id, volumeScale});
}

void AudioSource::Stop() {
    AudioBackend* a = backend();
    // Both backends number voices from 1, so an id from an older one could name a different sound
    // here. Such ids are just forgotten.
    if (a && backend_ == a->serial()) {
        if (voice_ >= 0) a->stop(voice_);
        for (auto& s : shots_) a->stop(s.voice);
    }
    voice_ = -1;
    shots_.clear();
}

bool AudioSource::isPlaying() const {
    AudioBackend* a = backend();
    if (!a || backend_ != a->serial()) return false;
    if (voice_ >= 0 && a->playing(voice_)) return true;
    for (auto& s : shots_)
        if (a->playing(s.voice)) return true;
    return false;
}

void AudioSource::setVolume(float v) {
    // Stored even without an engine, so the next Play() uses it.
    volume = v;
    AudioBackend* a = backend();
    if (!a || backend_ != a->serial()) return;
    if (voice_ >= 0) a->setVolume(voice_, v);
    // Each one-shot keeps its own proportion: a new volume of 0.5 puts a shot of scale 0.4 at 0.2.
    for (auto& s : shots_) a->setVolume(s.voice, v * s.scale);
}

// The backend knows nothing of sources, so a looping voice would sound on after its source without
// this.
AudioSource::~AudioSource() { Stop(); }

}  // namespace engine
