/*
 * Presents the reward for a new level in a timed sequence: emblem, coins, gems, then the chest.
 * GrantReward does the real work on the profile and leaves the chest and whether it found a slot
 * in statics, so it has to run before the popup is requested. The request copies those statics,
 * OnStartShowing fills the texts and starts RewardSequence, and Close ends it, early or at its
 * natural end. The coin and gem flights run once per showing, whichever of the two reaches them
 * first.
 */
#include "match/LevelUp.h"

#include "art/Art.h"
#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;

namespace {


// The parameter hides the engine's function of the same name, hence the qualified call. Without an
// audio source the sound is skipped.
void play(const char* clip) {
    if (UIAudioSource::m_Instance) UIAudioSource::m_Instance->PlayAudio(engine::clip(clip));
}

// A gold star with a violet heart that carries the level number.
PicturePtr emblemPicture() {
    // Painted when first shown; let go once the renderer holds it.
    static PicturePtr pic = Picture::later(256, 256, "level_emblem", [](Picture& out) {
        const int S = out.width;
        Painter p(out);
        const Vec2 c{S / 2.f, S / 2.f + 6};
        // The dark star is 2 px larger and 6 px lower than the gold one drawn over it, which
        // leaves a thick lower edge.
        p.fillStar(c, 124, 78, 5, 0, Color(150, 80, 10));
        p.fillStar({c.x, c.y - 6}, 122, 76, 5, 0,
                   Paint::linear({0, 0}, Color(255, 236, 120), {0, float(S)}, Color(240, 150, 20)));
        p.fillCircle({c.x, c.y - 6}, 66, Color(120, 60, 10));
        p.fillCircle({c.x, c.y - 8}, 62,
                     Paint::radial({c.x - 20, c.y - 30}, 80, Color(190, 120, 255), Color(90, 40, 190)));
        p.strokeCircle({c.x, c.y - 8}, 58, 3, Color(255, 255, 255, 120));
    });
    return pic;
}

// Soft rays behind the emblem: painted when first shown, let go once drawn.
PicturePtr raysPicture() {
    static PicturePtr pic = Picture::later(420, 420, "level_rays", [](Picture& out) {
        const int S = out.width;
        Painter p(out);
        const Vec2 c{S / 2.f, S / 2.f};
        for (int i = 0; i < 12; ++i) {
            // Twelve rays start every 30 degrees and are 14 wide, leaving gaps of 16; the last
            // runs from 330 to 344. Their colour fades to full transparency at the rim.
            const float a0 = i * 30.f, a1 = a0 + 14;
            p.fillArc(c, S / 2.f, 30, a0, a1,
                      Paint::radial(c, S / 2.f, Color(255, 230, 140, 160), Color(255, 230, 140, 0)));
        }
    });
    return pic;
}

// One reward card: a picture with its amount beneath.
Node* rewardCard(Node* parent, const std::string& name, PicturePtr icon, Vec2 pos, Text*& amount, Node*& iconNode) {
    // Besides returning the card, it hands back the amount text and the icon node through the
    // reference parameters: the text is filled at each showing, and the icon is where a reward's
    // flight starts.
    auto* card = parent->make<Image>(name, Theme::panelFace({176, 204}, Color(58, 70, 160), 24, Color(255, 214, 90), 3),
                                     Vec2{176, 204});
    card->position = pos;
    auto* img = card->make<Image>("Icon", std::move(icon), Vec2{104, 104});
    img->preserveAspect = true;
    img->position = {0, -30};
    iconNode = img;
    amount = card->make<Text>("Amount", "", 32, Theme::kText);
    amount->bold = true;
    amount->outline = 3;
    amount->outlineColor = Color(10, 14, 40, 220);
    amount->size = {164, 50};
    amount->bestFit = true;
    amount->minFontSize = 16;
    amount->position = {0, 62};
    return card;
}

}  // namespace

