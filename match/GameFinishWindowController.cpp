/*
 * Shows the results of a finished game and stores what the local player earned. ShowWindow resets
 * the window and stores the result through Settle and PayOut before any row appears; what follows
 * only displays it. For a winner the display runs from ResultsRoutine over ShowPayout,
 * PrizeRoutine and ChestCheck to the level check, which ends by offering the chat. Every opening
 * raises serial_, and delayed steps compare it so that leftovers of an earlier opening stop. paid_
 * keeps the result from being stored twice, and leaving_ lets only one of the two exits go
 * through.
 */
#include "match/GameFinishWindowController.h"

#include <array>
#include <exception>
#include <map>

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "framework/Format.h"
#include "match/LevelUp.h"
#include "services/BannerController.h"
#include "services/PlayFabManager.h"
#include "services/PlayGamesController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "table/RuleSets.h"
#include "table/SavedGame.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;

namespace {


void play(const ClipPtr& clip) {
    // Stays silent when there is no audio source or the clip is missing.
    if (UIAudioSource::m_Instance && clip) UIAudioSource::m_Instance->PlayAudio(clip);
}

constexpr Vec2 kPanelSize{660, 1000};
constexpr Vec2 kRowSize{590, 104};
// Row centres fall at -312, -198, -84 and 30. Rows are 104 high, so a step of 114 leaves a gap of
// 10.
constexpr float kRowTop = -312, kRowStep = 114;
constexpr Vec2 kPrizeAt{0, 160};

// Place medals 1 to 4: gold, silver, bronze and steel with the number.
PicturePtr medal(int place) {
    // Each medal is drawn once per place and then shared, so the returned picture must not be
    // painted on by a caller.
    static std::map<int, PicturePtr> cache;
    if (auto it = cache.find(place); it != cache.end()) return it->second;
    const Color metal[4] = {Color(255, 200, 40), Color(205, 212, 226), Color(220, 136, 66), Color(130, 140, 170)};
    // A place outside 1 to 4 takes the nearest metal but keeps its own number: 6 would be a steel
    // medal with a 6.
    const Color m = metal[std::clamp(place, 1, 4) - 1];
    const int S = 96;
    auto pic = std::make_shared<Picture>(S, S, "medal" + std::to_string(place));
    Painter p(*pic);
    p.fillCircle({48, 50}, 44, m.scaled(0.6f));
    p.fillCircle({48, 47}, 42, Paint::radial({36, 34}, 52, m.scaled(1.25f), m.scaled(0.85f)));
    p.strokeCircle({48, 47}, 34, 3, Color(255, 255, 255, 130));
    if (place == 1) p.fillStar({48, 47}, 30, 14, 5, 0, Color(255, 240, 170, 110));
    // A text outside the node tree, used only to render the number, which is then copied so that
    // its middle lies on the disc's middle at 48, 47.
    Text num("Num", std::to_string(place), 46, Color(255, 255, 255));
    num.bold = true;
    num.outline = 3;
    num.outlineColor = m.scaled(0.45f).withAlpha(240);
    if (const PicturePtr& t = num.picture())
        p.blit(*t, {48 - t->width / 2.f, 47 - t->height / 2.f, float(t->width), float(t->height)});
    pic->touch();
    cache[place] = pic;
    return pic;
}

// A speech bubble with its tail on the left.
PicturePtr bubblePicture() {
    static PicturePtr pic;
    if (pic) return pic;
    pic = std::make_shared<Picture>(240, 78, "bubble");
    Painter p(*pic);
    // The tail comes first, so that the body painted over it hides the joint.
    p.fillPolygon({{6, 58}, {34, 30}, {44, 52}}, Color(255, 255, 255));
    p.fillRoundRect({22, 4, 214, 66}, 30, Color(0, 0, 0, 50));
    p.fillRoundRect({20, 2, 214, 64}, 30, Color(255, 255, 255));
    pic->touch();
    return pic;
}

// The warm gradient marks the local player's row; ShowWindow puts the blue one back on all rows
// before the next result.
PicturePtr rowPicture(bool mine) {
    const Color top = mine ? Color(255, 236, 170) : Color(226, 236, 255);
    const Color bottom = mine ? Color(255, 206, 90) : Color(186, 204, 246);
    return ui::roundedRect(kRowSize.x, kRowSize.y, 26, Paint::linear({0, 0}, top, {0, kRowSize.y}, bottom), 3,
                           mine ? Color(230, 150, 20) : Color(150, 170, 220));
}

std::string placeText(int position) {
    switch (position) {
        case 1: return "YOU WON!";
        case 2: return "2ND PLACE";
        case 3: return "3RD PLACE";
        case 4: return "4TH PLACE";
        default: return "GAME OVER";
    }
}

// A row's speech bubble; whoever fills it (a note of the window, a line the
// player says through the chat popup), it tells the row when it comes up.
class RowBubble : public Image {
public:
    using Image::Image;
    // Empty until BuildRow sets it after making the bubble, hence the check before the call.
    std::function<void()> onShown;
    void onEnable() override {
        Image::onEnable();
        if (onShown) onShown();
    }
};

}  // namespace

