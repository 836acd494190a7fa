/*
 * Builds a small panel for one die and fills it from the player's dice list. Create only lays out
 * the parts, with empty texts and a default icon; OnUpdate must follow to give them a die's data.
 * The six bars are kept in face order in rollProbabilities, and OnUpdate matches them by index to
 * the die's sides.
 */
#include "social/DiceInfo.h"

#include "art/Art.h"
#include "economy/Profile.h"
#include "engine/UiShapes.h"
#include "ui/Theme.h"

using namespace engine;

namespace {
constexpr Vec2 kPanel{300, 250};
}

void DiceInfo::OnUpdate(int id) {
    // mId keeps the id that was asked for, even when another die ends up on show.
    mId = id;
    auto& list = Profile().DicesList();
    const Dice* die = nullptr;
    for (const Dice& d : list)
        if (d.id == id) die = &d;
    if (!die) {
        // With no dice at all the panel keeps what it showed before.
        if (list.empty()) return;
        die = &list.front();  // a design the catalogue dropped: show the classic one
    }
    if (mName) mName->text = die->mName;
    if (mType) mType->text = Art::DiceClassName(static_cast<int>(die->mType));
    if (mIcon) mIcon->picture = die->mIcon.get() ? die->mIcon.get() : Art::DiceIcon(die->id);
    // Probability is a percentage and fillAmount a fraction, so 25 fills a quarter of the bar. A
    // die with fewer sides than bars leaves the rest empty, not at their old height.
    for (size_t i = 0; i < rollProbabilities.size(); ++i)
        rollProbabilities[i]->fillAmount = i < die->mSides.size() ? die->mSides[i].Probability / 100.f : 0.f;
}

DiceInfo* DiceInfo::Create(Node* parent, Vec2 pos) {
    auto* d = parent->make<DiceInfo>();
    d->position = pos;
    d->size = kPanel;
    auto* bg = d->make<Image>("Panel", Theme::panelFace(kPanel, Color(34, 44, 104), 22), kPanel);
    Theme::label(bg, "Caption", "DICE", 22, {0, -104}, Theme::kGold, true, {200, 30});
    d->mIcon = bg->make<Image>("Icon", Art::DiceIcon(0), Vec2{96, 96});
    d->mIcon->position = {-82, -28};
    d->mIcon->preserveAspect = true;
    d->mName = Theme::leftLabel(bg, "Name", "", 24, {62, -48}, {150, 34}, Theme::kText, true);
    d->mType = Theme::leftLabel(bg, "Type", "", 20, {62, -14}, {150, 28}, Color(170, 200, 255), false);
    // One bar per face, left to right, with the face number under it.
    for (int i = 0; i < 6; ++i) {
        // The centres run from -110 to 110 in steps of 44, which keeps the row of six centred on
        // the panel.
        const float x = -110 + i * 44.f;
        auto* track = bg->make<Image>("Track" + std::to_string(i), ui::roundedRect(22, 70, 8, Paint(Color(10, 14, 40, 200))),
                                      Vec2{22, 70});
        track->position = {x, 62};
        auto* fill = track->make<Image>("Fill", ui::roundedRect(22, 70, 8, Paint::linear({0, 0}, Color(255, 220, 90), {0, 70},
                                                                                  Color(240, 140, 30))),
                                        Vec2{22, 70});
        fill->fillMethod = FillMethod::Vertical;
        fill->fillAmount = 1;
        d->rollProbabilities.push_back(fill);
        Theme::label(bg, "Face" + std::to_string(i), std::to_string(i + 1), 18, {x, 108}, Theme::kText, true, {30, 22});
    }
    return d;
}
