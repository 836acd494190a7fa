// The device in the browser: connectivity is the browser's online state,
// vibration, the share sheet, links and the screen's wake lock its own calls.
#include "engine/Device.h"

#include <SDL.h>

#include "engine/Log.h"
#include "engine/PageWeb.h"
#include "engine/RenderSupport.h"

namespace engine {

bool Device::reachable() {
    if (forcedOffline_) return false;
    if (override_) return *override_;
    if (now_ - lastCheck_ >= 1.0 || now_ < lastCheck_) {
        cached_ = web::online();
        lastCheck_ = now_;
    }
    return cached_;
}

void Device::vibrate() {
    ++vibrations_;
    web::vibrate(40);
}

void Device::keepScreenOn(bool on) {
    keepOn_ = on;
    web::keepAwake(on);
}

void Device::openUrl(const std::string& url) {
    lastUrl_ = url;
    Log::info("Opening " + url);
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) web::openUrl(url);
}

std::string Device::share(const std::string& text, const std::string& target) {
    lastShared_ = text;
    const bool sheet = web::share(text);
    Log::info(std::string(sheet ? "Shared" : "Copied") + (target.empty() ? std::string() : " to " + target) + ": " +
              text);
    return "Shared";
}

namespace rendering {
void showWindowRects(SDL_Window*, SDL_Surface* surface, const SDL_Rect* rects, int count) {
    if (!surface || surface->format->BytesPerPixel != 4) return;
    web::showRects(surface->pixels, surface->w, surface->h, surface->pitch, &rects[0].x, count);
}
}  // namespace rendering

}  // namespace engine
