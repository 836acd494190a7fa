/*
 * Drives matchmaking from the request to the loaded table, with GameManager holding the shared
 * state: room type, seats needed, players counted, opponents seated. OnRequestGameMatch keeps the
 * room id and shows the screen; OnStartShowing clears the previous search and starts the Search
 * routine. On public tables Search schedules BotArrival, and each arrival travels through
 * Events::RequestOpponentJoined back to OnOpponentJoined, which fills the next seat and starts Pot
 * once the count is full. Pot plays the payments and schedules LoadGameScene. Routines and delayed
 * calls outlive the method that started them, so StopMatching has to end both kinds before the
 * screen hides.
 */
#include "match/MatchController.h"

#include <algorithm>
#include <exception>

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "match/AnimateCoins.h"
#include "match/CounterText.h"
#include "match/OpponentProfilePictureController.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"
#include "table/RuleSets.h"
#include "ui/Language.h"
#include "ui/LoadingIndicator.h"
#include "ui/SoundsController.h"
#include "ui/ScreenHeader.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

GameManager* gm() { return GameManager::Instance(); }

// Accepts null, so optional widgets can be passed without a check at each call.
void setShown(Node* n, bool on) {
    if (n) n->setActive(on);
}

// Stays silent when there is no SoundsController, so the match flow does not depend on audio.
void playOnce(const ClipPtr& c) {
    if (auto* sc = SoundsController::Instance()) sc->PlayOneShot(c);
}

// OnStartShowing takes the number of tips from the array's size, so a tip can be added here alone.
// Create uses the first entry as the initial text, so the array must not be empty.
const char* const kTips[] = {
    "Roll a 6 to bring a pawn out of its yard.",
    "Land on a lone pawn to send it back to its yard.",
    "Pawns on a star square are safe from capture.",
    "A 6 gives you another roll.",
};

// The "versus" emblem: a round badge with a lightning cut.
PicturePtr versusPicture() {
    // Painted on the first call and kept for the life of the program; later calls return the same
    // shared picture.
    static PicturePtr pic;
    if (pic) return pic;
    // A float, so the divisions and fractions below keep their decimals; the size is turned back
    // into int only for the picture itself.
    const float s = 150;
    pic = std::make_shared<Picture>(int(s), int(s), "versus");
    Painter p(*pic);
    // The dark disc sits 4 off the badge's centre and shows as its shadow. Centre 79 plus radius
    // 71 is 150, so it just reaches the picture's edge without being cut.
    p.fillCircle({s / 2, s / 2 + 4}, s / 2 - 4, Color(0, 0, 0, 90));
    p.fillCircle({s / 2, s / 2}, s / 2 - 6, Paint::linear({0, 0}, Color(255, 120, 60), {0, s}, Color(200, 30, 60)));
    p.strokeCircle({s / 2, s / 2}, s / 2 - 9, 6, Color(255, 230, 150));
    p.fillPolygon({{s * 0.56f, s * 0.12f}, {s * 0.36f, s * 0.54f}, {s * 0.5f, s * 0.54f}, {s * 0.42f, s * 0.88f},
                   {s * 0.66f, s * 0.42f}, {s * 0.52f, s * 0.42f}},
                  Color(255, 255, 255, 60));
    pic->touch();
    return pic;
}

// The pot: a warm glow with a heap of coins.
PicturePtr potPicture() {
    static PicturePtr pic;
    if (pic) return pic;
    // The painting lambda takes its own copy of this value because it runs after potPicture has
    // returned.
    const float s = 220;
    // Painted when first shown and let go once drawn.
    pic = Picture::later(int(s), int(s), "pot", [s](Picture& out) {
        Painter p(out);
        p.fillCircle({s / 2, s / 2}, s / 2, Paint::radial({s / 2, s / 2}, s / 2, Color(255, 220, 100, 160), Color(255, 200, 60, 0)));
        auto coin = Art::CoinIcon();
        // The order is the overlap: three coins at y 92 to 100, then two at 58, then one at 24,
        // each painted over those before it. The coins at x 75 are 70 wide, so their centre is
        // 110, the middle of the 220 picture.
        const Rect spots[] = {{30, 92, 70, 70}, {120, 92, 70, 70}, {75, 100, 70, 70}, {52, 58, 70, 70}, {98, 58, 70, 70}, {75, 24, 70, 70}};
        for (const Rect& r : spots) p.blit(*coin, r);
    });
    return pic;
}

}  // namespace

