#pragma once
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "services/ServiceScreen.h"

// The game services' achievements screen: a full-screen popup over every
// scene listing each achievement with its title, description, progress bar
// and percentage; unlocked ones carry a gold medal and an "UNLOCKED" badge.
// It goes away with its close buttons or the back key.
class AchievementsScreen : public ServiceScreen {
public:
    // The open screen, if any.
    static inline AchievementsScreen* current = nullptr;
    // Opens the screen on top of everything; an open one is refreshed and
    // brought to the front instead.
    static AchievementsScreen* Open();

    AchievementsScreen();
    ~AchievementsScreen() override;

    struct Row {
        std::string id;
        engine::Image* node = nullptr;
        engine::Image* medal = nullptr;
        engine::Image* bar = nullptr;     // filled to the progress
        engine::Text* percent = nullptr;
        engine::Node* unlockedBadge = nullptr;
    };

    engine::Text* summary = nullptr;
    engine::Button* okButton = nullptr;     // the wide one at the bottom
    std::vector<Row> rows;

    // Reads the stored progress into the rows.
    void Refresh() override;

    // "45%": whole percents rounded down (so 100% means unlocked), one
    // decimal under 1 ("0.2%").
    static std::string PercentText(double progress);

    void onDestroy() override;
};
