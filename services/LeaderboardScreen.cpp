/*
 * Shows one card per leaderboard, each with the local player as its single entry. The constructor
 * builds the nodes once and keeps pointers to the changeable ones in `rows`; Refresh() then fills
 * them from the profile, the stored best scores and the avatar catalogue. Exceptions while reading
 * the profile or the pictures are logged and replaced by defaults, so the screen still opens. The
 * static `current` names the live screen from construction until it is destroyed.
 */
#include "services/LeaderboardScreen.h"

#include <exception>

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Format.h"
#include "framework/PlayerText.h"
#include "services/GameServiceIds.h"
#include "services/GameServices.h"
#include "ui/Theme.h"

using engine::Color;
using engine::Image;
using engine::Node;
using engine::Paint;
using engine::Text;
using engine::TextAlign;
using engine::Vec2;

namespace {

// These sizes nest: the 556-wide entry sits in the 596-wide card, inside the 620-wide list on the
// 680-wide panel. Changing one means checking its neighbours.
constexpr Vec2 kPanelSize{680, 1180};
constexpr Vec2 kListSize{620, 880};
constexpr Vec2 kCardSize{596, 340};
constexpr Vec2 kEntrySize{556, 176};
constexpr Color kSubText{105, 100, 125};


}  // namespace

LeaderboardScreen* LeaderboardScreen::Open() { return OpenOnTop(current); }

LeaderboardScreen::LeaderboardScreen() : ServiceScreen("LeaderboardScreen", "LEADERBOARD", kPanelSize) {
    current = this;

    Theme::label(panel, "Subtitle", "Your best results", 30, {0, -485}, Theme::kTextDark, true, {560, 44});

    auto* column = makeList(kListSize, 16);

    for (const auto* e : GameServiceIds::Leaderboards()) {
        Row r;
        r.id = e->id;
        r.node = column->make<Image>("Leaderboard_" + e->id);
        r.node->size = kCardSize;
        r.node->picture = Theme::panelFace(kCardSize, Color(255, 255, 255), 24, Color(0, 0, 0, 28), 3);

        auto* coin = r.node->make<Image>("Icon", Art::CoinIcon(), Vec2{72, 72});
        // Positions count from the card's centre, so half the card is subtracted to measure from
        // its top left corner: -298 + 60 = -238 across and -170 + 60 = -110 down.
        coin->position = {-kCardSize.x / 2 + 60, -kCardSize.y / 2 + 60};
        Theme::leftLabel(r.node, "Title", e->title, 34, {40, -kCardSize.y / 2 + 44}, {420, 46}, Theme::kTextDark, true);
        Theme::leftLabel(r.node, "Description", e->description, 22, {40, -kCardSize.y / 2 + 84}, {420, 32}, kSubText,
                 false);

        auto* entry = r.node->make<Image>("Entry");
        entry->size = kEntrySize;
        entry->position = {0, 60};
        entry->picture = Theme::panelFace(kEntrySize, Color(255, 246, 214), 20, Theme::kGold, 3);

        auto* medal = entry->make<Image>("RankBadge");
        medal->picture = engine::ui::circle(72, Paint(Theme::kGold), 4, Theme::kOrange);
        medal->size = {72, 72};
        medal->position = {-kEntrySize.x / 2 + 52, 0};
        // Rank, name and score start empty, and Refresh() writes them once all the rows exist.
        r.rank = medal->make<Text>("Rank", "", 34, Theme::kText);
        r.rank->bold = true;
        r.rank->outline = 2;
        r.rank->outlineColor = Color(150, 80, 0, 230);
        r.rank->size = {64, 64};

        r.avatar = entry->make<Image>("Avatar");
        r.avatar->size = {108, 108};
        r.avatar->position = {-kEntrySize.x / 2 + 162, 0};
        r.avatar->preserveAspect = true;
        // Made after the avatar and centred on it; at 140 against 108 it reaches 16 past the
        // picture on each side.
        r.frame = entry->make<Image>("Frame");
        r.frame->size = {140, 140};
        r.frame->position = r.avatar->position;

        r.name = Theme::leftLabel(entry, "PlayerName", "", 30, {125, -28}, {280, 44}, Theme::kTextDark, true);
        auto* scoreCoin = entry->make<Image>("ScoreCoin", Art::CoinIcon(), Vec2{40, 40});
        scoreCoin->position = {5, 30};
        r.score = Theme::leftLabel(entry, "Score", "", 32, {155, 30}, {250, 44}, Color(200, 110, 10), true);
        // The row is copied, but it holds pointers, so the copy refers to the same nodes under
        // `column`.
        rows.push_back(r);
    }

    auto* hint = column->make<Text>("Hint", "Win prizes at the tables to climb the leaderboard!", 26, kSubText);
    hint->wrap = true;
    hint->size = {560, 80};

    okButton = Theme::button(panel, "CloseButton", "CLOSE", {0, 510}, {320, 100}, Theme::kBlue);
    okButton->addListener([this] { Close(); });

    Refresh();
}

LeaderboardScreen::~LeaderboardScreen() {
    // Only the registered screen clears the pointer; an older one going away must not wipe out a
    // newer one's registration.
    if (current == this) current = nullptr;
}

void LeaderboardScreen::onDestroy() {
    // Cleared here as well as in the destructor, so the pointer is gone as soon as the node is
    // destroyed, before the base class does its own cleanup.
    if (current == this) current = nullptr;
    ServiceScreen::onDestroy();
}

void LeaderboardScreen::Refresh() {
    std::string playerName;
    int avatarIndex = 0, frameIndex = 0;
    // If a read throws, the values fetched before it stay and the rest keep their defaults: an
    // empty name, avatar 0 and frame 0.
    try {
        auto& profile = Profile();
        playerName = profile.PlayerName();
        avatarIndex = profile.AvatarIndex();
        frameIndex = profile.AvatarFrameIndex();
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("Leaderboard: the profile could not be read: ") + e.what());
    }
    for (Row& r : rows) {
        auto best = GameServices::BestScore(r.id);
        // With one player per board, having a score means rank 1. The test is whether a score is
        // stored, not its value, so a best of 0 still ranks.
        r.rank->text = best ? "1" : "-";
        PlayerText::Show(r.name, playerName);
        r.score->text = best ? Format::Amount(*best) : "No score yet";
        // Inside the loop, so a failure in one row does not keep the following rows from being
        // filled.
        try {
            const Config& cfg = StaticDataController::Instance()->mConfig;
            // Only an empty image gets the placeholder; a later Refresh() keeps the picture
            // already on show until it is replaced.
            if (!r.avatar->picture) r.avatar->picture = Art::Avatar(0);  // until the real one arrives
            cfg.GetAvatar(r.avatar, avatarIndex, true);
            r.frame->picture = cfg.GetFrame(frameIndex);
        } catch (const std::exception& e) {
            // Both pictures are reset, since the exception may have come after one of them had
            // already been set.
            r.avatar->picture = Art::Avatar(0);
            r.frame->picture = Art::Frame(0);
            engine::Log::warning(std::string("Leaderboard: no avatar picture: ") + e.what());
        }
        r.frame->setActive(r.frame->picture != nullptr);  // no frame rather than a blank square
    }
}



