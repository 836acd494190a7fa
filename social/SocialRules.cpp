/*
 * Turns tick counts, friend records, scores and typed names into finished texts, numbers and
 * yes/no answers, keeping no state between calls. The caller passes the current time in, so the
 * time rules depend on their arguments alone. Larger answers are built from smaller ones:
 * GiftsTabFor asks the two gift checks, and LevelBarFor feeds LevelRequirement into FixedLevelBar.
 * SocialService relies on some of this when loading: it reads back the keys InboxJson writes and
 * uses InboxButtonText to recognise a known action.
 */
#include "social/SocialRules.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "economy/Config.h"
#include "economy/Ticks.h"
#include "engine/Log.h"
#include "framework/Format.h"
#include "framework/TextRules.h"

namespace SocialRules {

namespace {

std::string replaceFirst(std::string s, const std::string& what, const std::string& with) {
    if (auto at = s.find(what); at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

double totalHours(int64_t t) { return double(t) / double(Ticks::PerHour); }

}  // namespace

std::string LastSeenText(int64_t t) {
    t = std::max<int64_t>(t, 0);
    // Exactly one day is not past this limit and reads as earlier today. Whole days are cut down,
    // so 47 hours give 1.
    if (t > Ticks::PerDay) return replaceFirst("Last seen {0:#} days ago", "{0:#}", Format::Hash(double(t / Ticks::PerDay)));
    if (t >= 12 * Ticks::PerHour) return "Last seen earlier today";
    if (t >= 2 * Ticks::PerHour) return replaceFirst("Last seen {0:#} hours ago", "{0:#}", Format::Hash(totalHours(t)));
    if (t > Ticks::PerHour) return replaceFirst("Last seen {0:#} hour ago", "{0:#}", Format::Hash(totalHours(t)));
    if (t < Ticks::PerHour)
        return replaceFirst("Last seen {0:#} Minutes ago", "{0:#}", Format::Hash(double((t / Ticks::PerMinute) % 60)));
    return "";  // exactly one hour
}

std::string StatusText(const PlayerFriend& f, int64_t nowUtc) {
    return f.isOnline ? " is Online" : LastSeenText(nowUtc - f.LastSeen);
}

void CorrectRank(int& rank) {
    if (rank <= 0) rank = 1;
}

// Exactly 24 hours is enough. A sent time ahead of now gives a negative difference and so a no.
bool CanReceiveGift(const PlayerFriend& f, int64_t now) { return now - f.LastGiftSentTime >= Ticks::PerDay; }

bool CanBeAskedForGift(const PlayerFriend& f, int64_t now) { return now - f.LastGiftRequestSentTime >= Ticks::PerDay; }

// A missing time is taken as 12 hours ago, which leaves exactly 0. After a gift 3 h 30 min ago, 8
// h 30 min are left and the parts are 8, 30 and 0. Once the wait has passed, the time left is
// negative and division and remainder keep that sign, so no part is above 0 and allowed() holds.
GiftWait GiftWaitFrom(std::optional<int64_t> last, int64_t now) {
    const int64_t next = last.value_or(now - 12 * Ticks::PerHour) + 12 * Ticks::PerHour;
    const int64_t left = next - now;
    // The hour, minute and second parts of the time left, as a clock shows them.
    GiftWait w;
    w.hours = int((left / Ticks::PerHour) % 24);
    w.minutes = int((left / Ticks::PerMinute) % 60);
    w.seconds = int((left / Ticks::PerSecond) % 60);
    return w;
}

PlayerText::Message GiftWaitToast(const GiftWait& w, const std::string& name) {
    using PlayerText::Written;
    return {"Wait {0}h {1}m {2}s to resend the gift to {3}",
            {Written(std::to_string(w.hours)), Written(std::to_string(w.minutes)), Written(std::to_string(w.seconds)),
             Written(name)}};
}

std::string LastGiftKey(const std::string& friendId) { return friendId + "_LAST_GIFT_TIME"; }

GiftsTab GiftsTabFor(const std::vector<PlayerFriend>& friends, int64_t now) {
    GiftsTab tab;
    if (friends.empty()) {
        tab.hint = "You don't have any friends yet!";
        return tab;
    }
    // One friend who qualifies is enough to show a button. The hint looks at sending first, so it
    // is the same whether or not requests are open too.
    tab.sendVisible = std::any_of(friends.begin(), friends.end(), [&](const PlayerFriend& f) { return CanReceiveGift(f, now); });
    tab.requestVisible =
        std::any_of(friends.begin(), friends.end(), [&](const PlayerFriend& f) { return CanBeAskedForGift(f, now); });
    if (tab.sendVisible)
        tab.hint = "You can send free gifts to your friends once per day.";
    else if (tab.requestVisible)
        tab.hint = "You have reached daily limit of sending gifts.Please come back later.";
    else
        tab.hint = "You have reached daily limit of sending and requesting gifts.Please come back later.";
    return tab;
}

// Level 10 needs 10 * 2.5 + 150 = 175, level 1 needs 152 because the half is cut off, and from
// level 140 on it stays at 500.
int LevelRequirement(int level) { return int(std::clamp(level * 2.5 + 150.0, 150.0, 500.0)); }

// The requirement is the divisor and must not be 0; LevelRequirement gives 150 to 500. With 400
// experience and a requirement of 175 the bar reads 50/175, and at 350 it is back at 0.
LevelBar FixedLevelBar(int xp, int requirement) {
    LevelBar bar;
    bar.requirement = requirement;
    bar.value = std::max(0, xp) % requirement;
    bar.text = std::to_string(bar.value) + "/" + std::to_string(requirement);
    return bar;
}

LevelBar LevelBarFor(int level, int xp) { return FixedLevelBar(xp, LevelRequirement(level)); }

std::string LevelText(int rank) {
    if (rank < 1000) return std::to_string(rank);
    // Largest unit first, because the loop takes the first one that fits: 1,500,000 becomes 1M and
    // not 1500K.
    const std::pair<int, const char*> units[] = {{1000000000, "B"}, {1000000, "M"}, {1000, "K"}};  // untranslated
    for (const auto& [size, unit] : units)
        if (rank >= size) return std::to_string(rank / size) + unit;
    return std::to_string(rank);
}

int WinRate(int wins, int games) {
    if (games <= 0) return 0;
    // Stored counts can disagree (more wins than games): a share stays a share.
    return int(std::clamp<long long>(Format::RoundHalfEven(100.0 * wins / games), 0, 100));
}

int TotalWins(int twoPlayerWins, int fourPlayerWins) {
    // Added in 64 bits, so two large counts cannot overflow before they are held. If the held
    // total differs from this sum, a limit was hit.
    const long long sum = static_cast<long long>(twoPlayerWins) + fourPlayerWins;
    const int total = PlayerData::Saturated(sum);
    if (total != sum)
        engine::Log::warning("Profile: 2- and 4-player wins (" + std::to_string(twoPlayerWins) + ", " +
                             std::to_string(fourPlayerWins) + ") add up to " + std::to_string(sum) + "; shown as " +
                             std::to_string(total));
    return total;
}

std::string GamesWonText(int wins, int games) { return std::to_string(wins) + " out of " + std::to_string(games); }

// There is no default case: a number cast to InboxEvent that matches none of these falls through
// to nullopt, by which SocialService::Parse detects an unknown action.
std::optional<std::string> InboxButtonText(InboxEvent action) {
    switch (action) {
        case InboxEvent::AcceptFriendRequest: return "Accept";
        case InboxEvent::AcceptGift: return "Collect";
        case InboxEvent::AcceptGiftRequest: return "Send";
    }
    return std::nullopt;
}

std::vector<InboxMessage> WithoutMessage(const std::vector<InboxMessage>& inbox, int id) {
    std::vector<InboxMessage> out;
    for (const auto& m : inbox)
        if (m.Id != id) out.push_back(m);
    return out;
}

std::string InboxJson(const std::vector<InboxMessage>& inbox) {
    using json = nlohmann::ordered_json;
    // Starting as an array makes an empty inbox come out as [] and not null, which ApplyTo would
    // not accept as a list.
    json a = json::array();
    for (const auto& m : inbox) {
        json o;
        o["Id"] = m.Id;
        o["mSender"] = m.mSender;
        if (m.mFriend) {
            const PlayerFriend& f = *m.mFriend;
            // These keys must match the ones ParseFriend reads. The gift times are not among them,
            // so they are not kept with a stored message.
            json fo;
            fo["mId"] = f.mId;
            fo["mName"] = f.mName;
            fo["FacebookId"] = f.FacebookId;
            fo["isOnline"] = f.isOnline;
            fo["mAvatar"] = f.mAvatar;
            fo["mAvatarUrl"] = f.mAvatarUrl;
            fo["mFrame"] = f.mFrame;
            fo["mRank"] = f.mRank;
            fo["LastSeen"] = Ticks::ToIsoUtc(f.LastSeen);
            o["mFriend"] = std::move(fo);
        } else {
            o["mFriend"] = nullptr;
        }
        o["mMessage"] = m.mMessage;
        o["Action"] = static_cast<int>(m.Action);
        a.push_back(std::move(o));
    }
    return a.dump(2);
}

size_t CharacterCount(const std::string& s) { return TextRules::Characters(s); }

NameCheck CheckName(const std::string& typed) {
    NameCheck r;
    // Broken bytes and control characters are taken out; a name spelled
    // with combining accents is kept composed, as a keyboard would type it.
    r.name = TextRules::Trimmed(TextRules::Composed(TextRules::WithoutControls(TextRules::Valid(typed))));
    const size_t n = CharacterCount(r.name);
    if (n < kMinNameLength)
        r.message = "Name must be at least " + std::to_string(kMinNameLength) + " characters long.";
    else if (n > kMaxNameLength)
        r.message = "Name can be at most " + std::to_string(kMaxNameLength) + " characters long.";
    else
        r.ok = true;
    return r;
}

std::string StoreLink() { return Config::StoreLink(); }

std::string WhatsAppInviteText() {
    return "Let's Play " + Config::ProductName + " with me!\n" + StoreLink() + "\n";
}

std::string PlainInviteText() { return "Come Play " + Config::ProductName + " with me!\n" + StoreLink() + "\n"; }

}  // namespace SocialRules
