/*
 * Fills a table seat with its player and keeps the seat's widgets in step with it. SetupPlayer
 * stores the identity first and then draws from the stored fields, so the order inside it matters.
 * A "_BOT" in the id marks a computer player, which gets made-up statistics. Finishing the game
 * turns isActive off, and that also ends the profile popup on a tap.
 */
#include "table/PlayerController.h"

#include "economy/PlayerData.h"
#include "engine/Random.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "table/GameManager.h"
#include "table/UpdatePlayerTimer.h"

namespace {

// Whole number in [lo, hi], both ends included.
int drawInclusive(int lo, int hi) { return engine::Random::instance().range(lo, hi + 1); }

// Lets a seat be built without some of its nodes: a null one is passed over.
void show(engine::Node* n, bool on) {
    if (n) n->setActive(on);
}

}  // namespace

// Both conditions must hold: a computer's id rules the name out whatever it says, and a name equal
// to the seat's colour counts as the game's own words.
bool PlayerController::OpponentNameWritten(const std::string& id, const std::string& name, ColorNames color) {
    return id.find("_BOT") == std::string::npos && name != ColourName(color);
}

void PlayerController::ShowName(engine::Text* label) const { PlayerText::Show(label, mName, mNameWritten); }

PlayerController::~PlayerController() {
    // Tested because a seat may be destroyed while no game record exists.
    if (GameManager::instance) GameManager::instance->ForgetSeat(this);
}

void PlayerController::SetupPlayer(std::string name, bool nameWritten, std::string id, engine::PicturePtr avatar,
                                   engine::PicturePtr frame, int32_t rank, int32_t diceId, int32_t pawnId,
                                   ColorNames color) {
    mName = std::move(name);
    mNameWritten = nameWritten;
    mId = std::move(id);
    mAvatar = std::move(avatar);
    mFrame = std::move(frame);
    mRank = rank;
    mDiceId = diceId;
    mPawnId = pawnId;
    mColor = color;
    isFinished = false;
    isActive = true;
    captures = 0;
    mRolledFaces = {};

    if (mId.find("_BOT") != std::string::npos) {
        IsBot = true;
        // The statistics a computer player's profile card shows; kept in memory only.
        data = std::make_shared<PlayerData>();
        // Numbers go in as text, the form in which a record's Value is kept.
        auto put = [this](const char* key, int value) { data->data[key].Value = std::to_string(value); };
        put("GAMES_PLAYED", drawInclusive(500, 999));
        put("TWO_PLAYER_WINS", drawInclusive(1, 249));
        put("FOUR_PLAYER_WINS", drawInclusive(1, 249));
        // Drawn in hundreds, so the total is a round figure from 1000000 to 4999900.
        put("TOTAL_EARNINGS", 100 * drawInclusive(10000, 49999));
        put("COINS", 100 * drawInclusive(1, 9999));
    } else {
        IsBot = false;
    }

    // Reads mName and mNameWritten, so it has to come after both are stored.
    ShowName(nameText);
    if (levelText) levelText->text = std::to_string(mRank);
    if (dPImage) {
        // No avatar (offline local player): a round plate inside the frame.
        static const engine::PicturePtr plate = engine::ui::circle(128, engine::Paint(engine::Color(90, 96, 130)));
        dPImage->picture = mAvatar ? mAvatar : plate;
        dPImage->color = engine::Color(255, 255, 255);
    }
    if (frameImage) frameImage->picture = mFrame;
    if (mTimer) mTimer->setActive(false);
    show(mChatBubble, false);
    show(mChatBubbleText, false);
    show(mChatbubbleImage, false);
}

void PlayerController::OnPlayerFinishedGame(int32_t position) {
    isFinished = true;
    isActive = false;
    if (mPositionImage) {
        const int k = position - 1;
        // Place 1 shows picture 0. A place with no picture of its own leaves the badge's picture
        // as it was, and the badge still appears.
        if (k >= 0 && k < static_cast<int>(mPositionSprites.size())) mPositionImage->picture = mPositionSprites[size_t(k)];
        mPositionImage->setActive(true);
    }
    show(mPosition, true);
    if (nameText) nameText->text.clear();
}

void PlayerController::ButtonClick() {
    if (isActive) Events::RequestPlayerInfo.Call(mId);
}
