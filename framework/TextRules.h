#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// How the game reads player-made text (names, searches, messages): Unicode
// case folding, normalisation, user-perceived characters and white space.
// The one place that knows how; the rest of the game asks here.
namespace TextRules {

// The text with every byte that is not part of well-formed UTF-8 replaced
// by U+FFFD, so the other rules (and the font) never meet broken text.
std::string Valid(std::string_view text);

// Canonical composition (NFC): "e" + combining acute becomes "é", so two
// spellings of one name are stored and compared alike.
std::string Composed(std::string_view text);

// The form two texts are matched in: compatibility-composed and case-folded
// ("Ömer", "ÖMER" and "ömer" fold alike; "ß" folds to "ss").
std::string Folded(std::string_view text);
// True when `part` occurs in `text`, both folded. An empty part is in every text.
bool Contains(std::string_view text, std::string_view part);

// The number of characters a player sees (extended grapheme clusters): a
// letter with its accents, a flag or a family emoji count as one.
size_t Characters(std::string_view text);
// The first `count` characters of the text (the whole text when shorter).
std::string FirstCharacters(std::string_view text, size_t count);

// Unicode white space (spaces of every width, no-break spaces, line and
// paragraph separators, tabs and line breaks) and the invisible characters
// that print nothing (zero-width space, joiners outside an emoji, ...).
bool IsBlank(char32_t c);
// The text without blank characters at either end.
std::string Trimmed(std::string_view text);
// True when nothing but blank characters is there.
bool IsBlank(std::string_view text);
// The text without control characters (C0, DEL and C1).
std::string WithoutControls(std::string_view text);

}  // namespace TextRules
