// Writes contact sheets of every picture the game draws, as PNG files, into
// the folder given as the first argument:  art_sheet /tmp/sheets
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "art/Art.h"
#include "engine/Painter.h"
#include "table/BoardArt.h"

namespace {

using engine::Color;
using engine::Picture;
using engine::PicturePtr;

// Wraps the picture's own pixels without copying them, at four bytes a pixel, so the surface must
// not outlive the picture. SDL takes a non-const pointer, hence the cast; freeing the surface
// leaves the pixels alone. Returns false if either the surface or the file cannot be made.
bool savePng(const Picture& pic, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pic.pixels.data()), pic.width, pic.height,
                                                        32, pic.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return rc == 0;
}

// Lays the pictures out in rows of `columns` cells on a soft backdrop.
Picture sheet(const std::vector<PicturePtr>& pics, int columns, int cell, Color bg) {
    const int gap = 12;
    int maxW = 0, maxH = 0;
    for (auto& p : pics)
        if (p) maxW = std::max(maxW, p->width), maxH = std::max(maxH, p->height);
    // The requested cell size is a minimum. A 300 pixel picture on a sheet asked for 160 widens
    // all cells to 300, because pictures are drawn at their own size and never shrunk.
    const int cw = std::max(cell, maxW), ch = std::max(cell, maxH);
    // Rounds up, so 8 pictures in 7 columns give (8 + 6) / 7 = 2 rows. The column count must be
    // above zero. An empty list gives 0 rows, which the next line raises to 1 so the sheet still
    // has some height.
    const int rows = (int(pics.size()) + columns - 1) / columns;
    Picture out(gap + columns * (cw + gap), gap + std::max(rows, 1) * (ch + gap));
    engine::Painter p(out);
    p.fillRect({0, 0, float(out.width), float(out.height)}, engine::Paint::linear({0, 0}, bg, {0, float(out.height)}, bg.scaled(0.8f)));
    for (size_t i = 0; i < pics.size(); ++i) {
        // A missing picture leaves its cell empty, so those after it keep their places.
        if (!pics[i]) continue;
        // With 7 columns, picture 8 lands in column 1 of row 1, both counted from 0.
        const float x = gap + float(i % columns) * (cw + gap), y = gap + float(i / columns) * (ch + gap);
        p.fillRoundRect({x, y, float(cw), float(ch)}, 10, engine::Paint(Color(255, 255, 255, 28)));
        const auto& pic = *pics[i];
        // Half of the spare room goes on each side, which centres smaller pictures in the cell.
        p.blit(pic, {x + (cw - pic.width) / 2.f, y + (ch - pic.height) / 2.f, float(pic.width), float(pic.height)});
    }
    return out;
}

}  // namespace

