// The table-tier screen, its carousel and cards, the challenge screen and the
// private-room screen, on the real menu scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "art/Art.h"
#include "economy/Config.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "framework/Events.h"
#include "match/BidCardItem.h"
#include "match/ChallengeConfigration.h"
#include "match/GameConfigrationController.h"
#include "match/MatchController.h"
#include "match/OpponentProfilePictureController.h"
#include "match/PrivateConfigrationController.h"
#include "match/SliderMenu.h"
#include "services/AdsManagerAdmob.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "tests/ui/LayoutCheck.h"

namespace {

const std::string kTiers = "CanvasManager/GameConfigrationController";
const std::string kSlider = kTiers + "/SliderMenu";
const std::string kChallenge = "CanvasManager/ChallengeConfigration";
const std::string kPrivate = "CanvasManager/PrivateConfigrationController";

// Each test runs in a new harness on the menu scene, opens a screen through an event, then drives
// it by taps and timed runs. The game manager is shared by all tests and outlives the harness, so
// it is cleared on both sides of each one.
class TiersTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::IsRestarting = false;
        h = std::make_unique<AppHarness>();
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
        // A million coins covers even the dearest tier, at 500000, so cards are unlocked unless a
        // test lowers the sum.
        gm()->PlayerData->Coins(1000000);
    }
    void TearDown() override {
        // The scene is torn down before the record it uses is cleared.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
    }

    static GameManager* gm() { return GameManager::Instance(); }
    // Gives null when the node at the path is not a SliderMenu; the challenge screen has its own
    // carousel, hence the path argument.
    SliderMenu* slider(const std::string& path = kSlider) const { return dynamic_cast<SliderMenu*>(h->find(path)); }

    // Type goes in before the event because the screen reads it while opening. Opening also resets
    // the mode to Classic and the carousel to the first card, so a mode must be chosen after this
    // call, not before.
    GameConfigrationController* openTiers(GameType type = GameType::TwoPlayer) {
        gm()->Type = type;
        Events::RequestGameConfig.Call();
        h->run(0.4f);
        return dynamic_cast<GameConfigrationController*>(h->find(kTiers));
    }

    // The carousel at rest with card i centred: placed, selected, only it tappable.
    void expectResting(SliderMenu* s, int i) {
        SCOPED_TRACE("card " + std::to_string(i));
        auto cards = s->cards();
        const int n = static_cast<int>(cards.size());
        EXPECT_FALSE(s->isMoving());
        // Cards stand 400 apart and the row moves left under a fixed centre, so card 3 is centred
        // with the row at -1200.
        EXPECT_FLOAT_EQ(s->menuParent->position.x, -400.f * i);
        EXPECT_EQ(s->currentItemIndex, i);
        // The selected card must be the very object in the list, not merely one with the same
        // index.
        ASSERT_EQ(s->SelectedDidItem, cards[size_t(i)]);
        EXPECT_EQ(s->SelectedDidItem->currentIndex, i);
        for (int j = 0; j < n; ++j) EXPECT_EQ(cards[size_t(j)]->button->interactable, j == i) << j;
        EXPECT_EQ(s->nextButton->interactable, i < n - 1);
        EXPECT_EQ(s->previousButton->interactable, i > 0);
        // The centred card is three times the size of its neighbours; cards further out are not
        // checked.
        EXPECT_NEAR(cards[size_t(i)]->scale.x, 3.f, 0.01f);
        if (i > 0) {
            EXPECT_NEAR(cards[size_t(i - 1)]->scale.x, 1.f, 0.01f);
        }
        if (i + 1 < n) {
            EXPECT_NEAR(cards[size_t(i + 1)]->scale.x, 1.f, 0.01f);
        }
    }

    // Swipes across the carousel's middle and lets it settle; returns how
    // far the row went past either end while it settled.
    float swipe(float fromX, float toX, int steps = 8) {
        h->drag({fromX, 690}, {toX, 690}, steps);
        SliderMenu* s = slider();
        // The row's resting range runs from 0 for the first card down to this value for the last:
        // ten cards give -3600.
        const float lowest = -400.f * float(s->cards().size() - 1);
        float past = 0;
        for (int i = 0; i < 60; ++i) {
            const float x = s->menuParent->position.x;
            // Inside the range both x and lowest - x are zero or less, so past stays 0. A row at
            // 40 is 40 past the first card, and with ten cards one at -3640 is 40 past the last.
            // Reading before each frame counts the position at which the drag left the row.
            past = std::max({past, x, lowest - x});
            h->frames(1);
        }
        return past;
    }

    std::unique_ptr<AppHarness> h;
};

}  // namespace

