/*
 * Tells computer players by "_BOT" anywhere in the id.
 */
#include "match/Opponent.h"

bool Opponent::isBot() const { return mId.find("_BOT") != std::string::npos; }
