#pragma once
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Text.h"

// The look shared by every screen: colours, the full-screen background,
// glossy buttons, panels, labels and popup frames, all drawn in code.
namespace Theme {

using engine::Color;
using engine::Vec2;

// Palette.
inline constexpr Color kBgTop = Color(44, 62, 150);
inline constexpr Color kBgBottom = Color(18, 24, 74);
inline constexpr Color kPanel = Color(250, 246, 236);
inline constexpr Color kPanelDark = Color(34, 44, 104);
inline constexpr Color kHeader = Color(255, 178, 36);
inline constexpr Color kText = Color(255, 255, 255);
inline constexpr Color kTextDark = Color(52, 44, 70);
inline constexpr Color kGreen = Color(64, 190, 72);
inline constexpr Color kBlue = Color(40, 140, 230);
inline constexpr Color kOrange = Color(250, 150, 30);
inline constexpr Color kRed = Color(226, 60, 60);
inline constexpr Color kPurple = Color(140, 80, 210);
inline constexpr Color kGold = Color(255, 206, 60);
inline constexpr Color kGrey = Color(130, 136, 150);
// Seat colours: yellow, blue, red, green.
Color seatColor(int color);

// A picture of a glossy 3D button face in `base` colour.
engine::PicturePtr buttonFace(Vec2 size, Color base, float radius = -1);
// A panel picture: rounded, soft shadow, optional border.
engine::PicturePtr panelFace(Vec2 size, Color fill, float radius = 28, Color border = Color(0, 0, 0, 0),
                             float borderWidth = 0);

// Full-screen vertical gradient with a soft pattern.
engine::Image* background(engine::Node* parent, Color top = kBgTop, Color bottom = kBgBottom);
// A label; size (0,0) fits the text.
engine::Text* label(engine::Node* parent, const std::string& name, const std::string& text, int fontSize,
                    Vec2 pos, Color color = kText, bool bold = true, Vec2 size = {0, 0});
// A left-aligned label that shrinks to fit its box (list rows).
engine::Text* leftLabel(engine::Node* parent, const std::string& name, const std::string& text, int fontSize,
                        Vec2 pos, Vec2 size, Color color, bool bold);
// A glossy button with a bold outlined label.
engine::Button* button(engine::Node* parent, const std::string& name, const std::string& text, Vec2 pos,
                       Vec2 size, Color base = kGreen, int fontSize = 0);
// A round icon button (close, settings, ...), with a symbol drawn in code.
enum class Glyph { Close, Back, Settings, Plus, Chat, Menu, Info, Share, Play, Sound, Music, Check };
engine::Button* iconButton(engine::Node* parent, const std::string& name, Glyph g, Vec2 pos, float diameter,
                           Color base = kOrange);
engine::PicturePtr glyph(Glyph g, float size, Color c = Color(255, 255, 255));
// A dim layer over the whole screen that swallows taps (popup backdrops).
engine::Image* dimmer(engine::Node* parent, uint8_t alpha = 170);
// A popup frame: a panel of `size` centred on `parent` with a header band
// carrying `title`. Returns the panel; its child "Title" is the title text.
engine::Image* popupPanel(engine::Node* parent, const std::string& title, Vec2 size);
// The same panel at another size, its header band and title kept at the top.
void resizePopupPanel(engine::Image* panel, Vec2 size);

}  // namespace Theme