TEST_F(TiersTest, CarouselHoldsOneCardPerTierInCatalogueOrder) {
    ASSERT_NE(openTiers(), nullptr);
    SliderMenu* s = slider();
    ASSERT_NE(s, nullptr);
    auto cards = s->cards();
    ASSERT_EQ(cards.size(), 10u);
    // In carousel order; a card's place in this list is also the number that playing it stores in
    // mRegion.
    const int fees[] = {500, 1000, 2500, 5000, 10000, 25000, 50000, 100000, 250000, 500000};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(cards[size_t(i)]->name, "MenuItem_" + std::to_string(i + 1));
        EXPECT_EQ(cards[size_t(i)]->currentIndex, i);
        EXPECT_EQ(cards[size_t(i)]->entryFee, fees[i]);
        // Card i at 400 * i and the row at -400 * i add up to 0, which is what centres the card.
        EXPECT_FLOAT_EQ(cards[size_t(i)]->position.x, 400.f * i);
    }
    EXPECT_EQ(cards[0]->nameText->text, "Bronze Table");
    expectResting(s, 0);
}

// The prize on a card is what the table pays its winner: every seat's fee,
// two seats or four.
TEST_F(TiersTest, CardsShowTheWinnersPrizeOfTheirTableSize) {
    // The prize is the fee times the seats: 500 with two seats is 1 K, and 500000 with four is 2
    // M. The fee does not change with the table size.
    struct Case {
        GameType type;
        int card;
        const char* prize;
        const char* fee;
    } cases[] = {
        {GameType::TwoPlayer, 0, "1 K", "500"},
        {GameType::FourPlayer, 0, "2 K", "500"},
        {GameType::TwoPlayer, 9, "1 M", "500 K"},
        {GameType::FourPlayer, 9, "2 M", "500 K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " card " + std::to_string(c.card));
        ASSERT_NE(openTiers(c.type), nullptr);
        BidCardItem* card = slider()->cards()[size_t(c.card)];
        EXPECT_EQ(card->prizeText->text, c.prize);
        EXPECT_EQ(card->entryFeeText->text, c.fee);
        const int seats = c.type == GameType::FourPlayer ? 4 : 2;
        // The literal fixes the figure the player sees, while this ties it to the function that
        // works out the first prize, so a change to one without the other fails.
        EXPECT_EQ(card->prizeText->text,
                  Config::GetAbreviation(GameGUIController::FirstPrize(c.type, seats, card->entryFee)));
        Events::RequestGameConfig.Call();  // as from home again
    }
}

TEST_F(TiersTest, CardShowsThePrizeAndTheChosenMode) {
    GameConfigrationController* screen = openTiers();
    ASSERT_NE(screen, nullptr);
    BidCardItem* bronze = slider()->cards()[0];
    EXPECT_EQ(bronze->prizeText->text, "1 K");
    EXPECT_EQ(bronze->entryFeeText->text, "500");
    struct Case {
        const char* toggle;
        GameMode mode;
        const char* title;
        const char* hint;
    };
    // The screen opens on Classic, so Classic stands last, where tapping it is a real change from
    // Master.
    const Case cases[] = {
        {"Quick", GameMode::Quick, "QUICK:", "score 2 pucks"},
        {"Master", GameMode::Master, "MASTER:", "score 4 pucks"},
        {"Classic", GameMode::Classic, "CLASSIC:", "score 4 pucks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        ASSERT_TRUE(h->tap(kTiers + "/GameMode/" + c.toggle));
        EXPECT_EQ(gm()->Mode, c.mode);
        EXPECT_EQ(bronze->gameModeText->text, c.title);
        EXPECT_EQ(bronze->gameModeHintText->text, c.hint);
    }
    // The centred card follows the mode wherever the carousel stands.
    ASSERT_TRUE(h->tap(kSlider + "/NextButton"));
    // The slide has to finish before the second card is the selected one, which is the card the
    // mode lines are written to.
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kTiers + "/GameMode/Quick"));
    // The second tier costs 1000, so two seats make a prize of 2 K.
    BidCardItem* silver = slider()->cards()[1];
    EXPECT_EQ(silver->gameModeText->text, "QUICK:");
    EXPECT_EQ(silver->prizeText->text, "2 K");
    EXPECT_EQ(silver->entryFeeText->text, "1 K");
}