// The coin picture is loaded before Build, which already uses it for the prize plate. All nodes
// are made here once; ShowWindow only resets and fills them.
GameFinishWindowController::GameFinishWindowController(std::string name) : CanvasElement(std::move(name)) {
    position = {360, 640};
    size = {720, 1280};
    coinTemplate = Art::CoinIcon();
    m_AudioClipIn = engine::clip("chest_open");
    m_AudioClipOut = engine::clip("whoosh");
    messageClip = engine::clip("message");
    m_CoinsAudioClip = engine::clip("coins");
    Build();
}

// Hangs the window under the first CanvasManager found in the scene, or under the root itself when
// there is none. A null root gives no window.
GameFinishWindowController* GameFinishWindowController::AddTo(Node* sceneRoot) {
    if (!sceneRoot) return nullptr;
    Node* parent = sceneRoot;
    std::vector<CanvasManager*> managers;
    sceneRoot->collect(managers);
    if (!managers.empty()) parent = managers.front();
    return parent->make<GameFinishWindowController>();
}

// Regions 2 to 4 give kind 1 and regions 5 to 7 kind 2; anything else, such as 1 or 8, falls back
// to kind 0.
int GameFinishWindowController::ChestKindForRegion(int region) {
    if (region >= 2 && region <= 4) return 1;
    if (region >= 5 && region <= 7) return 2;
    return 0;
}

// A win between two players is worth 20 and between four 40. Other types return 0, which also
// leaves the XP part out of the summary line.
int GameFinishWindowController::ExperienceForWin(GameType type) {
    if (type == GameType::TwoPlayer) return 20;
    if (type == GameType::FourPlayer) return 40;
    return 0;
}

// ---------------------------------------------------------------- layout

void GameFinishWindowController::Build() {
    mWindow = make<Node>("Window");
    mWindow->size = size;
    Theme::dimmer(mWindow, 190);
    auto* panel = Theme::popupPanel(mWindow, "RESULTS", kPanelSize);
    panel->position = {0, 40};

    mOutcome = panel->make<Text>("Outcome", "", 44, Theme::kOrange);
    mOutcome->bold = true;
    mOutcome->outline = 3;
    mOutcome->outlineColor = Color(110, 50, 0, 230);
    mOutcome->size = {560, 60};
    mOutcome->position = {0, -396};

    for (int i = 0; i < kRows; ++i) BuildRow(panel, i);

    mSummary = panel->make<Text>("Summary", "", 30, Theme::kTextDark);
    mSummary->bold = true;
    mSummary->size = {580, 44};
    mSummary->position = {0, 238};

    // The prize, the friendly-game title and the chest won share one place.
    mCoinsObject = panel->make<Node>("Coins");
    mCoinsObject->position = kPrizeAt;
    mCoinsObject->size = {360, 110};
    auto* plate = mCoinsObject->make<Image>("Plate", ui::pill(340, 96, Color(40, 48, 110), 3, Theme::kGold), Vec2{340, 96});
    (void)plate;
    auto* coin = mCoinsObject->make<Image>("Coin", coinTemplate, Vec2{104, 104});
    coin->preserveAspect = true;
    coin->position = {-120, -4};
    mPrize = mCoinsObject->make<Text>("Prize", "", 56, Theme::kGold);
    mPrize->bold = true;
    mPrize->outline = 4;
    mPrize->outlineColor = Color(90, 40, 0, 240);
    mPrize->size = {220, 84};
    mPrize->bestFit = true;
    mPrize->position = {40, 0};

    mTitleObject = panel->make<Image>("Title", ui::pill(440, 90, Paint::linear({0, 0}, Color(170, 110, 240), {0, 90},
                                                                             Color(110, 60, 200)),
                                                        3, Color(255, 255, 255, 200)),
                                      Vec2{440, 90});
    mTitleObject->position = kPrizeAt;
    Theme::label(mTitleObject, "Text", "FRIENDLY MATCH", 40, {0, -2}, Theme::kText, true, {420, 80});

    collectedCoinPosition = panel->make<Node>("CollectedCoins");
    collectedCoinPosition->position = kPrizeAt;

    // Has no picture until ChestCheck gives it the icon of the chest won.
    mChestObject = panel->make<Image>("Chest", nullptr, Vec2{150, 150});
    mChestObject->preserveAspect = true;
    mChestObject->position = kPrizeAt;
    auto* chestCaption = Theme::label(mChestObject, "Caption", "NEW CHEST!", 34, {186, -10}, Theme::kText, true, {220, 50});
    chestCaption->rotation = -8;
    chestCaption->outline = 3;
    chestCaption->outlineColor = Color(150, 80, 0, 230);

    mGameHint = panel->make<Text>("Hint", "", 28, Theme::kTextDark);
    mGameHint->size = {580, 44};
    mGameHint->position = {0, 298};

    mChatButton = Theme::iconButton(panel, "ChatButton", Theme::Glyph::Chat, {-262, 408}, 96, Theme::kBlue);
    mChatButton->addListener([this] { ShowChat(); });
    mBackButton = Theme::button(panel, "BackButton", "HOME", {-75, 408}, {230, 108}, Theme::kGreen);
    mBackButton->addListener([this] { OnClose(); });
    mRematch = Theme::button(panel, "Rematch", "PLAY AGAIN", {178, 408}, {250, 108}, Theme::kOrange, 36);
    mRematch->addListener([this] { OnPlayAgain(); });

    // The balance at the top of the screen (display only: the rewards here
    // are paid straight to the profile, the level-up popup has its own bar).
    mCurrency = CurrencyController::Create(mWindow, {180, -578}, true);

    mLevelUp = make<LevelUp>();
    mLevelUp->position = {0, 0};  // centred on the window, which is centred on the screen
}

