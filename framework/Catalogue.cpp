/*
 * Turns .po text into two stores and looks texts up in them. Parse gathers the lines of an entry
 * and passes it to Add, which files a msgid without places in a hash map and cuts one with places
 * into literals and place numbers. Translate tries the map first, then lets Match pick the most
 * specific template that reads the whole text, and fills the translation with the pieces found.
 * Those pieces go through Translate again. Lookups change nothing, so the stores are settled once
 * Parse returns.
 */
#include "framework/Catalogue.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace {

// Bytes of a UTF-8 letter: ASCII letters and every byte of a multi-byte
// character (the game's non-ASCII characters are letters).
bool isLetter(char c) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative and
    // not count as letters.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

bool hasLetter(const std::string& s) {
    for (char c : s)
        if (isLetter(c)) return true;
    return false;
}

// "{N}" at i: the number, else -1.
int placeAt(const std::string& s, size_t i, size_t& end) {
    // Takes one or two digits: "{7}" gives 7 and "{12}" gives 12, while "{}" and "{123}" give -1
    // and are read as ordinary text. `end` is set only on success.
    if (s[i] != '{') return -1;
    size_t j = i + 1;
    int n = 0;
    while (j < s.size() && j - i <= 2 && s[j] >= '0' && s[j] <= '9') n = n * 10 + (s[j++] - '0');
    if (j == i + 1 || j >= s.size() || s[j] != '}') return -1;
    end = j + 1;
    return n;
}

// The text between the quotes of one .po string, escapes undone.
bool unquote(const std::string& line, size_t from, std::string& out) {
    // Appends to `out`, which may hold part of the string even when the result is false; Parse
    // then marks the entry bad. An unknown escape keeps its backslash.
    const size_t open = line.find('"', from);
    if (open == std::string::npos) return false;
    size_t i = open + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        switch (const char e = line[++i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: out += '\\', out += e; break;
        }
    }
    if (i >= line.size()) return false;
    // Only blanks may follow the closing quote.
    for (size_t j = i + 1; j < line.size(); ++j)
        if (line[j] != ' ' && line[j] != '\t') return false;
    return true;
}

}  // namespace

bool Catalogue::Add(const std::string& msgid, const std::string& msgstr, std::string& why) {
    // Starting with one empty literal keeps literals one longer than places. "LEVEL {0}" becomes
    // the literals "LEVEL " and "", the place 0 and the weight 5.
    Template t{msgid, {""}, {}, msgstr, 0};
    for (size_t i = 0; i < msgid.size();) {
        size_t end = 0;
        if (const int n = placeAt(msgid, i, end); n >= 0) {
            // An empty literal after a place means nothing separates it from the next one, so
            // matching could not tell where the first piece ends. A place at the very start is
            // fine.
            if (t.literals.back().empty() && !t.places.empty()) {
                why = "two places stand side by side";
                return false;
            }
            t.places.push_back(n);
            t.literals.emplace_back();
            i = end;
        } else {
            if (isLetter(msgid[i])) ++t.weight;
            t.literals.back() += msgid[i++];
        }
    }
    for (size_t i = 0; i < msgstr.size();) {
        size_t end = 0;
        if (const int n = placeAt(msgstr, i, end); n >= 0) {
            // A translation may drop, repeat or reorder places, but a number absent from the msgid
            // would have no piece to fill it.
            bool known = false;
            for (int p : t.places) known = known || p == n;
            if (!known) {
                why = "the translation has a place {" + std::to_string(n) + "} that the text lacks";
                return false;
            }
            i = end;
        } else {
            ++i;
        }
    }
    if (t.places.empty()) {
        // A later entry with the same msgid replaces the earlier one.
        exact_[msgid] = msgstr;
        return true;
    }
    // Translate relies on this: since each template needs a letter, it can skip texts that have
    // none.
    if (t.weight == 0) {
        why = "a text of places alone would read every text";
        return false;
    }
    templates_.push_back(std::move(t));
    return true;
}