TEST_F(TiersTest, OpeningAlwaysStartsOnClassicAtTheFirstTierWithOneHandlerPerToggle) {
    GameConfigrationController* screen = openTiers();
    ASSERT_NE(screen, nullptr);
    // Leaves the screen on another mode and another card, so the reopening below has both to put
    // back.
    ASSERT_TRUE(h->tap(kTiers + "/GameMode/Master"));
    ASSERT_TRUE(h->tap(kSlider + "/NextButton"));
    h->run(0.5f);
    ASSERT_EQ(gm()->Mode, GameMode::Master);

    // Back switches the screen off at once and lets go of the toggles.
    ASSERT_TRUE(h->tap(kTiers + "/BackButton"));
    EXPECT_FALSE(screen->isShown());
    for (engine::Toggle* t : screen->GameModeToggles) EXPECT_EQ(t->onValueChanged.listenerCount(), 0u) << t->name;

    // The first round opens a closed screen. The request at the end of the round opens it again
    // while it is shown, so in the second round a handler that had been added instead of replaced
    // would give a count above 1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(openTiers(), screen);
        EXPECT_EQ(gm()->Mode, GameMode::Classic);
        EXPECT_TRUE(screen->GameModeToggles[0]->isOn());
        for (engine::Toggle* t : screen->GameModeToggles) EXPECT_EQ(t->onValueChanged.listenerCount(), 1u) << t->name;
        expectResting(slider(), 0);
        EXPECT_EQ(slider()->cards()[0]->gameModeText->text, "CLASSIC:");
        // Reopened while still open: the handlers are replaced, not stacked.
        Events::RequestGameConfig.Call();
    }
}

TEST_F(TiersTest, TitleAndPlayerMarkersFollowTheGameType) {
    struct Case {
        GameType type;
        const char* title;
        bool two, four;
    };
    // The rows run in order on one screen that is not closed between them. Private keeps the
    // four-player marker from the row before it, and Challange keeps both title and marker from
    // TwoPlayer, so reordering the rows changes what is expected.
    const Case cases[] = {
        {GameType::FourPlayer, "Four Players", false, true},
        {GameType::Private, "Private Room", false, true},  // the markers stay as they were
        {GameType::TwoPlayer, "Two Players", true, false},
        {GameType::Challange, "Two Players", true, false},  // other types leave the title
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        GameConfigrationController* screen = openTiers(c.type);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->titleText->text, c.title);
        EXPECT_EQ(screen->twoPlayerMarker->activeSelf(), c.two);
        EXPECT_EQ(screen->fourPlayerMarker->activeSelf(), c.four);
    }
}

