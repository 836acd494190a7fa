#pragma once
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Facts and services of the device the game runs on.
class Device {
public:
    // True while a non-loopback network interface is up (what a phone
    // reports as reachability). Refreshed at most once a second.
    bool reachable();
    void forceOffline(bool off) { forcedOffline_ = off; }
    bool forcedOffline() const { return forcedOffline_; }
    // Tests pin reachability; nullopt returns to the real answer.
    void setReachableOverride(std::optional<bool> v) { override_ = v; }

    // Keeps the screen from dimming and locking while the game runs.
    void keepScreenOn(bool on);
    bool screenKeptOn() const { return keepOn_; }

    void vibrate();
    int vibrations() const { return vibrations_; }
    void openUrl(const std::string& url);
    const std::string& lastOpenedUrl() const { return lastUrl_; }
    // The share sheet: copies the text to the clipboard and answers "Shared".
    std::string share(const std::string& text, const std::string& target = {});
    const std::string& lastShared() const { return lastShared_; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void clearQuit() { quitRequested_ = false; }

    int screenWidth = 720, screenHeight = 1280;
    float dpi = 320;
    std::string dataDir;  // where the store and the service files live

    // Engine internals.
    void setRealTime(double t) { now_ = t; }

private:
    bool forcedOffline_ = false;
    std::optional<bool> override_;
    bool cached_ = false;
    double lastCheck_ = -10, now_ = 0;
    int vibrations_ = 0;
    bool keepOn_ = false;
    std::string lastUrl_, lastShared_;
    bool quitRequested_ = false;
};

}  // namespace engine
