// The rules behind the friends page and the profile screens: status texts,
// gift timers and hints, the level bar, the win rate, the name check, the
// inbox's stored form, and how social.json's bad records are repaired.

#include "social/SocialRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/TextRules.h"
#include "social/SocialService.h"
#include "table/RuleSets.h"

namespace {

// Tick counts per unit, so that the tables below can be written as sums such as 3 * 24 * H.
constexpr int64_t H = Ticks::PerHour, M = Ticks::PerMinute, S = Ticks::PerSecond;

TEST(SocialRulesTest, LastSeenTextsFollowTheTimeSinceInOrder) {
    struct Case {
        const char* what;
        int64_t since;
        const char* text;
    };
    // Exactly 24 h and exactly 12 h both belong to "earlier today"; days start above 24 h and
    // hours below 12 h. Hours are rounded, so one second under 12 h reads as 12, while minutes are
    // cut, so 59 min 59 s reads as 59.
    const Case cases[] = {
        {"over a day", 3 * 24 * H + 5 * H, "Last seen 3 days ago"},
        {"exactly 24 h", 24 * H, "Last seen earlier today"},
        {"exactly 12 h", 12 * H, "Last seen earlier today"},
        {"just under 12 h", 12 * H - S, "Last seen 12 hours ago"},
        {"exactly 2 h", 2 * H, "Last seen 2 hours ago"},
        {"90 min", 90 * M, "Last seen 2 hour ago"},
        {"70 min", 70 * M, "Last seen 1 hour ago"},
        {"exactly 1 h", H, ""},
        {"59 min", 59 * M + 59 * S, "Last seen 59 Minutes ago"},
        {"30 s prints no number", 30 * S, "Last seen  Minutes ago"},
        {"in the future counts as now", -5 * M, "Last seen  Minutes ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SocialRules::LastSeenText(c.since), c.text);
    }
    PlayerFriend online;
    online.isOnline = true;
    // Being online decides the text alone; the time passed in plays no part.
    EXPECT_EQ(SocialRules::StatusText(online, 0), " is Online");
}

TEST(SocialRulesTest, RowGiftWaitRunsTwelveHoursFromTheStoredGift) {
    const int64_t now = Ticks::FromDate(2026, 12, 25, 12);
    struct Case {
        const char* what;
        std::optional<int64_t> last;
        int h, m, s;
        bool allowed;
    };
    // The wait is twelve hours minus the time since the gift: 1 h 29 m 30 s ago leaves 10 h 30 m
    // 30 s. It is not stopped at zero, so a gift from a day ago gives -12 hours, and allowed() has
    // to accept negative waits as well as zero.
    const Case cases[] = {
        {"no stored gift", std::nullopt, 0, 0, 0, true},
        {"sent just now", now, 12, 0, 0, false},
        {"sent 1h 29m 30s ago", now - (H + 29 * M + 30 * S), 10, 30, 30, false},
        {"sent exactly 12 h ago", now - 12 * H, 0, 0, 0, true},
        {"sent a day ago", now - 24 * H, -12, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto w = SocialRules::GiftWaitFrom(c.last, now);
        EXPECT_EQ(w.hours, c.h);
        EXPECT_EQ(w.minutes, c.m);
        EXPECT_EQ(w.seconds, c.s);
        EXPECT_EQ(w.allowed(), c.allowed);
    }
    EXPECT_EQ(PlayerText::Plain(SocialRules::GiftWaitToast({10, 30, 30}, "Maya")), "Wait 10h 30m 30s to resend the gift to Maya");
}

TEST(SocialRulesTest, GiftsTabHintSaysWhatIsOpenToday) {
    // The clock is fixed before the first PlayerFriend is made, because a new friend takes its
    // times from the clock. Made earlier, its gift times would not fit the now used below.
    Ticks::SetNowForTesting(Ticks::FromDate(2026, 12, 25, 12));
    const int64_t now = Ticks::Now();
    PlayerFriend fresh;  // made now: both 24-hour rules are met at creation
    // Each friend is copied from the one before, so both carries the sent gift as well as the sent
    // request.
    PlayerFriend sent = fresh;
    sent.LastGiftSentTime = now - H;
    PlayerFriend both = sent;
    both.LastGiftRequestSentTime = now - H;
    struct Case {
        const char* what;
        std::vector<PlayerFriend> friends;
        bool send, request;
        const char* hint;
    };
    // With no friends both buttons are hidden and the hint says why. A gift sent an hour ago hides
    // only the send button, and the hint about both limits appears once neither is open.
    const Case cases[] = {
        {"no friends", {}, false, false, "You don't have any friends yet!"},
        {"a new friend", {fresh}, true, true, "You can send free gifts to your friends once per day."},
        {"gift sent today", {sent}, false, true, "You have reached daily limit of sending gifts.Please come back later."},
        {"both done today", {both}, false, false,
         "You have reached daily limit of sending and requesting gifts.Please come back later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tab = SocialRules::GiftsTabFor(c.friends, now);
        EXPECT_EQ(tab.sendVisible, c.send);
        EXPECT_EQ(tab.requestVisible, c.request);
        EXPECT_EQ(tab.hint, c.hint);
    }
    // The fixed time is static and would stay for later tests. Only EXPECT checks come before this
    // line, so a failed comparison still reaches it.
    Ticks::SetNowForTesting(std::nullopt);
}

TEST(SocialRulesTest, LevelBarAndWinRate) {
    struct Bar {
        int level, xp, value, requirement;
        const char* text;
    };
    // The value is what remains of the experience after whole requirements are taken off: 400 - 2
    // * 152 = 96, and 1250 - 2 * 500 = 250. Negative experience shows as 0. The requirement is 500
    // at level 140 and still 500 at level 200.
    for (const Bar& b : {Bar{1, 400, 96, 152, "96/152"}, Bar{1, 1, 1, 152, "1/152"}, Bar{140, 1250, 250, 500, "250/500"},
                         Bar{200, 499, 499, 500, "499/500"}, Bar{5, -30, 0, 162, "0/162"}}) {
        SCOPED_TRACE(b.level);
        const auto bar = SocialRules::LevelBarFor(b.level, b.xp);
        EXPECT_EQ(bar.value, b.value);
        EXPECT_EQ(bar.requirement, b.requirement);
        EXPECT_EQ(bar.text, b.text);
    }
    // The same remainder with a requirement given by the caller: 400 - 2 * 150 = 100.
    EXPECT_EQ(SocialRules::FixedLevelBar(400, 150).text, "100/150");

    struct Rate {
        int wins, games, rate;
    };
    // Halves go to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. No
    // games gives 0 instead of a division by zero. The result stays between 0 and 100, and INT_MAX
    // wins must not overflow when turned into a percentage.
    for (const Rate& r : {Rate{3, 4, 75}, Rate{1, 8, 12}, Rate{3, 8, 38}, Rate{0, 0, 0}, Rate{5, 5, 100},
                          Rate{INT_MAX, 5, 100}, Rate{-3, 5, 0}}) {
        SCOPED_TRACE(std::to_string(r.wins) + " of " + std::to_string(r.games));
        EXPECT_EQ(SocialRules::WinRate(r.wins, r.games), r.rate);
    }
    EXPECT_EQ(SocialRules::GamesWonText(3, 4), "3 out of 4");
}

TEST(SocialRulesTest, LevelBadgesNeverHoldMoreThanFourCharacters) {
    struct Case {
        int rank;
        const char* text;
    };
    // Large ranks are cut, not rounded. Rounding 999999 would give 1000K, which is five
    // characters; cutting gives 999K. INT_MAX is about 2.1 billion and shows as 2B.
    for (const Case& c : {Case{1, "1"}, Case{999, "999"}, Case{1000, "1K"}, Case{99999, "99K"}, Case{999999, "999K"},
                          Case{1000000, "1M"}, Case{INT_MAX, "2B"}}) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(SocialRules::LevelText(c.rank), c.text);
    }
}

TEST(SocialRulesTest, NameCheckRefusesShortAndLongNamesAndDropsControls) {
    std::string X12;
    // Each round adds one visible letter made of two code points and three bytes, so the name has
    // 36 bytes but twelve characters. A limit that counted bytes or code points would refuse it.
    for (int i = 0; i < 12; ++i) X12 += "x\u0301";
    struct Case {
        const char* what;
        std::string typed;
        bool ok;
        std::string name;
    };
    // Cleaning comes before counting: controls are dropped and blanks at the ends trimmed, so "
    // Al  " has two characters and is refused. Both limits are inclusive, 3 and 12. A refused name
    // still comes back cleaned but not shortened, as the thirteen letters show.
    const Case cases[] = {
        {"two characters", "Al", false, "Al"},
        {"three characters", "Ali", true, "Ali"},
        {"spaces do not count", "  Al  ", false, "Al"},
        {"controls go", "Ma\x01y\na\x7F", true, "Maya"},
        {"C1 controls go", "Ma\xC2\x85ya", true, "Maya"},
        {"twelve characters", "ABCDEFGHIJKL", true, "ABCDEFGHIJKL"},
        {"thirteen characters", "ABCDEFGHIJKLM", false, "ABCDEFGHIJKLM"},
        {"letters beyond ASCII count once", "\xC3\xA9\xC3\xA9\xC3\xA9", true, "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"only controls", "\t\t\t\t", false, ""},
        {"no-break spaces are blank", "\u00A0\u00A0\u00A0", false, ""},
        {"wide and zero-width spaces are trimmed", "\u3000\u200BAli\u2003", true, "Ali"},
        // Seven letters typed with combining accents: seven characters, kept composed.
        {"decomposed accents count once", "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", true, "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
        {"a flag is one character", "\U0001F1F9\U0001F1F7" "Ali", true, "\U0001F1F9\U0001F1F7" "Ali"},
        {"broken bytes become a visible mark", "Al\xFFi", true, "Al\uFFFDi"},
        // x with an acute has no composed form: twelve characters of two code points each.
        {"twelve accented letters without a composed form", X12, true, X12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = SocialRules::CheckName(c.typed);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.name, c.name);
        // The message is empty exactly when the name is accepted, so a caller can rely on either
        // of the two.
        EXPECT_EQ(r.message.empty(), c.ok);
        // What the editor accepts is stored whole.
        if (r.ok) { EXPECT_EQ(PlayerData::ShortName(r.name), r.name); }
    }
    EXPECT_EQ(SocialRules::CheckName("Al").message, "Name must be at least 3 characters long.");
    EXPECT_EQ(SocialRules::CheckName(std::string(13, 'x')).message, "Name can be at most 12 characters long.");
}

TEST(SocialRulesTest, RemovingAMessageRemovesEveryMessageOfItsIdAndStoresTheRest) {
    // Two of the messages share the id 2, and only the first one is given a friend record below.
    // That covers both the repeated id and the two stored forms of mFriend.
    InboxMessage a{1, "f1", std::nullopt, "one", InboxEvent::AcceptGift};
    InboxMessage b{2, "f2", std::nullopt, "two", InboxEvent::AcceptFriendRequest};
    InboxMessage c{2, "f3", std::nullopt, "three", InboxEvent::AcceptGiftRequest};
    PlayerFriend sender;
    sender.mId = "f1";
    sender.mName = "Maya";
    sender.mRank = 4;
    sender.LastSeen = Ticks::FromDate(2026, 12, 24, 18);
    a.mFriend = sender;
    // Both messages with the id 2 go, not just the first match.
    const auto left = SocialRules::WithoutMessage({a, b, c}, 2);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].mMessage, "one");

    // ordered_json keeps the keys as they were written. The plain json type sorts them by name and
    // would hide a change in the stored order.
    const auto stored = nlohmann::ordered_json::parse(SocialRules::InboxJson({a, b}));
    ASSERT_EQ(stored.size(), 2u);
    std::vector<std::string> names;
    for (auto it = stored[0].begin(); it != stored[0].end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names, (std::vector<std::string>{"Id", "mSender", "mFriend", "mMessage", "Action"}));
    // The action is stored as its number, so renumbering the enum would change what already stored
    // messages mean.
    EXPECT_EQ(stored[0]["Action"], 102);
    EXPECT_EQ(stored[0]["mFriend"]["LastSeen"], "2026-12-24T18:00:00Z");
    EXPECT_EQ(stored[0]["mFriend"].size(), 9u);  // only the fields friends are stored with
    // A message without a friend still writes the key, with null as its value, so every stored
    // message has the same five fields.
    EXPECT_TRUE(stored[1]["mFriend"].is_null());
    EXPECT_EQ(SocialRules::InboxButtonText(InboxEvent::AcceptFriendRequest), "Accept");
    // A value outside the enum, which a stored number can produce, gives no button text at all, so
    // callers have to handle the empty optional.
    EXPECT_EQ(SocialRules::InboxButtonText(static_cast<InboxEvent>(7)), std::nullopt);
}

class SocialFileTest : public ::testing::Test {
protected:
    engine::Engine eng;
    // Loading the static data comes before the log capture is made, so anything logged while
    // loading is not counted by warnings(). Keep these members in this order.
    const Config& cfg = StaticDataController::Load()->mConfig;
    engine::LogCapture log;

    // Counts every entry above or beside Info, so an unexpected error also breaks the exact counts
    // in the tests.
    size_t warnings() const {
        size_t n = 0;
        for (const auto& e : log.entries())
            if (e.level != engine::LogLevel::Info) ++n;
        return n;
    }
};

TEST_F(SocialFileTest, UnsoundRecordsAreRepairedOrLeftOutWithOneLineEach) {
    // The lists mix good records with broken ones. Records without a usable id, repeated ids and
    // entries that are not objects are left out, while wrong fields in a record with an id are
    // replaced. An id given as text does not count for a message, so the one with "4" goes too.
    const char* text = R"({
      "friends": [
        {"mId": "a", "mName": "Ann", "mAvatar": 2, "mFrame": 1, "mRank": 5, "LastSeen": "2026-12-25T10:00:00Z"},
        {"mName": "no id"},
        {"mId": "b", "mName": 7, "isOnline": "yes", "mRank": -3, "mAvatar": 999, "mFrame": -1},
        {"mId": "c", "mName": "Cy", "mAvatar": -1, "mAvatarUrl": "ftp://x/y.png", "LastSeen": "soon"},
        {"mId": "a", "mName": "Twice"},
        "not a friend",
        {"mId": "d", "mName": "Żaneta Wiśniewska"}
      ],
      "inbox": [
        {"Id": 3, "mSender": "a", "mMessage": "hi", "Action": 102},
        {"mMessage": "no id"},
        {"Id": "4", "mMessage": "id as text"},
        {"Id": 5, "Action": 55, "mFriend": {"mId": "a", "mRank": -1}}
      ],
      "events": [
        {"after": 4, "type": "online", "friend": "a"},
        {"after": -1, "type": "online", "friend": "a"},
        {"after": 1, "type": "challenge", "friend": "zz"},
        {"after": 1, "type": "challenge", "friend": "a", "region": 99}
      ]
    })";
    const auto s = SocialService::Parse(text, "social.json");
    // The friends a, b, c and d remain in file order, so the indexes below are fixed.
    ASSERT_EQ(s.friends.size(), 4u);
    EXPECT_EQ(s.friends[0].mName, "Ann");
    EXPECT_EQ(s.friends[0].LastSeen, Ticks::FromDate(2026, 12, 25, 10));
    const PlayerFriend& b = s.friends[1];
    // A name that is not text falls back to the id. All five wrong fields of this record together
    // cost one log line.
    EXPECT_EQ(b.mName, "b");
    EXPECT_FALSE(b.isOnline);
    EXPECT_EQ(b.mRank, 1);
    EXPECT_EQ(b.mAvatar, 0);
    EXPECT_EQ(b.mFrame, 0);
    const PlayerFriend& c = s.friends[2];
    // Only the address is refused, not the friend. Once it is emptied, the avatar number -1 is
    // replaced as well.
    EXPECT_EQ(c.mAvatarUrl, "");
    EXPECT_EQ(c.mAvatar, 0);  // no address left to stand for
    EXPECT_EQ(s.friends[3].mName, "\u017baneta Wi\u015bni") << "cut to twelve characters, not bytes";
    ASSERT_EQ(s.inbox.size(), 2u);
    EXPECT_EQ(s.inbox[0].Id, 3);
    // The record has no mSender, so the sender comes from its mFriend, which holds the id "a" and
    // no name.
    EXPECT_EQ(s.inbox[1].mSender, "a");
    ASSERT_TRUE(s.inbox[1].mFriend);
    EXPECT_EQ(s.inbox[1].mFriend->mRank, 1);
    // The other three fail on a negative time, a friend who is not in the list and an unknown
    // region. A broken event is left out whole, with no field replaced.
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].after, 4);
    // b, c, "no id", the repeated a, the string, d's long name; two inbox
    // records left out, one repaired; three events left out.
    EXPECT_EQ(warnings(), 12u);
}

