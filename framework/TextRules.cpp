/*
 * Applies Unicode rules to UTF-8 text through utf8proc, keeping no state between calls. The
 * functions take two routes. Composed and Folded go through mapped(), which repairs the text with
 * Valid() and then builds a new string. Counting, cutting, trimming and control removal walk the
 * original bytes with forEach() and use the offsets it reports, so what they return is made of
 * unchanged pieces of the input.
 */
#include "framework/TextRules.h"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

namespace TextRules {

namespace {

using Bytes = const utf8proc_uint8_t*;

Bytes bytes(std::string_view s) { return reinterpret_cast<Bytes>(s.data()); }

// Calls f(codepoint, start, length) for each code point of valid UTF-8.
template <class F>
void forEach(std::string_view s, F&& f) {
    for (size_t i = 0; i < s.size();) {
        utf8proc_int32_t c = 0;
        utf8proc_ssize_t n = utf8proc_iterate(bytes(s) + i, utf8proc_ssize_t(s.size() - i), &c);
        if (n <= 0) {  // only reached for text that did not go through Valid()
            c = 0xFFFD;
            // A broken byte is reported as one code point of length 1, so the walk moves on and
            // offsets still match the original bytes.
            n = 1;
        }
        f(char32_t(c), i, size_t(n));
        i += size_t(n);
    }
}

std::string mapped(std::string_view text, utf8proc_option_t options) {
    const std::string valid = Valid(text);
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(bytes(valid), utf8proc_ssize_t(valid.size()), &out, options);
    // utf8proc_map allocates with malloc; taking ownership before the check frees the buffer on
    // both returns.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    if (n < 0 || !out) return valid;  // only out of memory: the text as it came
    return std::string(reinterpret_cast<const char*>(out), size_t(n));
}

}  // namespace

std::string Valid(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(bytes(s) + i, utf8proc_ssize_t(s.size() - i), &c);
        if (n > 0) {
            out.append(s.substr(i, size_t(n)));
            i += size_t(n);
        } else {
            out += "\xEF\xBF\xBD";
            // Skips a single byte, so a good character right after a broken one survives.
            ++i;
        }
    }
    return out;
}

std::string Composed(std::string_view text) {
    return mapped(text, utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
}

std::string Folded(std::string_view text) {
    return mapped(text, utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD));
}

bool Contains(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    // Compares folded bytes: "SS" is found in "Straße", but "e" is not found in "é", which is one
    // composed code point.
    return Folded(text).find(Folded(part)) != std::string::npos;
}

size_t Characters(std::string_view text) {
    size_t count = 0;
    utf8proc_int32_t state = 0, prev = -1;
    forEach(text, [&](char32_t c, size_t, size_t) {
        // The state must last through the whole walk: it pairs regional indicators, so four of
        // them count as two flags.
        if (prev < 0 || utf8proc_grapheme_break_stateful(prev, utf8proc_int32_t(c), &state)) ++count;
        prev = utf8proc_int32_t(c);
    });
    return count;
}

std::string FirstCharacters(std::string_view text, size_t count) {
    size_t kept = 0, end = 0;
    utf8proc_int32_t state = 0, prev = -1;
    bool full = false;
    forEach(text, [&](char32_t c, size_t at, size_t n) {
        // forEach cannot stop early, and without this flag a combining mark after the cut would
        // still move the end. With count 1, "e" + U+0301 + "x" keeps the first three bytes.
        if (full) return;
        if (prev < 0 || utf8proc_grapheme_break_stateful(prev, utf8proc_int32_t(c), &state)) {
            if (kept == count) {
                full = true;
                return;
            }
            ++kept;
        }
        prev = utf8proc_int32_t(c);
        end = at + n;
    });
    return std::string(text.substr(0, end));
}

bool IsBlank(char32_t c) {
    if (!utf8proc_codepoint_valid(utf8proc_int32_t(c))) return false;
    switch (utf8proc_category(utf8proc_int32_t(c))) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP: return true;
        default: break;
    }
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;  // the white-space controls
    return utf8proc_get_property(utf8proc_int32_t(c))->ignorable;
}

std::string Trimmed(std::string_view text) {
    size_t begin = std::string_view::npos, end = 0;
    forEach(text, [&](char32_t c, size_t at, size_t n) {
        if (IsBlank(c)) return;
        if (begin == std::string_view::npos) begin = at;
        // Ends up after the last visible character, so inner blanks stay: "  a b " gives begin 2,
        // end 5.
        end = at + n;
    });
    return begin == std::string_view::npos ? std::string() : std::string(text.substr(begin, end - begin));
}

bool IsBlank(std::string_view text) { return Trimmed(text).empty(); }

std::string WithoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEach(text, [&](char32_t c, size_t at, size_t n) {
        // Tabs and line breaks go too, with no space put in: "a\tb" becomes "ab".
        if (utf8proc_category(utf8proc_int32_t(c)) != UTF8PROC_CATEGORY_CC) out.append(text.substr(at, n));
    });
    return out;
}

}  // namespace TextRules
