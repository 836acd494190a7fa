#pragma once

namespace engine {
class Prefs;
}

// The table settings of the settings popup, read from the store wherever
// the table needs them, so a change shows at once and after a restart.
namespace PlaySettings {

// 1: every colour's pawns, yard and home column carry their own shape
// (yellow circle, blue triangle, red square, green diamond). On when missing.
inline constexpr const char* kColorMarksKey = "COLOR_MARKS";
// 0 Normal, 1 Fast: how quickly the computer seats think and pawns walk.
inline constexpr const char* kPaceKey = "COMPUTER_PACE";

enum class Pace { Normal = 0, Fast = 1 };

// Under Fast a delay (a computer's thought, the pause before the turn
// passes on) or a pawn's step lasts this share of its normal time, though
// never less than kFastFloor seconds (nor longer than normally): a pawn
// then walks its quickest readable pace, some 14 squares a second.
inline constexpr float kFastShare = 0.15f;
inline constexpr float kFastFloor = 0.07f;
// Under Fast a throw of the dice tumbles for at most this long in all.
inline constexpr float kFastRollSeconds = 0.2f;

bool ColorMarks(engine::Prefs& prefs);
bool ColorMarks();  // from the running engine's store
void SetColorMarks(engine::Prefs& prefs, bool on);

Pace ComputerPace(engine::Prefs& prefs);
Pace ComputerPace();
void SetComputerPace(engine::Prefs& prefs, Pace pace);

// `seconds` at `pace`.
float Paced(float seconds, Pace pace);
// `seconds` at the stored pace.
float Paced(float seconds);
// Each of a throw's `frames` frames, shown `frameSeconds` each at Normal,
// at `pace` (or the stored pace).
float PacedRollFrame(float frameSeconds, int frames, Pace pace);
float PacedRollFrame(float frameSeconds, int frames);

}  // namespace PlaySettings
