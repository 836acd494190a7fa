/*
 * Hands out one lazily made store; a reference from Profile() may not outlive NewProfile unless a
 * handle is held.
 */
#include "economy/Profile.h"

#include "economy/PlayerData.h"

namespace {

std::shared_ptr<PlayerData>& slot() {
    static std::shared_ptr<PlayerData> store;
    if (!store) store = std::make_shared<PlayerData>();
    return store;
}

}  // namespace

PlayerData& Profile() { return *slot(); }

std::shared_ptr<PlayerData> ProfileStore() { return slot(); }

void NewProfile() { slot() = std::make_shared<PlayerData>(); }
