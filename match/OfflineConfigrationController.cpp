/*
 * Lays out the offline setup popup and turns its toggles into a started game. Opening reads the
 * toggles that are on into mGameMode, mOpponentType and mPlayerCount, then attaches listeners that
 * keep those fields in step until the popup has hidden. Play copies the fields into the
 * GameManager singleton, adds one Opponent for each seat after seat 0 and loads the table scene.
 * Difficulty takes another path: it is read from the preferences at each opening and written back
 * as soon as it changes.
 */
#include "match/OfflineConfigrationController.h"

#include <string>

#include "economy/Opponent.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "match/PassAndPlaySeats.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"
#include "table/RuleSets.h"
#include "ui/SoundsController.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// Index of the first toggle that is on; 0 when none is (each group is laid
// out with one on, so that only guards a broken layout).
int firstOn(const std::vector<Toggle*>& toggles) {
    // A null entry counts as off, and the lowest index wins if several are on.
    for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i] && toggles[i]->isOn()) return static_cast<int>(i);
    return 0;
}


// A pill-shaped choice: grey while off, the group's colour while on.
Toggle* choice(Node* parent, ToggleGroup* group, const std::string& name, const std::string& text, Vec2 pos,
               Vec2 size, Color on, bool isOn) {
    // The checkmark is the toggle's graphic and covers the grey face while on. Text size follows
    // the height: 84 gives int(30.24), so 30. The state is set silently, so laying out the popup
    // reports no choice.
    auto* t = parent->make<Toggle>(name);
    t->size = size;
    t->position = pos;
    t->picture = Theme::buttonFace(size, Color(196, 200, 214));
    t->raycastTarget = true;
    auto* mark = t->make<Image>("Checkmark", Theme::buttonFace(size, on), size);
    t->graphic = mark;
    auto* label = t->make<Text>("Label", text, int(size.y * 0.36f), Theme::kText);
    label->bold = true;
    label->outline = 2;
    label->outlineColor = Color(20, 24, 60, 200);
    label->size = {size.x - 16, size.y};
    label->bestFit = true;
    t->setIsOnWithoutNotify(isOn);
    t->setGroup(group);
    return t;
}

}  // namespace

OfflineConfigrationController::OfflineConfigrationController(std::string name) : BasePopup(std::move(name)) {}

void OfflineConfigrationController::Subscribe() {
    // Every handler added here needs its counterpart in Unsubscribe, with the same object and
    // method, or the event keeps calling this popup.
    Events::RequesOfflineMode += Handler(this, &OfflineConfigrationController::OnRequestOfflineMode);
    Events::RequestPassAndPlay += Handler(this, &OfflineConfigrationController::OnRequestPassAndPlay);
}

void OfflineConfigrationController::Unsubscribe() {
    Events::RequesOfflineMode -= Handler(this, &OfflineConfigrationController::OnRequestOfflineMode);
    Events::RequestPassAndPlay -= Handler(this, &OfflineConfigrationController::OnRequestPassAndPlay);
}

void OfflineConfigrationController::OnRequestOfflineMode() { AnimateShow(); }

void OfflineConfigrationController::OnRequestPassAndPlay() {
    // Writes the whole group, since a silent change should not leave an older choice on as well.
    // It must come before AnimateShow, because OnStartShowing takes its fields from the toggles.
    // An index without a toggle switches all of them off, and firstOn then yields 0.
    auto choose = [](std::vector<Toggle*>& toggles, int index) {
        for (size_t i = 0; i < toggles.size(); ++i)
            if (toggles[i]) toggles[i]->setIsOnWithoutNotify(int(i) == index);
    };
    choose(OpponentTypeToggles, int(OpponentType::LocalPlayer));
    choose(GameModeToggles, int(GameManager::Instance()->Mode));
    AnimateShow();
}