// The search sound is set up once and reused by every search. It loops, so it does not end by
// itself: each way out of a search has to call stopSearchSound.
MatchController::MatchController(std::string name) : CanvasElement(std::move(name)) {
    mAudioSource = std::make_unique<AudioSource>();
    mAudioSource->clip = clip("search");
    mAudioSource->loop = true;
}

// Every handler added here needs its twin in Unsubscribe, with the same object and method, or the
// event would keep calling this screen.
void MatchController::Subscribe() {
    Events::RequestGameMatch += Handler(this, &MatchController::OnRequestGameMatch);
    Events::RequestOpponentJoined += Handler(this, &MatchController::OnOpponentJoined);
}

void MatchController::Unsubscribe() {
    Events::RequestGameMatch -= Handler(this, &MatchController::OnRequestGameMatch);
    Events::RequestOpponentJoined -= Handler(this, &MatchController::OnOpponentJoined);
}

// Reads the type at the moment of the call, so the answer follows GameManager and is not fixed
// when the screen opens.
bool MatchController::isPrivate() const { return GameManager::Instance()->Type == GameType::Private; }

// ---------------------------------------------------------------- opening

void MatchController::OnRequestGameMatch(const std::string& roomID) {
    // Must be set before Show, because OnStartShowing reads it. Empty means that no code came with
    // the request; a private room that was not joined by id then makes its own.
    mRoomID = roomID;
    // Whatever the offline setup chose, the computer seats of a matched
    // table play the usual game.
    GameManager::Instance()->botDifficulty = BotDifficulty::Normal;
    // Locked while the screen comes in; OnFinishShowing opens it again.
    if (backButton) backButton->interactable = false;
    // Rebuilt at each opening, the local seat first and then the opponents. OnStartShowing and
    // StopMatching walk this list, so it has to be filled before Show.
    coinsToAnimate.clear();
    if (Me && Me->coinsToAnimate) coinsToAnimate.push_back(Me->coinsToAnimate);
    for (auto* seat : Opponents)
        if (seat && seat->coinsToAnimate) coinsToAnimate.push_back(seat->coinsToAnimate);
    Show();
}

