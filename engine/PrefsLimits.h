#pragma once
// What the preference stores (the SQLite file and the browser's) share: the
// size limits of keys and values, the text a float is stored as, and how a
// key or value is quoted in the log.
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/Log.h"

namespace engine::prefs {

constexpr std::size_t kMaxValueBytes = std::size_t(1) << 20;  // 1 MiB
constexpr std::size_t kMaxKeyBytes = 4096;

// A key or value quoted for the log: cut to `max` bytes, control characters
// written as \xNN so a stored text can never forge a log line.
inline std::string shown(std::string_view s, std::size_t max = 60) {
    std::string out;
    for (char c : s.substr(0, max)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    if (s.size() > max) out += "...";
    return "\"" + out + "\"";
}

// The shortest text that reads back as the same float.
inline std::string floatText(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Whether a value may be stored under `key`; the one over its limit is logged
// and nothing is stored.
inline bool fitsLimits(const std::string& key, const std::string& value) {
    if (value.size() > kMaxValueBytes) {
        Log::error("prefs: the value for key " + shown(key) + " is " + std::to_string(value.size()) +
                   " bytes, over the limit of " + std::to_string(kMaxValueBytes) +
                   " bytes; not stored, the old value is kept");
        return false;
    }
    if (key.size() > kMaxKeyBytes) {
        Log::error("prefs: a key of " + std::to_string(key.size()) + " bytes (" + shown(key) +
                   ") is over the limit of " + std::to_string(kMaxKeyBytes) + " bytes; not stored");
        return false;
    }
    return true;
}

}  // namespace engine::prefs
