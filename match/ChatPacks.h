#pragma once
#include <set>
#include <string>

// The owned-pack lists of the profile ("CHAT", "EMOJI") read as the chat
// screens need them. A list is a run of items ";'i'"; pack i is owned when
// one item is exactly 'i', so the marks for 10 or 11 never own pack 1.
namespace ChatPacks {

// Longer lists than any run of real purchases can make are not read.
inline constexpr size_t kMaxListChars = 4096;

// The packs below `packCount` that `list` marks as owned. `key` names the
// list in the log: an item that is no mark, a mark for a pack that does not
// exist, or a list too long to be one is logged once per stored text and
// left out (the text itself is never changed).
std::set<int> Owned(const std::string& list, int packCount, const std::string& key);

// A price with its thousands groups separated by single spaces ("250 000").
std::string PriceText(long long price);

}  // namespace ChatPacks