// Returns the screen and GameManager's table state to empty, then prepares the private or the
// public variant. RequiredPlayers has to be settled before layoutSeats and Search, which both
// depend on it.
void MatchController::OnStartShowing() {
    auto* g = gm();
    g->mOpponents.clear();
    g->mPlayersCount = 0;

    setShown(buttonStart, false);
    if (targetText) targetText->text.clear();
    // Everything is hidden first, whatever the last search left visible; the branches below and
    // the routines then reveal only what this kind of room needs.
    for (Node* n : {matchPlayers, randomMatch, privateMatch, bubbleMessage, mPlayer, coinsTarget, vsObject}) setShown(n, false);
    setShown(gameTip, false);

    for (auto* seat : Opponents) {
        seat->StopAvatarRoll();
        seat->IsAnimating = false;
        setShown(seat->inviteButton, false);
        seat->Deactivate();
    }
    if (potCounter) potCounter->Clear();
    for (AnimateCoins* a : coinsToAnimate) {
        a->PrepareCoins();
        a->setActive(false);
    }

    if (isPrivate()) {
        setShown(privateMatch, true);
        if (buttonStart) buttonStart->interactable = false;
        if (buttonShare) buttonShare->interactable = false;
        if (roomIDText) roomIDText->text = "Fetching...";
        // Only the player who created the room gets the start button; one who joined by code does
        // not see it.
        setShown(buttonStart, !g->JoinedByID);
        g->RequiredPlayers = 4;
        // No server hands out codes: a created room makes its own, and its
        // friends sit at this phone.
        if (!g->JoinedByID && mRoomID.empty()) {
            ApplyRoomCode(NewRoomCode());
            if (buttonStart) buttonStart->interactable = true;
        }
    } else {
        // The condition groups as (four-player type and mode enabled) ? 4 : 2, so a four-player
        // request falls back to two seats while that mode is switched off.
        g->RequiredPlayers = g->Type == GameType::FourPlayer && Config::IsFourPlayerModeEnabled ? 4 : 2;
        setShown(randomMatch, true);
    }
    if (titleText) titleText->text = RuleSetOf(g->Mode).title;
    if (entryFeeText) entryFeeText->text = Config::GetAbreviation(g->PayoutCoins);
    setShown(searching, !isPrivate());
    layoutSeats(g->RequiredPlayers);

    // Runs after the private branch, so a code that came with the request replaces the
    // "Fetching..." text and unlocks sharing. A code made above is not copied to mRoomID, so this
    // does not apply a second one.
    if (!mRoomID.empty()) ApplyRoomCode(mRoomID);

    startRoutine(Search());
    if (gameHint) gameHint->text.clear();
    if (gameTip && !isPrivate()) {
        gameTip->setActive(true);
        if (auto* t = gameTip->findAs<Text>("Tip")) {
            const int n = int(sizeof(kTips) / sizeof(kTips[0]));
            t->text = kTips[Random::instance().range(0, n)];
        }
    }

    // Starts transparent so that the fade to 1 is visible.
    alpha = 0;
    tween::fade(this, 1, showTime)->setRealtime();
}

void MatchController::OnFinishShowing() {
    // The back button opens once the screen has come in, unless somebody
    // already sat down (seating shuts it for good).
    if (backButton && gm()->mOpponents.empty()) backButton->interactable = true;
}

void MatchController::OnFinishHiding() {
    if (auto* sc = SoundsController::Instance()) sc->PlayAudio(nullptr, false, true);
}

// Publishes a code to GameManager, the label and the share button together. Sharing stays locked
// until this has run, so the placeholder text cannot be sent as a code.
void MatchController::ApplyRoomCode(const std::string& code) {
    gm()->PrivateRoomID = code;
    PlayerText::Show(roomIDText, code);
    if (buttonShare) buttonShare->interactable = true;
    if (isPrivate()) {
        // Invite buttons appear only in a private room and only when the profile lists at least
        // one friend.
        const bool friends = !gm()->PlayerData->mFriendsList.empty();
        for (auto* seat : Opponents) setShown(seat->inviteButton, friends);
    }
}

// Places the seats around the screen's middle line, x 360. Two players face each other at 172 and
// 548. Four form a grid at x 168 and 552, y 450 and 814, with the badge at its exact centre: (450
// + 814) / 2 = 632.
void MatchController::layoutSeats(int players) {
    if (players <= 2) {
        if (mPlayer) mPlayer->position = {172, 560};
        if (!Opponents.empty()) Opponents[0]->position = {548, 560};
        if (vsObject) vsObject->position = {360, 524};
    } else {
        if (mPlayer) mPlayer->position = {168, 450};
        const Vec2 places[] = {{552, 450}, {168, 814}, {552, 814}};
        for (size_t i = 0; i < Opponents.size() && i < 3; ++i) Opponents[i]->position = places[i];
        if (vsObject) vsObject->position = {360, 632};
    }
    // The pot takes the badge's place because Pot hides the one and shows the other at the same
    // spot.
    if (coinsTarget && vsObject) coinsTarget->position = vsObject->position;
}

