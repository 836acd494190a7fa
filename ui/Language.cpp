/*
 * Keeps the chosen language and its catalogue in one shared state, which Apply replaces and
 * Current, Translate and Active read. Labels go through the translator Apply installs. Index 0
 * gets an empty catalogue and no translator.
 */
#include "ui/Language.h"

#include <memory>

#include "engine/Log.h"
#include "engine/Text.h"
#include "framework/DataDir.h"

namespace Language {

namespace {

constexpr const char* kLanguageKey = "LANGUAGE";

struct State {
    int index = 0;
    std::shared_ptr<const Catalogue> catalogue = std::make_shared<Catalogue>();
};

State& state() {
    static State s;
    return s;
}

}  // namespace

int Stored(engine::Prefs& prefs) {
    const int lang = prefs.GetInt(kLanguageKey, 0);
    return lang >= 0 && lang < kCount ? lang : 0;
}

void ApplyStored(engine::Prefs& prefs) { Apply(Stored(prefs)); }

// Reads kCodes unchecked, so `index` must lie in 0 to kCount - 1; 3 gives "/lang/de.po" under the
// data directory.
std::string CataloguePath(int index) {
    return GameDataDir() + "/lang/" + kCodes[index] + ".po";
}

void Apply(int index) {
    if (index < 0 || index >= kCount) {
        engine::Log::warning("Language: there is no language " + std::to_string(index) + "; the game speaks English");
        index = 0;
    }
    State& s = state();
    s.index = index;
    if (index == 0) {
        s.catalogue = std::make_shared<Catalogue>();
        engine::Text::setTranslator(nullptr);
        return;
    }
    s.catalogue = std::make_shared<const Catalogue>(Catalogue::Load(CataloguePath(index)));
    // The lambda holds its own share of the catalogue, which therefore outlives a later change of
    // the state.
    engine::Text::setTranslator([c = s.catalogue](const std::string& text) { return c->Translate(text); });
}

int Current() { return state().index; }

std::string Translate(const std::string& text) {
    const Catalogue& c = *state().catalogue;
    if (c.Covers(text) || text.find('\n') == std::string::npos) return c.Translate(text);
    std::string out;
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        out += c.Translate(text.substr(from, nl - from)) + '\n';
    return out + c.Translate(text.substr(from));
}

// The reference is good until the next Apply, which puts another catalogue in its place.
const Catalogue& Active() { return *state().catalogue; }

}  // namespace Language
