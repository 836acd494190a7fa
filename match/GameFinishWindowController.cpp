#include "match/GameFinishWindowController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "ui/Theme.h"

// Placeholder until the results window is built: the final order and a way home.
void GameFinishWindowController::ShowWindow(std::vector<PlayerController*> order, int firstPrize, int secondPrize) {
    engine::Log::info("Results: " + std::to_string(order.size()) + " seats, prizes " + std::to_string(firstPrize) +
                      " / " + std::to_string(secondPrize));
    if (!target) {
        size = {720, 1280};
        Theme::dimmer(this);
        target = Theme::popupPanel(this, "RESULTS", {600, 640});
        auto* home = Theme::button(target, "HomeButton", "CONTINUE", {0, 220}, {320, 100}, Theme::kGreen);
        home->addListener([] {
            auto& prefs = engine::Engine::get().prefs();
            prefs.SetInt("GamesPlayed", prefs.GetInt("GamesPlayed", 1) + 1);
            GameManager::Instance()->RoomOwner = false;
            GameManager::Instance()->resetAllData();
            GameGUIController::GoHome();
        });
    }
    for (size_t i = 0; i < 4; ++i) {
        std::string name = "Place" + std::to_string(i + 1);
        auto* row = target->findAs<engine::Text>(name);
        if (!row) row = Theme::label(target, name, "", 34, {0, -170 + 80.f * i}, Theme::kTextDark, true, {520, 60});
        row->text = i < order.size() && order[i] ? std::to_string(i + 1) + ".  " + order[i]->mName : "";
    }
    AnimateShow();
}