TEST_F(TiersTest, ButtonsStepThroughEveryCardAndStopAtTheEnds) {
    ASSERT_NE(openTiers(), nullptr);
    SliderMenu* s = slider();
    const int n = static_cast<int>(s->cards().size());
    // Counts requests for a match, to show at the end that moving through the cards started none.
    EventSpy<std::string> matches(Events::RequestGameMatch);
    // One step per press, even when pressed again mid-slide.
    for (int i = 1; i < n; ++i) {
        ASSERT_TRUE(h->tap(kSlider + "/NextButton"));
        // Called while the slide from the tap is still running, it must be ignored: from card 0
        // the row comes to rest on card 1, not on card 2.
        s->OnNext();
        h->run(0.5f);
        expectResting(s, i);
    }
    // Called directly because the button is not interactable at the end; the method has to hold
    // the limit by itself.
    s->OnNext();  // at the last card
    h->run(0.5f);
    expectResting(s, n - 1);
    for (int i = n - 2; i >= 0; --i) {
        ASSERT_TRUE(h->tap(kSlider + "/PreviousButton"));
        h->run(0.5f);
        expectResting(s, i);
    }
    s->OnPrevious();  // at the first card
    h->run(0.5f);
    expectResting(s, 0);
    EXPECT_EQ(matches.count, 0);
}

TEST_F(TiersTest, SwipesLandOnEveryCardAndNeverPastTheEnds) {
    ASSERT_NE(openTiers(), nullptr);
    SliderMenu* s = slider();
    const int n = static_cast<int>(s->cards().size());
    EventSpy<std::string> matches(Events::RequestGameMatch);
    // The drag covers 400, the spacing of two cards, and moving left brings up the next card.
    for (int i = 1; i < n; ++i) {
        swipe(560, 160);  // starts on the centred card: a swipe, not a tap
        expectResting(s, i);
    }
    swipe(560, 160);
    expectResting(s, n - 1);
    // The finger travels 660 here, so a row that followed it freely would go far beyond the 60
    // allowed.
    EXPECT_LT(swipe(700, 40, 30), 60.f) << "the row only follows the finger a little past the end";
    expectResting(s, n - 1);

    // Too short to count: back to the same card, whichever way.
    swipe(360, 320);
    expectResting(s, n - 1);
    swipe(320, 360);
    expectResting(s, n - 1);

    for (int i = n - 2; i >= 0; --i) {
        swipe(160, 560);
        expectResting(s, i);
    }
    EXPECT_LT(swipe(20, 700, 30), 60.f);
    expectResting(s, 0);
    EXPECT_EQ(matches.count, 0) << "a swipe over the centred card is no tap";
}

TEST_F(TiersTest, FirstPlayGoesStraightToMatchmakingLaterOnesAfterAnAdvert) {
    ASSERT_NE(openTiers(), nullptr);
    // Interstitials turned on by the remote configuration (as shipped they are skipped).
    ASSERT_NE(AdsManagerAdmob::Instance, nullptr);
    AdsManagerAdmob::Instance->InterstitialSkip = false;
    auto& prefs = h->engine().prefs();
    // The key is still unset, which is what makes the next play count as the first.
    ASSERT_EQ(prefs.GetInt(BidCardItem::kOneTimeKey, 0), 0);
    EventSpy<std::string> matches(Events::RequestGameMatch);
    ASSERT_TRUE(h->tap(kTiers + "/PlayButton"));
    // Checked straight after the tap, with no run in between, because the first play does not wait
    // for an advert.
    EXPECT_EQ(matches.count, 1);
    EXPECT_EQ(std::get<0>(matches.last), "");
    EXPECT_EQ(prefs.GetInt(BidCardItem::kOneTimeKey, 0), 1);
    EXPECT_EQ(gm()->PayoutCoins, 500);
    EXPECT_EQ(gm()->mRegion, 0);

    // Back from matchmaking to the tiers, then the second tier.
    h->run(0.6f);
    // Leaving matchmaking must bring the tier screen back, since the second play starts from it
    // without a new request.
    ASSERT_TRUE(h->tap("CanvasManager/MatchController/BackButton"));
    h->run(0.2f);
    ASSERT_TRUE(h->active(kTiers));
    ASSERT_TRUE(h->tap(kSlider + "/NextButton"));
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kSlider + "/Items/MenuItem_2/Button"));  // the centred card itself
    EXPECT_EQ(matches.count, 1) << "the advert comes first";
    // Fee and region are stored at the tap, before the advert, so they already hold the second
    // tier's values while the match is still to come.
    EXPECT_EQ(gm()->PayoutCoins, 1000);
    EXPECT_EQ(gm()->mRegion, 1);
    // The match request follows when the advert is over, so the test polls for it up to a limit
    // instead of running a fixed time.
    ASSERT_TRUE(h->runUntil([&] { return matches.count == 2; }, 30));
    EXPECT_TRUE(h->active("CanvasManager/MatchController"));
}