// Appends one entry to each of the parallel row lists, so it must be called in row order: index i
// in every list has to mean row i. The row's seat is mPlayers[i], looked up when needed.
void GameFinishWindowController::BuildRow(Node* panel, int i) {
    auto* row = panel->make<Button>("Row" + std::to_string(i));
    row->size = kRowSize;
    row->position = {0, kRowTop + kRowStep * i};
    row->picture = rowPicture(false);
    row->raycastTarget = true;
    auto* place = row->make<Image>("Place", medal(i + 1), Vec2{70, 70});
    place->position = {-246, 0};
    auto* avatar = row->make<Image>("Avatar", nullptr, Vec2{78, 78});
    avatar->position = {-158, 0};
    auto* frame = row->make<Image>("Frame", nullptr, Vec2{100, 100});
    frame->position = {-158, 0};
    auto* badge = row->make<Image>("RankBadge", ui::circle(38, Paint(Theme::kPurple), 3, Color(255, 255, 255)), Vec2{38, 38});
    badge->position = {-122, 34};
    auto* rank = badge->make<Text>("Rank", "1", 20, Theme::kText);
    rank->bold = true;
    rank->size = {38, 38};
    rank->bestFit = true;
    auto* name = row->make<Text>("Name", "", 32, Theme::kTextDark);
    name->bold = true;
    name->alignment = TextAlign::Left;
    // Up to the add-friend button: twelve wide letters fit.
    name->size = {296, 50};
    name->bestFit = true;
    name->minFontSize = 14;
    // A centre of 48 with a width of 296 makes the name run from -100 to 196, short of the
    // add-friend button, which begins at 213.
    name->position = {-100 + 148, -18};
    // The faces this seat rolled in the game: a small die and its count
    // each, along the row's foot, under the chat bubble's reach.
    auto* faces = row->make<Node>("Faces");
    faces->position = {0, 38};
    std::array<Text*, 6> counts{};
    for (int f = 0; f < 6; ++f) {
        // Face 1 has its die at -87 and its count centred at -62; each further face moves both by
        // 52.
        const float x = -74 + 52.f * f;
        auto* die = faces->make<Image>("Face" + std::to_string(f + 1), Art::DiceFace(0, f + 1), Vec2{20, 20});
        die->position = {x - 13, 0};
        auto* n = faces->make<Text>("Count" + std::to_string(f + 1), "0", 16, Theme::kTextDark);
        n->bold = true;
        n->alignment = TextAlign::Left;
        n->size = {26, 20};
        n->bestFit = true;
        n->minFontSize = 9;
        n->position = {x + 12, 0};
        counts[size_t(f)] = n;
    }
    mFaceCounts.push_back(counts);
    auto* add = Theme::iconButton(row, "AddFriend", Theme::Glyph::Plus, {246, 0}, 66, Theme::kGreen);
    const size_t idx = size_t(i);
    // Added once at building time, so it reads the seat at the press. There may be fewer seats
    // than rows, hence the range check.
    add->addListener([this, idx] {
        if (idx >= mPlayers.size() || !mPlayers[idx]) return;
        // There is no friends service behind the game: the request is noted only.
        Log::info("Friend request sent to " + mPlayers[idx]->mId);
        // Hidden after one press, so a request is noted once per opening.
        mAdFriends[idx]->setActive(false);
    });

    // The bubble keeps to the row's right end, clear of the longest name.
    auto* bubble = row->make<RowBubble>("ChatBubble", bubblePicture(), Vec2{176, 66});
    // The chat popup switches the bubble on by itself, without ShowMessage, and this callback
    // still moves the name aside.
    bubble->onShown = [this, idx] { KeepNameClearOfBubble(idx); };
    // The bubble spans 116 to 292 in a row that ends at 295. It therefore covers the end of a
    // full-width name until KeepNameClearOfBubble narrows it.
    bubble->position = {204, -4};
    auto* bubbleText = bubble->make<Text>("Text", "", 20, Theme::kTextDark);
    bubbleText->bold = true;
    bubbleText->size = {144, 50};
    bubbleText->bestFit = true;
    bubbleText->minFontSize = 11;
    bubbleText->position = {9, -4};
    auto* bubbleImage = bubble->make<Image>("Emoji", nullptr, Vec2{54, 54});
    bubbleImage->position = {9, -4};

    mObjects.push_back(row);
    mAvatars.push_back(avatar);
    mFrames.push_back(frame);
    mRanks.push_back(rank);
    mNames.push_back(name);
    mAdFriends.push_back(add);
    mChatBubble.push_back(bubble);
    mChatBubbleText.push_back(bubbleText);
    mChatbubbleImage.push_back(bubbleImage);
}

// ---------------------------------------------------------------- coin pool

