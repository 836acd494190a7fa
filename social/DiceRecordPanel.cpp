/*
 * Lays out a page of roll statistics and fills it from a DiceRecord. Create builds a bar chart
 * with a dashed line for fair dice, then four rows of totals, and keeps pointers to the parts that
 * change. Show writes a record into those parts and can be called again for newer figures. The
 * bars and the fair line are both scaled by kChartTop, so they stay comparable only while both use
 * it.
 */
#include "social/DiceRecordPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art/Art.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Format.h"
#include "table/DiceRecord.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

constexpr float kChartHeight = DiceRecordPanel::kChartHeight;
constexpr float kBarWidth = 46;
constexpr float kColumnStep = 92;
constexpr float kBoxTop = -400, kBoxHeight = 480;
// This is in page space: -400 + 316 = -84. Create converts it to box space before placing the
// bars.
constexpr float kChartBottom = kBoxTop + 316;  // the bars stand on this line
constexpr double kFair = 1.0 / 6.0;

// The highest share the chart shows: fair dice stand a little above half way.
constexpr double kChartTop = 0.3;

// Each dash is 9 wide and starts 16 after the last one, leaving gaps of 7.
PicturePtr dashedLine(int width) {
    auto pic = std::make_shared<Picture>(width, 4, "fair_line");
    Painter p(*pic);
    for (int x = 0; x < width; x += 16) p.fillRect({float(x), 0, 9, 4}, Paint(Color(255, 255, 255, 220)));
    pic->touch();
    return pic;
}

// A row of the page: the caption on the left, the value on the right.
Text* valueRow(Node* parent, const std::string& name, const std::string& caption, float y, float width) {
    auto* row = parent->make<Image>(name, ui::roundedRect(width, 56, 16, Paint(Color(236, 230, 216))), Vec2{width, 56});
    row->position = {0, y};
    const float captionWidth = width * 0.5f;
    auto* c = Theme::leftLabel(row, "Caption", caption, 24, {-width / 2 + 18 + captionWidth / 2, 0}, {captionWidth, 44},
                               Theme::kTextDark, false);
    c->bestFit = true;
    c->minFontSize = 14;
    // The 50 is made up of the 18 margin on the left, the 16 on the right and a 16 gap between the
    // texts. At a width of 600 the caption spans -282 to 18 and the value 34 to 284.
    const float valueWidth = width - captionWidth - 50;
    auto* value = Theme::label(row, "Value", "", 24, {width / 2 - 16 - valueWidth / 2, 0}, Color(40, 90, 170), true,
                               {valueWidth, 44});
    value->alignment = TextAlign::Right;
    value->bestFit = true;
    value->minFontSize = 12;
    return value;
}

}  // namespace

// Numbers from -9 to 9 are written directly; the others go through Format::Grouped.
std::string DiceRecordPanel::Count(long long n) { return n > -10 && n < 10 ? std::to_string(n) : Format::Grouped(n); }

std::string DiceRecordPanel::Percent(double share) {
    char buf[32];
    // The clamp keeps the result between "0.0%" and "100.0%", so it also fits the buffer. A share
    // of 1/6 gives "16.7%".
    std::snprintf(buf, sizeof buf, "%.1f%%", std::clamp(share, 0.0, 1.0) * 100.0);
    return buf;
}

void DiceRecordPanel::Show(const DiceRecord& r) {
    const int64_t n = r.Rolls();
    if (rollsText)
        rollsText->text = n == 0 ? "No rolls yet: play a game" : Count(n) + (n == 1 ? " roll in all" : " rolls in all");
    for (size_t i = 0; i < bars.size(); ++i) {
        // Without rolls the share is set to 0 to avoid dividing by zero, and the label below shows
        // "-" in place of a percentage.
        const double share = n > 0 ? double(r.faces[i]) / double(n) : 0.0;
        // A share of 0.15 fills half the bar; from 0.3 up the bar is full, and only the label
        // still tells the shares apart.
        if (bars[i]) bars[i]->fillAmount = float(std::min(share / kChartTop, 1.0));
        if (counts[i]) counts[i]->text = Count(r.faces[i]);
        if (shares[i]) shares[i]->text = n > 0 ? Percent(share) : "-";
    }
    if (totalText) totalText->text = Count(n);
    if (sixesText)
        sixesText->text = n > 0 ? Percent(r.SixShare()) + "  (fair " + Percent(kFair) + ")" : "-  (fair " + Percent(kFair) + ")";
    if (longestText) {
        // The expected run depends on the number of rolls, so it is worked out again for each
        // record and rounded to whole rolls.
        const long long fair = std::llround(ExpectedLongestWithoutSix(n));
        longestText->text = Count(r.longestWithoutSix) + (n > 0 ? "  (fair about " + Count(fair) + ")" : "");
    }
    if (sinceSixText) sinceSixText->text = Count(r.sinceSix);
}