// Describes the local player as an Opponent, so the player's own seat is filled through the same
// calls as the others.
void MatchController::seatMe() {
    if (!Me) return;
    auto& profile = *gm()->PlayerData;
    const Config& cfg = StaticDataController::Instance()->mConfig;
    Opponent me;
    // Without a PlayFab manager, or while its id is still empty, a fixed local id stands in.
    me.mId = PlayFabManager::Instance && !PlayFabManager::Instance->PlayFabId.empty() ? PlayFabManager::Instance->PlayFabId
                                                                                      : "Player_1";
    me.mAvatar = cfg.GetAvatar(profile.AvatarIndex());
    me.mFrame = cfg.GetFrame(profile.AvatarFrameIndex());
    me.data["PLAYER_NAME"].Value = profile.PlayerName();
    me.data["PLAYER_LEVEL"].Value = std::to_string(profile.PlayerLevel());
    Me->SetOpponent(me);
    Me->SetConnected(true);
    Me->OnUpdateUI();
}

// ---------------------------------------------------------------- search

Routine MatchController::Search() {
    // Runs over several frames, pausing at each co_await. Stopping the screen's routines during a
    // pause ends it there, and nothing below that point happens.
    auto* g = gm();
    setShown(matchPlayers, true);
    setShown(vsObject, true);
    if (vsObject) vsObject->scale = {1.2f, 1.2f};
    playOnce(m_initClip);
    co_await Wait{0.5f};

    if (mPlayer) {
        mPlayer->setActive(true);
        mPlayer->scale = {1.2f, 1.2f};
    }
    seatMe();
    playOnce(m_initClip);
    const bool privateGame = isPrivate();
    // One seat belongs to the local player, so RequiredPlayers - 1 are opened: a table for two
    // uses only Opponents[0], a table for four uses all three. The second bound protects the list
    // if it is shorter.
    for (int k = 0; k < g->RequiredPlayers - 1 && k < int(Opponents.size()); ++k) {
        OpponentProfilePictureController* seat = Opponents[size_t(k)];
        seat->Activate();
        seat->scale = {1.2f, 1.2f};
        seat->SetConnected(false);
        seat->OnUpdateUI();
        // Only public seats roll avatars; seats in a private room stay still.
        if (!privateGame) {
            seat->StartAvatarRoll();
            seat->IsAnimating = true;
        }
        seat->OnUpdateUI();
    }
    co_await Wait{0.1f};

    // Nobody answers a private room or a challenge.
    if (privateGame || g->Type == GameType::Challange) co_return;
    // This is what later lets Pot load the table, so it is set only for searches that computer
    // players will fill.
    g->RoomOwner = true;
    // Counted before the first arrival, because BotArrival numbers its player from this value and
    // stops when it reaches RequiredPlayers.
    g->mPlayersCount += 1;  // the local player
    // The handle is kept so that StopMatching can cancel the arrival while it is pending.
    botArrival_ = DelayAction(kBotArrivalSeconds, [this] { BotArrival(); }, false);
    if (!g->JoinedByID)
        if (auto* sc = SoundsController::Instance()) sc->PlayAudio(mAudioSource.get());
}

// Seats one computer player and schedules the next call; the check at the top ends the chain. For
// a table of two the count starts at 1, so "_BOT_2" joins, the count becomes 2 and the next call
// returns at once. A table of four gets "_BOT_2" to "_BOT_4".
void MatchController::BotArrival() {
    auto* g = gm();
    if (g->mPlayersCount >= g->RequiredPlayers) return;
    try {
        const int n = g->mPlayersCount + 1;
        Opponent o;
        o.mId = "_BOT_" + std::to_string(n);
        if (PlayFabManager::Instance) o.data = PlayFabManager::CreateFakeData();
        const int avatar = o.IntValue("AVATAR_INDEX");
        const int frame = o.IntValue("AVATAR_FRAME_INDEX");
        const Config& cfg = StaticDataController::Instance()->mConfig;
        o.mAvatar = cfg.RandomAvatar(avatar);
        o.mFrame = cfg.GetFrame(frame);

        // Raised before the event goes out, because OnOpponentJoined compares this count with
        // RequiredPlayers. Raised afterwards, the last arrival would not be seen as filling the
        // table and Pot would not start.
        g->mPlayersCount += 1;
        g->ReadyPlayersCount += 1;
        Events::RequestOpponentJoined.Call(o);
        // A fresh script for the computer players with every arrival.
        PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
        botArrival_ = DelayAction(kBotArrivalSeconds, [this] { BotArrival(); }, false);
    } catch (const std::exception& e) {
        Log::error(std::string("Bot arrival failed: ") + e.what());
    }
}

