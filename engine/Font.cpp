/*
 * Turns styled text into pictures with SDL_ttf and measures it by the same rules, so that a box
 * sized from the measurement fits the drawing. A style is clamped and given its fonts by
 * prepare(), split into styled runs, grouped into words, spaces and breaks, laid out in lines,
 * then drawn run by run into a Picture. Open fonts, recent layouts and problems already logged
 * live in one shared state. An open font is resized in place, so font pointers hold good only
 * until the next prepare(), and code that draws later has to prepare again.
 */
#include "engine/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// ---- opened fonts, per weight / outline, sized on demand ----

// One open font a weight and outline: a font opened for each size would
// keep its own copy of the face's tables and glyph cache, and best fit
// alone tries many sizes.
struct FontKey {
    bool bold;
    int outline;
    bool operator<(const FontKey& o) const { return std::tie(bold, outline) < std::tie(o.bold, o.outline); }
};

// `size` has to match what SDL_ttf was last told, because openFont() skips the resize when the two
// agree.
struct OpenFont {
    TTF_Font* font = nullptr;
    int size = 0;  // the size it is set to now
};

struct Layout;
// A text's layout, kept by the whole style it was laid out for.
struct KeptLayout {
    TextStyle style;
    std::shared_ptr<const Layout> layout;
};

// The one owner of the open fonts. Other code borrows their pointers and must not close them.
struct FontState {
    std::map<FontKey, OpenFont> fonts;
    std::vector<KeptLayout> layouts;  // the newest first
    std::string dir;                 // "" = the usual places
    std::set<std::string> reported;  // problems already logged once
    // Stays set once the library fails to start, so later calls give up at once instead of trying
    // to start it for each text.
    bool ttfFailed = false;
    ~FontState() { closeAll(); }
    void closeAll() {
        for (auto& [k, f] : fonts) TTF_CloseFont(f.font);
        fonts.clear();
        layouts.clear();  // laid out with the fonts closed
    }
    // The whole message is the key, including the path or error text inside it, so the same
    // problem with a different font is still logged.
    void reportOnce(const std::string& msg) {
        if (reported.insert(msg).second) Log::error(msg);
    }
};

// Built on first use and shared by all calls without a lock, so text must not be measured or drawn
// from two threads at once.
FontState& state() {
    static FontState s;
    return s;
}

// Clamped outlines run from 0 to 32 and each may be regular or bold, which allows 66 different
// fonts. The limit is checked before a prepare() opens its own, at most four, so the count can
// pass it briefly: 48 may grow to 52, and the next prepare() then closes them all.
constexpr size_t kMaxOpenFonts = 48;

bool readable(const std::string& p) { return ::access(p.c_str(), R_OK) == 0; }

// The font of this weight and outline, set to `size`. Fonts returned
// earlier may be set to another size by the next call: each text is
// measured and drawn with the fonts of one prepare() before the next.
TTF_Font* openFont(int size, bool bold, int outline) {
    FontState& st = state();
    FontKey key{bold, outline};
    if (auto it = st.fonts.find(key); it != st.fonts.end()) {
        OpenFont& f = it->second;
        if (f.size != size) {
            if (TTF_SetFontSize(f.font, size) != 0) {
                st.reportOnce("Text cannot be drawn at size " + std::to_string(size) + ": " + TTF_GetError());
                return nullptr;
            }
            // Recorded only after the resize succeeded. After a failure the old size stands, so
            // the next request tries again.
            f.size = size;
        }
        return f.font;
    }
    if (st.ttfFailed) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        st.ttfFailed = true;
        st.reportOnce(std::string("Text cannot be drawn: the font library did not start: ") + TTF_GetError());
        return nullptr;
    }
    std::string path = fontPath(bold);
    // Without a bold file the regular one is opened a second time under the bold key and thickened
    // by SDL_ttf. It needs its own handle, since the style set on it would otherwise show in
    // regular text too.
    bool fakeBold = false;
    if (path.empty() && bold) {
        path = fontPath(false);
        fakeBold = !path.empty();
    }
    if (path.empty()) {
        st.reportOnce(st.dir.empty() ? std::string("Text cannot be drawn: no DejaVu Sans font is installed")
                                     : "Text cannot be drawn: no DejaVu Sans font in " + st.dir);
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
        st.reportOnce("Text cannot be drawn: the font " + path + " did not open: " + TTF_GetError());
        return nullptr;
    }
    if (fakeBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    st.fonts[key] = {f, size};
    return f;
}

