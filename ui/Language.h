#pragma once
#include <iterator>
#include <string>

#include "engine/Prefs.h"
#include "framework/Catalogue.h"

// The language the game speaks. The stored choice ("LANGUAGE", an index
// into kCodes, the order Settings lists them in) picks the catalogue
// data/lang/<code>.po, and every label shows its text through it; English
// shows the texts as the game writes them.
namespace Language {

inline constexpr const char* kCodes[] = {"en", "es", "fr", "de", "pt", "it", "tr", "ru"};
inline constexpr int kCount = int(std::size(kCodes));

// The stored choice, English when none or another number is stored.
int Stored(engine::Prefs& prefs);
// Shows the game in the stored language (at launch).
void ApplyStored(engine::Prefs& prefs);
// Shows every label in language `index` from now on, those on screen at once.
void Apply(int index);
int Current();

// A text shown outside the labels (a message shared with a friend) in the
// language, line by line when it is not one text of the catalogue.
std::string Translate(const std::string& text);

std::string CataloguePath(int index);
// The catalogue in use (empty for English).
const Catalogue& Active();

}  // namespace Language
