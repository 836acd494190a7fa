#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Text.h"

// Labels that show what players wrote: their names, friends' and opponents'
// names, names typed at the seats, room codes, addresses, messages. Such a
// text is drawn exactly as written: never looked up in the catalogue (a
// player called "Shop" stays "Shop" in every language) and never read as
// markup ("<b>Bob" shows its brackets). The game's own words keep being
// translated, also on a label that shows a name at other times.
// A null label is left alone, as the screens' optional labels are.
namespace PlayerText {

// What a player wrote, as written.
void Show(engine::Text* label, const std::string& written);
// The game's own words ("Guest", "Searching..."), translated and with their markup.
void ShowWords(engine::Text* label, const std::string& words);
// One or the other, as the text came about.
void Show(engine::Text* label, const std::string& text, bool written);

// One piece of a composed text: what a player wrote, or the game's own
// words, which may have places of their own ("{0}'s turn" inside "Turn {0} · {1}").
struct Piece {
    std::string text;
    bool written = true;
    std::vector<Piece> pieces;  // for the game's words with places
    bool operator==(const Piece&) const = default;
};
inline Piece Written(std::string text) { return {std::move(text), true, {}}; }
inline Piece Words(std::string text, std::vector<Piece> pieces = {}) {
    return {std::move(text), false, std::move(pieces)};
}

// The game's words with numbered places, "{0} WINS!", read in the language
// (the catalogue's entry for them, as any label would) with each place
// filled by its piece: a written piece as written, a game's piece
// translated. The label follows a change of language on its next frame.
// No markup is read in any of it.
void Compose(engine::Text* label, const std::string& words, const std::vector<Piece>& pieces);

// A text on its way to a label (a banner line, a popup's message): the
// game's words, and when they have places, the pieces that fill them.
struct Message {
    Message() = default;
    Message(std::string w) : words(std::move(w)) {}
    Message(const char* w) : words(w) {}
    Message(std::string w, std::vector<Piece> p) : words(std::move(w)), pieces(std::move(p)) {}
    std::string words;
    std::vector<Piece> pieces;
    bool operator==(const Message&) const = default;
};
// The message on the label: composed when it has pieces, else the words.
void ShowMessage(engine::Text* label, const Message& message);
// The message as one text in the language of the moment, for what is not a
// label (a line shared with a friend); `translate` reads the game's words.
std::string InLanguage(const Message& message, const std::function<std::string(const std::string&)>& translate);
// The message as the game writes it (in English).
std::string Plain(const Message& message);

// The label's text as the game writes it, in English: its `text`, or for a
// composed text the words filled with the pieces as the game writes them
// (`text` holds the composed text in the language).
std::string GameText(engine::Text& label);

// The words with each "{N}" replaced by pieces[N] (a place without a piece stays).
std::string Fill(const std::string& words, const std::vector<std::string>& pieces);

}  // namespace PlayerText
