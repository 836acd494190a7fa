#pragma once
#include <string>

namespace engine {
class Prefs;
}

// The player's stored sound and music volumes, read the one way every
// player of sound reads them.
namespace SoundSettings {

inline constexpr const char* kSoundKey = "SOUND_VOLUME";
inline constexpr const char* kMusicKey = "MUSIC_VOLUME";
// What the music switch writes for "on".
inline constexpr float kMusicOn = 0.2f;

// The stored volume under `key`, 0..1. A missing key or one that is not a
// number reads as `def` (the store logs the latter); a number outside 0..1
// is held to the nearest end, logged once per stored value.
float Read(engine::Prefs& prefs, const std::string& key, float def);

// Puts the stored volumes into the running interface sounds and music. A
// key never written leaves its player as it starts, unless
// `missingMeansDefault` (a restart after the store was wiped: sounds on,
// music at its "on" volume).
void ApplyStored(bool missingMeansDefault = false);

}  // namespace SoundSettings
