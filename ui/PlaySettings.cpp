/*
 * Reads and writes the table settings and shortens delays under the Fast pace. The overloads
 * without a store or pace look them up in the running engine; with no engine, marks are on and the
 * pace is Normal.
 */
#include "ui/PlaySettings.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace PlaySettings {

namespace {
engine::Prefs* runningStore() { return engine::Engine::exists() ? &engine::Engine::get().prefs() : nullptr; }
}  // namespace

bool ColorMarks(engine::Prefs& prefs) { return prefs.GetInt(kColorMarksKey, 1) != 0; }

bool ColorMarks() {
    engine::Prefs* p = runningStore();
    return p ? ColorMarks(*p) : true;
}

void SetColorMarks(engine::Prefs& prefs, bool on) { prefs.SetInt(kColorMarksKey, on ? 1 : 0); }

Pace ComputerPace(engine::Prefs& prefs) {
    const int v = prefs.GetInt(kPaceKey, 0);
    if (v == 0 || v == 1) return Pace(v);
    // Remembers the last bad value, so reading 5, 5 and then 7 warns twice, not three times.
    static int reported = -1;
    if (reported != v) {
        reported = v;
        engine::Log::warning(std::string("\"") + kPaceKey + "\" holds " + std::to_string(v) +
                             ", which is no pace; the table plays at Normal pace.");
    }
    return Pace::Normal;
}

Pace ComputerPace() {
    engine::Prefs* p = runningStore();
    return p ? ComputerPace(*p) : Pace::Normal;
}

void SetComputerPace(engine::Prefs& prefs, Pace pace) { prefs.SetInt(kPaceKey, int(pace)); }

// Under Fast 1 s becomes 0.15 s, 0.3 s is raised from 0.045 to 0.07, and 0.05 s stays as it is.
float Paced(float seconds, Pace pace) {
    if (pace != Pace::Fast || !(seconds > 0)) return seconds;
    return std::min(seconds, std::max(kFastFloor, seconds * kFastShare));
}

float Paced(float seconds) { return Paced(seconds, ComputerPace()); }

// Ten frames of 0.05 s drop to 0.02 s each; two such frames already fit in 0.2 s and keep their
// time.
float PacedRollFrame(float frameSeconds, int frames, Pace pace) {
    if (pace != Pace::Fast || frames <= 0 || !(frameSeconds > 0)) return frameSeconds;
    return std::min(frameSeconds, kFastRollSeconds / float(frames));
}

float PacedRollFrame(float frameSeconds, int frames) { return PacedRollFrame(frameSeconds, frames, ComputerPace()); }

}  // namespace PlaySettings
