/*
 * Recognises computer players by their id and reads whole numbers from an opponent's text records.
 */
#include "economy/Opponent.h"

#include <charconv>

#include "engine/Log.h"

bool Opponent::isBot() const { return mId.find("_BOT") != std::string::npos; }

int Opponent::IntValue(const std::string& key, int def) const {
    auto it = data.find(key);
    if (it == data.end()) return def;
    const std::string& v = it->second.Value;
    int out = def;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The number must fill the whole text, so "12a" gives `def`.
    if (ec != std::errc() || end != v.data() + v.size()) {
        engine::Log::warning("Opponent " + mId + ": " + key + " is not a number");
        return def;
    }
    return out;
}