TEST_F(TiersTest, TierBeyondThePlayersCoinsIsShownLockedAndStartsNothing) {
    struct Case {
        int coins;
        bool plays;
    };
    // The two sums lie on either side of the first tier's fee of 500: one coin short locks the
    // card, the exact fee opens it.
    for (Case c : {Case{499, false}, Case{500, true}}) {
        SCOPED_TRACE(c.coins);
        gm()->PlayerData->Coins(c.coins);
        // Neither this payout nor region 7 belongs to the first card, so a refused play that wrote
        // either would be seen.
        gm()->PayoutCoins = 150000;
        gm()->mRegion = 7;
        ASSERT_NE(openTiers(), nullptr);
        BidCardItem* bronze = slider()->cards()[0];
        EXPECT_EQ(bronze->lockedObject->activeSelf(), !c.plays);
        // The second tier costs 1000 and is out of reach in both cases.
        EXPECT_TRUE(slider()->cards()[1]->lockedObject->activeSelf());
        EventSpy<std::string> matches(Events::RequestGameMatch);
        ASSERT_TRUE(h->tap(kTiers + "/PlayButton"));
        // Both ways of playing are tried. With 500 coins the play button has already sent the
        // request, and this second tap must not add another, so the count is 1.
        ASSERT_TRUE(h->tap(kSlider + "/Items/MenuItem_1/Button"));
        EXPECT_EQ(matches.count, c.plays ? 1 : 0);
        EXPECT_EQ(gm()->PayoutCoins, c.plays ? 500 : 150000);
        EXPECT_EQ(gm()->mRegion, c.plays ? 0 : 7);
        EXPECT_EQ(gm()->PlayerData->Coins(), c.coins) << "the fee is taken at the table";
    }
}

TEST_F(TiersTest, ALockedCardSaysNotEnoughCoinsAndNothingOnItOverlaps) {
    gm()->PlayerData->Coins(100);
    ASSERT_NE(openTiers(), nullptr);
    h->run(0.5f);
    BidCardItem* bronze = slider()->cards()[0];
    ASSERT_TRUE(bronze->lockedObject->activeSelf());
    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    EventSpy<std::string> matches(Events::RequestGameMatch);
    ASSERT_TRUE(h->tap(kTiers + "/PlayButton"));
    ASSERT_TRUE(h->tap(kSlider + "/Items/MenuItem_1/Button"));
    EXPECT_EQ(matches.count, 0);
    // Each of the two refused taps shows its own message.
    EXPECT_EQ(toasts.count, 2);
    EXPECT_EQ(std::get<0>(toasts.last), "Not enough coins");
    h->run(0.5f);
    EXPECT_TRUE(h->active("CanvasManager/ToastMessage"));

    // Every label and the padlock stand clear of each other.
    auto labels = layout::shownLabels(bronze);
    std::vector<std::pair<std::string, engine::Rect>> parts;
    for (auto* t : labels) parts.emplace_back(t->name + " \"" + t->text + "\"", layout::ink(t));
    parts.emplace_back("padlock", layout::box(bronze->lockedObject->find("Lock")));
    // Guards the loop below, which would pass without comparing anything on an empty list; six
    // parts are the padlock and at least five labels.
    ASSERT_GE(parts.size(), 6u);
    // Starting j after i compares each pair once and no part with itself, so six parts make 15
    // comparisons.
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(layout::overlap(parts[i].second, parts[j].second))
                << parts[i].first << " " << layout::describe(parts[i].second) << " overlaps " << parts[j].first << " "
                << layout::describe(parts[j].second);
}

