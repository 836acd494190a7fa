#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "economy/InboxMessage.h"
#include "economy/PlayerFriend.h"
#include "economy/PlayerData.h"
#include "framework/PlayerText.h"

// The rules of the friends page and the profile screens as plain functions:
// texts, timers, eligibility, level bar, win rate and the name check. The
// screens only show their answers.
namespace SocialRules {

// Status text of a friend who is offline, from the time since it was last
// seen (ticks). A last-seen instant in the future counts as just now.
std::string LastSeenText(int64_t sinceTicks);
// " is Online", or the last-seen text for `nowUtc`.
std::string StatusText(const PlayerFriend& f, int64_t nowUtc);

// A level of 0 or less is shown, and kept, as 1.
void CorrectRank(int& rank);
// A level as its badge shows it: up to 999 in full, above that in
// thousands, millions or billions cut down ("1K", "99K", "2B"), so it is
// never longer than four characters.
std::string LevelText(int rank);

// The 24-hour rules of the gifts tab and the gift popup (local clock).
bool CanReceiveGift(const PlayerFriend& f, int64_t nowLocal);
bool CanBeAskedForGift(const PlayerFriend& f, int64_t nowLocal);

// The friend row's own 12-hour gift wait, measured from the stored
// "<id>_LAST_GIFT_TIME" instant (missing: the wait is over).
struct GiftWait {
    int hours = 0, minutes = 0, seconds = 0;
    bool allowed() const { return hours <= 0 && minutes <= 0 && seconds <= 0; }
};
GiftWait GiftWaitFrom(std::optional<int64_t> lastGiftLocal, int64_t nowLocal);
PlayerText::Message GiftWaitToast(const GiftWait& w, const std::string& name);
std::string LastGiftKey(const std::string& friendId);

// The gifts tab's hint and buttons for a friends list.
struct GiftsTab {
    bool sendVisible = false, requestVisible = false;
    std::string hint;
};
GiftsTab GiftsTabFor(const std::vector<PlayerFriend>& friends, int64_t nowLocal);

// Experience needed per level at `level`, and the bar's share of it.
int LevelRequirement(int level);
struct LevelBar {
    int value = 0, requirement = 0;
    std::string text;  // "{value}/{requirement}"
};
LevelBar LevelBarFor(int level, int xp);
LevelBar FixedLevelBar(int xp, int requirement);

// Whole percent of games won, halves to the even number; 0 without games.
int WinRate(int wins, int games);
std::string GamesWonText(int wins, int games);  // "{0} out of {1}"
// Two- and four-player wins added, held at 0..INT_MAX (a log line when held).
int TotalWins(int twoPlayerWins, int fourPlayerWins);

// Button text of an inbox row by its action; nullopt leaves it as it was.
std::optional<std::string> InboxButtonText(InboxEvent action);

// The inbox without every message of that id.
std::vector<InboxMessage> WithoutMessage(const std::vector<InboxMessage>& inbox, int id);
// The stored form of the inbox ("INBOX_MESSAGES"), 2-space indented.
std::string InboxJson(const std::vector<InboxMessage>& inbox);

// The name editor's check. Control characters are taken out, the name is
// composed (NFC) and trimmed of white space; what is left must be 3 to
// kMaxNameLength characters as a player counts them (a letter with its
// accent is one).
inline constexpr size_t kMinNameLength = 3;
// as long as the stored name keeps: nothing typed is cut away later
inline constexpr size_t kMaxNameLength = PlayerData::kMaxNameLength;
struct NameCheck {
    bool ok = false;
    std::string name;     // the cleaned name
    std::string message;  // why it was refused
};
NameCheck CheckName(const std::string& typed);
size_t CharacterCount(const std::string& utf8);  // characters a player sees

// Invitation shares.
inline constexpr const char* kWhatsAppTarget = "com.whatsapp";
std::string StoreLink();
std::string WhatsAppInviteText();
std::string PlainInviteText();

}  // namespace SocialRules
