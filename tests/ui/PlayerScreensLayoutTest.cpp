// No label of the chat, shop, settings and account screens stands on
// another, and every label outside a scrolling list stays on its panel.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/AppHarness.h"
#include "engine/ScrollRect.h"
#include "framework/Events.h"
#include "table/GameManager.h"
#include "tests/ui/LayoutCheck.h"

using namespace engine;

namespace {

// Checks one screen. A null panel turns off the panel check and leaves only the overlap check. A
// failed ASSERT returns from this helper alone, so the calling test goes on to its next screen.
void expectTidy(Node* screen, Node* panel, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_NE(screen, nullptr);
    std::vector<std::pair<std::string, Rect>> parts;
    for (Text* t : layout::shownLabels(screen)) {
        const Rect r = layout::ink(t);
        // Cutting the screen's own path off the front keeps the name in a failure message short.
        parts.emplace_back(t->path().substr(screen->path().size()) + " \"" + t->text + "\"", r);
        // The title rides on the header band, which stands out above the panel.
        const bool title = t->parent() == panel && t->name == "Title";
        // A label in a scrolling list may lie beyond the panel, so it skips this check, but it is
        // already in `parts` and still takes part in the overlap check.
        if (panel && !title && !t->findParentOfType<ScrollRect>())
            { EXPECT_TRUE(layout::inside(r, layout::box(panel))) << parts.back().first << " " << layout::describe(r); }
    }
    // With no labels the loops below would compare nothing and pass, so an empty screen has to
    // fail here.
    ASSERT_FALSE(parts.empty());
    // Starting j at i + 1 compares each pair once and no label with itself: three labels give the
    // pairs 0-1, 0-2 and 1-2.
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(layout::overlap(parts[i].second, parts[j].second))
                << parts[i].first << " " << layout::describe(parts[i].second) << " overlaps " << parts[j].first << " "
                << layout::describe(parts[j].second);
}

}  // namespace

TEST(PlayerScreensLayout, LabelsKeepClearOfEachOther) {
    GameManager::Instance()->resetAllDataOnLogout();
    {
        AppHarness h;
        ASSERT_TRUE(h.untilScene("MenuScene"));
        h.frames(2);
        GameManager* gm = GameManager::Instance();
        // Waits 0.6 s before measuring, so that a screen or tab just opened has time to settle.
        auto check = [&](const std::string& screen, const std::string& what) {
            h.run(0.6f);
            expectTidy(h.find("CanvasManager/" + screen), h.find("CanvasManager/" + screen + "/Panel"), what);
        };
        // The type is set before the settings are requested, because the account buttons shown
        // depend on it. Closing at the end lets the next type open the screen afresh.
        for (const char* type : {"NONE", "GUEST", "FACEBOOK", "APPLE", "EMAIL_ACCOUNT"}) {
            gm->PlayerData->LoginType(type);
            Events::RequestSettings.Call();
            check("SettingsScreen", std::string("settings, ") + type);
            h.tap("CanvasManager/SettingsScreen/Panel/CloseButton");
            h.run(0.6f);
        }
        gm->PlayerData->Chats(";'5'");
        Events::RequestChatShop.Call();
        check("ChatShop", "chat packs");
        h.tap("CanvasManager/ChatShop/Panel/EmojisTab");
        check("ChatShop", "emoji packs");
        h.tap("CanvasManager/ChatShop/Panel/CloseButton");
        Events::RequestIdLogin.Call();
        check("CustomLogin", "sign in");
        h.tap("CanvasManager/CustomLogin/Panel/SignIn/CreateAccount");
        check("CustomLogin", "sign up");
        // Back to the sign-in page first: the forgot-password button sits under SignIn.
        h.tap("CanvasManager/CustomLogin/Panel/SignUp/BackToLogin");
        h.tap("CanvasManager/CustomLogin/Panel/SignIn/ForgotPassword");
        check("CustomLogin", "forgot password");
        h.tap("CanvasManager/CustomLogin/Panel/CloseButton");
        h.run(0.6f);
        Events::RequestLoginOptions.Call();
        h.run(0.6f);
        expectTidy(h.find("CanvasManager/LoginOptions"), nullptr, "login options");
    }
    GameManager::Instance()->resetAllDataOnLogout();
}