// ---- rich text: styled fragments ----

struct Style {
    Color color;
    bool bold = false;
    bool operator==(const Style&) const = default;
};

struct Frag {
    std::string text;
    Style style;
};

// Neighbouring pieces of equal style become one fragment, so they are later measured and drawn as
// a single run. Empty pieces add nothing, which keeps empty fragments out of the lists.
void append(std::vector<Frag>& out, std::string_view s, const Style& st) {
    if (s.empty()) return;
    if (!out.empty() && out.back().style == st) out.back().text.append(s);
    else out.push_back({std::string(s), st});
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the value of a colour tag, with or without matching quotes. Six digits take the alpha of
// the text's base colour, eight bring their own: "#FF8000" with a base alpha of 200 gives 255,
// 128, 0, 200. `out` is written only on success.
bool parseColor(std::string_view v, uint8_t baseAlpha, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return false;
        uint8_t c[4] = {0, 0, 0, baseAlpha};
        for (size_t i = 0; i < v.size(); i += 2) {
            int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
            if (hi < 0 || lo < 0) return false;
            c[i / 2] = uint8_t(hi * 16 + lo);
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    std::string name(v);
    // The cast matters: std::tolower is undefined for negative values, which a plain char holds
    // for non-ASCII bytes where char is signed.
    for (auto& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    static const std::map<std::string, uint32_t> named = {
        {"red", 0xFF0000},   {"green", 0x008000}, {"blue", 0x0000FF},   {"yellow", 0xFFFF00},
        {"white", 0xFFFFFF}, {"black", 0x000000}, {"orange", 0xFFA500},
    };
    auto it = named.find(name);
    if (it == named.end()) return false;
    out = Color::hex(it->second, baseAlpha);
    return true;
}

// Splits the text into styled runs; tags that are not understood stay as text.
std::vector<Frag> parse(const TextStyle& ts) {
    std::vector<Frag> out;
    // A stack whose bottom entry is the style's own colour. A closing tag pops only while more
    // than one entry is left, so back() is valid even with surplus closing tags.
    std::vector<Color> colors{ts.color};
    // A count rather than a flag, so nested bold tags end with the outermost one. Closing tags
    // cannot switch off bold that the style itself asks for.
    int boldTags = 0;
    auto style = [&] { return Style{colors.back(), ts.bold || boldTags > 0}; };
    const std::string& t = ts.text;
    size_t i = 0, plain = 0;  // plain: start of the text not yet appended
    while (i < t.size()) {
        if (ts.rich && t[i] == '<') {
            size_t j = t.find('>', i + 1);
            if (j != std::string::npos) {
                std::string_view tag(t.data() + i + 1, j - i - 1);
                // Taken before the tag changes anything, because the text waiting in front of the
                // tag still belongs to the old style.
                Style before = style();
                bool ok = true;
                Color c;
                if (tag == "b") ++boldTags;
                else if (tag == "/b" && boldTags > 0) --boldTags;
                else if (tag.substr(0, 6) == "color=" && parseColor(tag.substr(6), ts.color.a, c)) colors.push_back(c);
                else if (tag == "/color" && colors.size() > 1) colors.pop_back();
                else ok = false;
                if (ok) {
                    append(out, std::string_view(t).substr(plain, i - plain), before);
                    i = plain = j + 1;
                    continue;
                }
            }
        }
        // A tag that was not understood is passed over one character at a time, so a real tag
        // inside it is still found: in "<<b>" the first "<" stays as text and "<b>" then turns
        // bold on.
        ++i;
    }
    append(out, std::string_view(t).substr(plain), style());
    return out;
}

// ---- layout ----

struct Fonts {
    TTF_Font* regular = nullptr;
    TTF_Font* bold = nullptr;
    TTF_Font* pick(bool b) const { return b && bold ? bold : regular; }
};

// Returns 0 when there is no font or SDL_ttf cannot measure the text, so such a run takes no room
// in its line.
int textWidth(TTF_Font* f, const std::string& s) {
    if (s.empty() || !f) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

int fragsWidth(const Fonts& fonts, const std::vector<Frag>& frags) {
    int w = 0;
    for (auto& f : frags) w += textWidth(fonts.pick(f.style.bold), f.text);
    return w;
}

// `widths` stays empty while lines are being broken. It is filled once the fragments are final and
// then runs parallel to `frags`.
struct Line {
    std::vector<Frag> frags;
    std::vector<int> widths;  // per fragment
    int width = 0;
};

struct Layout {
    std::vector<Line> lines;
    int width = 0, height = 0;  // text block, outline margins excluded
    int lineSkip = 0;
};

enum class Kind { Word, Space, Break };
struct Item {
    Kind kind;
    std::vector<Frag> frags;
};

// Groups text by character class, not by style, so "ab<b>cd</b>" is one word of two fragments and
// a tag never creates a place to wrap. Carriage returns are dropped and a tab counts as one space.
std::vector<Item> splitItems(const std::vector<Frag>& frags) {
    std::vector<Item> items;
    auto open = [&](Kind k) -> Item& {
        // Each break gets an item of its own, so two newlines in a row leave an empty line between
        // them.
        if (items.empty() || items.back().kind != k || k == Kind::Break) items.push_back({k, {}});
        return items.back();
    };
    for (auto& f : frags) {
        const std::string& s = f.text;
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            if (c == '\r') { ++i; continue; }
            if (c == '\n') { open(Kind::Break); ++i; continue; }
            if (c == ' ' || c == '\t') {
                append(open(Kind::Space).frags, " ", f.style);
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '\r') ++j;
            append(open(Kind::Word).frags, std::string_view(s).substr(i, j - i), f.style);
            i = j;
        }
    }
    return items;
}

// Skips the continuation bytes (binary 10xxxxxx) after the byte at `i`, so a character is never
// cut in half. `i` must lie inside the string.
size_t utf8Next(const std::string& s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Fills lines greedily: a word goes on the current line if that line, the waiting spaces and the
// word fit in the wrap width. With a width of 100, a word of 60, a space of 10 and a word of 40
// make 110, so the second word starts a new line; at a width of 110 it would stay.
Layout layout(const TextStyle& ts, const Fonts& fonts) {
    Layout lay;
    const int wrap = std::max(0, ts.wrapWidth);
    std::vector<Item> items = splitItems(parse(ts));

    std::vector<Line> raw;
    Line cur;
    int curW = 0;
    // Held back until a word follows on the same line, so when wrapping is on, spaces at the end
    // of a line count neither in its width nor in its alignment.
    std::vector<Frag> pending;  // spaces waiting for the next word
    int pendW = 0;
    // Spaces after a wrap are swallowed, while those at the start of the text or after an explicit
    // newline are kept as indentation.
    bool wrappedStart = false;  // the current line began at a wrap
    auto addFrags = [](Line& l, const std::vector<Frag>& fr) {
        for (auto& f : fr) append(l.frags, f.text, f.style);
    };
    auto finish = [&](bool byWrap) {
        raw.push_back(std::move(cur));
        cur = {};
        curW = 0;
        pending.clear();
        pendW = 0;
        wrappedStart = byWrap;
    };
    for (auto& it : items) {
        if (it.kind == Kind::Break) {
            finish(false);
            continue;
        }
        int w = fragsWidth(fonts, it.frags);
        if (it.kind == Kind::Space) {
            // Without wrapping spaces go in directly, so trailing ones do widen the line.
            if (wrap == 0) {
                addFrags(cur, it.frags);
                curW += w;
            } else if (!(cur.frags.empty() && wrappedStart)) {
                pending.insert(pending.end(), it.frags.begin(), it.frags.end());
                pendW += w;
            }
            continue;
        }
        // An empty line is never wrapped, as that would only add a blank one. After the wrap the
        // line is empty, so a word too wide for any line falls into the splitting below.
        if (wrap > 0 && !cur.frags.empty() && curW + pendW + w > wrap) finish(true);
        if (wrap > 0 && w > wrap && cur.frags.empty()) {
            // A word wider than the line: break it between characters.
            std::vector<Frag> chunk;
            for (auto& f : it.frags) {
                for (size_t i = 0; i < f.text.size();) {
                    size_t j = utf8Next(f.text, i);
                    std::vector<Frag> trial = chunk;
                    append(trial, std::string_view(f.text).substr(i, j - i), f.style);
                    // The whole piece is measured again for each character, since kerning can make
                    // it differ from the sum of single widths. A piece takes at least one
                    // character even if that is too wide, so the loop always advances. With
                    // characters 10 wide and a wrap width of 25, "abcde" becomes "ab", "cd" and
                    // "e".
                    if (!chunk.empty() && fragsWidth(fonts, trial) > wrap) {
                        addFrags(cur, chunk);
                        finish(true);
                        chunk.clear();
                        append(chunk, std::string_view(f.text).substr(i, j - i), f.style);
                    } else {
                        chunk = std::move(trial);
                    }
                    i = j;
                }
            }
            // The last piece stays on the open line, so the next word may still follow it there.
            addFrags(cur, chunk);
            curW = fragsWidth(fonts, chunk);
            pending.clear();
            pendW = 0;
            continue;
        }
        if (!cur.frags.empty() || !wrappedStart) {
            addFrags(cur, pending);
            curW += pendW;
        }
        pending.clear();
        pendW = 0;
        addFrags(cur, it.frags);
        curW += w;
    }
    // Runs even for empty text, so there is always at least one line and the `size() - 1` in the
    // height below cannot wrap around.
    raw.push_back(std::move(cur));

    // Words and spaces of one style have merged into longer runs by now. They are measured afresh
    // as they will be drawn, instead of trusting the sums used for breaking.
    for (auto& l : raw) {
        for (auto& f : l.frags) {
            l.widths.push_back(textWidth(fonts.pick(f.style.bold), f.text));
            l.width += l.widths.back();
        }
        lay.width = std::max(lay.width, l.width);
    }
    lay.lines = std::move(raw);
    lay.lineSkip = TTF_FontLineSkip(fonts.regular);
    int height = TTF_FontHeight(fonts.regular);
    // The last line adds its glyph height, not a full skip: three lines with a skip of 30 and a
    // height of 28 give 2 * 30 + 28 = 88.
    lay.height = int(lay.lines.size() - 1) * lay.lineSkip + height;
    return lay;
}

// `style` is the clamped copy, and layouts and drawing must use it rather than the caller's, since
// the fonts were opened for its size and outline.
struct Prepared {
    TextStyle style;
    Fonts fonts, outlines;
    bool ok = false;
};

Prepared prepare(const TextStyle& in) {
    Prepared p;
    p.style = in;
    p.style.size = std::clamp(in.size, 1, 512);
    p.style.outline = std::clamp(in.outline, 0, 32);
    // Done before any font is fetched, so the pointers gathered below cannot be closed halfway
    // through.
    if (state().fonts.size() > kMaxOpenFonts) state().closeAll();
    p.fonts.regular = openFont(p.style.size, false, 0);
    if (!p.fonts.regular) return p;
    // Only the regular font is required. If the bold one is null, pick() falls back to regular.
    p.fonts.bold = openFont(p.style.size, true, 0);
    if (p.style.outline > 0) {
        p.outlines.regular = openFont(p.style.size, false, p.style.outline);
        p.outlines.bold = openFont(p.style.size, true, p.style.outline);
    }
    p.ok = true;
    return p;
}

// Source-over blending for colours not multiplied by their alpha, rounded to the nearest value.
// White at alpha 128 over opaque black has `oa` = 32640 + 32385 = 65025, which gives a grey of 128
// with alpha 255. An empty target takes the source as it is, so its meaningless old colour does
// not bleed in.
inline void blendPixel(uint8_t* d, int r, int g, int b, int a) {
    if (a <= 0) return;
    int da = d[3];
    if (a >= 255 || da == 0) {
        d[0] = uint8_t(r); d[1] = uint8_t(g); d[2] = uint8_t(b); d[3] = uint8_t(std::min(a, 255));
        return;
    }
    int dw = da * (255 - a), oa = a * 255 + dw, half = oa / 2;
    d[0] = uint8_t((r * a * 255 + d[0] * dw + half) / oa);
    d[1] = uint8_t((g * a * 255 + d[1] * dw + half) / oa);
    d[2] = uint8_t((b * a * 255 + d[2] * dw + half) / oa);
    d[3] = uint8_t((oa + 127) / 255);
}

// Draws a rendered run (its coverage, in colour `c`) over the picture at (ox, oy).
void composite(Picture& pic, SDL_Surface* s, int ox, int oy, Color c) {
    if (!s) return;
    SDL_Surface* conv = s;
    // The loop reads coverage from the top byte of each 32-bit pixel, which holds only in this
    // format. A converted copy is freed here; the surface passed in stays the caller's.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return;
    if (SDL_MUSTLOCK(conv)) SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        int py = oy + y;
        if (py < 0 || py >= pic.height) continue;
        const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + size_t(y) * conv->pitch);
        uint8_t* row = pic.at(0, py);
        for (int x = 0; x < conv->w; ++x) {
            int px = ox + x;
            if (px < 0 || px >= pic.width) continue;
            int a = int(src[x] >> 24);
            if (a == 0) continue;
            // Coverage is scaled by the colour's own alpha: 128 at an alpha of 200 gives 100.
            blendPixel(row + px * 4, c.r, c.g, c.b, (a * c.a + 127) / 255);
        }
    }
    if (SDL_MUSTLOCK(conv)) SDL_UnlockSurface(conv);
    if (conv != s) SDL_FreeSurface(conv);
}

// Draws each run at the place the layout gives it. The widths come from the layout even in the
// outline pass, so each outlined run stays in step with the glyphs that go over it.
void drawRuns(Picture& pic, const Layout& lay, const Fonts& fonts, const TextStyle& ts, int margin, bool outlinePass) {
    const int ascent = TTF_FontAscent(fonts.regular);
    for (size_t li = 0; li < lay.lines.size(); ++li) {
        const Line& l = lay.lines[li];
        int x = 0;
        switch (ts.align) {
            case TextAlign::Left: break;
            case TextAlign::Center: x = (lay.width - l.width) / 2; break;
            case TextAlign::Right: x = lay.width - l.width; break;
        }
        int y = int(li) * lay.lineSkip;
        for (size_t fi = 0; fi < l.frags.size(); ++fi) {
            const Frag& f = l.frags[fi];
            TTF_Font* font = fonts.pick(f.style.bold);
            if (font && !f.text.empty()) {
                // Moves a font with another ascent so that all runs share the baseline of the
                // regular one: ascents of 30 and 28 put the second run 2 pixels lower.
                int baseline = ascent - TTF_FontAscent(font);
                // Rendered in white because composite() uses only the alpha and brings the colour
                // itself.
                SDL_Surface* s = TTF_RenderUTF8_Blended(font, f.text.c_str(), SDL_Color{255, 255, 255, 255});
                Color c = outlinePass ? ts.outlineColor : f.style.color;
                composite(pic, s, margin + x, margin + y + baseline, c);
                if (s) SDL_FreeSurface(s);
            }
            x += l.widths[fi];
        }
    }
}

// The layouts of the last few texts: a label is measured (to fit its box)
// and then drawn at the size that fits, which lays it out once, not twice.
constexpr size_t kKeptLayouts = 8;

// A hit needs the whole clamped style to be equal, text included. Used entries move to the front,
// so the one dropped from the back is the least recently used. Callers share ownership, so a
// layout they hold survives being dropped.
std::shared_ptr<const Layout> layoutOf(const Prepared& p) {
    auto& kept = state().layouts;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].style == p.style) {
            auto lay = kept[i].layout;
            std::rotate(kept.begin(), kept.begin() + long(i), kept.begin() + long(i) + 1);  // the newest first
            return lay;
        }
    auto lay = std::make_shared<const Layout>(layout(p.style, p.fonts));
    if (kept.size() >= kKeptLayouts) kept.pop_back();
    kept.insert(kept.begin(), {p.style, lay});
    return lay;
}

