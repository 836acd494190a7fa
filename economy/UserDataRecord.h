#pragma once
#include <cstdint>
#include <string>

// One profile value in memory, in its stored text form. `LastUpdated` is a
// local tick count (economy/Ticks.h); nothing maintains it, so it stays 0.
struct UserDataRecord {
    std::string Value;
    int64_t LastUpdated = 0;

    bool operator==(const UserDataRecord&) const = default;
};
