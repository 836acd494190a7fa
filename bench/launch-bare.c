/* The floor under the game's launch: a bare program on the same libraries
 * (SDL2, SDL_ttf, SQLite) that opens a window, a store and a font, draws
 * one frame with a line of text (drawn in software, as the game draws),
 * says "drawn" and quits.
 *   launch-bare FONT DB */
#include <SDL.h>
#include <SDL_ttf.h>
#include <sqlite3.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
    sqlite3* db = NULL;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK) return 1;
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS kv (k TEXT PRIMARY KEY, v TEXT)", NULL, NULL, NULL);
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280, 0);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : NULL;
    TTF_Font* font = TTF_OpenFont(argv[1], 40);
    if (!r || !font) return 1;
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, "VS COMPUTER", white);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_Rect at = {100, 600, s->w, s->h};
    SDL_SetRenderDrawColor(r, 20, 24, 40, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, NULL, &at);
    SDL_RenderPresent(r);
    printf("drawn\n");
    fflush(stdout);
    SDL_DestroyTexture(t);
    SDL_FreeSurface(s);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    sqlite3_close(db);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
