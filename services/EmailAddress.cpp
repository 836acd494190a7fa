/*
 * Decides whether a byte string has the form of an e-mail address, by hand-written scanning
 * without regular expressions. IsValidEmail first turns the bytes into code points, so that every
 * later test sees whole characters of any script. It then splits local part from domain at an at
 * sign and hands each side to its own checker. The checkers are pure functions over views into the
 * decoded string, which must stay alive while they run.
 */
#include "services/EmailAddress.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "services/WordCharacters.h"

namespace {

using Text = std::u32string_view;

// Strict decoder: one bad sequence rejects the whole text. The top bits of the lead byte give the
// length and the rest start the value; each following byte adds six bits. C3 A9 gives 3, then (3
// << 6) | 0x29 = 0xE9.
std::optional<std::u32string> decodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return std::nullopt;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb >> 6) != 2) return std::nullopt;
            c = (c << 6) | (cb & 0x3F);
        }
        // The smallest value that needs each length, indexed by length. It refuses overlong forms:
        // C0 80 decodes to 0, below the 0x80 that two bytes require. Surrogates and values above
        // 0x10FFFF are refused too.
        static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        out.push_back(c);
        i += size_t(len);
    }
    return out;
}

bool lowerOrDigit(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool asciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
// The bound comes before the cast, which would otherwise cut U+0123 down to '#'. Zero is excluded
// because strchr also finds the terminating null.
bool special(char32_t c) { return c < 0x80 && c != 0 && std::strchr("-!#$%&'*+/=?^`{}|~", char(c)) != nullptr; }

// "[d.d.d.d]" with one to three digits in each of the four groups.
bool ipv4Literal(Text d) {
    if (d.size() < 9 || d.front() != '[' || d.back() != ']') return false;
    d = d.substr(1, d.size() - 2);
    for (int group = 0; group < 4; ++group) {
        size_t n = 0;
        while (n < d.size() && asciiDigit(d[n])) ++n;
        if (n < 1 || n > 3) return false;
        d.remove_prefix(n);
        if (group < 3) {
            if (d.empty() || d.front() != '.') return false;
            d.remove_prefix(1);
        }
    }
    return d.empty();
}

bool lastLabel(Text l) {
    if (l.size() < 2 || l.size() > 24 || !lowerOrDigit(l.front()) || !lowerOrDigit(l.back())) return false;
    for (char32_t c : l)
        if (!lowerOrDigit(c) && c != '-') return false;
    return true;
}

bool label(Text l) {
    if (l.empty() || !lowerOrDigit(l.front())) return false;
    for (char32_t c : l.substr(1))
        if (c != '-' && !IsWordCharacter(c)) return false;
    return true;
}

bool domain(Text d) {
    if (!d.empty() && d.front() == '[') return ipv4Literal(d);
    const size_t lastDot = d.rfind(U'.');
    if (lastDot == Text::npos || !lastLabel(d.substr(lastDot + 1))) return false;
    Text rest = d.substr(0, lastDot);
    // Walks the labels before the last dot from left to right. For "mail.example.com" the last
    // label is "com", then "mail" and "example" are tested. An empty label, from a leading or
    // doubled dot, fails in label().
    for (;;) {
        const size_t dot = rest.find(U'.');
        if (!label(rest.substr(0, dot))) return false;
        if (dot == Text::npos) return true;
        rest.remove_prefix(dot + 1);
    }
}

bool plainLocal(Text l) {
    if (l.empty() || !lowerOrDigit(l.front()) || !lowerOrDigit(l.back())) return false;
    // The first character was tested above, so the scan starts at 1. In "a..b" the dot at 1 sees
    // another at 2 and fails.
    for (size_t i = 1; i < l.size(); ++i) {
        const char32_t c = l[i];
        if (c == '.') {
            if (i + 1 < l.size() && l[i + 1] == '.') return false;
        } else if (!special(c) && !IsWordCharacter(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsValidEmail(std::string_view address) {
    const std::optional<std::u32string> decoded = decodeUtf8(address);
    if (!decoded || decoded->empty()) return false;
    const Text s(*decoded);
    if (s.front() == '"') {
        // A quoted local part: any characters but a line break up to a quote
        // that no backslash escapes and that the at sign follows; the first
        // such end after which the rest is a domain.
        for (size_t k = 2; k + 1 < s.size(); ++k) {
            if (s[k - 1] == '\n') return false;
            if (s[k] == '"' && s[k - 1] != '\\' && s[k + 1] == '@' && domain(s.substr(k + 2))) return true;
        }
        return false;
    }
    const size_t at = s.find(U'@');
    return at != Text::npos && plainLocal(s.substr(0, at)) && domain(s.substr(at + 1));
}
