/*
 * Lists achievements with their progress. The constructor builds the whole tree once, one row per
 * entry of GameServiceIds::Achievements, and keeps in rows the nodes that change. Refresh then
 * reads GameServices::Progress by id and sets pictures, fill, texts and badges without building
 * the rows again. current points at the open screen so that Open can reuse it, and it is cleared
 * when that screen goes away.
 */
#include "services/AchievementsScreen.h"

#include <cmath>
#include <cstdio>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "services/GameServiceIds.h"
#include "services/GameServices.h"
#include "ui/Theme.h"

using engine::Color;
using engine::Image;
using engine::Node;
using engine::Paint;
using engine::PicturePtr;
using engine::Text;
using engine::TextAlign;
using engine::Vec2;

namespace {

constexpr Vec2 kPanelSize{680, 1180};
constexpr Vec2 kListSize{620, 880};
constexpr Vec2 kRowSize{596, 150};
constexpr float kBarWidth = 320, kBarHeight = 26;
constexpr Color kSubText{105, 100, 125};

// A round medal with a star: gold once unlocked, grey before.
PicturePtr medal(bool unlocked) {
    // Each medal is painted once and then shared by the rows and by later openings of the screen.
    static PicturePtr pics[2];
    PicturePtr& pic = pics[unlocked ? 1 : 0];
    if (pic) return pic;
    const int s = 112;
    pic = std::make_shared<engine::Picture>(s, s, unlocked ? "medal_gold" : "medal_grey");
    engine::Painter p(*pic);
    Vec2 c{s / 2.f, s / 2.f};
    Color base = unlocked ? Theme::kGold : Color(178, 182, 192);
    // The radius 0.46 * 112 is about 51.5, so the shadow, moved 3 down, still ends inside the
    // picture at about 110.5.
    p.fillCircle(c + Vec2(0, 3), s * 0.46f, Color(0, 0, 0, 60));
    p.fillCircle(c, s * 0.46f, Paint::radial(c - Vec2(12, 14), s * 0.6f, base.scaled(1.2f), base.scaled(0.8f)));
    p.strokeCircle(c, s * 0.40f, 4, base.scaled(0.65f));
    p.fillStar(c, s * 0.27f, s * 0.12f, 5, 0, unlocked ? Color(255, 255, 255) : Color(236, 238, 242));
    pic->touch();
    return pic;
}


}  // namespace

AchievementsScreen* AchievementsScreen::Open() { return OpenOnTop(current); }

AchievementsScreen::AchievementsScreen() : ServiceScreen("AchievementsScreen", "ACHIEVEMENTS", kPanelSize) {
    current = this;

    summary = Theme::label(panel, "Summary", "", 30, {0, -485}, Theme::kTextDark, true, {560, 44});

    auto* column = makeList(kListSize, 12);

    for (const auto* e : GameServiceIds::Achievements()) {
        Row r;
        // The key under which Refresh looks up the progress.
        r.id = e->id;
        r.node = column->make<Image>("Achievement_" + e->id);
        r.node->size = kRowSize;
        r.medal = r.node->make<Image>("Medal");
        r.medal->size = {112, 112};
        r.medal->position = {-kRowSize.x / 2 + 72, 0};
        Theme::leftLabel(r.node, "Title", e->title, 30, {0, -40}, {300, 44}, Theme::kTextDark, true);
        Theme::leftLabel(r.node, "Description", e->description, 22, {65, 0}, {430, 36}, kSubText, false);

        auto* back = r.node->make<Image>("BarBack");
        back->picture = engine::ui::pill(kBarWidth, kBarHeight, Paint(Color(222, 216, 204)));
        back->size = {kBarWidth, kBarHeight};
        back->position = {10, 44};
        // Lies exactly over the back, so the back shows wherever fillAmount leaves the bar out.
        r.bar = r.node->make<Image>("Bar");
        r.bar->size = back->size;
        r.bar->position = back->position;
        r.bar->fillMethod = engine::FillMethod::Horizontal;

        r.percent = r.node->make<Text>("Percent", "", 26, Theme::kTextDark);
        r.percent->bold = true;
        r.percent->alignment = TextAlign::Right;
        r.percent->size = {100, 36};
        // The box ends at 230 + 50 = 280, in line with the badge's right edge at 207 + 73.
        r.percent->position = {230, 44};

        auto* badge = r.node->make<Image>("Unlocked");
        badge->picture = engine::ui::pill(146, 38, Paint(Theme::kGreen));
        badge->size = {146, 38};
        badge->position = {207, -40};
        auto* bt = badge->make<Text>("Text", "UNLOCKED", 20, Theme::kText);
        bt->bold = true;
        bt->size = {130, 34};
        r.unlockedBadge = badge;
        rows.push_back(r);
    }

    okButton = Theme::button(panel, "CloseButton", "CLOSE", {0, 510}, {320, 100}, Theme::kBlue);
    okButton->addListener([this] { Close(); });

    // Comes last because it writes to the summary and to the rows made above.
    Refresh();
}

AchievementsScreen::~AchievementsScreen() {
    // The check keeps a screen that goes late from clearing the pointer to a newer one.
    if (current == this) current = nullptr;
}

void AchievementsScreen::onDestroy() {
    if (current == this) current = nullptr;
    ServiceScreen::onDestroy();
}

std::string AchievementsScreen::PercentText(double progress) {
    if (!(progress > 0)) return "0%";
    if (progress >= 100) return "100%";
    char buf[16];
    if (progress < 1) std::snprintf(buf, sizeof buf, "%.1f%%", std::floor(progress * 10) / 10);
    else std::snprintf(buf, sizeof buf, "%d%%", int(std::floor(progress)));
    return buf;
}

void AchievementsScreen::Refresh() {
    int unlocked = 0;
    for (Row& r : rows) {
        double p = GameServices::Progress(r.id);
        // The same limit as in PercentText, so the badge, the gold medal and the text 100% appear
        // together.
        bool done = p >= 100;
        unlocked += done;
        r.node->picture = Theme::panelFace(kRowSize, done ? Color(255, 248, 222) : Color(255, 255, 255), 20,
                                           done ? Theme::kGold : Color(0, 0, 0, 28), 3);
        r.medal->picture = medal(done);
        Color fill = done ? Theme::kOrange : Theme::kGreen;
        r.bar->picture = engine::ui::pill(kBarWidth, kBarHeight, Paint(fill));
        // Progress is in percent while the fill is a share: 45 gives 0.45.
        r.bar->fillAmount = float(p / 100.0);
        r.percent->text = PercentText(p);
        r.unlockedBadge->setActive(done);
    }
    summary->text = std::to_string(unlocked) + " of " + std::to_string(rows.size()) + " unlocked";
}



