// The profile's dice page: what it says of a stored record beside fair dice,
// and that its labels keep clear of each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/AppHarness.h"
#include "framework/Events.h"
#include "social/DiceRecordPanel.h"
#include "social/PlayerProfileController.h"
#include "table/DiceRecord.h"
#include "table/GameManager.h"
#include "tests/ui/LayoutCheck.h"

// Boots the menu scene, opens the dice tab of the profile once with no rolls stored and once with
// a full record, and reads the labels and bars each time. The record is stored while the page is
// closed, because the new figures are expected when it opens again.
TEST(DiceRecordPanel, ShowsTheStoredRollsBesideFairDice) {
    GameManager::Instance()->resetAllDataOnLogout();
    {
        AppHarness h;
        ASSERT_TRUE(h.untilScene("MenuScene"));
        h.frames(2);
        auto open = [&] {
            Events::RequestPlayerProfile.Call();
            h.run(0.6f);
            ASSERT_TRUE(h.tap("CanvasManager/PlayerProfileController/Panel/TabDICE"));
            h.run(0.2f);
        };
        open();
        auto* page = PlayerProfileController::instance->diceRecord;
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->activeInHierarchy());
        EXPECT_EQ(page->rollsText->text, "No rolls yet: play a game");
        EXPECT_EQ(page->shares[0]->text, "-");
        PlayerProfileController::instance->OnClose();
        h.run(0.6f);

        // 1,200 rolls: 120 ones, 210 of each face from two to five, 240 sixes.
        DiceRecord r;
        r.faces = {120, 210, 210, 210, 210, 240};
        r.sinceSix = 7;
        r.longestWithoutSix = 41;
        r.Store(h.engine().prefs());
        open();
        EXPECT_EQ(page->rollsText->text, "1,200 rolls in all");
        EXPECT_EQ(page->counts[0]->text, "120");
        EXPECT_EQ(page->shares[0]->text, "10.0%");
        EXPECT_EQ(page->shares[5]->text, "20.0%");
        EXPECT_EQ(page->sixesText->text, "20.0%  (fair 16.7%)");
        // The page shows the expected streak as a whole number, so the test rounds it before
        // comparing.
        const std::string fair = std::to_string(std::llround(ExpectedLongestWithoutSix(1200)));
        EXPECT_EQ(page->longestText->text, "41  (fair about " + fair + ")");
        EXPECT_EQ(page->sinceSixText->text, "7");
        // A bar is full at a 30% share: 240 of 1,200 is 0.2, so the sixes fill two thirds, while
        // 210 of 1,200 is 0.175 and fills about 0.58.
        EXPECT_FLOAT_EQ(page->bars[5]->fillAmount, 0.2f / 0.3f);
        EXPECT_GT(page->bars[5]->fillAmount, page->bars[1]->fillAmount);

        // Nothing on the page stands on anything else.
        std::vector<std::pair<std::string, engine::Rect>> parts;
        for (engine::Text* t : layout::shownLabels(page)) parts.emplace_back(t->path() + " \"" + t->text + "\"", layout::ink(t));
        // j starts at i + 1, so each pair is tested once and no label is compared with itself.
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(layout::overlap(parts[i].second, parts[j].second)) << parts[i].first << " and " << parts[j].first;
    }
    // GameManager outlives the test, so its data is wiped again, after the inner block has
    // destroyed the harness that used it.
    GameManager::Instance()->resetAllDataOnLogout();
}
