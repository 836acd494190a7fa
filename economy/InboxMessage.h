#pragma once
#include <optional>
#include <string>

#include "economy/PlayerFriend.h"

enum class InboxEvent : int32_t { AcceptFriendRequest = 101, AcceptGift = 102, AcceptGiftRequest = 103 };

// One entry of the inbox. `mFriend` is empty when the stored entry had none (null).
struct InboxMessage {
    int Id = 0;
    std::string mSender;
    std::optional<PlayerFriend> mFriend;
    std::string mMessage;
    InboxEvent Action{};
};