void GameFinishWindowController::onEnable() {
    // The coins exist only while the window is enabled. They are made here, hidden, and
    // PrizeRoutine flies them.
    for (int i = 0; i < maxCoins; ++i) {
        auto* c = collectedCoinPosition->make<Image>("Coin", coinTemplate, Vec2{56, 56});
        c->preserveAspect = true;
        c->pivot = {0.5f, 0.5f};
        c->position = {0, 0};
        c->setActive(false);
        coinsQueue.push_back(c);
    }
}

void GameFinishWindowController::onDisable() {
    // Destroyed from the next frame on: a disable can be part of the scene
    // going away, and then the coins go with it.
    for (Image* c : coinsQueue) {
        c->setActive(false);
        Engine::get().scheduler.delay(0, [c] { c->destroy(); }, true, c->lifeToken());
    }
    // Emptied at once, so the next enabling starts a fresh pool and no coin due for destruction is
    // flown.
    coinsQueue.clear();
}

// ---------------------------------------------------------------- opening

bool GameFinishWindowController::IsLocal(const PlayerController* seat) const {
    if (!seat) return false;
    // The first id that is set decides alone: the table's own, then the PlayFab id, then the
    // profile's. A mismatch with one does not go on to the next.
    if (GameGUIController::Instance && !GameGUIController::Instance->myId.empty())
        return seat->mId == GameGUIController::Instance->myId;
    if (PlayFabManager::Instance && !PlayFabManager::Instance->PlayFabId.empty())
        return seat->mId == PlayFabManager::Instance->PlayFabId;
    return seat->mId == Profile().PlayerID();
}

// Gives -1 when no seat among the shown rows is the local player's; Settle then keeps the default
// place, and ShowChat does nothing.
int GameFinishWindowController::LocalRow() const {
    for (size_t i = 0; i < mPlayers.size() && i < size_t(kRows); ++i)
        if (IsLocal(mPlayers[i])) return int(i);
    return -1;
}

// Opens the window for a new result. The seats fill the rows from the top, beside medals 1 to 4,
// so they must come sorted by place. The prizes are the coins for first and second place, and 0 is
// allowed.
void GameFinishWindowController::ShowWindow(std::vector<PlayerController*> order, int firstPrize, int secondPrize) {
    // Raised before anything else, so callbacks from an earlier opening already find a different
    // number.
    ++serial_;
    mPlayers = std::move(order);
    firstPlacePrize = firstPrize;
    secondPlacePrize = secondPrize;
    // Stands when the local player has no row: place 4 earns no prize.
    playerPosition = 4;
    paid_ = chestChecked_ = chestWon_ = levelReached_ = levelChecked_ = leaving_ = false;
    stopAllRoutines();

    InstantShow();
    SetAsLastSibling();
    // Kept as a lambda because it runs either at once or when the banner reports that it is
    // hidden.
    auto popIn = [this] {
        mWindow->setActive(true);
        if (Node* panel = mWindow->find("Panel")) {
            panel->scale = {0.85f, 0.85f};
            if (auto t = tween::scale(panel, {1, 1}, 0.3f, Ease::OutBack)) t->setRealtime();
        }
    };
    BannerController* banner = GameGUIController::Instance ? GameGUIController::Instance->BannerContainer : nullptr;
    if (banner) {
        // Only the picture waits for the banner. The reset, the storing and the results below go
        // on meanwhile, so a late answer from the banner does not delay the payout.
        mWindow->setActive(false);
        // The banner can answer after this window has been destroyed; the token then keeps popIn
        // from touching it.
        std::weak_ptr<void> alive = lifeToken();
        banner->HideAds([alive, popIn] {
            if (!alive.expired()) popIn();
        }, true);
    } else {
        popIn();
    }

    mRematch->setActive(false);
    mTitleObject->setActive(false);
    mChatButton->setActive(false);
    mCoinsObject->setActive(false);
    mChestObject->setActive(false);
    mBackButton->setActive(true);
    // Without the chat button (pass-and-play) the two buttons share the row.
    const bool passAndPlay = GameManager::Instance()->PassAndPlay;
    mBackButton->position.x = passAndPlay ? -135.f : -75.f;
    mRematch->position.x = passAndPlay ? 135.f : 178.f;
    // The chest goes back under the prize's parent and to its place, whatever state an interrupted
    // opening left it in.
    mChestObject->setParent(mCoinsObject->parent());
    mChestObject->position = mCoinsObject->position;
    mPrize->text = "";
    PlayerText::ShowWords(mOutcome, "");
    mSummary->text = "";
    mGameHint->text = "";

    for (int i = 0; i < kRows; ++i) {
        mObjects[size_t(i)]->setActive(false);
        // ResultsRoutine adds a tap listener at every opening. Without this a second result would
        // make one tap ask for the earlier seat's info too.
        mObjects[size_t(i)]->removeAllListeners();
        mObjects[size_t(i)]->picture = rowPicture(false);
        mAdFriends[size_t(i)]->setActive(false);
        mChatBubble[size_t(i)]->setActive(false);
        mChatBubbleText[size_t(i)]->setActive(false);
        mChatbubbleImage[size_t(i)]->setActive(false);
    }
    // The result is stored as the window opens, before the rows come in: a
    // page reloaded or an app killed while the window is on screen finds
    // the prize paid and no game to offer back. The rows and the prize only
    // show it.
    Settle();
    // The serial is handed over by value, so the routine remembers which opening it belongs to.
    startRoutine(ResultsRoutine(serial_));
}

