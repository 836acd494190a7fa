#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// One language's translations, read from gettext's .po text: each msgid is
// a text as the game writes it, its msgstr the same text in the language.
// A msgid may hold numbered places, "LEVEL {0}": it then stands for every
// text that reads the same around them ("LEVEL 12"), and the translation
// puts the same pieces in its own places ("NIVEL {0}"), in any order; a
// piece that is itself a text of the catalogue is translated too.
// Entries marked fuzzy, or with an empty msgstr, translate nothing.
class Catalogue {
public:
    // What was wrong with the text, one line per entry that was left out.
    static Catalogue Parse(const std::string& po, const std::string& origin, std::vector<std::string>* problems = nullptr);
    // The file's catalogue; an empty one (and a log line) when it cannot be read.
    static Catalogue Load(const std::string& path);

    // The text in this language; the text itself when no entry reads it.
    std::string Translate(const std::string& text) const;
    // True when an entry with a translation has exactly this msgid.
    bool Has(const std::string& msgid) const;
    // True when Translate finds an entry for the text (exactly or by its places).
    bool Covers(const std::string& text) const;
    size_t Size() const { return exact_.size() + templates_.size(); }
    bool Empty() const { return Size() == 0; }

private:
    struct Template {
        std::string msgid;
        std::vector<std::string> literals;  // one more than places
        std::vector<int> places;            // the number in each place, in the msgid's order
        std::string msgstr;
        size_t weight = 0;  // letters outside the places: the more, the more specific
    };
    bool Add(const std::string& msgid, const std::string& msgstr, std::string& why);
    const Template* Match(const std::string& text, std::vector<std::string>& pieces) const;

    std::unordered_map<std::string, std::string> exact_;
    std::vector<Template> templates_;
};
