// Every screen with the longest name a profile allows and the largest
// amounts: no label runs out of its own box, off the screen, or out of
// the panel it is printed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "economy/PlayerData.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "framework/Events.h"
#include "match/GameFinishWindowController.h"
#include "services/BannerController.h"
#include "ui/ToastMessage.h"
#include "table/PlayerController.h"
#include "table/GameManager.h"
#include "tests/ui/LayoutCheck.h"

namespace {

// Ten digits, 2,147,483,647, is the longest a non-negative int can print, so a label that holds
// this value holds smaller amounts too.
constexpr int kMost = std::numeric_limits<int>::max();

// The drawn panels a label sits on: pictures among its ancestors and their
// children (a title on a ribbon beside its panel) that hold its centre.
std::vector<const engine::Image*> panelsOf(const engine::Text* t) {
    const engine::Rect ink = layout::ink(const_cast<engine::Text*>(t));
    // Matching by the centre and not by the whole ink keeps a label tied to a panel it overruns.
    // If the whole ink had to fit here, such a label would seem to have no panel and would go
    // unreported.
    const engine::Vec2 centre{ink.x + ink.w / 2, ink.y + ink.h / 2};
    std::vector<const engine::Image*> out;
    auto consider = [&](const engine::Node* n) {
        // The cast gives null for nodes that are not pictures. Hidden, fully transparent and
        // zero-width pictures are passed over, since a player could not see a label standing on
        // them.
        auto* img = dynamic_cast<const engine::Image*>(n);
        if (img && img != static_cast<const engine::Node*>(t) && img->activeInHierarchy() && img->picture &&
            img->color.a > 0 && img->size.x > 0 && layout::box(img).contains(centre))
            out.push_back(img);
    };
    for (const engine::Node* n = t->parent(); n; n = n->parent()) {
        consider(n);
        // An ancestor turns up again here as a child of its own parent, so a panel can be listed
        // twice. The caller asks for one match and for the first entry, and duplicates change
        // neither.
        for (const auto& c : n->children()) consider(c.get());
    }
    return out;
}

bool within(const engine::Node* n, const engine::Node* ancestor) {
    for (; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

// The labels a player can see: shown, on the screen, not cut by a clipping
// list, and not under a picture drawn over them (a "locked" plate).
// `over` is left out of the pictures that may cover a label.
std::vector<engine::Text*> visibleLabels(engine::Node* screen, const engine::Node* over = nullptr) {
    const engine::Rect display{0, 0, 720, 1280};
    std::vector<engine::Node*> drawn;  // in drawing order
    screen->collect(drawn, false);
    std::vector<engine::Text*> out;
    for (engine::Text* t : layout::shownLabels(screen)) {
        const engine::Rect ink = layout::ink(t);
        if (ink.w <= 0 || ink.h <= 0 || !layout::inside(ink, display, 0)) continue;
        bool clipped = false;
        for (const engine::Node* n = t->parent(); n && !clipped; n = n->parent())
            clipped = n->clipChildren && !layout::inside(ink, layout::box(n), 1);
        if (clipped) continue;
        bool covered = false;
        const auto at = std::find(drawn.begin(), drawn.end(), static_cast<engine::Node*>(t));
        for (auto it = at; it != drawn.end() && !covered; ++it) {
            auto* img = dynamic_cast<engine::Image*>(*it);
            if (!img || !img->picture || img->color.a < 255 || !img->activeInHierarchy() || *it == t) continue;
            if (over && (img == over || within(img, over))) continue;
            bool ancestor = false;
            for (const engine::Node* n = t->parent(); n && !ancestor; n = n->parent()) ancestor = n == img;
            covered = !ancestor && layout::inside(ink, layout::box(img), 0);
        }
        if (!covered) out.push_back(t);
    }
    return out;
}

}  // namespace

// Each shown label of the screen: inside its own box, the screen and its panel.
std::vector<std::string> misplacedLabels(engine::Node* screen) {
    std::vector<std::string> out;
    for (engine::Text* t : visibleLabels(screen)) {
        const engine::Rect ink = layout::ink(t);
        // The path, the text and the measured rectangle go into the message, so a failure can be
        // found without running the screen by hand.
        const std::string who = t->path() + " \"" + t->text + "\" " + layout::describe(ink);
        // An outline or a glyph's overhang may stand a few pixels out.
        if (!layout::inside(ink, layout::box(t), 8)) out.push_back(who + " runs out of its box " + layout::describe(layout::box(t)));
        const auto panels = panelsOf(t);
        // One fitting panel is enough, with 2 pixels to spare. A title on a narrow ribbon over a
        // wide panel passes if its ink stays within either of them.
        const bool onOne = std::any_of(panels.begin(), panels.end(),
                                       [&](const engine::Image* p) { return layout::inside(ink, layout::box(p), 2); });
        // With no panel there is nothing to run out of. Otherwise the first panel, the nearest on
        // the way up, is the one named.
        if (!panels.empty() && !onOne)
            out.push_back(who + " runs out of its panel " + panels.front()->name + " " +
                          layout::describe(layout::box(panels.front())));
    }
    return out;
}

namespace {

// `r` of node n as far as the lists it sits in let it show.
engine::Rect shownPart(const engine::Node* n, engine::Rect r) {
    for (const engine::Node* p = n->parent(); p; p = p->parent()) {
        if (!p->clipChildren) continue;
        const engine::Rect c = layout::box(p);
        const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
        const float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
        r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    return r;
}

bool clippedAway(const engine::Node* n, engine::Rect r) {
    const engine::Rect shown = shownPart(n, r);
    return shown.w <= 1 || shown.h <= 1;
}

// What lies over the content for a while: the ad banner's slot and a toast on show.
struct Overlay {
    const engine::Node* node;
    std::string what;
};

std::vector<Overlay> overlaysOn(engine::Node* root) {
    std::vector<engine::Node*> all;
    root->collect(all, false);
    std::vector<Overlay> out;
    for (engine::Node* n : all) {
        if (auto* b = dynamic_cast<BannerController*>(n); b && b->Banner1 && b->Banner1->activeInHierarchy())
            out.push_back({b->Banner1, "the ad banner"});
        if (auto* t = dynamic_cast<ToastMessage*>(n); t && t->activeInHierarchy() && t->position == t->place().position)
            out.push_back({t, "the toast \"" + t->mText->text + "\""});
    }
    return out;
}

// The buttons a player can see and tap, short of full-screen catchers.
std::vector<engine::Button*> shownButtons(engine::Node* screen) {
    std::vector<engine::Button*> all, out;
    screen->collect(all, false);
    for (engine::Button* b : all) {
        const engine::Rect r = layout::box(b);
        if (b->isInteractable() && b->color.a + (b->picture ? 1 : 0) > 0 && r.w * r.h < 360 * 640 && !clippedAway(b, r))
            out.push_back(b);
    }
    return out;
}

// Labels and buttons of the screen that lie under an overlay, and rows of a
// list cut off where the list meets the ad banner (they read as under it).
std::vector<std::string> coveredByOverlays(engine::Node* root, engine::Node* screen) {
    std::vector<std::string> out;
    std::vector<engine::Node*> drawn;  // in drawing order
    root->collect(drawn, false);
    auto drawnBefore = [&](const engine::Node* a, const engine::Node* b) {
        return std::find(drawn.begin(), drawn.end(), a) < std::find(drawn.begin(), drawn.end(), b);
    };
    for (const Overlay& o : overlaysOn(root)) {
        const engine::Rect over = layout::box(o.node);
        for (engine::Text* t : visibleLabels(screen, o.node)) {
            if (within(t, o.node) || !drawnBefore(t, o.node)) continue;
            const engine::Rect ink = shownPart(t, layout::ink(t));
            if (layout::overlap(ink, over, 2))
                out.push_back(t->path() + " \"" + t->text + "\" " + layout::describe(ink) + " lies under " + o.what + " " +
                              layout::describe(over));
        }
        for (engine::Button* b : shownButtons(screen)) {
            if (within(b, o.node) || within(o.node, b) || !drawnBefore(b, o.node)) continue;
            const engine::Rect r = shownPart(b, layout::box(b));
            if (layout::overlap(r, over, 2))
                out.push_back(b->path() + " " + layout::describe(r) + " lies under " + o.what + " " + layout::describe(over));
        }
        if (o.what != "the ad banner") continue;
        std::vector<engine::Node*> all;
        screen->collect(all, false);
        for (engine::Node* list : all) {
            if (!list->clipChildren || !list->activeInHierarchy()) continue;
            const engine::Rect view = layout::box(list);
            if (std::abs(view.y + view.h - over.y) > 12 || view.x + view.w <= over.x || over.x + over.w <= view.x) continue;
            for (engine::Button* b : shownButtons(list)) {
                const engine::Rect r = layout::box(b);
                if (r.y < view.y + view.h - 2 && r.y + r.h > view.y + view.h + 2)
                    out.push_back(b->path() + " " + layout::describe(r) + " is cut off at " + o.what + " " +
                                  layout::describe(over));
            }
        }
    }
    return out;
}

// Buttons that stand on each other, so a tap may reach the wrong one, and
// buttons drawn over a label that is not their own.
std::vector<std::string> crowdedButtons(engine::Node* screen) {
    std::vector<std::string> out;
    std::vector<engine::Node*> drawn;  // in drawing order
    screen->collect(drawn, false);
    // A button under a tap catcher drawn later (a popup's dimmer) cannot be tapped.
    auto reachable = [&](engine::Button* b) {
        const engine::Rect r = layout::box(b);
        for (auto it = std::find(drawn.begin(), drawn.end(), static_cast<engine::Node*>(b)); it != drawn.end(); ++it)
            if ((*it)->raycastTarget && (*it)->activeInHierarchy() && !within(*it, b) && !within(b, *it) &&
                layout::inside(r, layout::box(*it), 0))
                return false;
        return true;
    };
    std::vector<engine::Button*> buttons;
    for (engine::Button* b : shownButtons(screen))
        if (reachable(b)) buttons.push_back(b);
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            engine::Button* a = buttons[i];
            engine::Button* b = buttons[j];
            if (within(a, b) || within(b, a)) continue;
            if (layout::overlap(layout::box(a), layout::box(b), 4))
                out.push_back(a->path() + " " + layout::describe(layout::box(a)) + " overlaps the button " + b->path() +
                              " " + layout::describe(layout::box(b)));
        }
    // A button set on a label's plate (EDIT on a card) sits inside it; one
    // across the plate's edge (a row of statistics) stands on what it says.
    std::set<std::pair<const engine::Node*, const engine::Node*>> told;
    for (engine::Text* t : visibleLabels(screen)) {
        auto* plate = dynamic_cast<const engine::Image*>(t->parent());
        if (!plate || !plate->picture || plate->color.a == 0) continue;
        const engine::Rect p = layout::box(plate);
        if (p.w * p.h > 720 * 1280 / 4) continue;  // a screen's backdrop, not a plate
        for (engine::Button* b : buttons) {
            if (within(b, plate) || within(plate, b) || within(t, b) || layout::inside(layout::box(b), p, 0)) continue;
            if (layout::overlap(layout::box(b), p, 4) && told.insert({b, plate}).second)
                out.push_back(b->path() + " " + layout::describe(layout::box(b)) + " stands on " + plate->path() + " " +
                              layout::describe(layout::box(plate)) + ", the plate of \"" + t->text + "\"");
        }
    }
    return out;
}

}  // namespace

// Shown labels of one screen that stand on each other.
std::vector<std::string> overlappingLabels(engine::Node* screen) {
    std::vector<std::string> out;
    std::vector<std::pair<engine::Text*, engine::Rect>> shown;
    // The ink is measured once per label and kept, as the loops below compare each label with all
    // the others.
    for (engine::Text* t : visibleLabels(screen)) shown.emplace_back(t, layout::ink(t));
    // The inner loop starts after the outer one, so a pair is reported once and a label is not
    // compared with itself: four labels make six comparisons.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (layout::overlap(shown[i].second, shown[j].second, 4))  // outlines may touch
                out.push_back(shown[i].first->path() + " \"" + shown[i].first->text + "\" " + layout::describe(shown[i].second) +
                              " overlaps " + shown[j].first->path() + " \"" + shown[j].first->text + "\" " +
                              layout::describe(shown[j].second));
    return out;
}

namespace {

// Round brackets select the count-and-letter constructor. Braces would be read as a list of
// characters.
const std::string kWidest(PlayerData::kMaxNameLength, 'W');

// Friends and messages whose names are as long as a player's may be.
// Home, VS COMPUTER, four seats, PLAY: the table's scene is up.
void openFourSeatTable(AppHarness& h) {
    ASSERT_TRUE(h.tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
    // The setup panel does not open with the tap itself, so the helper waits for it before
    // choosing the seats.
    ASSERT_TRUE(h.runUntil([&] { return h.active("CanvasManager/OfflineConfigrationController/Panel"); }, 30));
    h.run(0.5f);
    ASSERT_TRUE(h.tap("CanvasManager/OfflineConfigrationController/Panel/PlayerCount/4Players"));
    ASSERT_TRUE(h.tap("CanvasManager/OfflineConfigrationController/Panel/BtnPlay"));
    ASSERT_TRUE(h.untilScene("GameScene"));
}

// Appends to the profile's lists without clearing them. It needs a running harness, and it must be
// called before the event that opens the page, so that the lists are filled when the page is
// built.
void addWideFriends() {
    PlayerData& p = *GameManager::Instance()->PlayerData;
    for (int i = 0; i < 3; ++i) {
        PlayerFriend f;
        f.mId = "f" + std::to_string(i);
        f.mName = kWidest;
        f.mRank = 999;
        // The first friend is online and the other two are not, so both kinds of row are laid out.
        f.isOnline = i == 0;
        p.mFriendsList.push_back(f);
        InboxMessage m;
        m.Id = i;
        m.mSender = f.mId;
        m.mFriend = f;
        m.mMessage = "Sent you a gift of 2,147,483,647 coins!";
        // The three messages get the event values 101, 102 and 103, one row for each.
        m.Action = static_cast<InboxEvent>(101 + i);
        p.mMessageList.push_back(m);
    }
}

// Taps the first shown node of that name anywhere in the scene.
void tapNamed(AppHarness& h, const std::string& name) {
    std::vector<engine::Node*> all;
    h.engine().sceneRoot()->collect(all, false);
    for (engine::Node* n : all)
        if (n->name == name && n->activeInHierarchy()) {
            const engine::Rect r = layout::box(n);
            h.tapAt({r.x + r.w / 2, r.y + r.h / 2});
            return;
        }
    ADD_FAILURE() << "no shown " << name;
}

// The table after its start banner, with the first game's tip on show.
void tableWithTip(AppHarness& h, const char* opening) {
    openFourSeatTable(h);
    if (::testing::Test::HasFatalFailure()) return;
    h.run(4);
    if (*opening) tapNamed(h, opening);
    h.run(0.8f);
    if (std::string(opening) == "ChatButton") {
        tapNamed(h, "ShopButton");
        h.run(0.8f);
    }
    Events::RequestToast.Call("Score all 4 pawns to win the game");
}

PlayerFriend wideFriend() {
    PlayerFriend f;
    f.mId = "f0";
    f.mName = kWidest;
    f.mRank = 999;
    return f;
}

}  // namespace

// Every screen at the largest values; `prepare` runs once the menu is up
// (the language tests choose a language there), `alsoCheck` on each screen.
void CheckEveryScreenLayout(const std::function<void()>& prepare,
                            const std::function<void(engine::Node*)>& alsoCheck = nullptr) {
    struct Screen { const char* name; const char* root; std::function<void(AppHarness&)> open; };
    const Screen screens[] = {
        {"home", "CanvasManager/MainMenu", [](AppHarness&) {}},
        {"tiers", "CanvasManager/GameConfigrationController", [](AppHarness&) { Events::RequestGameConfig.Call(); }},
        {"chests", "CanvasManager/ChestController", [](AppHarness&) { Events::RequestChests.Call(); }},
        {"shop", "CanvasManager/MainMenu", [](AppHarness&) { Events::RequestShop.Call(); }},
        {"daily rewards", "CanvasManager/DailyRewards", [](AppHarness&) { Events::RequestDailyRewards.Call(); }},
        {"free rewards", "CanvasManager/FreeRewards", [](AppHarness&) { Events::RequestFreeRewards.Call(); }},
        {"fortune wheel", "CanvasManager/FortuneWheelManager", [](AppHarness&) { Events::RequestFortuneWheel.Call(); }},
        {"friends", "CanvasManager/MainMenu", [](AppHarness&) { Events::RequestFriends.Call(); }},
        {"profile", "CanvasManager/PlayerProfileController", [](AppHarness&) { Events::RequestPlayerProfile.Call(); }},
        {"equipment", "CanvasManager/MainMenu", [](AppHarness&) { Events::RequestEquipments.Call(0, false); }},
        {"friends list, wide names", "CanvasManager/FriendsPage", [](AppHarness&) {
             addWideFriends();
             Events::RequestFriends.Call();
         }},
        {"inbox, wide names", "CanvasManager/FriendsPage", [](AppHarness& h) {
             addWideFriends();
             Events::RequestFriends.Call();
             h.run(0.5f);
             ASSERT_TRUE(h.tap("CanvasManager/FriendsPage/TabINBOX"));
         }},
        {"gift popup, wide names", "CanvasManager/SelectForGiftPopup", [](AppHarness&) {
             addWideFriends();
             Events::RequestSendGift.Call(0);
         }},
        {"invite popup, wide names", "CanvasManager/InviteFriendsPopup", [](AppHarness&) {
             addWideFriends();
             Events::RequestInvite.Call("QX7P2");
         }},
        {"online notification", "CanvasManager/OnlineNotification", [](AppHarness&) {
             Events::RequestOnlineNotification.Call(wideFriend());
         }},
        {"friend request notification", "CanvasManager/FriendRequestNotification", [](AppHarness&) {
             Events::RequestFriendNotification.Call(wideFriend());
         }},
        {"challenge notification", "CanvasManager/ChallengeNotification", [](AppHarness&) {
             Events::RequestChallengeNotification.Call(wideFriend(), 4, GameMode::Master);
         }},
        {"challenge accepted notification", "CanvasManager/ChallengeAcceptNotification", [](AppHarness&) {
             Events::RequestChallengeAcceptedNotification.Call(wideFriend(), "ROOM7", 4, GameMode::Master);
         }},
        {"private game invitation", "CanvasManager/PrivateGameInvitationPopup", [](AppHarness&) {
             Events::RequestPrivateGameInvitation.Call(wideFriend(), "ROOM7", GameMode::Master);
         }},
        {"ranking", "", [](AppHarness& h) {
             ASSERT_TRUE(h.tap("CanvasManager/MainMenu/Pages/Home/TopButtons/Leaderboard"));
         }},
        {"challenge setup, wide name", "CanvasManager/ChallengeConfigration", [](AppHarness&) {
             Events::RequestChallengeConfig.Call(wideFriend(), nullptr);
         }},
        {"short card", "CanvasManager/PlayerProfileInfo", [](AppHarness&) {
             Events::RequestPlayerInfo.Call(GameManager::Instance()->PlayerData->PlayerID());
         }},
        {"name editor", "CanvasManager/EditProfileController", [](AppHarness&) { Events::RequestNameChange.Call(); }},
        {"how to play, Classic", "CanvasManager/HowToPlay", [](AppHarness&) { Events::RequestHowToPlay.Call(GameMode::Classic, nullptr); }},
        {"how to play, Quick", "CanvasManager/HowToPlay", [](AppHarness&) { Events::RequestHowToPlay.Call(GameMode::Quick, nullptr); }},
        {"how to play, Master", "CanvasManager/HowToPlay", [](AppHarness&) { Events::RequestHowToPlay.Call(GameMode::Master, nullptr); }},
        {"matchmaking", "", [](AppHarness& h) {
             GameManager::Instance()->Type = GameType::FourPlayer;
             Events::RequestGameMatch.Call("");
             h.run(6);
         }},
        {"the results, four seats", "CanvasManager/GameFinishWindowController", [](AppHarness& h) {
             openFourSeatTable(h);
             if (::testing::Test::HasFatalFailure()) return;
             h.run(8);  // past the start banner and its hint
             std::vector<engine::Node*> all;
             h.engine().sceneRoot()->collect(all, true);
             GameFinishWindowController* win = nullptr;
             for (engine::Node* n : all)
                 if (auto* w = dynamic_cast<GameFinishWindowController*>(n)) win = w;
             ASSERT_NE(win, nullptr);
             auto order = GameManager::Instance()->mActivePlayers;
             std::reverse(order.begin(), order.end());
             for (size_t i = 0; i < order.size(); ++i) order[i]->matchPosition = int(i) + 1;
             win->ShowWindow(order, kMost, kMost);
             h.run(1);
             // The note of every row, the local one's included, beside the longest name.
             for (int r = 0; r < GameFinishWindowController::kRows; ++r)
                 win->ShowMessage(r, GameFinishWindowController::kCantPlay);
         }},
        {"the table, four seats", "", [](AppHarness& h) { openFourSeatTable(h); }},
        {"the table with a toast", "", [](AppHarness& h) { tableWithTip(h, ""); }},
        {"the table with its rules page", "", [](AppHarness& h) {
             openFourSeatTable(h);
             Events::RequestHowToPlay.Call(GameMode::Master, nullptr);
         }},
        {"the table's menu with a toast", "", [](AppHarness& h) { tableWithTip(h, "MenuButton"); }},
        {"the table's chat shop with a toast", "", [](AppHarness& h) { tableWithTip(h, "ChatButton"); }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        GameManager::Instance()->resetAllDataOnLogout();
        AppHarness h;
        ASSERT_TRUE(h.untilScene("MenuScene"));
        PlayerData& p = *GameManager::Instance()->PlayerData;
        p.PlayerName(kWidest);  // the widest letter, as many as allowed
        p.Coins(kMost);
        p.Gems(kMost);
        p.PlayerXp(kMost);
        p.TotalEarnings(kMost);
        p.PlayedGames(kMost);
        p.TotalWins(kMost);
        Events::RequestUpdateUI.Call();
        Events::RequestProfileUpdateUI.Call();
        if (prepare) prepare();
        h.run(1);
        s.open(h);
        h.run(1.5f);
        engine::Node* screen = *s.root ? h.find(s.root) : h.engine().sceneRoot();
        ASSERT_NE(screen, nullptr) << s.root;
        EXPECT_TRUE(screen->activeInHierarchy());
        for (const std::string& m : misplacedLabels(screen)) ADD_FAILURE() << m;
        for (const std::string& m : overlappingLabels(screen)) ADD_FAILURE() << m;
        for (const std::string& m : coveredByOverlays(h.engine().root(), screen)) ADD_FAILURE() << m;
        for (const std::string& m : crowdedButtons(screen)) ADD_FAILURE() << m;
        if (alsoCheck) alsoCheck(screen);
    }
    GameManager::Instance()->resetAllDataOnLogout();
}

TEST(Layout, EveryScreenKeepsItsLabelsInsideTheirPanelsAtTheLargestValues) { CheckEveryScreenLayout(nullptr); }