Routine GameFinishWindowController::ResultsRoutine(uint64_t serial) {
    co_await EndOfFrame{};
    const GameType type = GameManager::Instance()->Type;
    const bool passAndPlay = GameManager::Instance()->PassAndPlay;
    for (int i = 0; i < kRows; ++i) {
        const size_t r = size_t(i);
        if (r < mPlayers.size() && mPlayers[r]) {
            PlayerController* seat = mPlayers[r];
            Button* row = mObjects[r];
            row->setActive(true);
            // A seat without pictures still shows a face in a frame.
            mAvatars[r]->picture = seat->mAvatar ? seat->mAvatar : (seat->IsBot ? Art::BotAvatar(0) : Art::Avatar(0));
            mFrames[r]->picture = seat->mFrame ? seat->mFrame : Art::Frame(0);
            mRanks[r]->text = std::to_string(seat->mRank);
            seat->ShowName(mNames[r]);
            // A row has six count texts, so a seat must not report more than six faces.
            for (size_t f = 0; f < seat->mRolledFaces.size(); ++f)
                mFaceCounts[r][f]->text = std::to_string(seat->mRolledFaces[f]);
            // The listener gets a copy of the id, so it does not need the seat to be there at the
            // tap.
            const std::string id = seat->mId;
            row->addListener([id] { Events::RequestPlayerInfo.Call(id); });
            const bool local = IsLocal(seat);
            // Bots are told apart by the "_BOT" in their id, not by the IsBot flag used for the
            // picture above.
            const bool bot = id.find("_BOT") != std::string::npos;
            // Only another human in a game that is neither private nor a challenge gets the
            // button. In those two types neither branch runs, and it stays hidden as ShowWindow
            // left it.
            if (bot || local || passAndPlay)
                mAdFriends[r]->setActive(false);
            else if (type != GameType::Private && type != GameType::Challange)
                mAdFriends[r]->setActive(true);
            if (local) {
                playerPosition = seat->matchPosition;
                row->picture = rowPicture(true);
            }
            row->scale = {0.9f, 0.9f};
            if (auto t = tween::scale(row, {1, 1}, 0.25f, Ease::OutBack)) t->setRealtime();
        }
        co_await WaitRealtime{0.1f};
    }
    // Friends at one phone have no local winner to address, so the first seat is named instead of
    // "YOU WON!".
    if (passAndPlay && !mPlayers.empty() && mPlayers.front())
        PlayerText::Compose(mOutcome, "{0} WINS!", {mPlayers.front()->NamePiece()});
    else
        PlayerText::ShowWords(mOutcome, placeText(playerPosition));
    mGameHint->text = RuleSetOf(GameManager::Instance()->Mode).winHint;
    co_await WaitRealtime{0.3f};
    // A window opened again during the waits runs its own routine; this one then leaves the payout
    // to it.
    if (serial == serial_) ShowPayout();
}

// ---------------------------------------------------------------- payout

// A game played for nothing (against the computer) says nothing of coins
// rather than "+0 coins".
static std::string CoinsLine(long long prize) {
    // A prize of 0 gives an empty line, which ShowPayout checks when it adds the experience.
    return prize > 0 ? "+" + Format::Amount(prize) + " coins" : std::string();
}

