#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Picture.h"

// Every picture of the catalogues, drawn in code on first use and cached.
// Ids follow the configuration's catalogue order.
namespace Art {

constexpr int kDiceDesigns = 21;
constexpr int kDiceRollFrames = 6;
constexpr int kPawnDesigns = 6;
constexpr int kAvatars = 16;
constexpr int kBotAvatars = 16;
constexpr int kFrames = 10;
constexpr int kChestKinds = 6;
constexpr int kChestFrames = 6;   // lid opening frames; frame 0 closed, last fully open
constexpr int kTiers = 10;
constexpr int kEmojis = 12;
constexpr int kDiceClasses = 8;  // Classic, Palladium, Silver, Gold, Ruthenium, Iridium, Platinum, Rhodium
constexpr int kSeatColors = 4;

// Catalogue names, shared with the configuration. Out-of-range ids give ""
// (names) and 0 (class).
const char* DiceName(int design);
int DiceClass(int design);           // rarity class 0..kDiceClasses-1
const char* DiceClassName(int cls);  // "Classic" .. "Rhodium"
const char* PawnName(int design);
// The colour that stands for a rarity class (card backs, icon plates).
engine::Color ClassColor(int cls);
// The seat colours as the board and pawns paint them (0 yellow, 1 blue, 2 red, 3 green).
engine::Color SeatColor(int color);

// Every picture below is drawn on first use and cached: asking again returns
// the same picture. An out-of-range id gives the first design's picture, and
// an out-of-range face, frame or colour the first one of the design.

// Dice design `design` (0..kDiceDesigns-1): face `value` 1..6, 160x160.
engine::PicturePtr DiceFace(int design, int value);
// Frame `frame` of the design's rolling animation (a tumbling die), 160x160.
engine::PicturePtr DiceRollFrame(int design, int frame);
// Card/list icon of a dice design (a face 5 at an angle on its rarity colour), 160x160.
engine::PicturePtr DiceIcon(int design);
// Pawn design for a seat colour (0 yellow, 1 blue, 2 red, 3 green), 96x128.
engine::PicturePtr Pawn(int design, int color);
// The design on a round plate, for cards and lists, 128x128.
engine::PicturePtr PawnIcon(int design);
// Player avatars and computer-player avatars, 256x256 round-cornered portraits.
engine::PicturePtr Avatar(int index);
engine::PicturePtr BotAvatar(int index);
// Avatar frames, 300x300 with a transparent centre that an avatar shows through:
// an avatar drawn centred at 232x232 beneath a frame shows inside its opening
// (radius 112) and its rounded corners stay under the ring.
engine::PicturePtr Frame(int index);
// Chest kind pictures: closed icon and lid frames, 256x256.
engine::PicturePtr ChestIcon(int kind);
engine::PicturePtr ChestFrame(int kind, int frame);
// Emblem of a table tier (0..kTiers-1), 256x256: a shield in the tier's colour
// with stars above it; later tiers add wings and a crown.
engine::PicturePtr TierEmblem(int tier);
// Emoji pictures, 128x128.
engine::PicturePtr Emoji(int index);
// The "Flags" picture set: "flag_DEFAULT" and country flags "flag_XX", 120x80.
const std::vector<std::string>& FlagNames();
engine::PicturePtr Flag(const std::string& name);  // none when unknown
// Coin and gem icons for the currency bar and flying rewards, 128x128.
engine::PicturePtr CoinIcon();
engine::PicturePtr GemIcon();

}  // namespace Art
