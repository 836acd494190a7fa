/*
 * Shows one pawn design from the player's list: its name, its class and a picture for each of four
 * colours.
 */
#include "social/PawnInfo.h"

#include "art/Art.h"
#include "economy/Profile.h"
#include "ui/Theme.h"

using namespace engine;

namespace {
constexpr Vec2 kPanel{300, 250};
}

// An unknown id falls back to the first pawn in the list, though mId keeps the id asked for. With
// an empty list the panel stays as it was.
void PawnInfo::OnUpdate(int id) {
    mId = id;
    // Taken by reference, since pawn points into this list and must stay valid to the end of the
    // method.
    auto& list = Profile().PawnsList();
    const Pawn* pawn = nullptr;
    for (const Pawn& p : list)
        if (p.id == id) pawn = &p;
    if (!pawn) {
        if (list.empty()) return;
        pawn = &list.front();
    }
    if (mName) mName->text = pawn->mName;
    if (mType) mType->text = Art::DiceClassName(static_cast<int>(pawn->mType));
    for (size_t i = 0; i < mIcons.size(); ++i) {
        auto pic = pawn->getSprite(int(i));
        // A design without a sprite for this colour uses the stock art for its id.
        mIcons[i]->picture = pic ? pic : Art::Pawn(pawn->id, int(i));
    }
}

PawnInfo* PawnInfo::Create(Node* parent, Vec2 pos) {
    auto* p = parent->make<PawnInfo>();
    p->position = pos;
    p->size = kPanel;
    auto* bg = p->make<Image>("Panel", Theme::panelFace(kPanel, Color(34, 44, 104), 22), kPanel);
    Theme::label(bg, "Caption", "PAWNS", 22, {0, -104}, Theme::kGold, true, {200, 30});
    p->mName = Theme::label(bg, "Name", "", 24, {0, -66}, Theme::kText, true, {270, 34});
    p->mType = Theme::label(bg, "Type", "", 20, {0, -34}, Color(170, 200, 255), false, {270, 28});
    for (int i = 0; i < 4; ++i) {
        auto* icon = bg->make<Image>("Color" + std::to_string(i), Art::Pawn(0, i), Vec2{54, 72});
        // The four centres are -99, -33, 33 and 99, which is symmetric about the panel's middle.
        icon->position = {-99 + i * 66.f, 52};
        icon->preserveAspect = true;
        p->mIcons.push_back(icon);
    }
    return p;
}