// Works out and stores everything the result earns, in one transaction. playerPosition must be set
// before, which Settle does. The flags left behind, stored_, chestWon_ and levelReached_, tell the
// later steps what they may show.
void GameFinishWindowController::PayOut() {
    if (paid_) return;
    // Set before the work starts, so a failed store is not tried again when the window is left;
    // the kept game takes that part.
    paid_ = true;
    GameManager* gm = GameManager::Instance();
    PlayerData& pd = *gm->PlayerData;
    const GameType type = gm->Type;
    // Decides on the level check below: pass-and-play and private games do not take part in it.
    const bool paying = !gm->PassAndPlay && type != GameType::Private;
    chestWon_ = levelReached_ = false;

    // The whole result is stored at once, with the end of the kept game: a
    // kill leaves either the game to play again or everything it earned,
    // never a part. What the window shows afterwards only shows it.
    engine::Prefs& prefs = Engine::get().prefs();
    bool stored = false;
    try {
        stored = pd.Transact([&] {
            if (GameGUIController::Instance) GameGUIController::Instance->StoreRolls();
            SavedGame::Clear(prefs);
            // Leaves the lambda only, so the rolls and the end of the kept game are still part of
            // what is stored.
            if (gm->PassAndPlay) return;  // friends at one phone: no coins, wins, experience, chest or level
            if (type == GameType::Private) {
                // A private win counts in the total but earns no coins, experience or chest. The
                // games played and the reported wins further down still follow.
                if (playerPosition == 1) pd.AddTotalWin();
            } else if (playerPosition == 2) {
                pd.AddCoins(secondPlacePrize);
                pd.AddEarnings(secondPlacePrize);
                PlayGamesController::ReportPrize(secondPlacePrize);
            } else if (playerPosition == 1) {
                PlayGamesController::ReportPrize(firstPlacePrize);
                PlayGamesController::ReportFirstPlace(type);
                pd.AddCoins(firstPlacePrize);
                pd.AddEarnings(firstPlacePrize);
                pd.AddTotalWin();
                // Only these two types have their own win counter and experience. Another paying
                // type gets the coins, the total win and the chest check.
                if (type == GameType::TwoPlayer) {
                    pd.AddTwoPlayerWin();
                    pd.AddXp(ExperienceForWin(type));
                } else if (type == GameType::FourPlayer) {
                    pd.AddFourPlayerWin();
                    pd.AddXp(ExperienceForWin(type));
                }
                // Has its own handler so that a failing chest does not carry the coins and the win
                // away with it through the outer one.
                try {
                    if (pd.ChestList().size() <= 3) {  // a fourth chest fills the last slot; none when all are taken
                        AwardChest();
                        // Set after AwardChest returns, so an exception there leaves no chest to
                        // be shown.
                        chestWon_ = true;
                    }
                } catch (const std::exception& e) {
                    Log::error(std::string("Chest check failed: ") + e.what(), path());
                }
            }
            if (paying && (playerPosition == 1 || playerPosition == 2)) {
                const int level = pd.PlayerLevel();
                // Comes after AddXp, so this game's experience counts. Second place gains none
                // here, yet a level already due is still granted.
                const int reached = PlayerData::LevelFromXp(level, pd.PlayerXp());
                if (reached > level) {
                    // The level jumps straight to the one reached: from 3 to 5 stores 5 and calls
                    // GrantReward once.
                    pd.PlayerLevel(reached);
                    LevelUp::GrantReward();
                    levelReached_ = true;
                }
            }
            prefs.AddInt("GamesPlayed", 1, 1);
            PlayGamesController::ReportWins(pd.TotalWins());
        });
    } catch (const std::exception& e) {
        Log::error(std::string("The result of the game could not be worked out: ") + e.what());
    }
    if (!stored) {
        // Nothing of it reached the store: the kept game is still there and
        // the next launch offers it again, to be paid then.
        Log::error("The result of the game could not be stored; the game is offered again at the next launch");
        // The lambda may have set these before the store failed. Left on, the window would show a
        // chest or a level the profile does not have.
        chestWon_ = levelReached_ = false;
    }
    stored_ = stored;
}

// Chooses what to display from the place, the game type and what PayOut stored, and starts the
// matching follow-up. It changes no balance itself, so skipping or interrupting it costs the
// player nothing.
void GameFinishWindowController::ShowPayout() {
    GameManager* gm = GameManager::Instance();
    const GameType type = gm->Type;
    const bool stored = stored_;
    if (gm->PassAndPlay) {
        mTitleObject->setActive(true);
        mSummary->text = "Pass and play: no coins or rewards";
        // Marks both checks as done, so no chest or level step follows in a friendly game.
        chestChecked_ = levelChecked_ = true;
        mBackButton->setActive(true);
        ShowPlayAgain();
        return;
    }
    if (type == GameType::Private) {
        // Shows the friendly title and starts no prize, chest or level step, so the chat button
        // stays off.
        mTitleObject->setActive(true);
    } else if (playerPosition == 2 && stored) {
        mSummary->text = CoinsLine(secondPlacePrize);
        // Chests are won in first place only, so second place goes straight to the level check.
        LevelCheckLater();
    } else if (playerPosition == 1 && stored) {
        mCoinsObject->setActive(firstPlacePrize > 0);
        mCoinsObject->scale = {0.4f, 0.4f};
        if (auto t = tween::scale(mCoinsObject, {1, 1}, 0.35f, Ease::OutBack)) t->setRealtime();
        mPrize->text = Config::GetAbreviation(firstPlacePrize);
        // Started even for a prize of 0, because the chest check follows from that routine.
        if (activeInHierarchy()) startRoutine(PrizeRoutine(serial_));
        mSummary->text = CoinsLine(firstPlacePrize);
        // A two-player win with a prize ends in "   +20 XP" after the coins; with no prize the
        // line is just "+20 XP".
        if (ExperienceForWin(type) > 0)
            mSummary->text += (mSummary->text.empty() ? "+" : "   +") + std::to_string(ExperienceForWin(type)) + " XP";
    } else if (playerPosition == 1 || playerPosition == 2) {
        LevelCheckLater();  // nothing to show; the chat button still comes
    }
    mBackButton->setActive(true);
    // Comes after the payout, so coins just won already count towards the next fee.
    ShowPlayAgain();
}

// ---------------------------------------------------------------- play again

bool GameFinishWindowController::CanAffordAgain() {
    GameManager* gm = GameManager::Instance();
    // PayoutCoins serves as the fee of the next game. Having exactly that amount is enough, and
    // without player data the answer is no.
    return gm->PlayerData && gm->PlayerData->Coins() >= static_cast<long long>(gm->PayoutCoins);
}

void GameFinishWindowController::ShowPlayAgain() {
    mRematch->setActive(true);
    // Too few coins grey the button out instead of hiding it.
    mRematch->interactable = CanAffordAgain();
}