void OfflineConfigrationController::showPlayLabel() {
    // Follows mOpponentType, so it has to run again after each change of that field. A missing
    // label or title is passed over.
    const bool friends = mOpponentType == OpponentType::LocalPlayer;
    if (BtnPlay && BtnPlay->label) BtnPlay->label->text = friends ? "NEXT" : "PLAY";
    if (auto* title = MainPage ? MainPage->findAs<Text>("Title") : nullptr)
        title->text = friends ? "PLAY WITH FRIENDS" : "PLAY WITH COMPUTER";
}

void OfflineConfigrationController::OnPlayButton() {
    // Without a seats page "Local Player" goes straight to Play, which then fills the other seats
    // with computer players.
    if (mOpponentType == OpponentType::LocalPlayer && SeatsPage)
        ShowSeatsPage(true);
    else
        Play();
}

void OfflineConfigrationController::ShowSeatsPage(bool on) {
    if (!SeatsPage) return;
    // The page is prepared for the current number of players before it becomes visible. Without a
    // seats page the main page stays as it is.
    if (on) SeatsPage->Prepare(int(mPlayerCount));
    if (MainPage) MainPage->setActive(!on);
    SeatsPage->setActive(on);
}

void OfflineConfigrationController::OnStartShowing() {
    // Opened again before it finished hiding: the handlers from last time
    // come off first, so they never stack.
    removeListeners();

    // Toggles may have been set silently while the popup was closed, so the fields are read
    // afresh. Player toggles start at two: toggle 2 means four players.
    mGameMode = static_cast<GameMode>(firstOn(GameModeToggles));
    mOpponentType = static_cast<OpponentType>(firstOn(OpponentTypeToggles));
    mPlayerCount = static_cast<PlayerCount>(firstOn(playerCountToggles) + 2);

    for (size_t i = 0; i < GameModeToggles.size(); ++i) {
        // The lambda keeps its own copy of the index, as the loop variable is gone when the toggle
        // changes. Ids are stored in toggle order because removeListeners pairs id i with toggle
        // i.
        const int index = static_cast<int>(i);
        GameModeListners.push_back(GameModeToggles[i]->onValueChanged.addListener([this, index](bool on) {
            if (on) mGameMode = static_cast<GameMode>(index);
        }));
    }
    for (size_t i = 0; i < OpponentTypeToggles.size(); ++i) {
        const int index = static_cast<int>(i);
        OpponentTypeListners.push_back(OpponentTypeToggles[i]->onValueChanged.addListener([this, index](bool on) {
            // A toggle going off carries no choice; the one going on sets the field, and the label
            // must follow it.
            if (!on) return;
            mOpponentType = static_cast<OpponentType>(index);
            showPlayLabel();
        }));
    }
    for (size_t i = 0; i < playerCountToggles.size(); ++i) {
        const int index = static_cast<int>(i);
        PlayerCountListners.push_back(playerCountToggles[i]->onValueChanged.addListener([this, index](bool on) {
            if (on) mPlayerCount = static_cast<PlayerCount>(index + 2);
        }));
    }

    showDifficulty();

    if (BtnClose) {
        // No ids are kept for the buttons, so they are emptied before each opening. Otherwise a
        // second opening would make one press run the action twice.
        BtnClose->removeAllListeners();
        BtnClose->addListener([this] { AnimateHide(); });
    }
    if (BtnPlay) {
        BtnPlay->removeAllListeners();
        BtnPlay->addListener([this] { OnPlayButton(); });
    }
    // Needs mOpponentType from above. The popup then starts on its first page, even if it was last
    // closed on the seats page.
    showPlayLabel();
    ShowSeatsPage(false);
}

void OfflineConfigrationController::OnFinishHiding() { removeListeners(); }

void OfflineConfigrationController::removeListeners() {
    // Id i is removed from toggle i, and the list is emptied so that a second call does nothing.
    // That matters because this runs both after hiding and at the next opening.
    auto strip = [](std::vector<Toggle*>& toggles, std::vector<int>& ids) {
        for (size_t i = 0; i < ids.size() && i < toggles.size(); ++i)
            if (toggles[i]) toggles[i]->onValueChanged.removeListener(ids[i]);
        ids.clear();
    };
    strip(GameModeToggles, GameModeListners);
    strip(OpponentTypeToggles, OpponentTypeListners);
    strip(playerCountToggles, PlayerCountListners);
    strip(DifficultyToggles, DifficultyListners);
}