// Builds the whole tree once; anything that depends on the level or the reward starts as a
// placeholder and is set in OnStartShowing.
LevelUp::LevelUp() : BasePopup("LevelUp") {
    auto* panel = CommonPopups::Frame(this, "LEVEL UP!", {640, 900});
    panel->position = {0, 50};

    auto* rays = panel->make<Image>("Rays", raysPicture(), Vec2{420, 420});
    rays->position = {0, -236};
    mLevelEmblem = panel->make<Image>("LevelEmblem", emblemPicture(), Vec2{250, 250});
    mLevelEmblem->position = {0, -236};
    mLevelText = mLevelEmblem->make<Text>("Level", "1", 84, Theme::kText);
    mLevelText->bold = true;
    mLevelText->outline = 5;
    mLevelText->outlineColor = Color(60, 20, 110, 240);
    mLevelText->size = {130, 110};
    mLevelText->bestFit = true;
    mLevelText->position = {0, 0};
    mRankText = panel->make<Text>("Rank", "", 34, Theme::kTextDark);
    mRankText->bold = true;
    mRankText->size = {560, 50};
    mRankText->position = {0, -70};

    mRewardGroup = panel->make<Node>("Rewards");
    mRewardGroup->position = {0, 110};
    mRewardGroup->size = {600, 260};
    auto* caption = mRewardGroup->make<Text>("Caption", "Your rewards", 30, Theme::kTextDark);
    caption->size = {560, 44};
    caption->position = {0, -132};
    // Cards are 176 wide and set 194 apart, which leaves 18 between them.
    mCoinsReward = rewardCard(mRewardGroup, "CoinsReward", Art::CoinIcon(), {-194, 0}, mCoinsText, collectedCoinPosition);
    mGemsReward = rewardCard(mRewardGroup, "GemsReward", Art::GemIcon(), {0, 0}, mGemsText, collectedGemPosition);
    // Only needed to satisfy rewardCard; nothing flies from the chest, so its icon is not kept.
    Node* chestIcon = nullptr;
    mChestReward = rewardCard(mRewardGroup, "ChestReward", Art::ChestIcon(kRewardChestKind), {194, 0}, mChestText, chestIcon);

    mCloseButton = Theme::button(panel, "CloseButton", "CONTINUE", {0, 350}, {340, 104}, Theme::kGreen);
    mCloseButton->addListener([this] { Close(); });

    // The chest of the reward, shown big at the end.
    auto* chestPopup = panel->make<Image>("ChestPopup", Theme::panelFace({560, 560}, Color(40, 30, 90), 34,
                                                                       Color(255, 214, 90), 4),
                                          Vec2{560, 560});
    chestPopup->position = {0, -80};
    auto* glow = chestPopup->make<Image>("Glow", raysPicture(), Vec2{460, 460});
    glow->position = {0, -40};
    auto* chestPic = chestPopup->make<Image>("Chest", Art::ChestIcon(kRewardChestKind), Vec2{280, 280});
    chestPic->preserveAspect = true;
    chestPic->position = {0, -40};
    mChestPopupText = chestPopup->make<Text>("Text", "", 40, Theme::kGold);
    mChestPopupText->bold = true;
    mChestPopupText->outline = 3;
    mChestPopupText->outlineColor = Color(80, 30, 0, 230);
    mChestPopupText->size = {520, 60};
    mChestPopupText->position = {0, 160};
    auto* sub = chestPopup->make<Text>("Caption", "", 28, Theme::kText);
    sub->size = {520, 44};
    sub->position = {0, 216};
    // Added to the panel after the reward group, so that it covers the cards when it appears.
    mChestPopup = chestPopup;

    // The balance the rewards fly to, at the top of the screen.
    mCurrency = CurrencyController::Create(this, {180, -578});

    m_AudioClipOut = engine::clip("popup");
}

void LevelUp::Subscribe() { Events::RequestLevelUp += Handler(this, &LevelUp::OnRequestLevelUp); }
void LevelUp::Unsubscribe() { Events::RequestLevelUp -= Handler(this, &LevelUp::OnRequestLevelUp); }

void LevelUp::OnRequestLevelUp(std::function<void()> continuation) {
    onComplete = std::move(continuation);
    // The reward is stored by whoever raised the level (GrantReward, in the
    // commit of the new level); the popup only shows it.
    mChest = sGranted;
    // Copied along with the chest, so a later grant cannot change what this showing says.
    mChestStored = sGrantedStored;
    // Opens both flights for the new showing; GiveCoins and GiveGems close them again.
    coinsGiven_ = gemsGiven_ = false;
    AnimateShow();
    SetAsLastSibling();
}

