#pragma once
#include <string>

// The page around the browser build: the few browser services the engine's
// web files use, written in JavaScript (web/ludo.js). Only files of the web
// build include this.
namespace engine::web {

// The store: every record of the store for `dir` as one JSON object of
// texts; whether those records reach the browser's disk; and one commit
// (optionally clearing every record first) of [key, value] or [key]
// (deleted) pairs, handed over at once as one transaction.
std::string storeLoad(const std::string& dir);
bool storePersistent(const std::string& dir);
void storeWrite(const std::string& dir, bool clearAll, const std::string& opsJson);
// A copy of the store for `dir` holding `pairsJson` ([key, value] pairs),
// kept in the page's storage under `name` (or `name-2`, `-3`... when that is
// taken) in one transaction of its own. Returns the name it is kept under,
// "" when it could not be handed over. The store's later commits wait for
// that transaction; should it fail, they are not written (the page logs it).
// A kept copy opens as a store of its own under its name.
std::string storeKeep(const std::string& dir, const std::string& name, const std::string& pairsJson);

bool online();
void vibrate(int ms);
void openUrl(const std::string& url);
// The share sheet where the browser has one; false when it has none (the
// text then went to the clipboard).
bool share(const std::string& text);
void keepAwake(bool on);
// The phone's keyboard comes up while a text field has focus.
void showKeyboard(bool on);

// Picture downloads: the browser's fetch of `url`, the body handed back to
// pictureFetched() (engine/PictureDownloadWeb.cpp) with `id`.
void fetchStart(int id, const std::string& url, int maxBytes, int timeoutMs);
void fetchCancel(int id);

// Puts `count` rects (x, y, w, h, one after another) of a window's pixels
// (RGBA, `pitch` bytes a row) on the page's canvas, as opaque pixels.
void showRects(const void* pixels, int w, int h, int pitch, const int* rects, int count);

// Seconds since the page started, from the browser's clock.
double now();

}  // namespace engine::web
