#pragma once
#include <string>

// Where the game's data files live (configuration, languages, scripts):
// $LUDO_DATA_ASSETS if set, else the source tree's data/ folder.
std::string GameDataDir();
