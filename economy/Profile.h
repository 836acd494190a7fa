#pragma once
#include <memory>

#include "economy/PlayerData.h"

// The local player's profile, one store for the whole run. Screens, rewards
// and services read and write it here; the game record (table/GameManager)
// holds the same store as GameManager::PlayerData, so both always agree.
//
// Made on first use, never null. Signing out replaces it with a fresh empty
// one (NewProfile); whoever kept the old handle keeps the old store.
PlayerData& Profile();
std::shared_ptr<PlayerData> ProfileStore();
void NewProfile();