TEST_F(SocialFileTest, AnEventTakesEveryRuleSetsModeAndLeavesOutOneThatIsNoRules) {
    nlohmann::json events = nlohmann::json::array();
    for (const RuleSet& r : kRuleSets)
        events.push_back({{"after", 1}, {"type", "challenge"}, {"friend", "a"}, {"mode", int(r.mode)}});
    // One value below the first mode and one just past the last, to catch a bound that is off by
    // one at either end.
    for (int outside : {-1, kRuleSetCount})
        events.push_back({{"after", 1}, {"type", "challenge"}, {"friend", "a"}, {"mode", outside}});
    // The innermost braces are key and value pairs, the next make the friend object and the outer
    // ones the array around it. The friend has to be listed, since an event that names an unknown
    // friend is left out whatever its mode.
    const nlohmann::json doc = {{"friends", {{{"mId", "a"}, {"mName", "Ann"}}}}, {"events", events}};
    const auto s = SocialService::Parse(doc.dump(), "social.json");
    ASSERT_EQ(s.events.size(), size_t(kRuleSetCount));
    // Accepted events keep the order of the file, so each index matches its rule set.
    for (int i = 0; i < kRuleSetCount; ++i) EXPECT_EQ(s.events[size_t(i)].mode, kRuleSets[i].mode) << i;
    EXPECT_EQ(warnings(), 2u);
    EXPECT_TRUE(log.contains("unknown mode " + std::to_string(kRuleSetCount)));
}