Catalogue Catalogue::Parse(const std::string& po, const std::string& origin, std::vector<std::string>* problems) {
    Catalogue c;
    enum class Field { None, Id, Str, Other };
    std::string msgid, msgstr;
    bool fuzzy = false, haveId = false, haveStr = false, bad = false;
    Field field = Field::None;
    int entryLine = 0, lineNo = 0;
    auto report = [&](const std::string& what) {
        if (problems) problems->push_back(origin + ":" + std::to_string(entryLine) + ": " + what);
    };
    // Closes the current entry and clears the state for the next. The header (empty msgid), fuzzy
    // entries and empty translations are dropped without a report; a bad entry was reported where
    // it went wrong.
    auto finish = [&] {
        if (haveId && !bad) {
            std::string why;
            if (!haveStr) report("\"" + msgid + "\" has no msgstr");
            else if (!msgid.empty() && !fuzzy && !msgstr.empty() && !c.Add(msgid, msgstr, why))
                report("\"" + msgid + "\": " + why);
        }
        msgid.clear(), msgstr.clear();
        fuzzy = haveId = haveStr = bad = false;
        field = Field::None;
    };
    std::istringstream in(po);
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const std::string_view rest = std::string_view(line).substr(first);
        if (rest[0] == '#') {
            // A comment after a msgstr belongs to the next entry. Closing the old one first keeps
            // a fuzzy mark from landing on it, and from being cleared when the next msgid arrives.
            if (haveStr) finish();
            if (rest.substr(0, 2) == "#," && rest.find("fuzzy") != std::string_view::npos) fuzzy = true;
            if (!haveId) entryLine = lineNo;
            continue;
        }
        std::string piece;
        if (rest.substr(0, 6) == "msgid ") {
            if (haveId) finish();
            entryLine = lineNo;
            haveId = true;
            field = Field::Id;
            if (!unquote(line, first + 5, msgid)) bad = true, report("msgid is not one quoted string");
        } else if (rest.substr(0, 7) == "msgstr " || rest.substr(0, 10) == "msgstr[0] ") {
            haveStr = true;
            field = Field::Str;
            if (!unquote(line, first + 6, msgstr)) bad = true, report("msgstr is not one quoted string");
        } else if (rest.substr(0, 6) == "msgstr" || rest.substr(0, 12) == "msgid_plural" || rest.substr(0, 7) == "msgctxt") {
            // Continued lines of these fields are still checked for quotes, but their text goes
            // nowhere.
            field = Field::Other;  // further plural forms and contexts: the first form serves
        } else if (rest[0] == '"' && field != Field::None) {
            if (!unquote(line, first, piece)) bad = true, report("a continued string is not quoted");
            if (field == Field::Id) msgid += piece;
            if (field == Field::Str) msgstr += piece;
        } else {
            entryLine = lineNo;
            bad = true;
            report("cannot read the line \"" + line + "\"");
        }
    }
    // No further line closes the last entry.
    finish();
    return c;
}

Catalogue Catalogue::Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        engine::Log::error("Catalogue: cannot read " + path + "; its texts stay in English");
        return {};
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<std::string> problems;
    Catalogue c = Parse(ss.str(), path, &problems);
    for (const std::string& p : problems) engine::Log::warning("Catalogue: " + p + "; that entry is left out");
    return c;
}