// Records and seats whoever the event brings. It does not raise mPlayersCount: the sender has to
// do that before calling.
void MatchController::OnOpponentJoined(const Opponent& opponent) {
    auto* g = gm();
    if (backButton) backButton->interactable = false;
    g->mOpponents.push_back(opponent);
    // The number of opponents including this one, so the first gets k = 1 and seat 0. Seats fill
    // in order of arrival, which relies on OnStartShowing having cleared the list.
    const size_t k = g->mOpponents.size();

    playOnce(m_PlayerJoinClip);
    // An opponent beyond the available seats stays in mOpponents but is not drawn.
    if (k >= 1 && k - 1 < Opponents.size()) {
        OpponentProfilePictureController* seat = Opponents[k - 1];
        seat->SetOpponent(opponent);
        seat->SetConnected(true);
        seat->OnUpdateUI();
        setShown(seat->inviteButton, false);
        tween::punchScale(seat, {0.15f, 0.15f}, 0.4f);
    }
    if (buttonStart) buttonStart->interactable = true;

    // mPlayersCount includes the local player and mOpponents does not: a full table for two has a
    // count of 2 and one opponent.
    if (g->mPlayersCount >= g->RequiredPlayers) {
        if (backButton) backButton->interactable = false;
        stopSearchSound();
        setShown(searching, false);
        startRoutine(Pot());
    }
}

void MatchController::stopSearchSound() {
    if (auto* sc = SoundsController::Instance()) sc->StopAudio(mAudioSource.get());
}

// ---------------------------------------------------------------- pot

Routine MatchController::Pot() {
    // Plays the payments one seat at a time. With one connected opponent the local player pays
    // after 1 s, the opponent at 1.5 s, and the table loads 3 s later, 4.5 s in all; each further
    // opponent adds half a second.
    auto* g = gm();
    co_await Wait{0.5f};
    setShown(vsObject, false);
    if (coinsTarget) {
        coinsTarget->setActive(true);
        coinsTarget->scale = {0.6f, 0.6f};
        tween::scale(coinsTarget, {1, 1}, 0.3f, Ease::OutBack);
    }
    co_await Wait{0.5f};

    if (Me && Me->coinsToAnimate) {
        Me->coinsToAnimate->setActive(true);
        Me->coinsToAnimate->Play(g->PayoutCoins);
    }
    for (auto* seat : Opponents) {
        // A seat without a connected player pays nothing and is skipped before the wait, so it
        // causes no pause.
        if (!seat->IsOpponentConnected()) continue;
        co_await Wait{0.5f};
        if (seat->coinsToAnimate) {
            seat->coinsToAnimate->setActive(true);
            seat->coinsToAnimate->Play(g->PayoutCoins);
        }
    }
    // The delay counts from the last seat's payment, leaving its coins time to fly. StopMatching
    // can cancel it through the handle.
    if (g->RoomOwner) loadTable_ = DelayAction(kSceneLoadSeconds, [this] { LoadGameScene(); }, false);
}

// The flag in GameManager lets the scene load once; while it is set, another call only writes the
// name again.
void MatchController::LoadGameScene() {
    auto* g = gm();
    g->GameScene = "GameScene";
    if (!g->gameSceneStarted) {
        Engine::get().scenes.load("GameScene");
        g->gameSceneStarted = true;
    }
}

