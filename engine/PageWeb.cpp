/*
 * Passes the engine's calls on to the page's functions across a plain C boundary. Texts go over as
 * zero-terminated pointers without a length, flags as 0 or 1, and answers come back as bool,
 * double or std::string. No state is kept here between calls.
 */
#include "engine/PageWeb.h"

#include <cstdlib>

extern "C" {
// C linkage keeps these names unmangled, so the page's side can supply them by name. The two
// functions returning char* hand over a heap block that the wrappers below release with std::free,
// so it has to come from malloc.
char* ludo_store_load(const char* dir);
int ludo_store_persistent(const char* dir);
void ludo_store_write(const char* dir, int clearAll, const char* ops);
char* ludo_store_keep(const char* dir, const char* name, const char* pairs);
int ludo_online();
void ludo_vibrate(int ms);
void ludo_open_url(const char* url);
int ludo_share(const char* text);
void ludo_keep_awake(int on);
void ludo_show_keyboard(int on);
void ludo_fetch_start(int id, const char* url, int maxBytes, int timeoutMs);
void ludo_fetch_cancel(int id);
void ludo_show_rects(const void* pixels, int w, int h, int pitch, const int* rects, int count);
double ludo_now();
}

namespace engine::web {

std::string storeLoad(const std::string& dir) {
    char* p = ludo_store_load(dir.c_str());
    // A null answer becomes an empty text. The copy is made before the block is freed, and
    // std::free accepts null.
    std::string out = p ? p : "";
    std::free(p);
    return out;
}
bool storePersistent(const std::string& dir) { return ludo_store_persistent(dir.c_str()) != 0; }
void storeWrite(const std::string& dir, bool clearAll, const std::string& opsJson) {
    ludo_store_write(dir.c_str(), clearAll ? 1 : 0, opsJson.c_str());
}
std::string storeKeep(const std::string& dir, const std::string& name, const std::string& pairsJson) {
    char* p = ludo_store_keep(dir.c_str(), name.c_str(), pairsJson.c_str());
    std::string out = p ? p : "";
    std::free(p);
    return out;
}
bool online() { return ludo_online() != 0; }
void vibrate(int ms) { ludo_vibrate(ms); }
void openUrl(const std::string& url) { ludo_open_url(url.c_str()); }
bool share(const std::string& text) { return ludo_share(text.c_str()) != 0; }
void keepAwake(bool on) { ludo_keep_awake(on ? 1 : 0); }
void showKeyboard(bool on) { ludo_show_keyboard(on ? 1 : 0); }
void showRects(const void* pixels, int w, int h, int pitch, const int* rects, int count) {
    ludo_show_rects(pixels, w, h, pitch, rects, count);
}
void fetchStart(int id, const std::string& url, int maxBytes, int timeoutMs) {
    ludo_fetch_start(id, url.c_str(), maxBytes, timeoutMs);
}
void fetchCancel(int id) { ludo_fetch_cancel(id); }
double now() { return ludo_now(); }

}  // namespace engine::web