TEST_F(SocialFileTest, LongMessagesAndSendersAreCutWhereTheyAreReadAndBlankNamesStandForTheirIds) {
    // A megabyte of text would cost hundreds of megabytes to lay out; what a
    // row shows is kept, the rest is cut with a line in the log.
    const std::string huge(1 << 20, 'w');
    std::string accents;  // letters of two code points each: cut between letters, never inside one
    for (int i = 0; i < 200; ++i) accents += "x\u0301";
    // The friend's name is made of no-break spaces only. It is not empty as text, but it would
    // show as nothing on the screen.
    nlohmann::json doc = {{"friends", {{{"mId", "nb"}, {"mName", "\u00A0\u00A0\u00A0"}}}},
                          {"inbox",
                           {{{"Id", 1}, {"mSender", huge}, {"mMessage", huge}},
                            {{"Id", 2}, {"mSender", "f-maya"}, {"mMessage", accents}},
                            {{"Id", 3}, {"mSender", "f-maya"}, {"mMessage", "Sent you 500 coins!"}}}}};
    const auto s = SocialService::Parse(doc.dump(), "social.json");
    ASSERT_EQ(s.friends.size(), 1u);
    // The blank name is replaced by the id without a log line, which is why the count at the end
    // is 2 and not 3.
    EXPECT_EQ(s.friends[0].mName, "nb");
    ASSERT_EQ(s.inbox.size(), 3u);
    EXPECT_EQ(s.inbox[0].mMessage, std::string(SocialService::kMaxMessageLength, 'w'));
    // The sender is cut to the length of a player's name, not to that of a message.
    EXPECT_EQ(s.inbox[0].mSender, std::string(PlayerData::kMaxNameLength, 'w'));
    EXPECT_EQ(TextRules::Characters(s.inbox[1].mMessage), SocialService::kMaxMessageLength);
    // Each letter is one byte for x and two for the accent. Exactly three bytes per character
    // shows that no letter lost its accent at the cut.
    EXPECT_EQ(s.inbox[1].mMessage.size(), SocialService::kMaxMessageLength * 3);
    EXPECT_EQ(s.inbox[2].mMessage, "Sent you 500 coins!");
    EXPECT_EQ(warnings(), 2u);  // one line per message cut
}

TEST_F(SocialFileTest, AFileThatDoesNotParseIsOneLineAndAnEmptyState) {
    // The first text breaks off, the second is valid JSON but an array instead of an object, and
    // the third is empty. All three end in the same empty state without an exception.
    for (const char* text : {"{\"friends\": [", "[1, 2]", ""}) {
        SCOPED_TRACE(text);
        // The capture is shared by the loop, so it is cleared to count the lines of each text by
        // itself.
        log.clear();
        const auto s = SocialService::Parse(text, "social.json");
        EXPECT_TRUE(s.friends.empty());
        EXPECT_TRUE(s.inbox.empty());
        EXPECT_TRUE(s.events.empty());
        EXPECT_EQ(warnings(), 1u);
    }
}

}  // namespace
