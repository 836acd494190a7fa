#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Picture.h"
#include "engine/Text.h"
#include "framework/Base.h"
#include "framework/GameMode.h"
#include "framework/PlayerText.h"

class LudoPawnController;
class GameDiceController;
class UpdatePlayerTimer;
class PlayerData;

// One seat place at the table: shows its player (name, avatar, frame, place
// badge, clock, chat bubble) and owns that player's four pawns and dice.
// A seat with an empty mId is not in the game.
class PlayerController : public Base {
public:
    explicit PlayerController(std::string name = "PlayerController") : Base(std::move(name)) {}
    ~PlayerController() override;  // the game record forgets the seat

    engine::Text* nameText = nullptr;
    engine::Text* levelText = nullptr;   // level badge
    engine::Image* dPImage = nullptr;     // avatar
    engine::Image* frameImage = nullptr;  // avatar frame
    engine::Image* mPositionImage = nullptr;           // place badge
    std::vector<engine::PicturePtr> mPositionSprites;  // picture k - 1 for place k
    std::vector<LudoPawnController*> mPawns;  // the seat's four pawns, in pawn order
    GameDiceController* mDice = nullptr;
    ColorNames mColor = ColorNames::yellow;
    engine::Node* mHomeLock = nullptr;  // shown while the home stretch is shut for this seat
    UpdatePlayerTimer* mTimer = nullptr;  // the seat's turn clock
    engine::Node* mChatBubble = nullptr;
    engine::Node* mChatBubbleText = nullptr;
    engine::Node* mChatbubbleImage = nullptr;
    engine::Node* mLeftRoom = nullptr;
    engine::Node* mPosition = nullptr;  // holder of the place badge
    std::string mId;  // "" = empty seat
    std::string mName;
    bool mNameWritten = true;  // a player wrote mName (shown as written); false: the game's words for the seat
    engine::PicturePtr mAvatar;
    engine::PicturePtr mFrame;
    int32_t mRank = 1;
    int32_t mDiceId = 0;
    int32_t mPawnId = 0;
    bool canEnterHome = true;  // may enter the home stretch
    bool isFinished = false;
    bool isActive = true;  // still playing
    std::shared_ptr<PlayerData> data;  // generated statistics of a computer player
    bool IsBot = false;
    int32_t finishedPawns = 0;  // pawns that have reached home
    int32_t captures = 0;       // pawns this seat has captured in this game
    int32_t matchPosition = 4;  // final place
    int32_t mAvatarIndex = 0;
    std::array<int32_t, 6> mRolledFaces{};  // how often each face came up for this seat in this game

    // Seats a player: stores everything, marks the seat playing, and for a
    // computer player ("_BOT" in the id) makes up its statistics.
    // `nameWritten`: a player wrote the name, else it is the game's own words.
    void SetupPlayer(std::string name, bool nameWritten, std::string id, engine::PicturePtr avatar,
                     engine::PicturePtr frame, int32_t rank, int32_t diceId, int32_t pawnId, ColorNames color);
    // Whether an opponent's name, as the game keeps it, is what a player
    // wrote: not a computer's name ("Computer Red", made up by the game), nor
    // the colour of the seat (a seat nobody named).
    static bool OpponentNameWritten(const std::string& id, const std::string& name, ColorNames color);
    // The seat's name on a label: as written, or translated when it is the game's words.
    void ShowName(engine::Text* label) const;
    // The name as a piece of a composed text ("{0} WINS!").
    PlayerText::Piece NamePiece() const { return {mName, mNameWritten, {}}; }
    // The seat has brought its needed pawns home in place `position`.
    void OnPlayerFinishedGame(int32_t position);
    // Tap on the seat: the profile popup of a playing seat.
    void ButtonClick();
};