DiceRecordPanel* DiceRecordPanel::Create(Node* parent, float width) {
    auto* d = parent->make<DiceRecordPanel>();
    d->size = {width, 800};
    auto* box = d->make<Image>("Chart", Theme::panelFace({width, kBoxHeight}, Color(34, 44, 104), 26), Vec2{width, kBoxHeight});
    box->position = {0, kBoxTop + kBoxHeight / 2};
    // Children of the box are placed from its centre, so its top edge is at -240 and the bars'
    // base line at -84 + 160 = 76.
    const float top = -kBoxHeight / 2;
    Theme::label(box, "Title", "DICE", 30, {0, top + 34}, Theme::kGold, true, {300, 40});
    d->rollsText = Theme::label(box, "Rolls", "", 22, {0, top + 68}, Color(170, 200, 255), false, {520, 30});

    // Box space: the bars stand on `base`, a share of kChartTop reaches the top.
    const float base = kChartBottom - (kBoxTop + kBoxHeight / 2);
    for (size_t i = 0; i < 6; ++i) {
        // Subtracting 2.5 centres the six columns: their middles run from -230 to 230.
        const float x = (float(i) - 2.5f) * kColumnStep;
        auto* track = box->make<Image>("Track" + std::to_string(i),
                                       ui::roundedRect(kBarWidth, kChartHeight, 10, Paint(Color(10, 14, 40, 200))),
                                       Vec2{kBarWidth, kChartHeight});
        track->position = {x, base - kChartHeight / 2};
        // The sixth bar, for the six, is green because the rows below are about sixes; the other
        // bars are orange.
        const Color lo = i == 5 ? Color(60, 190, 90) : Color(240, 140, 30);
        const Color hi = i == 5 ? Color(150, 240, 150) : Color(255, 220, 90);
        auto* fill = track->make<Image>("Bar", ui::roundedRect(kBarWidth, kChartHeight, 10, Paint::linear({0, 0}, hi, {0, kChartHeight}, lo)),
                                        Vec2{kBarWidth, kChartHeight});
        fill->fillMethod = FillMethod::Vertical;
        // Bars start empty and only get a height from Show.
        fill->fillAmount = 0;
        d->bars[i] = fill;
        d->counts[i] = Theme::label(box, "Count" + std::to_string(i), "0", 20, {x, base - kChartHeight - 18}, Theme::kText,
                                    true, {kColumnStep - 4, 26});
        d->counts[i]->bestFit = true;
        d->counts[i]->minFontSize = 10;
        auto* face = box->make<Image>("Face" + std::to_string(i), Art::DiceFace(0, int(i) + 1), Vec2{44, 44});
        face->position = {x, base + 32};
        d->shares[i] = Theme::label(box, "Share" + std::to_string(i), "-", 20, {x, base + 74}, Theme::kText, false,
                                    {kColumnStep - 4, 26});
    }
    // Where every bar stands with fair dice.
    const float chartWidth = 6 * kColumnStep;
    auto* line = box->make<Image>("FairLine", dashedLine(int(chartWidth)), Vec2{chartWidth, 4});
    // Fair dice stand at (1/6) / 0.3, about 0.56 of the chart's height: 111 above the base, at y =
    // -35 in the box.
    line->position = {0, base - float(kChartHeight * (kFair / kChartTop))};
    d->fairLine = line;
    // The legend under the chart.
    auto* swatch = box->make<Image>("FairSwatch", dashedLine(41), Vec2{41, 4});
    // The swatch is 41 wide so that it ends with its third whole dash: 32 + 9.
    swatch->position = {-118, base + 118};
    Theme::leftLabel(box, "FairCaption", "fair dice: " + Percent(kFair) + " each", 20, {-88 + 120, base + 118}, {240, 28},
                     Color(255, 255, 255, 230), false);

    // The rows start 44 below the box, at y = 124. Each call below moves y on by 64, which leaves
    // 8 between rows 56 high, and the note is placed from the last value.
    float y = kBoxTop + kBoxHeight + 44;
    d->totalText = valueRow(d, "Total", "Rolls counted", y, width);
    d->sixesText = valueRow(d, "Sixes", "Share of sixes", y += 64, width);
    d->longestText = valueRow(d, "Longest", "Longest run without a six", y += 64, width);
    d->sinceSixText = valueRow(d, "SinceSix", "Rolls since the last six", y += 64, width);
    auto* note = Theme::label(d, "Note", "Fair dice show every face once in six rolls. Your rolls are counted as you play.",
                              20, {0, y + 62}, Theme::kTextDark, false, {width - 20, 54});
    note->wrap = true;
    return d;
}
