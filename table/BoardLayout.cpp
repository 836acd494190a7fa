#include "table/BoardLayout.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "table/BoardArt.h"
#include "table/BoardScaller.h"
#include "table/ColorMarks.h"
#include "table/LudoPathObjectController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "ui/PlaySettings.h"

namespace {

// Grid units to the grid node's space (centred on the board).
engine::Vec2 ToBoard(engine::Vec2 gridUnits) {
    return BoardArt::ToPixels(gridUnits, BoardLayout::kSize) - engine::Vec2(BoardLayout::kSize / 2, BoardLayout::kSize / 2);
}

}  // namespace

BoardLayout::BoardLayout() : engine::Node("LudoBoard") {
    size = {kSize, kSize};
    grid = make<engine::Node>("Grid");
    grid->size = size;
    grid->rotation = kArtTurn;
    boardImage = grid->make<engine::Image>("BoardImage", BoardArt::Board(int(kSize)), size);
    squaresLayer = grid->make<engine::Node>("Squares");
    // The board picture shows the squares; the square nodes only hold places
    // (and their markers stay hidden), so drawing passes them by.
    squaresLayer->drawsNothing = true;
    pawnsLayer = grid->make<engine::Node>("Pawns");
    make<BoardScaller>(this);

    for (int i = 0; i < BoardArt::kRingSquares; ++i) {
        std::string n = "Ring" + std::to_string(i);
        ring.push_back(MakeSquare(n.c_str(), ToBoard(BoardArt::CellCentre(BoardArt::RingCell(i))), BoardArt::IsSafe(i)));
    }
    for (int c = 0; c < BoardArt::kColors; ++c) {
        for (int s = 0; s < BoardArt::kHomeSteps; ++s) {
            std::string n = "Home" + std::to_string(c) + "_" + std::to_string(s);
            homeStretch[c].push_back(MakeSquare(n.c_str(), ToBoard(BoardArt::CellCentre(BoardArt::HomeColumnCell(c, s))), false));
        }
        std::string n = "Home" + std::to_string(c);
        homeStretch[c].push_back(MakeSquare(n.c_str(), ToBoard(BoardArt::HomeSpot(c)), false));

        int start = BoardArt::StartIndex(c);
        for (int k = 0; k < BoardArt::kRingSquares - 1; ++k) paths[c].push_back(ring[(start + k) % BoardArt::kRingSquares]);
        for (auto* sq : homeStretch[c]) paths[c].push_back(sq);
    }
    // The colour marks lie on the squares, under the pawns.
    marksLayer = grid->make<ColorMarksLayer>(*this);
    pawnsLayer->setAsLastSibling();
}

LudoPathObjectController* BoardLayout::MakeSquare(const char* name, engine::Vec2 at, bool safe) {
    auto* sq = squaresLayer->make<LudoPathObjectController>(name);
    sq->position = at;
    sq->size = {kSize / BoardArt::kGrid, kSize / BoardArt::kGrid};
    sq->marker->size = sq->size;
    sq->isProtectedPlace = safe;
    return sq;
}

engine::Vec2 BoardLayout::YardSpot(ColorNames c, int k) const { return ToBoard(BoardArt::YardSpot(int(c), k)); }

ColorNames BoardLayout::SeatColor(int rotation, int seat) {
    // Rotation r moves every colour r places clockwise round the seats.
    int r = ((rotation % 4) + 4) % 4;
    return ColorNames(((seat - r) % 4 + 4) % 4);
}

float BoardLayout::BoardAngle(int rotation) { return 90.f * float(((rotation % 4) + 4) % 4); }

int BoardLayout::SeatPlaceOf(int k, int players) { return (players == 2 && k == 1) ? 2 : k; }

std::vector<LudoPawnController*> BoardLayout::CreatePawns(int seat) {
    std::vector<LudoPawnController*> out;
    for (int k = 0; k < 4; ++k)
        out.push_back(pawnsLayer->make<LudoPawnController>("Seat" + std::to_string(seat) + "Pawn" + std::to_string(k)));
    return out;
}

void BoardLayout::AssignColor(const std::vector<LudoPawnController*>& pawns, ColorNames c) {
    for (size_t k = 0; k < pawns.size(); ++k) {
        LudoPawnController* p = pawns[k];
        if (!p) continue;
        p->mPath = PathOf(c);
        p->index = int32_t(k);
        p->currentPosition = -1;
        p->isOnBoard = false;
        p->pawnInJoint = nullptr;
        p->mainInJoint = false;
        if (p->parent() != pawnsLayer) p->setParent(pawnsLayer);
        p->position = YardSpot(c, int(k % 4));
    }
}