TEST_F(TiersTest, TierColoursMatchTheirNames) {
    // The mean colour of a picture's opaque pixels.
    auto meanColour = [](const engine::Picture& p) {
        // Only pixels with alpha above 200 enter the sum, so clear corners and soft edges do not
        // pull the mean towards their hidden colour.
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (const uint8_t* px = p.at(x, y); px[3] > 200) r += px[0], g += px[1], b += px[2], ++n;
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    // Each test asks which channel leads and by how much on the 0 to 255 scale, not for an exact
    // shade. A mean of 210, 170, 90 passes as Gold: red is over 170 and green is over 140. New art
    // may shift a shade as long as the lead holds.
    struct Case { const char* word; bool (*looks)(double r, double g, double b); };
    const Case cases[] = {
        {"Bronze", [](double r, double g, double b) { return r > g + 30 && g > b; }},
        {"Gold", [](double r, double g, double b) { return r > b + 80 && g > b + 50; }},
        {"Emerald", [](double r, double g, double b) { return g > r + 40 && g > b + 20; }},
        {"Sapphire", [](double r, double g, double b) { return b > r + 25 && b > g + 15; }},
        {"Amethyst", [](double r, double g, double b) { return r > g + 25 && b > g + 25; }},
        {"Ruby", [](double r, double g, double b) { return r > g + 60 && r > b + 60; }},
    };
    ASSERT_NE(openTiers(), nullptr);
    int matched = 0;
    for (BidCardItem* card : slider()->cards())
        for (const Case& c : cases) {
            // Tiers whose names hold none of these words are passed over; only six of the ten
            // cards are judged by colour.
            if (card->nameText->text.find(c.word) == std::string::npos) continue;
            SCOPED_TRACE(card->nameText->text);
            ++matched;
            auto* face = card->Content->findAs<engine::Image>("Face");
            // Face and logo are judged separately, so a right face cannot make up for a logo in
            // the wrong colour.
            for (const auto& pic : {face->picture, card->logo->picture}) {
                ASSERT_NE(pic, nullptr);
                const auto m = meanColour(*pic);
                EXPECT_TRUE(c.looks(m[0], m[1], m[2])) << pic->name << " is " << int(m[0]) << "," << int(m[1]) << "," << int(m[2]);
            }
        }
    // Without this count, renaming a tier would quietly drop its colour check.
    EXPECT_EQ(matched, 6) << "every coloured tier name is on a card";
}

TEST_F(TiersTest, ChallengeOpensOnQuickForTheFriendAndSendsTheChosenTier) {
    PlayerFriend f;
    f.mId = "FRIEND_7";
    f.mName = "Amy";
    f.mFrame = 2;
    f.data["PLAYER_NAME"].Value = "Amy";
    f.data["PLAYER_LEVEL"].Value = "12";
    // Type and mode start on other values than the challenge uses, so the checks below show that
    // opening the screen sets both.
    gm()->Type = GameType::FourPlayer;
    gm()->Mode = GameMode::Classic;
    Events::RequestChallengeConfig.Call(f, Art::Avatar(3));
    h->run(0.4f);
    auto* screen = dynamic_cast<ChallengeConfigration*>(h->find(kChallenge));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isShown());
    EXPECT_EQ(gm()->Type, GameType::TwoPlayer);
    EXPECT_EQ(gm()->Mode, GameMode::Quick);
    EXPECT_EQ(screen->opponentPicture->opponentName->text, "Amy");
    EXPECT_EQ(screen->opponentPicture->opponentLevel->text, "12");
    EXPECT_EQ(screen->opponentPicture->opponentDp->picture, Art::Avatar(3));
    EXPECT_TRUE(screen->opponentPicture->IsOpponentConnected());
    SliderMenu* s = slider(kChallenge + "/SliderMenu");
    EXPECT_EQ(s->cards()[0]->gameModeText->text, "QUICK:");

    EventSpy<> sent(Events::RequestSendChallenge);
    EventSpy<std::string> matches(Events::RequestGameMatch);
    // One coin short of the second tier's fee of 1000. The refusal must also leave the screen
    // open, so that the second press below can succeed.
    gm()->PlayerData->Coins(999);
    ASSERT_TRUE(h->tap(kChallenge + "/SliderMenu/NextButton"));
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kChallenge + "/ChallengeButton"));
    EXPECT_EQ(sent.count, 0) << "1000 coins needed";
    EXPECT_TRUE(screen->isShown());

    gm()->PlayerData->Coins(1000);
    ASSERT_TRUE(h->tap(kChallenge + "/ChallengeButton"));
    EXPECT_EQ(sent.count, 1);
    EXPECT_EQ(gm()->PayoutCoins, 1000);
    EXPECT_EQ(gm()->mRegion, 1);
    // Sending a challenge stores the fee and region as a play does, but raises its own event and
    // asks for no match.
    EXPECT_EQ(matches.count, 0);
    h->run(0.2f);
    EXPECT_FALSE(screen->isShown());
    for (engine::Toggle* t : screen->GameModeToggles) EXPECT_EQ(t->onValueChanged.listenerCount(), 0u);
}