std::string MatchController::NewRoomCode() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // sizeof also counts the closing null character, so 33 - 1 leaves the 32 usable characters: 24
    // letters and 8 digits. Five draws give 32^5, about 33.5 million possible codes.
    constexpr int n = int(sizeof(kAlphabet)) - 1;
    std::string code;
    for (int i = 0; i < kRoomCodeLength; ++i) code += kAlphabet[Random::instance().range(0, n)];
    return code;
}

void MatchController::StartPrivateGame() {
    if (isPrivate()) {
        // The room's friends play at this phone: the pass-and-play setup
        // takes over, with the mode the room was made for.
        auto* g = gm();
        // Ownership and the count are given up and the routines stopped before hiding, so a Search
        // still paused in a wait cannot go on behind the pass-and-play setup.
        g->RoomOwner = false;
        g->mPlayersCount = 0;
        stopAllRoutines();
        stopSearchSound();
        Hide();
        Events::RequestPassAndPlay.Call();
        return;
    }
    if (!PlayFabManager::Instance) return;
    // Locked so that a second press cannot start a second Pot beside the first.
    if (buttonStart) buttonStart->interactable = false;
    startRoutine(Pot());
}

// ---------------------------------------------------------------- leaving

void MatchController::StopMatching() {
    // Leaves the search from any stage. GameManager's values are reset first, then the seats, then
    // everything still pending, and the screen hides last.
    auto* g = gm();
    g->RoomOwner = false;
    g->JoinedByID = false;
    g->mPlayersCount = 0;

    setShown(buttonStart, true);
    setShown(matchPlayers, false);
    for (auto* seat : Opponents) {
        seat->StopAvatarRoll();
        seat->IsAnimating = false;
        seat->OnUpdateUI();
        seat->Deactivate();
    }

    // Nothing of this search may land later: no arrival, no pot, no table.
    stopAllRoutines();
    // The flying coins and the pot's counter run routines of their own, so they are stopped one by
    // one.
    for (AnimateCoins* a : coinsToAnimate) a->stopAllRoutines();
    if (potCounter) potCounter->stopAllRoutines();
    // With the count back at 0, a pending arrival would pass BotArrival's check and seat a player
    // on the closed screen; a pending load would open a table the player has left.
    if (botArrival_) botArrival_->cancel();
    if (loadTable_) loadTable_->cancel();
    stopSearchSound();

    // A private room was never searched for: leaving it is no failed search.
    if (!isPrivate()) Events::RequestToast.Call("Match not found. Try Again");
    Hide();
}

// A public search stops at once. A private room first sends a leave request, and matching stops
// only if the continuation is run.
void MatchController::OnBack() {
    if (isPrivate()) {
        // The continuation may be called after this screen is gone. The weak token lets it find
        // that out before it touches the object, without keeping the screen alive.
        std::weak_ptr<void> alive = lifeToken();
        Events::RequestLeaveRoom.Call([this, alive] {
            if (!alive.expired()) StopMatching();
        });
    } else {
        StopMatching();
    }
}

// ---------------------------------------------------------------- sharing

// The room code reads as it is in every language: only the words around it are translated.
std::string MatchController::ShareText(const std::string& roomCode) {
    const PlayerText::Message invite{Config::SharePrivateLinkMessage,
                                     {PlayerText::Words(Config::ProductName), PlayerText::Written(roomCode)}};
    // The closing line break matters: ShareRoomCode appends the store link directly, and it has to
    // start on its own line.
    return PlayerText::InLanguage(invite, Language::Translate) + "\n" + Language::Translate(Config::SharePrivateLinkMessage2) +
           "\n";
}

void MatchController::ShareRoomCode(const std::string& roomCode) {
    // Sharing goes through the engine's device, so without an engine there is nothing to do.
    if (!Engine::exists()) return;
    const std::string result = Engine::get().device.share(ShareText(roomCode) + Config::StoreLink());
    Log::info(std::string(kShareSubject) + ": share result " + result);
}

