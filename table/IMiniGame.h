#pragma once

// The board-game logic as the table controller sees it.
class IMiniGame {
public:
    virtual ~IMiniGame() = default;

    // The local player's turn begins: reset the run of sixes and DiceShot,
    // then enable the current seat's dice.
    virtual void setMyTurn() = 0;
    // A turn of a seat that is neither the local player nor a computer
    // begins: as setMyTurn, then clear every pawn highlight.
    virtual void setOpponentTurn() = 0;
    // Never called by the table; the board logic refuses it.
    virtual void CheckShot() = 0;
    // A computer seat's turn begins (first) or it may roll again (!first).
    virtual void BotTurn(bool first) = 0;
};
