/*
 * Answers the game's device requests on a desktop through SDL and the system's interface list.
 * Requests are recorded in the object first, so the getters answer even when SDL video is not
 * running and the outside effect is skipped.
 */
#include "engine/Device.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/Log.h"
#include "engine/RenderSupport.h"

namespace engine {

namespace {
bool anyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so this comes before the family is
        // read.
        if (!i->ifa_addr) continue;
        int fam = i->ifa_addr->sa_family;
        if (fam != AF_INET && fam != AF_INET6) continue;
        unsigned f = i->ifa_flags;
        if ((f & IFF_UP) && (f & IFF_RUNNING) && !(f & IFF_LOOPBACK)) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up;
}
}  // namespace

bool Device::reachable() {
    // Forced offline wins even over an override of true.
    if (forcedOffline_) return false;
    if (override_) return *override_;
    // lastCheck_ starts at -10, so a first call at time 0 sees a gap of 10 and queries at once. A
    // clock set back also queries, or the old answer would stay until time caught up.
    if (now_ - lastCheck_ >= 1.0 || now_ < lastCheck_) {
        cached_ = anyInterfaceUp();
        lastCheck_ = now_;
    }
    return cached_;
}

void Device::vibrate() { ++vibrations_; }

void Device::keepScreenOn(bool on) {
    keepOn_ = on;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void Device::openUrl(const std::string& url) {
    lastUrl_ = url;
    Log::info("Opening " + url);
    // Only web addresses are handed to the desktop; nothing else is run.
    if ((url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_OpenURL(url.c_str());
}

std::string Device::share(const std::string& text, const std::string& target) {
    lastShared_ = text;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
    Log::info("Shared" + (target.empty() ? std::string() : " to " + target) + ": " + text);
    return "Shared";
}

namespace rendering {
void showWindowRects(SDL_Window* window, SDL_Surface*, const SDL_Rect* rects, int count) {
    SDL_UpdateWindowSurfaceRects(window, rects, count);
}
}  // namespace rendering

}  // namespace engine