// The label comes first because a code made on this device is written there and not to mRoomID,
// which stays empty for a created room.
void MatchController::OnShare() { ShareRoomCode(roomIDText ? roomIDText->text : mRoomID); }

void MatchController::OnInvite() { Events::RequestInvite.Call(roomIDText ? roomIDText->text : mRoomID); }

// ---------------------------------------------------------------- layout

MatchController* MatchController::Create(Node* parent) {
    // Builds the whole tree once; later openings only change texts, positions and visibility. With
    // the pivot at {0, 0} and a width of 720, x 360 is the middle for the screen's direct
    // children.
    auto* s = parent->make<MatchController>();
    s->size = {720, 1280};
    s->pivot = {0, 0};
    s->showTime = 0.25f;
    s->m_initClip = clip("whoosh");
    s->m_PlayerJoinClip = clip("join");
    auto* bg = Theme::background(s, Color(60, 40, 150), Color(14, 18, 70));
    bg->raycastTarget = true;

    Text* coins = nullptr;
    // Fills in backButton through its argument, so the listener can only be added after this call.
    // The title is a placeholder that OnStartShowing replaces with the rule set's own.
    s->titleText = ScreenHeader::Create(s, "CLASSIC", s->backButton, coins);
    s->backButton->addListener([s] { s->OnBack(); });
    if (Node* wallet = s->find("Coins")) wallet->setActive(false);
    s->targetText = Theme::label(s, "TargetText", "", 28, {360, 168}, Theme::kGold, true, {600, 40});

    // Public tables: the entry fee and a searching spinner.
    s->randomMatch = s->make<Node>("RandomMatch");
    {
        auto* fee = s->randomMatch->make<Image>("EntryFee", ui::pill(300, 70, Color(10, 14, 50, 200), 3, Color(255, 214, 90, 220)),
                                                Vec2{300, 70});
        fee->position = {360, 220};
        Theme::label(fee, "Caption", "ENTRY", 28, {-78, 0}, Color(255, 226, 140), true, {120, 40});
        auto* icon = fee->make<Image>("Coin", Art::CoinIcon(), Vec2{52, 52});
        icon->position = {2, 0};
        s->entryFeeText = Theme::label(fee, "Fee", "0", 34, {84, 0}, Theme::kText, true, {120, 44});
        s->entryFeeText->alignment = TextAlign::Left;
        // A child of randomMatch, so it vanishes with the public layout and can also be hidden
        // alone once the table is full.
        s->searching = s->randomMatch->make<Node>("Searching");
        s->searching->position = {360, 1044};
        auto* spin = LoadingIndicator::create(s->searching, 50, Theme::kGold);
        spin->position = {-236, 0};
        Theme::label(s->searching, "Caption", "Searching for players...", 32, {20, 0}, Theme::kText, true, {440, 48});
    }

    // Private rooms: the room code to share and the start button.
    s->privateMatch = s->make<Node>("PrivateMatch");
    {
        auto* panel = s->privateMatch->make<Image>("RoomCode", Theme::panelFace({560, 124}, Color(10, 14, 50), 30,
                                                                                Color(255, 214, 90), 3),
                                                   Vec2{560, 124});
        panel->position = {360, 190};
        Theme::label(panel, "Caption", "ROOM CODE", 24, {-60, -32}, Color(255, 226, 140), true, {300, 32});
        s->roomIDText = Theme::label(panel, "Code", "Fetching...", 40, {-60, 16}, Theme::kText, true, {360, 54});
        s->buttonShare = Theme::iconButton(panel, "ShareButton", Theme::Glyph::Share, {206, -4}, 88, Theme::kBlue);
        s->buttonShare->addListener([s] { s->OnShare(); });
        // Belongs to privateMatch, so it is visible only while both that group and the button
        // itself are active.
        s->buttonStart = Theme::button(s->privateMatch, "StartButton", "START", {360, 1130}, {360, 116}, Theme::kGreen, 48);
        s->buttonStart->addListener([s] { s->StartPrivateGame(); });
    }

    // The seats, the versus badge and the pot.
    s->matchPlayers = s->make<Node>("MatchPlayers");
    s->mPlayer = s->matchPlayers->make<Node>("Player");
    // Sits at the origin of mPlayer, so moving or scaling that node carries the seat along. The
    // opponents have no such wrapper and are moved directly by layoutSeats, which replaces the
    // position given here.
    s->Me = OpponentProfilePictureController::Create(s->mPlayer, "Me", {0, 0});
    for (int i = 0; i < 3; ++i) {
        auto* seat = OpponentProfilePictureController::Create(s->matchPlayers, "Opponent" + std::to_string(i + 1), {540, 560});
        seat->inviteButton->addListener([s] { s->OnInvite(); });
        s->Opponents.push_back(seat);
    }
    s->vsObject = s->matchPlayers->make<Image>("Versus", versusPicture(), Vec2{120, 120});
    auto* vsText = Theme::label(s->vsObject, "Text", "VS", 44, {0, -2}, Theme::kText, true, {100, 60});
    vsText->outlineColor = Color(120, 0, 20, 230);
    s->coinsTarget = s->matchPlayers->make<Image>("Pot", potPicture(), Vec2{170, 170});
    // A child of the pot, so it appears, hides and scales together with it.
    s->potCounter = CounterText::Create(s->coinsTarget, "PotCounter", 40, Theme::kGold);
    s->potCounter->position = {0, 100};

    const Config& cfg = StaticDataController::Instance()->mConfig;
    (void)cfg;
    // Every seat, the local one below included, is given the same target and the same counter, so
    // all payments go to one pot.
    for (auto* seat : s->Opponents) {
        seat->coinsToAnimate->target = s->coinsTarget;
        seat->coinsToAnimate->coinTemplate = Art::CoinIcon();
        seat->coinsToAnimate->coinUIText = s->potCounter;
        seat->coinsToAnimate->m_CoinsAudioClip = clip("coins");
    }
    s->Me->coinsToAnimate->target = s->coinsTarget;
    s->Me->coinsToAnimate->coinTemplate = Art::CoinIcon();
    s->Me->coinsToAnimate->coinUIText = s->potCounter;
    s->Me->coinsToAnimate->m_CoinsAudioClip = clip("coins");
    // Coins fly above every seat.
    s->coinsTarget->setAsLastSibling();

    s->gameHint = Theme::label(s, "GameHint", "", 28, {360, 1090}, Theme::kText, true, {640, 40});
    s->gameTip = s->make<Image>("GameTip", Theme::panelFace({640, 110}, Color(10, 14, 50), 26, Color(255, 255, 255, 60), 2),
                                Vec2{640, 110});
    s->gameTip->position = {360, 1160};
    {
        auto* badge = s->gameTip->make<Image>("Badge", ui::pill(92, 44, Theme::kOrange), Vec2{92, 44});
        badge->position = {-254, -4};
        Theme::label(badge, "Caption", "TIP", 26, {0, 0}, Theme::kText, true, {80, 36});
        // OnStartShowing looks this node up by the name "Tip"; renaming it here alone would leave
        // the first tip showing each time.
        auto* tip = s->gameTip->make<Text>("Tip", kTips[0], 26, Color(235, 238, 255));
        tip->wrap = true;
        tip->size = {480, 80};
        tip->position = {50, -4};
        tip->alignment = TextAlign::Left;
    }
    s->bubbleMessage = s->make<Image>("BubbleMessage", ui::roundedRect(260, 80, 24, Color(255, 255, 255)), Vec2{260, 80});
    s->bubbleMessage->position = {200, 330};
    s->bubbleMessage->setActive(false);
    // Deactivated once complete, so the screen stays out of sight until a match is requested.
    s->Deactivate();
    return s;
}