// The lines of a layout measured again with other fonts (the same text at
// another size): the same breaks, their own widths.
Layout relayout(const Layout& lines, const Fonts& fonts) {
    // `fonts` must already be set to the new size. The copied `widths` have one entry per
    // fragment, so they are overwritten in place.
    Layout lay;
    lay.lines = lines.lines;
    for (Line& l : lay.lines) {
        l.width = 0;
        for (size_t i = 0; i < l.frags.size(); ++i) {
            l.widths[i] = textWidth(fonts.pick(l.frags[i].style.bold), l.frags[i].text);
            l.width += l.widths[i];
        }
        lay.width = std::max(lay.width, l.width);
    }
    lay.lineSkip = TTF_FontLineSkip(fonts.regular);
    lay.height = int(lay.lines.size() - 1) * lay.lineSkip + TTF_FontHeight(fonts.regular);
    return lay;
}

}  // namespace

std::string fontPath(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // A chosen directory is the only one searched; there is no fallback to the usual places.
    const std::string& dir = state().dir;
    if (!dir.empty()) {
        std::string p = dir + "/" + file;
        return readable(p) ? p : std::string();
    }
    static const char* const dirs[] = {
        "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
        "/usr/share/fonts/dejavu-sans-fonts", "/usr/share/fonts/truetype", "/usr/local/share/fonts",
    };
    for (const char* d : dirs) {
        std::string p = std::string(d) + "/" + file;
        if (readable(p)) return p;
    }
    return {};
}

