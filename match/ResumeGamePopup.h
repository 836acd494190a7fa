#pragma once
#include <array>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

struct SavedGame;

// "GAME IN PROGRESS": when the home screen comes up and the store keeps a
// game that never ended (the app was closed, killed or ran out of power),
// it offers to resume it or to leave it. Resuming opens the table where the
// game stood at the start of its last turn; leaving is the table's own
// leave (the fee stays spent, the game counts as played) and forgets it.
class ResumeGamePopup : public BasePopup {
public:
    ResumeGamePopup();

    static constexpr const char* kTitle = "GAME IN PROGRESS";
    static constexpr const char* kMessage = "Your last game did not finish. Pick it up where it stopped?";
    static constexpr int kRows = 4;

    engine::Image* panel = nullptr;
    engine::Text* messageText = nullptr;
    engine::Text* setupText = nullptr;  // rules, seats and table
    engine::Text* turnText = nullptr;
    engine::Text* feeText = nullptr;    // what leaving costs
    struct Row {
        engine::Image* plate = nullptr;
        engine::Image* pawn = nullptr;
        engine::Text* name = nullptr;
        engine::Text* progress = nullptr;
    };
    std::array<Row, kRows> rows;
    engine::Button* mBtnResume = nullptr;
    engine::Button* mBtnLeave = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    // The home screen is up: offer the kept game, if there is one.
    void OnRequestHome();
    void OnResume();
    void OnLeave();
    // Fills the texts and rows from a kept game.
    void ShowGame(const SavedGame& game);

    static ResumeGamePopup* Create(engine::Node* parent);

private:
    // The panel grows with the number of seats.
    void Layout(int seats);
};