void LevelUp::OnStartShowing() {
    closing_ = false;
    // One bar credits a collection: when another one is listening already,
    // the reward flies to that one and this popup's bar stays away.
    mCurrency->setActive(true);
    if (Events::RequesCoinsColectionAnimation.count() > 1) mCurrency->setActive(false);
    PlayerData& pd = Profile();

    // Read from the profile, so the new level must be stored before the popup is shown.
    const int level = pd.PlayerLevel();
    mLevelText->text = std::to_string(level);
    mRankText->text = "Rank: " + StaticDataController::Instance()->mConfig.GetRankName(level);
    mCoinsText->text = std::to_string(kRewardCoins);
    mGemsText->text = std::to_string(kRewardGems);
    mChestText->text = "1x " + mChest.mName;
    mChestPopupText->text = "1x " + mChest.mName;
    if (auto* sub = mChestPopup->findAs<Text>("Caption"))
        sub->text = mChestStored ? "Added to your chest slots" : "Your chest slots are full";

    // The popup is reused, and the last run left its cards and chest visible; all are hidden
    // before the sequence reveals them one by one.
    mLevelEmblem->setActive(false);
    mCoinsReward->setActive(false);
    mGemsReward->setActive(false);
    mChestReward->setActive(false);
    mChestPopup->setActive(false);
    mRewardGroup->setActive(false);
    play("level_up");
    mLevelEmblem->setActive(true);
    mLevelEmblem->scale = {0.5f, 0.5f};
    // Real time keeps the animation running when game time is slowed or stopped, in step with the
    // sequence's own real-time waits.
    if (auto t = tween::scale(mLevelEmblem, {1, 1}, 0.6f, Ease::OutBack)) t->setRealtime();
    mRewardGroup->setActive(true);
    // A sequence left from an earlier showing would reveal cards out of turn and close the popup
    // too soon.
    if (sequence_) stopRoutine(sequence_);
    sequence_ = startRoutine(RewardSequence());
}

void LevelUp::GiveCoins() {
    // Both RewardSequence and Close call this. The flag is set before the flight starts, so the
    // coins fly once per showing.
    if (coinsGiven_) return;
    coinsGiven_ = true;
    // The first argument picks the currency: false for coins here, true for gems below.
    CurrencyController::Show(false, collectedCoinPosition, kRewardCoins, nullptr);
}

void LevelUp::GiveGems() {
    if (gemsGiven_) return;
    gemsGiven_ = true;
    CurrencyController::Show(true, collectedGemPosition, kRewardGems, nullptr);
}

// Counted from the start, the coins appear at 0.1 s and fly at 0.6, the gems appear at 2.1 and fly
// at 2.6, the chest card comes at 4.1, the large chest at 4.6, and the popup closes itself at 8.1.
Routine LevelUp::RewardSequence() {
    co_await WaitRealtime{0.1f};
    mCoinsReward->setActive(true);
    tween::punchScale(mCoinsReward, {0.2f, 0.2f}, 0.4f);
    play("coins");
    co_await WaitRealtime{0.5f};
    GiveCoins();
    co_await WaitRealtime{1.5f};
    mGemsReward->setActive(true);
    tween::punchScale(mGemsReward, {0.2f, 0.2f}, 0.4f);
    play("gem");
    co_await WaitRealtime{0.5f};
    GiveGems();
    co_await WaitRealtime{1.5f};
    mChestReward->setActive(true);
    tween::punchScale(mChestReward, {0.2f, 0.2f}, 0.4f);
    play("chest_open");
    co_await WaitRealtime{0.5f};
    mChestPopup->setActive(true);
    mChestPopup->scale = {0.25f, 0.25f};
    if (auto t = tween::scale(mChestPopup, {1, 1}, 0.5f, Ease::OutBack)) t->setRealtime();
    co_await WaitRealtime{1.5f};
    co_await WaitRealtime{2.0f};
    // The handle is dropped first because Close stops any sequence it still finds, and here that
    // would be the very routine that is calling it.
    sequence_.reset();
    Close();
}

bool LevelUp::GrantReward() {
    PlayerData& pd = Profile();
    const Chest chest = StaticDataController::Instance()->mConfig.CreateChest(kRewardChestKind);
    size_t before = 0;
    // Coins, gems and chest go into one transaction, so the reward is stored as a unit.
    pd.Transact([&] {
        pd.AddCoins(kRewardCoins);
        pd.AddGems(kRewardGems);
        // AddToChests works on the list as last read: read it first.
        before = pd.ChestList().size();
        pd.AddToChests(chest);
    });
    sGranted = chest;
    // Whether the chest found a slot is seen from the list's length: growing from 2 to 3 means it
    // was stored, an unchanged length means it was not. Coins and gems are added either way.
    sGrantedStored = pd.mChestList.size() > before;
    if (!sGrantedStored) Log::info("Level-up chest dropped: every chest slot is taken");
    return sGrantedStored;
}


void LevelUp::Close() {
    // The button and the end of the sequence can both arrive here; only the first call during a
    // showing goes on.
    if (closing_ || !isShown()) return;
    closing_ = true;
    // Stopped before the remaining rewards are given, so no further card appears while the popup
    // hides.
    if (sequence_) {
        stopRoutine(sequence_);
        sequence_.reset();
    }
    // Whatever the sequence had not handed out yet.
    GiveCoins();
    GiveGems();
    auto next = std::move(onComplete);
    // A moved-from std::function has no guaranteed value, so it is emptied explicitly. The
    // continuation then runs from the local copy, before the hide begins.
    onComplete = nullptr;
    if (next) next();
    AnimateHide();
}