void BoardLayout::SetupSeats(int rotation, const std::vector<PlayerController*>& seats) {
    for (size_t k = 0; k < seats.size(); ++k) {
        if (!seats[k]) continue;
        seats[k]->mColor = SeatColor(rotation, int(k));
        AssignColor(seats[k]->mPawns, seats[k]->mColor);
    }
    ApplyRotation(rotation);
}

void BoardLayout::ApplyRotation(int rotation) {
    if (((rotation % 4) + 4) % 4 == 0) return;
    this->rotation = BoardAngle(rotation);
}

void BoardLayout::SettlePawns() {
    if (livePawnsVersion_ != engine::Node::treeChanges()) {
        livePawnsVersion_ = engine::Node::treeChanges();
        livePawns_.clear();
        if (pawnsLayer && pawnsLayer->activeInHierarchy())
            for (const auto& child : pawnsLayer->children())
                if (auto* pawn = dynamic_cast<LudoPawnController*>(child.get());
                    pawn && pawn->activeSelf() && !pawn->isDestroyed())
                    livePawns_.push_back(pawn);
    }
    // A pawn's settling may change the tree (a joint's badge shown): the
    // list is read again then.
    const uint64_t version = engine::Node::treeChanges();
    for (size_t i = 0; i < livePawns_.size(); ++i) {
        if (livePawns_[i]->SettleLate() && engine::Node::treeChanges() != version) {
            livePawnsVersion_ = ~uint64_t(0);
            for (size_t k = i + 1; k < livePawns_.size(); ++k) {
                LudoPawnController* p = livePawns_[k];
                if (!p->isDestroyed() && p->activeInHierarchy()) p->SettleLate();
            }
            return;
        }
    }
}

void BoardLayout::lateUpdate() {
    // The colour marks follow the setting from the next frame on: the store
    // is read again only when something in it changed, the nodes touched
    // only when the setting did.
    engine::Prefs* store = engine::Engine::exists() ? &engine::Engine::get().prefs() : nullptr;
    const uint64_t changes = store ? store->changes() : 0;
    if (store != marksStore_ || changes == 0 || changes != marksChanges_) {
        marksStore_ = store;
        marksChanges_ = changes;
        marksSetting_ = PlaySettings::ColorMarks() ? 1 : 0;
    }
    const int marks = marksSetting_;
    if (marks != marksShown_) {
        marksShown_ = marks;
        if (marksLayer) marksLayer->setActive(marks);
        for (const auto& child : pawnsLayer->children())
            if (auto* pawn = dynamic_cast<LudoPawnController*>(child.get()); pawn && pawn->colorMark)
                pawn->colorMark->setActive(marks);
    }
    const float angle = grid->worldRotation();
    // Pawns stand upright on screen however the board is turned; turned
    // again only when the board's turn changes or pawns come.
    const float upright = -(angle + pawnsLayer->rotation);
    if (upright != pawnsUpright_ || pawnsLayer->children().size() != pawnsTurned_) {
        pawnsUpright_ = upright;
        pawnsTurned_ = pawnsLayer->children().size();
        for (const auto& child : pawnsLayer->children()) child->rotation = upright;
    }
    SettlePawns();
    if (!boardImage) return;
    const float s = grid->worldScale().x;
    if (std::fabs(angle - drawnAngle_) < 0.01f && std::fabs(s - drawnScale_) < 1e-4f) return;
    drawnAngle_ = angle;
    drawnScale_ = s;
    const float quarters = angle / 90.f;
    const int q = int(std::lround(quarters));
    if (std::fabs(quarters - float(q)) > 1e-3f || !(s > 0.05f)) {
        // Mid-turn: the plain picture, turned and scaled by the frame.
        boardImage->picture = BoardArt::Board(int(kSize));
        boardImage->rotation = 0;
        boardImage->scale = {1, 1};
        boardImage->size = size;
        return;
    }
    const int px = int(std::lround(kSize * s));
    auto plain = BoardArt::Board(px);
    // The turned board is painted when drawn and let go once the renderer has it.
    auto turned = [q](const engine::PicturePtr& upright) {
        return engine::Picture::later(upright->width, upright->height, "board", [upright, q](engine::Picture& out) {
            out.pixels = std::move(engine::rotatedQuarterTurns(*upright, q)->pixels);
            upright->release();  // read once here; painted again if ever shown upright
        });
    };
    boardImage->picture = q % 4 == 0 ? plain : turned(plain);
    if (q % 4 != 0)  // on a denser screen, the board of as many more pixels, turned
        boardImage->picture->paintDense = [px, turned](float density) {
            return turned(BoardArt::Board(int(std::lround(px * density))));
        };
    boardImage->rotation = -angle;  // upright on screen; the pixels carry the turn
    boardImage->scale = {1 / s, 1 / s};
    boardImage->size = {float(px), float(px)};
}
