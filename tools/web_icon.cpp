// Draws the game's icon for the home screen of a phone (the web build's
// manifest) with the game's own art: the board, a die resting on it.
//   web_icon OUT.png SIZE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "art/Art.h"
#include "engine/Painter.h"
#include "table/BoardArt.h"

using namespace engine;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_icon OUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 2048) {
        std::fprintf(stderr, "web_icon: SIZE must be 16..2048\n");
        return 2;
    }
    const float s = float(size);
    Picture icon(size, size, "icon");
    Painter p(icon);
    p.clear(Color(20, 24, 40));
    // The board fills the safe circle a round mask keeps (80% of the side).
    const float board = s * 0.78f;
    p.blit(*BoardArt::Board(int(board)), {(s - board) / 2, (s - board) / 2, board, board});
    const float die = s * 0.3f;
    p.blit(*Art::DiceFace(0, 6), {(s - die) / 2, (s - die) / 2, die, die});
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), size, size, 32, size * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
    const bool ok = out && IMG_SavePNG(out, argv[1]) == 0;
    if (out) SDL_FreeSurface(out);
    if (!ok) {
        std::fprintf(stderr, "web_icon: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