TEST_F(TiersTest, PrivateScreenOpensThePanelAskedFor) {
    auto* screen = dynamic_cast<PrivateConfigrationController*>(h->find(kPrivate));
    ASSERT_NE(screen, nullptr);
    // The requests follow one another without closing the screen, so each has to switch off the
    // panel before it. 7 and -1 name no panel: the screen is shown with all four off.
    for (int asked : {0, 1, 2, 7, -1}) {
        SCOPED_TRACE(asked);
        Events::RequestPrivateConfig.Call(asked);
        h->run(0.5f);
        EXPECT_TRUE(screen->isShown());
        for (int p = 0; p < 4; ++p) EXPECT_EQ(screen->panel(p)->activeSelf(), p == asked) << p;
    }
}

TEST_F(TiersTest, PrivateRoomCreatedWithAModeOpensPrivateMatchmaking) {
    auto* screen = dynamic_cast<PrivateConfigrationController*>(h->find(kPrivate));
    ASSERT_NE(screen, nullptr);
    gm()->Type = GameType::Private;
    // A fee left over from an earlier table; the room must end with 0, so the flow itself has to
    // clear it.
    gm()->PayoutCoins = 500;
    EventSpy<std::string> matches(Events::RequestGameMatch);
    Events::RequestPrivateConfig.Call(0);
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kPrivate + "/PlayWithFriends/Panel/CreateRoomButton"));
    h->run(0.3f);
    EXPECT_FALSE(screen->panel(1)->activeSelf()) << "the next panel waits for the first to go";
    h->run(0.5f);
    ASSERT_TRUE(screen->panel(1)->activeSelf());
    EXPECT_FALSE(screen->panel(0)->activeSelf());
    ASSERT_TRUE(h->tap(kPrivate + "/SelectMode/Panel/Master"));
    // The mode is set at the tap, while the match request waits for the panel to close; the count
    // is therefore 0 here and 1 after the next run.
    EXPECT_EQ(gm()->Mode, GameMode::Master);
    EXPECT_EQ(matches.count, 0);
    h->run(0.7f);
    EXPECT_EQ(matches.count, 1);
    EXPECT_EQ(std::get<0>(matches.last), "");
    EXPECT_EQ(gm()->PayoutCoins, 0);
    h->run(0.2f);
    EXPECT_FALSE(screen->isShown());
    EXPECT_TRUE(h->active("CanvasManager/MatchController"));
}