void OfflineConfigrationController::Play() {
    auto* gm = GameManager::Instance();
    PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
    gm->Mode = mGameMode;
    gm->botDifficulty = mBotDifficulty;
    // A game against the computer is free: nothing is charged, no coins are won.
    gm->PayoutCoins = 0;

    std::string me = PlayFabManager::Instance ? PlayFabManager::Instance->PlayFabId : std::string();
    // Without a service instance or an id the first seat is "Player_1", which fits the numbering
    // of friends below: seat 1 becomes "Player_2".
    gm->firstPlayerInGame = me.empty() ? "Player_1" : me;

    const int count = static_cast<int>(mPlayerCount);
    // All three counts include the player in seat 0. With four players they are 4, while
    // mOpponents receives three entries.
    gm->RequiredPlayers = count;
    gm->ReadyPlayersCount = count;
    gm->mPlayersCount = count;
    gm->mOpponents.clear();
    gm->RoomOwner = true;

    // Pass-and-play when the seats page has two people or more; the seats
    // it leaves to the computer are computer players as in any offline game.
    const bool seatsChosen = mOpponentType == OpponentType::LocalPlayer && SeatsPage;
    // Done before any seat is read, with the same count that the loops below use.
    if (seatsChosen) SeatsPage->Prepare(count);
    // False for every seat unless the seats page is in use, so a game against the computer needs
    // no separate path.
    auto person = [&](int seat) { return seatsChosen && SeatsPage->IsPlayer(seat); };
    // With fewer than two people this is an ordinary offline game: SeatNames stays empty and every
    // seat from 1 up gets a computer player.
    gm->PassAndPlay = seatsChosen && SeatsPage->People() >= 2;
    gm->OfflineTable = true;
    // Indexed by seat, seat 0 included, with an empty name for a computer seat. People in seats 0
    // and 2 of three give a name, an empty string and a name. In mOpponents seat a is entry a - 1.
    gm->SeatNames.clear();
    if (gm->PassAndPlay)
        for (int k = 0; k < count; ++k) gm->SeatNames.push_back(person(k) ? SeatsPage->NameOf(k) : std::string());

    const Config& cfg = StaticDataController::Instance()->mConfig;
    // Counted before the loop because a computer's name depends on the total. With people in seats
    // 0 and 2 of four, seats 1 and 3 make two, so both names carry a colour; a single one is just
    // "Computer".
    int computers = 0;
    for (int a = 1; a < count; ++a) computers += !person(a);
    for (int a = 1; a <= count - 1; ++a) {
        Opponent o;
        if (gm->PassAndPlay && person(a)) {
            // A friend at this phone: no made-up profile, the name from the seats page.
            o.mId = "Player_" + std::to_string(a + 1);
            o.data["PLAYER_NAME"].Value = SeatsPage->NameOf(a);
            o.data["PLAYER_LEVEL"].Value = "1";
            o.data["PLAYER_DICE"].Value = "0";
            o.data["PLAYER_PAWN"].Value = "0";
            o.mAvatar = cfg.GetAvatar(a);
            o.mFrame = cfg.GetFrame(0);
        } else {
            // Opponent::isBot looks for "_BOT" in the id, so this prefix is what makes the seat a
            // computer player. A friend's "Player_" id does not contain it.
            o.mId = "_BOT_" + std::to_string(a);
            // The data must be filled first, as the avatar and frame indices on the next lines are
            // read from it.
            o.data = PlayFabManager::CreateFakeData();
            o.mAvatar = cfg.RandomAvatar(o.IntValue("AVATAR_INDEX"));
            o.mFrame = cfg.GetFrame(o.IntValue("AVATAR_FRAME_INDEX"));
            // Among friends at one phone a computer seat is no stranger: it
            // is the computer, told apart by its colour when there are more.
            if (gm->PassAndPlay)
                o.data["PLAYER_NAME"].Value =
                    computers == 1 ? "Computer"
                                   : "Computer " + PassAndPlaySeats::ColourName(PassAndPlaySeats::ColourOf(a, count));
        }
        gm->mOpponents.push_back(std::move(o));
    }

    if (auto* sc = SoundsController::Instance()) sc->PlayAudio(m_MatchAudioClip, false, true);

    gm->GameScene = "GameScene";
    // The flag keeps a second press from loading the scene again, though the game state above is
    // rewritten each time. Without an engine only the state is filled.
    if (!gm->gameSceneStarted && Engine::exists()) {
        Engine::get().scenes.load("GameScene");
        gm->gameSceneStarted = true;
    }
}