// Starts another game with the same settings. The result is settled first, then the fee is
// checked, and only then is the old table reset, because PayOut and the fee check both read
// GameManager.
void GameFinishWindowController::OnPlayAgain() {
    if (leaving_) return;
    Settle();  // the prize of this game comes in before the next fee is looked at
    if (!CanAffordAgain()) {
        mRematch->interactable = false;
        Log::info("Play again: the coins do not cover the fee of " + std::to_string(GameManager::Instance()->PayoutCoins));
        return;
    }
    // Set only once the fee is covered, so a refused press still leaves the HOME button working.
    leaving_ = true;
    GameManager* gm = GameManager::Instance();
    // The next game keeps its mode, type, fee, tier and seats; only the
    // state of the table just played goes.
    const bool passAndPlay = gm->PassAndPlay, offline = gm->OfflineTable;
    const std::vector<std::string> names = gm->SeatNames;
    // Counts the opponents plus the player, so three opponents make 4. It has to be read before
    // resetAllData clears the table.
    const int players = int(gm->mOpponents.size()) + 1;
    gm->resetAllData();
    // Put back after the reset, which would otherwise lose them for the next game.
    gm->PassAndPlay = passAndPlay;
    gm->SeatNames = names;
    gm->OfflineTable = offline;
    if (offline) {
        PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
        // All three counts get the same number, so an offline table starts full and waits for
        // nobody.
        gm->RequiredPlayers = gm->ReadyPlayersCount = gm->mPlayersCount = players;
        gm->RoomOwner = true;
        gm->GameScene = "GameScene";
        gm->gameSceneStarted = true;
        Events::RequestLoading.Call(2);
        // With a listener the loading screen takes over the scene change; with none the scene is
        // loaded here.
        if (Events::RequestLoading.count() == 0) Engine::get().scenes.load("GameScene");
    } else {
        // An online table is not restarted from here: the player goes home with PlayAgainMatch
        // set.
        gm->RoomOwner = false;
        gm->PlayAgainMatch = true;
        GameGUIController::GoHome();
    }
}

// Lets the prize stand for a second, flies the coins to the top row and hands over to ChestCheck.
// Both ways out after the serial check start the chest check, so a prize of 0 does not cut the
// chain short.
Routine GameFinishWindowController::PrizeRoutine(uint64_t serial) {
    co_await WaitRealtime{1.0f};
    if (serial != serial_) co_return;
    // The prize pours onto the winner's row; a game played for nothing
    // pours nothing.
    if (firstPlacePrize <= 0) {
        if (!chestChecked_) startRoutine(ChestCheck(serial));
        co_return;
    }
    auto& rnd = Random::instance();
    const Vec2 from = mCoinsObject->worldPosition();
    // Row 0 is the local player's here, since ShowPayout starts this routine only for first place.
    const Vec2 row = mObjects[0]->worldPosition();
    // Taken before the loop. Each coin moves from the front to the back, so n turns use every coin
    // once and leave the pool complete for later.
    const size_t n = coinsQueue.size();
    for (size_t k = 0; k < n; ++k) {
        Image* c = coinsQueue.front();
        coinsQueue.pop_front();
        c->setActive(true);
        c->setAsLastSibling();
        c->setWorldPosition(from);
        c->scale = {1, 1};
        const Vec2 to = row + Vec2{rnd.range(-100.f, 100.f), rnd.range(-30.f, 30.f)};
        if (auto t = tween::moveWorld(c, to, 0.45f, Ease::InOutQuad)) {
            // Coins leave 0.03 s apart: the one with k = 10 starts at 0.3 s and lands at 0.75 s.
            t->setRealtime().setDelay(0.03f * float(k));
            t->onComplete([c] { c->setActive(false); });
        }
        coinsQueue.push_back(c);
    }
    // The plate can go while coins are still flying, because they hang under collectedCoinPosition
    // and not under it.
    mCoinsObject->setActive(false);
    mCoinsObject->scale = {1, 1};
    mPrize->text = "";
    play(m_CoinsAudioClip);
    if (!chestChecked_) startRoutine(ChestCheck(serial));
}

// Called inside PayOut's transaction, so the chest is stored with the rest of the result. The
// chest is also kept in mChest, where ChestCheck finds its icon. Region 3, for instance, gives a
// chest of kind 1.
void GameFinishWindowController::AwardChest() {
    PlayerData& pd = Profile();
    mChest = StaticDataController::Instance()->mConfig.CreateChest(ChestKindForRegion(GameManager::Instance()->mRegion));
    pd.AddToChests(mChest);
}

// The chest won (stored with the payout) comes in; then the level.
Routine GameFinishWindowController::ChestCheck(uint64_t serial) {
    // Set before the first wait, so PrizeRoutine does not start a second check meanwhile.
    chestChecked_ = true;
    if (!chestWon_) {
        LevelCheckLater();
        co_return;
    }
    co_await WaitRealtime{0.5f};
    // Checked again after each wait, since the window may have been opened for another result in
    // between.
    if (serial != serial_) co_return;
    mChestObject->picture = mChest.mIcon.get();
    mChestObject->setActive(true);
    mChestObject->scale = {0.2f, 0.2f};
    if (auto t = tween::scale(mChestObject, {1, 1}, 0.45f, Ease::OutBack)) t->setRealtime();
    play(m_AudioClipIn);
    // Counts from the moment the chest appears, so the 0.45 s of growing is part of its 2 s on
    // screen.
    co_await WaitRealtime{2.0f};
    if (serial != serial_) co_return;
    play(m_AudioClipOut);
    mChestObject->setActive(false);
    mChestObject->setParent(mCoinsObject->parent());
    mChestObject->position = mCoinsObject->position;
    LevelCheckLater();
}

