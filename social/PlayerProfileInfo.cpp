/*
 * Shows a card for one user id. The request event stores the id and starts the show animation;
 * OnStartShowing then chooses where the values come from and passes them to a delayed Fill, which
 * also takes away the loading cover. Create leaves the popup deactivated with its widgets already
 * built.
 */
#include "social/PlayerProfileInfo.h"

#include "economy/Opponent.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "social/SocialRules.h"
#include "table/GameManager.h"
#include "ui/CommonPopups.h"
#include "ui/LoadingIndicator.h"
#include "ui/Theme.h"

using namespace engine;

namespace {
constexpr Vec2 kPanel{660, 1060};
constexpr float kWidth = 600;

std::string text(const Opponent& o, const char* key, const std::string& def) {
    auto it = o.data.find(key);
    return it == o.data.end() ? def : it->second.Value;
}
}  // namespace

PlayerProfileInfo::PlayerProfileInfo() : BasePopup("PlayerProfileInfo") {}

void PlayerProfileInfo::Subscribe() { Events::RequestPlayerInfo += Handler(this, &PlayerProfileInfo::OnRequestPlayerInfo); }

void PlayerProfileInfo::Unsubscribe() { Events::RequestPlayerInfo -= Handler(this, &PlayerProfileInfo::OnRequestPlayerInfo); }

void PlayerProfileInfo::OnRequestPlayerInfo(const std::string& userId) {
    mUserId = userId;
    setAsLastSibling();
    AnimateShow();
}

ProfileValues PlayerProfileInfo::OpponentValues(const Opponent& o, const std::string& userId, const Config& cfg) {
    ProfileValues v;
    if (o.data.count("AVATAR_INDEX")) v.avatar = cfg.RandomAvatar(o.IntValue("AVATAR_INDEX", 0));
    // Reached both when the records have no avatar index and when RandomAvatar gave no picture.
    // builtInAvatar keeps its default of -2, so Fill uses this picture without a GetAvatar call.
    if (!v.avatar) v.avatar = o.mAvatar;
    v.level = o.IntValue("PLAYER_LEVEL", 1);
    v.name = text(o, "PLAYER_NAME", "Guest_" + userId);
    // The name must be set first, as it stands in for a missing identifier: with neither record,
    // user 5_BOT_2 gets Guest_5_BOT_2 as both name and id.
    v.id = text(o, "UNIQUE_IDENTIFIER", v.name);
    v.xp = o.IntValue("PLAYER_XP", 1);
    v.frame = cfg.GetFrame(o.IntValue("AVATAR_FRAME_INDEX", 0));
    auto& prefs = Engine::get().prefs();
    // An opponent without a country in its records takes the one in the local preferences, or an
    // empty string if there is none.
    v.country = text(o, "PLAYER_COUNTRY", prefs.HasKey("PLAYER_COUNTRY") ? prefs.GetString("PLAYER_COUNTRY") : "");
    v.dice = o.IntValue("PLAYER_DICE", 0);
    v.pawn = o.IntValue("PLAYER_PAWN", 0);
    v.gamesPlayed = o.IntValue("GAMES_PLAYED", 0);
    v.twoPlayerWins = o.IntValue("TWO_PLAYER_WINS", 0);
    v.fourPlayerWins = o.IntValue("FOUR_PLAYER_WINS", 0);
    v.totalEarnings = o.IntValue("TOTAL_EARNINGS", 0);
    v.totalWins = SocialRules::TotalWins(v.twoPlayerWins, v.fourPlayerWins);
    return v;
}

void PlayerProfileInfo::OnStartShowing() {
    config = &StaticDataController::Instance()->mConfig;
    if (mLoading) mLoading->setActive(true);
    ProfileValues v;
    if (mUserId.find("_BOT_") != std::string::npos) {
        const Opponent* found = nullptr;
        // The search has no early exit, so with duplicate ids the last opponent wins.
        for (const Opponent& o : GameManager::Instance()->mOpponents)
            if (o.mId == mUserId) found = &o;
        if (!found) {
            Events::RequestToast.Call("Unable get user data.\nTry again later!");
            AnimateHide();
            return;
        }
        v = OpponentValues(*found, mUserId, *config);
    } else {
        v = LocalPlayer();
        // Replaces the profile's own total, so both kinds of player get theirs by the same rule
        // from the two win counts.
        v.totalWins = SocialRules::TotalWins(v.twoPlayerWins, v.fourPlayerWins);
    }
    // A fill still waiting from an earlier showing is dropped, so it can't write the previous
    // player's values over the new ones. The new action holds its own copy of v, which is a local
    // here.
    if (fill_) fill_->cancel();
    fill_ = DelayAction(0, [this, v] {
        if (mLoading) mLoading->setActive(false);
        Fill(v, *config);
    }, true);
}

void PlayerProfileInfo::OnClose() { AnimateHide(); }

// On the table nothing else hands out the back key; in the menu the scene's
// back key closes it first (it is the open screen), and this sees it hiding.
void PlayerProfileInfo::update() {
    if (!hidePending && Engine::get().input.backPressed()) OnClose();
}

PlayerProfileInfo* PlayerProfileInfo::Create(Node* parent) {
    auto* p = parent->make<PlayerProfileInfo>();
    auto* panel = CommonPopups::Frame(p, "PLAYER INFO", kPanel);
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 40, -kPanel.y / 2 + 10}, 76,
                                    Theme::kRed);
    close->addListener([p] { p->OnClose(); });
    p->BuildIdentity(panel, -375, kWidth);
    // The seven rows run from -250 + 300 = 50 to 50 + 6 * 62 = 422, above the panel's lower edge
    // at 530.
    p->BuildStats(panel, -250, kWidth, 62, 300);
    auto* loading = panel->make<Image>("Loading", ui::roundedRect(kPanel.x, kPanel.y, 34, Paint(Color(0, 0, 0, 150))), kPanel);
    loading->raycastTarget = true;
    LoadingIndicator::create(loading, 110);
    loading->setActive(false);
    p->mLoading = loading;
    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
