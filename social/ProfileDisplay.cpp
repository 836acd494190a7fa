/*
 * Builds the widgets of a player profile and writes one player's values into them. BuildIdentity
 * and BuildStats create the widgets and keep pointers to them, and Fill later copies a
 * ProfileValues through those pointers. LocalPlayer gathers such values from the local profile; a
 * caller showing someone else assembles its own.
 */
#include "social/ProfileDisplay.h"

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/UiShapes.h"
#include "framework/Format.h"
#include "framework/PlayerText.h"
#include "social/DiceInfo.h"
#include "social/PawnInfo.h"
#include "social/SocialRules.h"
#include "social/SocialUi.h"
#include "ui/Theme.h"

using namespace engine;

void ProfileDisplay::Fill(const ProfileValues& v, const Config& config) {
    PlayerText::Show(userNameText, v.name);
    PlayerText::Show(userIdText, v.id);
    if (userRankText) userRankText->text = config.GetRankName(v.level);
    if (userLevelText) userLevelText->text = std::to_string(v.level);
    // A positive levelRequirement measures the xp against that fixed amount; at 0 the bar follows
    // from the level and xp.
    const SocialRules::LevelBar bar =
        v.levelRequirement > 0 ? SocialRules::FixedLevelBar(v.xp, v.levelRequirement) : SocialRules::LevelBarFor(v.level, v.xp);
    if (userLevelProgress) {
        // The range is set before the value, so the new value is not applied against the previous
        // player's maximum.
        userLevelProgress->maxValue = float(bar.requirement);
        userLevelProgress->setValueWithoutNotify(float(bar.value));
    }
    if (userLevelProgressText) userLevelProgressText->text = bar.text;
    if (userDpImg) {
        userDpImg->picture = v.avatar ? v.avatar : Art::Avatar(0);
        // An index of -1 or more hands the image to GetAvatar. Lower values, such as the default
        // -2, skip the call and keep the picture set above.
        if (v.builtInAvatar >= -1) config.GetAvatar(userDpImg, v.builtInAvatar, v.playerFlag);
    }
    if (userDpFrameImg) userDpFrameImg->picture = v.frame ? v.frame : Art::Frame(0);
    if (userCountryFlag) userCountryFlag->picture = config.GetCountryFlag(v.country);
    if (userDiceInfo) userDiceInfo->OnUpdate(v.dice);
    if (userPawnInfo) userPawnInfo->OnUpdate(v.pawn);

    gamesPlayed = v.gamesPlayed;
    twoPlayerWins = v.twoPlayerWins;
    fourPlayerWins = v.fourPlayerWins;
    // Taken as given, not added up from the two win counts, so the caller must set totalWins
    // itself. The win rate is worked out from this member and gamesPlayed, so both are assigned
    // before it.
    totalGameWins = v.totalWins;
    winRate = SocialRules::WinRate(totalGameWins, gamesPlayed);
    if (userTotalWinningsText) userTotalWinningsText->text = Format::Amount(v.totalEarnings);
    if (userGamesWonText) userGamesWonText->text = SocialRules::GamesWonText(totalGameWins, gamesPlayed);
    if (userWinRateText) userWinRateText->text = std::to_string(winRate) + "%";
    if (user2PlayerWinsText) user2PlayerWinsText->text = std::to_string(twoPlayerWins);
    if (user4PlayerWinsText) user4PlayerWinsText->text = std::to_string(fourPlayerWins);
    // ProfileValues carries no rankings, so both ranking rows get a dash.
    if (userWorldRankingsText) userWorldRankingsText->text = "-";
    if (userCountryRankingsText) userCountryRankingsText->text = "-";
}