// ---------------------------------------------------------------- difficulty

namespace {

// Both arrays are indexed by BotDifficulty, so their order must match the enum. A new level also
// needs the range check in StoredDifficulty and the loop in buildDifficultyRow extended.
const char* const kDifficultyNames[] = {"Easy", "Normal", "Hard"};
const char* const kDifficultyHints[] = {"Plays like a beginner", "Plays the usual table game",
                                        "Looks a roll ahead and keeps its pawns safe"};

}  // namespace

BotDifficulty OfflineConfigrationController::StoredDifficulty() {
    if (!Engine::exists()) return BotDifficulty::Normal;
    auto& prefs = Engine::get().prefs();
    const int v = prefs.GetInt(kDifficultyKey, int(BotDifficulty::Normal));
    // The value is used as an index into the three hints, so a stored 7 would read past the array.
    // The bad value stays in the store until the player picks a level.
    if (v < int(BotDifficulty::Easy) || v > int(BotDifficulty::Hard)) {
        Log::warning(std::string("The stored computer difficulty ") + std::to_string(v) + " under " + kDifficultyKey +
                     " is none of Easy, Normal, Hard: the computer plays Normal");
        return BotDifficulty::Normal;
    }
    return BotDifficulty(v);
}

// The row shows the stored choice; a change is the choice and is stored.
void OfflineConfigrationController::showDifficulty() {
    // Toggles are set silently and before the listeners go on, so opening the popup writes nothing
    // to the store.
    mBotDifficulty = StoredDifficulty();
    for (size_t i = 0; i < DifficultyToggles.size(); ++i)
        DifficultyToggles[i]->setIsOnWithoutNotify(int(i) == int(mBotDifficulty));
    if (DifficultyHint) DifficultyHint->setText(kDifficultyHints[int(mBotDifficulty)]);
    for (size_t i = 0; i < DifficultyToggles.size(); ++i) {
        const auto d = BotDifficulty(int(i));
        DifficultyListners.push_back(DifficultyToggles[i]->onValueChanged.addListener([this, d](bool on) {
            if (!on) return;
            mBotDifficulty = d;
            if (DifficultyHint) DifficultyHint->setText(kDifficultyHints[int(d)]);
            // Stored at the moment of choice, so it is kept even when the popup is closed without
            // playing.
            if (Engine::exists()) Engine::get().prefs().SetInt(kDifficultyKey, int(d));
        }));
    }
}

void OfflineConfigrationController::buildDifficultyRow(Node* panel, float y) {
    auto* g = panel->make<ToggleGroup>("Difficulty");
    g->position = {0, y};
    Theme::label(g, "Caption", "COMPUTER", 30, {0, -62}, Theme::kTextDark, true);
    // The centres are 190 apart and each pill is 176 wide, which leaves gaps of 14. Toggles are
    // added in enum order because showDifficulty casts the index back to BotDifficulty.
    for (int i = 0; i < 3; ++i)
        DifficultyToggles.push_back(choice(g, g, kDifficultyNames[i], kDifficultyNames[i], {-190.f + 190.f * i, 0},
                                           {176, 84}, Theme::kRed, i == int(BotDifficulty::Normal)));
    DifficultyHint = Theme::label(g, "Hint", kDifficultyHints[int(BotDifficulty::Normal)], 22, {0, 62}, Theme::kGrey,
                                  false, {580, 30});
    DifficultyHint->bestFit = true;
}

