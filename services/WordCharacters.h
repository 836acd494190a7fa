#pragma once

// True for the characters a regular expression's \w matches: letters of
// every script, non-spacing marks, decimal digits and connector punctuation
// such as the underscore.
bool IsWordCharacter(char32_t c);
