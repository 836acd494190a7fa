/*
 * Paints the game's look in code and builds ready-made controls from it. The picture functions
 * keep what they make in static caches, so a repeated request returns the same picture; as it is
 * shared, a caller must not alter it. Picture::later puts the painting off, and paintDense keeps
 * the recipe for other zooms. The builders attach their nodes to `parent` and return plain
 * pointers. Parts inside a button or panel are placed from its centre, with y growing downwards.
 */
#include "ui/Theme.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/Painter.h"
#include "engine/UiShapes.h"

using namespace engine;

namespace Theme {

// Seats 0 to 3 are yellow, blue, red and green; another number gets grey.
Color seatColor(int c) {
    switch (c) {
        case 0: return Color(255, 200, 20);
        case 1: return Color(30, 130, 235);
        case 2: return Color(232, 50, 50);
        case 3: return Color(40, 175, 70);
    }
    return kGrey;
}

// A negative radius asks for the default, 32% of the height but at most 30: a button 100 high gets
// 30, one 60 high gets 19.2.
PicturePtr buttonFace(Vec2 size, Color base, float radius) {
    static std::map<std::tuple<int, int, uint32_t, int>, PicturePtr> cache;
    int w = std::max(4, int(size.x)), h = std::max(4, int(size.y));
    if (radius < 0) radius = std::min(h * 0.32f, 30.f);
    uint32_t key = (uint32_t(base.r) << 24) | (uint32_t(base.g) << 16) | (uint32_t(base.b) << 8) | base.a;
    // Size and radius enter the key as whole numbers, so radii of 19.2 and 19.9 share whichever
    // picture was made first.
    auto k = std::make_tuple(w, h, key, int(radius));
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    // `zoom` times the pixels each way, for a denser screen (1: the button itself).
    auto face = [=](float zoom) {
        const float W = float(w) * zoom, H = float(h) * zoom, R = radius * zoom;
        // Captures by value, because the painting can run long after this call has returned.
        return Picture::later(int(std::lround(W)), int(std::lround(H)), "button", [=](Picture& out) {
            Painter p(out);
            // The lip takes 8% of the height, at least 3 units: a button 100 high has a face of 92
            // with 8 of lip showing below it.
            float lip = std::max(3.f * zoom, H * 0.08f);
            // dark lip underneath, then the face, then a gloss band on top
            p.fillRoundRect({0, lip, W, H - lip}, R, base.scaled(0.62f));
            p.fillRoundRect({0, 0, W, H - lip}, R,
                            Paint::linear({0, 0}, base.scaled(1.18f), {0, H - lip}, base.scaled(0.9f)));
            // The gloss is inset by half a radius on each side. On a 240 by 100 button with radius
            // 30 it starts at x 15, y 6 and is 210 wide.
            p.fillRoundRect({R * 0.5f, H * 0.06f, W - R, (H - lip) * 0.42f}, R * 0.7f,
                            Paint::linear({0, 0}, Color(255, 255, 255, 120), {0, (H - lip) * 0.5f},
                                          Color(255, 255, 255, 10)));
            p.strokeRoundRect({zoom, zoom, W - 2 * zoom, H - lip - 2 * zoom}, R, 2 * zoom, Color(255, 255, 255, 70));
        });
    };
    auto pic = face(1);
    pic->paintDense = face;
    cache[k] = pic;
    return pic;
}

// Both colours count in the key with their alpha, and so does the border's width, so panels that
// differ in one of them get separate pictures.
PicturePtr panelFace(Vec2 size, Color fill, float radius, Color border, float borderWidth) {
    static std::map<std::tuple<int, int, uint32_t, int, uint32_t, int>, PicturePtr> cache;
    int w = std::max(8, int(size.x)), h = std::max(8, int(size.y));
    auto pack = [](Color c) {
        return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a;
    };
    auto k = std::make_tuple(w, h, pack(fill), int(radius), pack(border), int(borderWidth));
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    // Painted when first shown: most popups' panels never are in a session.
    // `zoom` times the pixels each way, for a denser screen (1: the panel itself).
    auto face = [=](float zoom) {
        // The body is shortened by `drop` to leave room for its shadow inside the picture: a panel
        // 480 high has a body from 0 to 474 and a shadow from 6 to 480.
        const float W = float(w) * zoom, H = float(h) * zoom, R = radius * zoom, drop = 6 * zoom;
        return Picture::later(int(std::lround(W)), int(std::lround(H)), "panel", [=](Picture& out) {
            Painter p(out);
            p.fillRoundRect({0, drop, W, H - drop}, R, Color(0, 0, 0, 90));
            p.fillRoundRect({0, 0, W, H - drop}, R, Paint::linear({0, 0}, fill.scaled(1.04f), {0, H}, fill.scaled(0.93f)));
            if (borderWidth > 0) p.strokeRoundRect({0, 0, W, H - drop}, R, borderWidth * zoom, border);
        });
    };
    auto pic = face(1);
    pic->paintDense = face;
    cache[k] = pic;
    return pic;
}

// The picture depends on the two colours alone, so scenes with the same pair share it while each
// call makes its own node.
Image* background(Node* parent, Color top, Color bottom) {
    static std::map<std::pair<uint32_t, uint32_t>, PicturePtr> cache;
    auto pack = [](Color c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; };
    auto key = std::make_pair(pack(top), pack(bottom));
    PicturePtr pic;
    if (auto it = cache.find(key); it != cache.end()) {
        pic = it->second;
    } else {
        // Drawn at half size and shown doubled: smooth gradients do not need
        // more. On a denser screen, at half of its pixels, again shown doubled.
        auto half = [top, bottom](float zoom) {
            // At zoom 1 this paints 360 by 640 pixels, which `doubled` brings to the 720 by 1280
            // of the node.
            auto pic = Picture::later(int(std::lround(360 * zoom)), int(std::lround(640 * zoom)), "background",
                                      [top, bottom, zoom](Picture& half) {
                Painter p(half);
                p.fillRect({0, 0, 360 * zoom, 640 * zoom}, Paint::linear({0, 0}, top, {0, 640 * zoom}, bottom));
                p.fillCircle({180 * zoom, 250 * zoom}, 260 * zoom,
                             Paint::radial({180 * zoom, 250 * zoom}, 260 * zoom, Color(255, 255, 255, 40),
                                           Color(255, 255, 255, 0)));
                // Faint dots on a checkerboard: centres are 40 apart from 20, reaching 340 across
                // and 620 down, and only cells with an even i + j get one.
                for (int i = 0; i < 9; ++i)
                    for (int j = 0; j < 16; ++j)
                        if ((i + j) % 2 == 0)
                            p.fillCircle({(20.f + i * 40) * zoom, (20.f + j * 40) * zoom}, 3 * zoom,
                                         Color(255, 255, 255, 14));
            });
            pic->doubled = true;
            return pic;
        };
        pic = half(1);
        pic->paintDense = half;
        cache[key] = pic;
    }
    auto* img = parent->make<Image>("Background");
    img->picture = pic;
    img->size = {720, 1280};
    img->pivot = {0, 0};
    // A backdrop must not take the touches meant for the controls.
    img->raycastTarget = false;
    return img;
}

// A width above 0 fixes the text's box; otherwise the box is fitted to the text with a small
// margin.
Text* label(Node* parent, const std::string& name, const std::string& text, int fontSize, Vec2 pos, Color color,
            bool bold, Vec2 size) {
    auto* t = parent->make<Text>(name, text, fontSize, color);
    t->bold = bold;
    t->position = pos;
    if (size.x > 0)
        t->size = size;
    else
        t->fitToText(Vec2(8, 4));
    // Only the light default colour gets the dark outline. Its width is a sixteenth of the font
    // size in whole units, so size 46 gets 2, and sizes under 16 are held to 1.
    if (color == kText) {
        t->outline = std::max(1, fontSize / 16);
        t->outlineColor = Color(10, 14, 40, 190);
    }
    return t;
}

// Unlike label(), this needs a real `size`: the text is shrunk to fit that box, never the box to
// the text, and it gets no outline here.
Text* leftLabel(Node* parent, const std::string& name, const std::string& text, int fontSize, Vec2 pos, Vec2 size,
                Color color, bool bold) {
    auto* t = parent->make<Text>(name, text, fontSize, color);
    t->alignment = TextAlign::Left;
    t->bold = bold;
    t->bestFit = true;
    t->size = size;
    t->position = pos;
    return t;
}

Button* button(Node* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size, Color base,
               int fontSize) {
    auto* b = parent->make<Button>(name);
    b->size = size;
    b->position = pos;
    b->picture = buttonFace(size, base);
    b->raycastTarget = true;
    // Without a font size the text takes 38% of the height, at least 14: a button 100 high gets
    // 38.
    int fs = fontSize > 0 ? fontSize : std::max(14, int(size.y * 0.38f));
    b->label = b->make<Text>("Label", text, fs, kText);
    b->label->size = {size.x - 16, size.y};
    // Centres the text on the face, not on the whole button. At height 100 the lip takes 8, so the
    // face's middle lies 4 higher, which is 4% of the height. Change this together with the lip in
    // buttonFace.
    b->label->position = {0, -size.y * 0.04f};
    b->label->bold = true;
    b->label->bestFit = true;
    b->label->outline = std::max(1, fs / 14);
    b->label->outlineColor = base.scaled(0.45f).withAlpha(230);
    return b;
}

// Shapes are given as shares of the side, so one drawing serves each size. The key takes the whole
// part of `size`, and the picture is at least 8 pixels square.
PicturePtr glyph(Glyph g, float size, Color c) {
    static std::map<std::tuple<int, int, uint32_t>, PicturePtr> cache;
    uint32_t ck = (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a;
    auto k = std::make_tuple(int(g), int(size), ck);
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    int s = std::max(8, int(size));
    // Painted when first shown, and again if needed after the renderer let
    // its pixels go.
    auto pic = Picture::later(s, s, "glyph", [g, s, c](Picture& out) {
    Picture* pic = &out;
    Painter p(out);
    // Strokes are 13% of the side, 9.1 pixels on a glyph of 70; the cases scale `w` for thinner or
    // heavier lines.
    float S = float(s), w = S * 0.13f;
    Vec2 m{S / 2, S / 2};
    switch (g) {
        case Glyph::Close:
            p.line({S * 0.28f, S * 0.28f}, {S * 0.72f, S * 0.72f}, w, c);
            p.line({S * 0.72f, S * 0.28f}, {S * 0.28f, S * 0.72f}, w, c);
            break;
        case Glyph::Back:
            p.strokePolyline({{S * 0.6f, S * 0.25f}, {S * 0.35f, S * 0.5f}, {S * 0.6f, S * 0.75f}}, w, c);
            break;
        case Glyph::Settings: {
            for (int i = 0; i < 8; ++i) {
                // Eight teeth, 45 degrees apart. They start at 0.2 of the side, inside the disc of
                // 0.27 drawn next, so no gap shows between tooth and disc.
                float a = i * 3.14159f / 4;
                Vec2 d{std::cos(a), std::sin(a)};
                p.line(m + d * (S * 0.2f), m + d * (S * 0.38f), S * 0.12f, c);
            }
            p.fillCircle(m, S * 0.27f, c);
            p.fillCircle(m, S * 0.11f, Color(0, 0, 0, 0));
            // punch the hole
            for (int y = 0; y < s; ++y)
                for (int x = 0; x < s; ++x) {
                    // Measures from the pixel's centre, hence the 0.5, and clears the alpha byte
                    // directly, since painting a transparent colour over the disc would not remove
                    // it.
                    float dx = x + 0.5f - m.x, dy = y + 0.5f - m.y;
                    if (dx * dx + dy * dy < (S * 0.11f) * (S * 0.11f)) pic->at(x, y)[3] = 0;
                }
            break;
        }
        case Glyph::Plus:
            p.line({S * 0.5f, S * 0.25f}, {S * 0.5f, S * 0.75f}, w * 1.2f, c);
            p.line({S * 0.25f, S * 0.5f}, {S * 0.75f, S * 0.5f}, w * 1.2f, c);
            break;
        case Glyph::Chat:
            p.fillRoundRect({S * 0.16f, S * 0.2f, S * 0.68f, S * 0.46f}, S * 0.12f, c);
            // The tail starts at 0.6, above the bubble's lower edge at 0.66, so the two overlap
            // and read as one shape.
            p.fillPolygon({{S * 0.3f, S * 0.6f}, {S * 0.46f, S * 0.6f}, {S * 0.28f, S * 0.8f}}, c);
            break;
        case Glyph::Menu:
            for (int i = 0; i < 3; ++i) p.line({S * 0.25f, S * (0.32f + i * 0.18f)}, {S * 0.75f, S * (0.32f + i * 0.18f)}, w, c);
            break;
        case Glyph::Info:
            p.fillCircle({S * 0.5f, S * 0.28f}, S * 0.08f, c);
            p.line({S * 0.5f, S * 0.44f}, {S * 0.5f, S * 0.76f}, w * 1.1f, c);
            break;
        case Glyph::Share:
            p.fillCircle({S * 0.3f, S * 0.5f}, S * 0.1f, c);
            p.fillCircle({S * 0.7f, S * 0.28f}, S * 0.1f, c);
            p.fillCircle({S * 0.7f, S * 0.72f}, S * 0.1f, c);
            p.line({S * 0.3f, S * 0.5f}, {S * 0.7f, S * 0.28f}, w * 0.6f, c);
            p.line({S * 0.3f, S * 0.5f}, {S * 0.7f, S * 0.72f}, w * 0.6f, c);
            break;
        case Glyph::Play:
            p.fillPolygon({{S * 0.34f, S * 0.22f}, {S * 0.78f, S * 0.5f}, {S * 0.34f, S * 0.78f}}, c);
            break;
        case Glyph::Sound:
            p.fillPolygon({{S * 0.2f, S * 0.4f}, {S * 0.35f, S * 0.4f}, {S * 0.52f, S * 0.24f}, {S * 0.52f, S * 0.76f},
                           {S * 0.35f, S * 0.6f}, {S * 0.2f, S * 0.6f}}, c);
            p.fillArc({S * 0.52f, S * 0.5f}, S * 0.3f, S * 0.23f, 40, 140, c);
            break;
        case Glyph::Music:
            p.fillCircle({S * 0.34f, S * 0.7f}, S * 0.11f, c);
            p.fillCircle({S * 0.7f, S * 0.62f}, S * 0.11f, c);
            // Each stem stands just inside its head's right edge: the first head ends at 0.34 +
            // 0.11 = 0.45 and its stem is at 0.44.
            p.line({S * 0.44f, S * 0.7f}, {S * 0.44f, S * 0.24f}, w * 0.6f, c);
            p.line({S * 0.8f, S * 0.62f}, {S * 0.8f, S * 0.18f}, w * 0.6f, c);
            p.line({S * 0.44f, S * 0.26f}, {S * 0.8f, S * 0.18f}, w, c);
            break;
        case Glyph::Check:
            p.strokePolyline({{S * 0.24f, S * 0.52f}, {S * 0.42f, S * 0.7f}, {S * 0.76f, S * 0.3f}}, w * 1.2f, c);
            break;
    }
    });
    cache[k] = pic;
    return pic;
}

// A radius of half the diameter rounds the face fully. The glyph gets 80% of the diameter and is
// raised by 4% to sit in the middle of the face above the lip, as a button's text is.
Button* iconButton(Node* parent, const std::string& name, Glyph g, Vec2 pos, float d, Color base) {
    auto* b = parent->make<Button>(name);
    b->size = {d, d};
    b->position = pos;
    b->picture = buttonFace({d, d}, base, d * 0.5f);
    b->raycastTarget = true;
    auto* icon = b->make<Image>("Icon");
    icon->picture = glyph(g, d * 0.8f);
    icon->size = {d * 0.8f, d * 0.8f};
    icon->position = {0, -d * 0.04f};
    return b;
}

Image* dimmer(Node* parent, uint8_t alpha) {
    auto* d = parent->make<Image>("Dim");
    d->color = Color(6, 8, 24, alpha);
    d->size = {2000, 3000};  // covers the screen from anywhere it is placed
    // Takes the touches that miss the popup, so the controls beneath stay out of reach while it is
    // open.
    d->raycastTarget = true;
    return d;
}

// The names "Header" and "Title" are relied on by resizePopupPanel, and "Title" by popups that
// change their heading, so they must stay as they are.
Image* popupPanel(Node* parent, const std::string& title, Vec2 size) {
    auto* panel = parent->make<Image>("Panel");
    panel->picture = panelFace(size, kPanel, 34, Color(255, 255, 255, 255), 4);
    panel->size = size;
    panel->raycastTarget = true;
    auto* band = panel->make<Image>("Header");
    band->picture = buttonFace({size.x - 60, 92}, kHeader, 30);
    band->size = {size.x - 60, 92};
    // The band straddles the panel's top edge. For a panel 480 high the edge is at -240 and the
    // band's centre at -230, so 36 of its 92 stand out above.
    band->position = {0, -size.y / 2 + 10};
    auto* t = panel->make<Text>("Title", title, 40, kText);
    t->bold = true;
    t->outline = 3;
    t->outlineColor = Color(150, 80, 0, 230);
    t->size = {size.x - 160, 80};
    t->bestFit = true;
    // 4 higher than the band's centre, about half the band's lip, to centre the words on its face.
    t->position = {0, -size.y / 2 + 6};
    return panel;
}

// Keeps the heading at the top edge when the panel changes size. Band and title are moved but keep
// their widths, so this serves changes of height. A null panel or an unchanged size does nothing.
void resizePopupPanel(Image* panel, Vec2 size) {
    if (!panel || panel->size == size) return;
    // The fill, radius and border must match those in popupPanel, or a panel would change its look
    // when resized.
    panel->picture = panelFace(size, kPanel, 34, Color(255, 255, 255, 255), 4);
    panel->size = size;
    if (Node* band = panel->find("Header")) band->position = {0, -size.y / 2 + 10};
    if (Node* t = panel->find("Title")) t->position = {0, -size.y / 2 + 6};
}

}  // namespace Theme