void setFontDirectory(const std::string& dir) {
    FontState& st = state();
    st.closeAll();
    st.dir = dir;
    // Forgotten so that a font missing again after the change is logged anew.
    st.reported.clear();
}

Vec2 measureText(const TextStyle& style) {
    Prepared p = prepare(style);
    if (!p.ok) return {1, 1};
    // The returned pointer is gone after this line, but the kept list still owns the layout, so
    // the reference stays valid until the next call that changes that list.
    const Layout& lay = *layoutOf(p);
    int m = p.style.outline;
    return {float(std::max(1, lay.width + 2 * m)), float(std::max(1, lay.height + 2 * m))};
}

PicturePtr rasterizeText(const TextStyle& style, float density) {
    Prepared p = prepare(style);
    if (!p.ok) return std::make_shared<Picture>(1, 1, "text");
    // Laid out at the style's own size before the second prepare() below, which resizes the same
    // fonts. The other way round, the lines would be broken by the wrong widths.
    std::shared_ptr<const Layout> lay = layoutOf(p);
    if (density != 1 && std::isfinite(density) && density > 0) {
        TextStyle dense = p.style;
        // Size and outline are rounded separately: size 20 with outline 1 at density 1.5 becomes
        // size 30 with outline 2. The prepare() below clamps both again.
        dense.size = std::max(1, int(std::lround(p.style.size * density)));
        dense.outline = int(std::lround(p.style.outline * density));
        dense.wrapWidth = 0;  // the lines are broken already
        p = prepare(dense);
        if (!p.ok) return std::make_shared<Picture>(1, 1, "text");
        lay = std::make_shared<const Layout>(relayout(*lay, p.fonts));
    }
    const int m = p.style.outline;
    // Drawn now, and able to draw itself again: once the renderer holds its
    // own copy the picture lets go of its pixels, and draws them again, the
    // same, only when they are needed once more.
    auto pic = Picture::later(std::max(1, lay->width + 2 * m), std::max(1, lay->height + 2 * m), "text",
                          [lay, style = p.style, m](Picture& pic) {
                              // This may run long after the fonts were resized or closed, so it
                              // fetches them anew from its own copy of the style and keeps only
                              // the layout. If they cannot be opened, it draws nothing.
                              Prepared again = prepare(style);
                              if (!again.ok) return;
                              if (m > 0 && again.outlines.regular && style.outlineColor.a > 0) {
                                  // The outlined glyphs are `m` wider on each side: drawn
                                  // from the margin's corner they sit centred under the glyphs.
                                  drawRuns(pic, *lay, again.outlines, style, 0, true);
                              }
                              drawRuns(pic, *lay, again.fonts, style, m, false);
                          });
    pic->ensure();
    return pic;
}

}  // namespace engine
