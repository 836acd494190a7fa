#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "framework/GameMode.h"

// The second page of the offline setup when friends play at one phone: one
// row per seat in the colour the table gives it, with the player's name
// (the colour's name until somebody types another) and whether a person or
// the computer plays it. The first seat is always a person: the phone's owner.
class PassAndPlaySeats : public engine::Node {
public:
    static constexpr int kSeats = 4;
    static constexpr int kNameLength = 12;  // as long as a profile name

    explicit PassAndPlaySeats(std::string name = "Seats") : engine::Node(std::move(name)) {}

    struct Row {
        engine::Node* row = nullptr;
        engine::Image* pawn = nullptr;
        engine::InputField* name = nullptr;
        engine::Button* kind = nullptr;  // PLAYER or COMPUTER; fixed on the first seat
    };
    std::vector<Row> rows;
    engine::Button* BtnPlay = nullptr;
    engine::Button* BtnBack = nullptr;

    // Shows the rows of `players` seats in the colours the pass-and-play
    // table deals them; a name nobody typed follows its seat's colour.
    void Prepare(int players);
    int Players() const { return players_; }
    bool IsPlayer(int seat) const;
    void SetPlayer(int seat, bool player);
    // The seat's name: as typed (edges trimmed), its colour's name when empty.
    std::string NameOf(int seat) const;
    // People among the seats shown.
    int People() const;

    // The colour of seat `seat` (0 the phone's owner) at a table of `players`.
    static ColorNames ColourOf(int seat, int players);
    static std::string ColourName(ColorNames c);

    // The page, laid out under the setup popup, hidden.
    static PassAndPlaySeats* Create(engine::Node* parent);

private:
    int players_ = 2;
    engine::Image* panel_ = nullptr;
    engine::Node* hint_ = nullptr;
    void layOut();
    std::array<bool, kSeats> player_{true, true, true, true};
    void showKind(int seat);
};