ProfileValues ProfileDisplay::LocalPlayer() {
    auto& p = Profile();
    const Config& cfg = StaticDataController::Instance()->mConfig;
    ProfileValues v;
    v.name = p.PlayerName();
    v.id = p.PlayerID();
    v.level = p.PlayerLevel();
    v.xp = p.PlayerXp();
    // Only the index is set and avatar stays null, so Fill starts from avatar 0 and then calls
    // GetAvatar for an index of -1 or more.
    v.builtInAvatar = p.AvatarIndex();
    v.frame = cfg.GetFrame(p.AvatarFrameIndex());
    v.country = p.PlayerCountryFlag();
    v.dice = p.DiceIndex();
    v.pawn = p.PawnIndex();
    v.gamesPlayed = p.PlayedGames();
    v.twoPlayerWins = p.TwoPlayerWins();
    v.fourPlayerWins = p.FourPlayerWins();
    v.totalWins = p.TotalWins();
    v.totalEarnings = p.TotalEarnings();
    return v;
}

void ProfileDisplay::BuildIdentity(Node* panel, float y, float width) {
    auto* box = panel->make<Image>("Identity", Theme::panelFace({width, 200}, Color(34, 44, 104), 26), Vec2{width, 200});
    box->position = {0, y};
    const float left = -width / 2;
    auto pair = SocialUi::MakeAvatar(box, "User", {left + 95, -4}, 130);
    userDpImg = pair.avatar;
    userDpFrameImg = pair.frame;
    auto* plate = box->make<Image>("LevelPlate", ui::circle(52, Paint(Theme::kPurple), 3, Color(255, 255, 255)), Vec2{52, 52});
    plate->position = {left + 150, 62};
    userLevelText = Theme::label(plate, "Level", "1", 24, {0, 0}, Theme::kText, true, {48, 40});
    userNameText = Theme::leftLabel(box, "Name", "", 36, {left + 200 + 165, -62}, {330, 46}, Theme::kText, true);
    userNameText->bestFit = true;  // the widest twelve letters shrink into the box
    userNameText->minFontSize = 20;
    userIdText = Theme::leftLabel(box, "Id", "", 20, {left + 200 + 165, -26}, {330, 28}, Color(170, 190, 240), false);
    // Narrower than the name so that it clears the flag at the same height: at width 600 the rank
    // spans -100 to 140 and the flag 204 to 276.
    userRankText = Theme::leftLabel(box, "Rank", "", 26, {left + 200 + 120, 10}, {240, 34}, Theme::kGold, true);
    userLevelProgress = SocialUi::MakeLevelBar(box, {left + 200 + 165, 58}, {330, 30}, userLevelProgressText);
    userCountryFlag = box->make<Image>("Flag", nullptr, Vec2{72, 48});
    userCountryFlag->position = {width / 2 - 60, 10};
}

// The dice and pawn panels are placed at y + 125 and the rows start at y + rowsFrom, so the caller
// has to choose rowsFrom large enough to clear the panels.
void ProfileDisplay::BuildStats(Node* panel, float y, float width, float rowGap, float rowsFrom) {
    userDiceInfo = DiceInfo::Create(panel, {-width / 4 - 4, y + 125});
    userPawnInfo = PawnInfo::Create(panel, {width / 4 + 4, y + 125});
    float row = y + rowsFrom;
    // Captures row by reference and moves it on after each call, so the order of the calls below
    // is the order on screen. With a first row at 50 and a rowGap of 62, the rows land at 50, 112,
    // 174 and so on.
    auto next = [&](const char* name, const char* caption) {
        Text* t = SocialUi::StatRow(panel, name, caption, {0, row}, width);
        row += rowGap;
        return t;
    };
    userTotalWinningsText = next("TotalWinnings", "Total winnings");
    userGamesWonText = next("GamesWon", "Games won");
    userWinRateText = next("WinRate", "Win rate");
    user2PlayerWinsText = next("TwoPlayerWins", "2 player wins");
    user4PlayerWinsText = next("FourPlayerWins", "4 player wins");
    userWorldRankingsText = next("WorldRanking", "World ranking");
    userCountryRankingsText = next("CountryRanking", "Country ranking");
}