namespace {

// Matches the places of `t` from literal `i` on (text[pos] starts place i).
template <class T>
bool matchPlaces(const T& t, const std::string& text, size_t i, size_t pos, std::vector<std::string>& pieces) {
    // Each call settles where one place ends and recurses for the rest; false sends the caller on
    // to a later spot for its literal. With all places filled, the text must be used up too.
    if (i == t.places.size()) return pos == text.size();
    const std::string& next = t.literals[i + 1];
    // The last literal has to end the text, so its start is computed, not searched. For "LEVEL
    // {0}" and "LEVEL 12", pos is 6 and `at` is 8, giving "12"; "LEVEL " alone is too short and
    // fails.
    const bool last = i + 1 == t.places.size();
    // Where the next literal may start: a piece is never empty.
    size_t at = last ? (text.size() >= next.size() + pos + 1 ? text.size() - next.size() : std::string::npos)
                     : text.find(next, pos + 1);
    while (at != std::string::npos) {
        const bool fits = !last || text.compare(at, next.size(), next) == 0;
        // "Play{0}" thus refuses "Playing", but reads "Play 2" with the piece " 2".
        const std::string& before = t.literals[i];
        // A place holds whole words: it never starts or ends inside one.
        const bool splits = (!before.empty() && isLetter(before.back()) && isLetter(text[pos])) ||
                            (!next.empty() && isLetter(next.front()) && isLetter(text[at - 1]));
        // ... and stays on its line.
        const bool crossesLine = text.find('\n', pos) < at;
        if (fits && !splits && !crossesLine) {
            pieces[i] = text.substr(pos, at - pos);
            if (matchPlaces(t, text, i + 1, at + next.size(), pieces)) return true;
        }
        if (last) break;
        // Needed when the first spot leads nowhere: "{0} on{1}" on "Tom one on 1" first stops
        // before "one", which would split that word, then finds "Tom one" and " 1".
        at = text.find(next, at + 1);
    }
    return false;
}

}  // namespace

const Catalogue::Template* Catalogue::Match(const std::string& text, std::vector<std::string>& pieces) const {
    const Template* best = nullptr;
    std::vector<std::string> found;
    for (const Template& t : templates_) {
        // On equal weight the template added first stays. "LEVEL 3 DONE" fits both "LEVEL {0}" (5)
        // and "LEVEL {0} DONE" (9); the second wins in either order.
        if (best && t.weight <= best->weight) continue;
        // matchPlaces compares only the literals after a place, so the first one has to be checked
        // here.
        if (text.compare(0, t.literals[0].size(), t.literals[0]) != 0) continue;
        found.assign(t.places.size(), {});
        if (matchPlaces(t, text, 0, t.literals[0].size(), found)) {
            best = &t;
            // Copied only on a match, so a heavier template that fails leaves the best one's
            // pieces alone.
            pieces = found;
        }
    }
    return best;
}

std::string Catalogue::Translate(const std::string& text) const {
    if (auto it = exact_.find(text); it != exact_.end()) return it->second;
    if (templates_.empty() || !hasLetter(text)) return text;
    std::vector<std::string> pieces;
    const Template* t = Match(text, pieces);
    if (!t) return text;
    std::string out;
    for (size_t i = 0; i < t->msgstr.size();) {
        size_t end = 0;
        if (const int n = placeAt(t->msgstr, i, end); n >= 0) {
            // Pieces follow the msgid's order, not the place numbers, so the number is looked up
            // to find its piece. If the msgid repeats a number, the first piece serves.
            for (size_t k = 0; k < t->places.size(); ++k)
                if (t->places[k] == n) {
                    // A piece that is itself one of the game's texts ("Red", "150 coins")
                    // reads in the language too; a piece is shorter than the text, so this ends.
                    out += Translate(pieces[k]);
                    break;
                }
            i = end;
        } else {
            out += t->msgstr[i++];
        }
    }
    return out;
}

bool Catalogue::Has(const std::string& msgid) const {
    // Compares the msgid as written: with "LEVEL {0}" stored, "LEVEL 12" is not found here
    // although Covers accepts it.
    if (exact_.count(msgid)) return true;
    for (const Template& t : templates_)
        if (t.msgid == msgid) return true;
    return false;
}

bool Catalogue::Covers(const std::string& text) const {
    std::vector<std::string> pieces;
    // Comparing Translate's result with its input would not do, as a translation may equal the
    // text.
    return exact_.count(text) || Match(text, pieces);
}
