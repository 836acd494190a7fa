/*
 * Picks the data folder; an environment variable that is set but empty counts as unset.
 */
#include "framework/DataDir.h"

#include <cstdlib>

std::string GameDataDir() {
    if (const char* env = std::getenv("LUDO_DATA_ASSETS"); env && *env) return env;
#ifdef LUDO_SOURCE_DATA_DIR
    return LUDO_SOURCE_DATA_DIR;
#else
    return "data";
#endif
}
