/*
 * Turns stored volumes into numbers fit to play: Read checks one key, and ApplyStored hands the
 * results for sound and music to the running UIAudioSource. ApplyStored does nothing while that
 * player or the engine does not exist.
 */
#include "ui/SoundSettings.h"

#include <cmath>
#include <set>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "ui/UIAudioSource.h"

namespace SoundSettings {

float Read(engine::Prefs& prefs, const std::string& key, float def) {
    if (!prefs.HasKey(key)) return def;
    const float v = prefs.GetFloat(key, def);
    if (v >= 0 && v <= 1) return v;
    static std::set<std::pair<std::string, std::string>> reported;
    // NaN fails both comparisons above and so arrives here, where it becomes def; -0.5 becomes 0
    // and 3 becomes 1.
    const float held = std::isnan(v) ? def : (v < 0 ? 0.f : 1.f);
    if (reported.insert({key, prefs.GetString(key)}).second)
        engine::Log::warning("\"" + key + "\" holds " + prefs.GetString(key) + ", not a volume from 0 to 1; playing at " +
                             std::to_string(held) + ".");
    return held;
}

void ApplyStored(bool missingMeansDefault) {
    UIAudioSource* ui = UIAudioSource::m_Instance;
    if (!ui || !engine::Engine::exists()) return;
    engine::Prefs& prefs = engine::Engine::get().prefs();
    if (missingMeansDefault || prefs.HasKey(kSoundKey)) ui->m_Volume = Read(prefs, kSoundKey, 1);
    if (missingMeansDefault || prefs.HasKey(kMusicKey)) ui->musicvolume(Read(prefs, kMusicKey, kMusicOn));
}

}  // namespace SoundSettings