TEST_F(TiersTest, JoinNeedsAFiveCharacterCodeAndOnlyRecordsTheChoice) {
    auto* screen = dynamic_cast<PrivateConfigrationController*>(h->find(kPrivate));
    ASSERT_NE(screen, nullptr);
    gm()->PayoutCoins = 500;
    Events::RequestPrivateConfig.Call(0);
    h->run(0.5f);
    // Text left from an earlier visit, which opening the join panel must clear, with the button
    // shut again.
    screen->roomCodeField->setText("OLD12");
    ASSERT_TRUE(h->tap(kPrivate + "/PlayWithFriends/Panel/JoinRoomButton"));
    h->run(0.8f);
    ASSERT_TRUE(screen->panel(2)->activeSelf());
    EXPECT_EQ(screen->roomCodeField->text(), "");
    EXPECT_FALSE(screen->joinButton->interactable);

    // Typed text goes to the engine's input and not to a field, so the field has to be tapped
    // first to receive it.
    ASSERT_TRUE(h->tap(kPrivate + "/JoinRoom/Panel/RoomCode"));
    auto type = [&](const std::string& s) {
        h->engine().input.textTyped(s);
        // One frame lets the typed text reach the field and its handler before the checks.
        h->frames(1);
    };
    type("AB1D");
    EXPECT_EQ(screen->roomCodeField->text(), "AB1D");
    EXPECT_FALSE(screen->joinButton->interactable) << "four characters are too few";
    type("E");
    EXPECT_TRUE(screen->joinButton->interactable);
    h->engine().input.keyBackspace();
    h->frames(1);
    EXPECT_EQ(screen->roomCodeField->text(), "AB1D");
    EXPECT_TRUE(screen->joinButton->interactable) << "a shorter code does not shut it again";

    EventSpy<std::string> matches(Events::RequestGameMatch);
    ASSERT_TRUE(h->tap(kPrivate + "/JoinRoom/Panel/JoinButton"));
    h->run(0.8f);
    // Joining leaves only this flag and a fee of 0 behind, and the screen closes by itself.
    EXPECT_TRUE(gm()->JoinedByID);
    EXPECT_EQ(gm()->PayoutCoins, 0);
    EXPECT_EQ(matches.count, 0) << "no room is looked up";
    EXPECT_FALSE(screen->isShown()) << "nothing is left to do on the screen";
}

TEST_F(TiersTest, ClosingAPanelClosesTheScreen) {
    auto* screen = dynamic_cast<PrivateConfigrationController*>(h->find(kPrivate));
    ASSERT_NE(screen, nullptr);
    Events::RequestPrivateConfig.Call(1);
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kPrivate + "/SelectMode/Panel/CloseButton"));
    // The screen stays while its panel is closing and goes with it: still shown after 0.3, gone by
    // 0.8.
    h->run(0.3f);
    EXPECT_TRUE(screen->isShown());
    h->run(0.5f);
    EXPECT_FALSE(screen->isShown());
}

TEST_F(TiersTest, CreatingARoomAfterJoiningOneGetsItsOwnCodeAndStart) {
    auto* screen = dynamic_cast<PrivateConfigrationController*>(h->find(kPrivate));
    ASSERT_NE(screen, nullptr);
    gm()->Type = GameType::Private;
    Events::RequestPrivateConfig.Call(0);
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kPrivate + "/PlayWithFriends/Panel/JoinRoomButton"));
    h->run(0.8f);
    // Sets the code directly, without tapping and typing, since only the state left behind by
    // joining matters here.
    screen->roomCodeField->setText("AB1DE");
    ASSERT_TRUE(h->tap(kPrivate + "/JoinRoom/Panel/JoinButton"));
    h->run(0.8f);
    ASSERT_FALSE(screen->isShown());

    // From here the player makes a room with the joined flag still set by the first half. Creating
    // must clear it, or matchmaking would treat the player as a guest.
    Events::RequestPrivateConfig.Call(0);
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kPrivate + "/PlayWithFriends/Panel/CreateRoomButton"));
    h->run(0.8f);
    ASSERT_TRUE(h->tap(kPrivate + "/SelectMode/Panel/Classic"));
    h->run(1.5f);
    auto* match = dynamic_cast<MatchController*>(h->find("CanvasManager/MatchController"));
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(match->isShown());
    EXPECT_FALSE(gm()->JoinedByID) << "the player made this room";
    EXPECT_EQ(match->roomIDText->text, gm()->PrivateRoomID);
    // The equality above would also hold if both sides were still showing this waiting text, so it
    // is ruled out separately.
    EXPECT_NE(match->roomIDText->text, "Fetching...");
    // activeInHierarchy also needs every parent of the button to be active, so it tells whether
    // the button is really on the screen.
    EXPECT_TRUE(match->buttonStart->activeInHierarchy());
    EXPECT_TRUE(match->buttonStart->interactable);
}
