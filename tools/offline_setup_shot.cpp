// Saves the offline setup popup with each computer difficulty chosen, then
// with "Local Player" as the opponent:
//   offline_setup_shot OUT_DIR

#include <string>

#include "app/AppHarness.h"
#include "framework/Events.h"

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : ".";
    AppHarness h;
    if (!h.untilScene("MenuScene")) return 1;
    h.run(1);
    Events::RequesOfflineMode.Call();
    h.run(1);
    const std::string panel = "CanvasManager/OfflineConfigrationController/Panel/";
    for (const char* d : {"Easy", "Normal", "Hard"}) {
        if (!h.tap(panel + "Difficulty/" + d)) return 2;
        h.run(0.5f);
        h.screenshot(out + "/offline_setup_" + d + ".png");
    }
    if (!h.tap(panel + "OpponentType/LocalPlayer")) return 3;
    h.run(0.5f);
    h.screenshot(out + "/offline_setup_friends.png");
    return 0;
}