OfflineConfigrationController* OfflineConfigrationController::Create(Node* parent) {
    auto* p = parent->make<OfflineConfigrationController>();
    p->position = {360, 640};
    p->size = {720, 1280};
    p->hideTime = 0.2f;
    Theme::dimmer(p);
    auto* panel = Theme::popupPanel(p, "PLAY WITH COMPUTER", {640, 1060});
    p->target = panel;
    p->MainPage = panel;
    p->m_AudioClipOut = clip("popup");
    p->m_MatchAudioClip = clip("search");

    auto section = [&](const std::string& name, const std::string& title, float y) {
        // The group serves as both parent node and toggle group of its choices, so it is passed
        // twice to choice.
        auto* g = panel->make<ToggleGroup>(name);
        g->position = {0, y};
        auto* t = Theme::label(g, "Caption", title, 30, {0, -62}, Theme::kTextDark, true);
        (void)t;
        return g;
    };

    auto* modes = section("GameMode", "GAME MODE", -330);
    // OnStartShowing casts the toggle index to GameMode, so kRuleSets must be in that order.
    // Positions run -190, 0, 190; a fourth would be centred at 380, beyond the panel's half width
    // of 320.
    for (int i = 0; i < kRuleSetCount; ++i)
        p->GameModeToggles.push_back(choice(modes, modes, kRuleSets[i].shown, kRuleSets[i].shown,
                                            {-190.f + 190.f * i, 0}, {176, 84}, Theme::kBlue, i == 0));
    auto* hint = Theme::label(panel, "ModeHint", "Pawns race home; Quick needs two, Master builds joints", 22,
                              {0, -265}, Theme::kGrey, false, {580, 30});
    hint->bestFit = true;

    auto* opp = section("OpponentType", "OPPONENT", -110);
    // In the order of OpponentType, whose value is the toggle index; index 1, the computer, starts
    // on.
    const char* oppNames[] = {"Local Player", "Computer"};
    for (int i = 0; i < 2; ++i)
        p->OpponentTypeToggles.push_back(choice(opp, opp, i == 0 ? "LocalPlayer" : "Computer", oppNames[i],
                                                {-140.f + 280.f * i, 0}, {260, 84}, Theme::kPurple, i == 1));

    auto* players = section("PlayerCount", "PLAYERS", 80);
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i + 2);
        p->playerCountToggles.push_back(choice(players, players, n + "Players", n + " Players",
                                               {-190.f + 190.f * i, 0}, {176, 84}, Theme::kOrange, i == 0));
    }

    p->buildDifficultyRow(panel, 270);

    p->BtnPlay = Theme::button(panel, "BtnPlay", "PLAY", {0, 430}, {320, 110}, Theme::kGreen);
    p->BtnClose = Theme::iconButton(panel, "BtnClose", Theme::Glyph::Close, {290, -500}, 80, Theme::kRed);
    auto* rules = Theme::iconButton(panel, "HowToPlay", Theme::Glyph::Info, {-290, -500}, 80, Theme::kBlue);
    // The mode is read when the button is pressed, so the rules shown follow the toggle chosen
    // last.
    rules->addListener([p] { Events::RequestHowToPlay.Call(p->mGameMode, nullptr); });

    p->SeatsPage = PassAndPlaySeats::Create(p);
    // These two are attached once, here, whereas the main page's buttons get theirs at each
    // opening. Clearing them in OnStartShowing would leave the seats page without working buttons.
    p->SeatsPage->BtnBack->addListener([p] { p->ShowSeatsPage(false); });
    p->SeatsPage->BtnPlay->addListener([p] { p->Play(); });
    p->Deactivate();
    return p;
}