// Exits with 2 when the folder is not given, 1 when at least one sheet could not be written, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    int failures = 0;
    // A failed file is reported and counted, and the run goes on, so one bad sheet does not cost
    // the others.
    auto write = [&](const std::string& name, const Picture& pic) {
        const std::string path = dir + "/" + name;
        if (savePng(pic, path)) std::printf("wrote %s (%dx%d)\n", path.c_str(), pic.width, pic.height);
        else {
            std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), SDL_GetError());
            ++failures;
        }
    };
    using Clock = std::chrono::steady_clock;
    // Times only the making of the pictures; laying out the sheet and writing the PNG come after.
    // An empty result is kept out of the division.
    auto timed = [](const char* what, auto&& fn) {
        auto t0 = Clock::now();
        auto r = fn();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::printf("  %-10s %4zu pictures  %8.1f ms  (%.2f ms each)\n", what, r.size(), ms, r.empty() ? 0 : ms / r.size());
        return r;
    };
    const Color dark(38, 44, 78), warm(70, 40, 90);

    auto dice = timed("dice", [] {
        std::vector<PicturePtr> v;
        // Six faces and an icon make seven pictures per design, which matches the seven columns
        // below and puts each design on its own row.
        for (int d = 0; d < Art::kDiceDesigns; ++d) {
            for (int f = 1; f <= 6; ++f) v.push_back(Art::DiceFace(d, f));
            v.push_back(Art::DiceIcon(d));
        }
        return v;
    });
    write("dice.png", sheet(dice, 7, 160, dark));
    auto rolls = timed("rolls", [] {
        std::vector<PicturePtr> v;
        for (int d = 0; d < Art::kDiceDesigns; ++d)
            for (int f = 0; f < Art::kDiceRollFrames; ++f) v.push_back(Art::DiceRollFrame(d, f));
        return v;
    });
    // One column per frame, so a row reads as one design's roll from start to end.
    write("dice_roll.png", sheet(rolls, Art::kDiceRollFrames, 160, dark));
    auto pawns = timed("pawns", [] {
        std::vector<PicturePtr> v;
        // Four colours and an icon fill the five columns, again one design to a row.
        for (int d = 0; d < Art::kPawnDesigns; ++d) {
            for (int c = 0; c < 4; ++c) v.push_back(Art::Pawn(d, c));
            v.push_back(Art::PawnIcon(d));
        }
        return v;
    });
    write("pawns.png", sheet(pawns, 5, 128, Color(90, 120, 170)));
    auto avatars = timed("avatars", [] {
        std::vector<PicturePtr> v;
        for (int i = 0; i < Art::kAvatars; ++i) v.push_back(Art::Avatar(i));
        return v;
    });
    write("avatars.png", sheet(avatars, 8, 256, warm));
    auto bots = timed("bots", [] {
        std::vector<PicturePtr> v;
        for (int i = 0; i < Art::kBotAvatars; ++i) v.push_back(Art::BotAvatar(i));
        return v;
    });
    write("bots.png", sheet(bots, 8, 256, warm));
    auto frames = timed("frames", [] {
        std::vector<PicturePtr> v;
        for (int i = 0; i < Art::kFrames; ++i) v.push_back(Art::Frame(i));
        return v;
    });
    write("frames.png", sheet(frames, 5, 300, dark));
    {  // frames with avatars showing through, as the profile shows them
        std::vector<PicturePtr> v;
        for (int i = 0; i < Art::kFrames; ++i) {
            auto pic = std::make_shared<Picture>(300, 300);
            engine::Painter p(*pic);
            // The avatar goes down first so that the frame covers its edge. An inset of 34 on both
            // sides leaves 300 - 68 = 232.
            p.blit(*Art::Avatar(i), {34, 34, 232, 232});
            p.blit(*Art::Frame(i), {0, 0, 300, 300});
            v.push_back(pic);
        }
        write("frames_avatars.png", sheet(v, 5, 300, dark));
    }
    auto chests = timed("chests", [] {
        std::vector<PicturePtr> v;
        for (int k = 0; k < Art::kChestKinds; ++k) {
            // The icon leads the row, hence the extra column in the sheet's width.
            v.push_back(Art::ChestIcon(k));
            for (int f = 0; f < Art::kChestFrames; ++f) v.push_back(Art::ChestFrame(k, f));
        }
        return v;
    });
    write("chests.png", sheet(chests, Art::kChestFrames + 1, 256, warm));
    auto emblems = timed("emblems", [] {
        std::vector<PicturePtr> v;
        for (int t = 0; t < Art::kTiers; ++t) v.push_back(Art::TierEmblem(t));
        return v;
    });
    write("emblems.png", sheet(emblems, 5, 256, dark));
    auto emojis = timed("emojis", [] {
        std::vector<PicturePtr> v;
        for (int e = 0; e < Art::kEmojis; ++e) v.push_back(Art::Emoji(e));
        v.push_back(Art::CoinIcon());
        v.push_back(Art::GemIcon());
        return v;
    });
    write("emojis.png", sheet(emojis, 7, 128, Color(60, 130, 200)));
    auto flags = timed("flags", [] {
        std::vector<PicturePtr> v;
        for (auto& n : Art::FlagNames()) v.push_back(Art::Flag(n));
        return v;
    });
    write("flags.png", sheet(flags, 8, 120, dark));
    auto board = timed("board", [] { return std::vector<PicturePtr>{BoardArt::Board(720)}; });
    write("board.png", *board[0]);
    {  // the board with every ring square numbered by dots, pawns in yards and columns
        // Drawn on a copy of the board picture, as the marks are meant for checking the geometry
        // only.
        Picture b = *board[0];
        engine::Painter p(b);
        // The board is 15 cells wide, so a cell is 48 pixels. The 720 has to match the size the
        // board was made with above.
        const float cell = 720 / 15.f;
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) {
                auto s = BoardArt::YardSpot(c, k);
                // The pawn is 36 wide and centred on the spot, with 40 of its 48 pixels above it,
                // so it stands on the spot instead of being centred over it. Each seat gets a
                // different design.
                p.blit(*Art::Pawn(c + 1, c), {s.x * cell - 18, s.y * cell - 40, 36, 48});
            }
            for (int s = 0; s < 5; ++s) {
                auto [col, row] = BoardArt::HomeColumnCell(c, s);
                // The radius grows from 5 to 9 along the column, so the order of its cells can be
                // seen.
                p.fillCircle({(col + 0.5f) * cell, (row + 0.5f) * cell}, 5 + s, engine::Paint(Color(0, 0, 0, 120)));
            }
            auto g = BoardArt::HomeSpot(c);
            p.blit(*Art::Pawn(0, c), {g.x * cell - 15, g.y * cell - 34, 30, 40});
        }
        for (int i = 0; i < 52; ++i) {
            auto [col, row] = BoardArt::RingCell(i);
            // Dividing by 51 makes t run from exactly 0 to exactly 1 over the 52 squares. The dots
            // grow from radius 4 to 12, which shows where the ring starts and which way it runs.
            const float t = i / 51.f;
            p.fillCircle({(col + 0.5f) * cell, (row + 0.5f) * cell}, 4 + 8 * t, engine::Paint(Color(0, 0, 0, 90)));
        }
        auto marker = BoardArt::SquareMarker(int(cell));
        auto [mc, mr] = BoardArt::RingCell(5);
        // The marker is made at the cell's size and tinted with the seat's colour as it is drawn.
        p.blit(*marker, {mc * cell, mr * cell, cell, cell}, Art::SeatColor(0));
        auto glowPic = BoardArt::PawnGlow(64);
        auto [gc, gr] = BoardArt::RingCell(30);
        // The glow is 64 wide on a 48 pixel cell, so it reaches 8 pixels past each side. It is
        // drawn before the pawn, which would otherwise be covered by it.
        p.blit(*glowPic, {(gc + 0.5f) * cell - 32, (gr + 0.5f) * cell - 32, 64, 64}, Art::SeatColor(2));
        p.blit(*Art::Pawn(5, 2), {(gc + 0.5f) * cell - 18, (gr + 0.5f) * cell - 40, 36, 48});
        write("board_check.png", b);
        write("markers.png", sheet({BoardArt::SquareMarker(96), BoardArt::PawnGlow(128)}, 2, 128, dark));
    }
    return failures ? 1 : 0;
}