// ---------------------------------------------------------------- level

void GameFinishWindowController::LevelCheckLater() {
    // The serial is taken now and compared when the delay is over. levelChecked_ is looked at only
    // then, so two pending delays still lead to one check.
    const uint64_t serial = serial_;
    DelayAction(1, [this, serial] {
        if (serial == serial_ && !levelChecked_) CheckForLevelUp();
    }, true);
}

void GameFinishWindowController::CheckForLevelUp() {
    levelChecked_ = true;
    mBackButton->setActive(true);
    // The level and its reward were stored with the payout: the popup shows them.
    if (levelReached_ && Events::RequestLevelUp.count() > 0) {
        std::weak_ptr<void> alive = lifeToken();
        const uint64_t serial = serial_;
        Events::RequestLevelUp.Call([this, alive, serial] {
            // The token is tested first because reading serial_ needs the window to exist. The
            // serial then drops an answer that belongs to an earlier result.
            if (!alive.expired() && serial == serial_) AfterLevelCheck();
        });
        return;
    }
    AfterLevelCheck();
}

// The last step of the display, reached with or without a level popup. It offers the chat and,
// except in four-player games, puts the kCantPlay note beside every other seat.
void GameFinishWindowController::AfterLevelCheck() {
    if (GameManager::Instance()->PassAndPlay) return;
    mChatButton->setActive(true);
    if (GameManager::Instance()->Type == GameType::FourPlayer) return;
    for (size_t i = 0; i < mPlayers.size() && i < size_t(kRows); ++i)
        if (mPlayers[i] && !IsLocal(mPlayers[i])) ShowMessage(int(i), kCantPlay);
}

// ---------------------------------------------------------------- bubbles and chat

void GameFinishWindowController::ShowMessage(int row, const std::string& messageText) {
    // A row outside the window is ignored.
    if (row < 0 || row >= kRows) return;
    const size_t r = size_t(row);
    mChatBubble[r]->setActive(true);
    mChatBubbleText[r]->setActive(true);
    // Text and emoji share the middle of the bubble, so only one of them may be on.
    mChatbubbleImage[r]->setActive(false);
    mChatBubbleText[r]->text = messageText;
    // Switching the bubble on may already have done this through onShown. Repeating it is
    // harmless: a name that is already clear stays as it is.
    KeepNameClearOfBubble(r);
    // "MessageBubbleAnimation": the bubble pops out of the avatar.
    mChatBubble[r]->scale = {0.3f, 0.3f};
    if (auto t = tween::scale(mChatBubble[r], {1, 1}, 0.35f, Ease::OutBack)) t->setRealtime();
    play(messageClip);
}

// The bubble stays: the name keeps to the left of it, smaller if it must.
void GameFinishWindowController::KeepNameClearOfBubble(size_t r) {
    if (r >= mNames.size() || r >= mChatBubble.size() || !mNames[r] || !mChatBubble[r]) return;
    Text* name = mNames[r];
    const float left = name->position.x - name->size.x / 2;
    // At first the name runs from -100 to 196 and the bubble begins at 116, so the limit is 112.
    // The name becomes 212 wide and centred at 6, with its left edge unmoved.
    const float right = mChatBubble[r]->position.x - mChatBubble[r]->size.x / 2 - 4;
    if (right < left + name->size.x) {
        name->size.x = right - left;
        name->position.x = left + name->size.x / 2;
    }
}

void GameFinishWindowController::ShowChat() {
    const int row = LocalRow();
    // Without a row of their own the player has no bubble to speak through, so no popup is asked
    // for.
    if (row < 0) return;
    const size_t r = size_t(row);
    Events::RequestChatPopup.Call(mChatBubble[r], mChatBubbleText[r], mChatbubbleImage[r]);
}

// ---------------------------------------------------------------- leaving

// Stores the result once, whole, with the local player's place: as the
// window opens, or before a leaving or another game that comes first.
void GameFinishWindowController::Settle() {
    if (paid_) return;
    // PayOut pays by playerPosition, so the place must be read first; ResultsRoutine would set it
    // too late.
    if (int row = LocalRow(); row >= 0) playerPosition = mPlayers[size_t(row)]->matchPosition;
    PayOut();
}

// Goes home. Settling comes before resetAllData because PayOut needs the type, the region and the
// flags of the table just played.
void GameFinishWindowController::OnClose() {
    if (leaving_) return;
    leaving_ = true;
    Settle();
    GameManager* gm = GameManager::Instance();
    // Writes the preferences out before the table is reset and the scene is left.
    Engine::get().prefs().Save();
    gm->RoomOwner = false;
    gm->resetAllData();
    GameGUIController::GoHome();
    if (BannerController::HomeBanner) BannerController::HomeBanner->ShowAdsOnDemand();
}
