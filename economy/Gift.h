#pragma once
#include <string>

// A gift sent between friends.
struct Gift {
    std::string SenderId;
    std::string mTargetId;
    std::string mSenderName;
    std::string mTitle;
    std::string mMessage;
    std::string mMessageCode;
};
