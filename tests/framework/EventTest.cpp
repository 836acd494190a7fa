/*
 * Checks how events run their subscribers: in which order, how a subscriber is recognised, and
 * what happens when a handler changes the list or throws during a raise. Small listener structs
 * record each run in a journal or a counter, and the tests compare that record with the expected
 * order. The named Event and the widget UiEvent also go through one shared table of cases, by way
 * of two adapters with the same member functions. Events reached through Events outlive a single
 * test, so a local listener must unsubscribe before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Log.h"
#include "framework/Event.h"
#include "framework/Events.h"

namespace {

// Writes "<tag>:<argument>" into a shared journal each time it is raised.
struct Listener {
    std::string tag;
    // Borrowed: the vector must outlive every raise that reaches this listener.
    std::vector<std::string>* journal;
    void OnText(const std::string& s) { journal->push_back(tag + ":" + s); }
    void OnPing() { journal->push_back(tag); }
};

struct Screen {
    virtual ~Screen() = default;
    int hits = 0;
    void OnPing() { ++hits; }
    void OnOther() {}
};
// Adds nothing of its own, so OnPing can be named through either pointer type for the same object.
struct DerivedScreen : Screen {};

}  // namespace

TEST(EventsBus, RaisesNewestFirstWithTheArguments) {
    std::vector<std::string> journal;
    Listener a{"A", &journal}, b{"B", &journal};
    Event<std::string> e{"Test"};
    (e += Handler(&a, &Listener::OnText)) += Handler(&b, &Listener::OnText);

    e.Call("hi");
    EXPECT_EQ(journal, (std::vector<std::string>{"B:hi", "A:hi"}));

    Event<> empty{"Empty"};
    empty.Call();  // nobody listening: nothing happens
}

TEST(EventsBus, SubscriberIdentityIsTargetAndMethod) {
    Screen s1, s2;
    DerivedScreen d;
    using C = Callback<>;
    // Both sides are converted to Callback<>, the type whose equality is under test. Two
    // separately made handlers must be equal, since -= is later given a fresh Handler and not the
    // one that was added.
    EXPECT_TRUE(C(Handler(&s1, &Screen::OnPing)) == C(Handler(&s1, &Screen::OnPing)));
    EXPECT_FALSE(C(Handler(&s1, &Screen::OnPing)) == C(Handler(&s2, &Screen::OnPing)));
    EXPECT_FALSE(C(Handler(&s1, &Screen::OnPing)) == C(Handler(&s1, &Screen::OnOther)));
    // Through a derived or a base pointer it is the same subscriber.
    EXPECT_TRUE(C(Handler(&d, &Screen::OnPing)) == C(Handler(static_cast<Screen*>(&d), &Screen::OnPing)));
}

TEST(EventsBus, DuplicateSubscriptionIsLoggedOnceAndRunsTwice) {
    engine::LogCapture log;
    Screen s;
    Event<> e{"Dup"};
    e += Handler(&s, &Screen::OnPing);
    EXPECT_EQ(log.errors(), 0);
    // The second subscription is reported as an error but still kept, which is why the next raise
    // counts two hits.
    e += Handler(&s, &Screen::OnPing);

    ASSERT_EQ(log.count("Event duplicate subscription detected: Dup"), 1);
    const auto& entry = log.entries().back();
    EXPECT_EQ(entry.level, engine::LogLevel::Error);
    EXPECT_EQ(entry.message, "Event duplicate subscription detected: Dup");
    EXPECT_FALSE(entry.trace.empty());

    e.Call();
    EXPECT_EQ(s.hits, 2);

    // One -= takes away one of the two equal entries, so the next raise adds a single hit: 2 + 1 =
    // 3.
    e -= Handler(&s, &Screen::OnPing);
    EXPECT_EQ(e.count(), 1u);
    e.Call();
    EXPECT_EQ(s.hits, 3);

    e -= Handler(&s, &Screen::OnPing);
    e -= Handler(&s, &Screen::OnPing);  // not subscribed any more: ignored
    e.Call();
    EXPECT_EQ(s.hits, 3);
    EXPECT_EQ(log.errors(), 1);
}

namespace {
// A handler that changes the subscriber list of the event raising it.
struct Meddler {
    Event<>* e = nullptr;
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    Meddler* victim = nullptr;    // unsubscribed when this one runs
    Meddler* newcomer = nullptr;  // subscribed when this one runs
    bool leave = false;           // unsubscribes itself
    // The tag is written before the list changes, so the journal shows this handler even when it
    // unsubscribes itself.
    void OnPing() {
        journal->push_back(tag);
        if (leave) *e -= Handler(this, &Meddler::OnPing);
        if (victim) *e -= Handler(victim, &Meddler::OnPing);
        if (newcomer) *e += Handler(newcomer, &Meddler::OnPing);
    }
};
}  // namespace

// A, B and C subscribe in that order and so run as C, B, A; index 2 is the first to run. In the
// second case C drops A, B still runs, and A is skipped although the raise had begun with it on
// the list.
TEST(EventsBus, HandlersMayChangeTheListDuringARaise) {
    struct Case {
        const char* what;
        int leaver;     // index that unsubscribes itself, -1 none
        int killer;     // index that unsubscribes `victim`
        int victim;
        bool addNew;    // the first handler run subscribes a newcomer
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"self-unsubscribe", 1, -1, -1, false, {"C", "B", "A"}},
        {"newest drops an older one", -1, 2, 0, false, {"C", "B"}},
        {"newest drops the next", -1, 2, 1, false, {"C", "A"}},
        {"oldest-but-one drops the newest (already run)", -1, 1, 2, false, {"C", "B", "A"}},
        {"newcomer waits for the next raise", -1, -1, -1, true, {"C", "B", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        Event<> e{"Meddle"};
        // Handlers are recognised by object address, so the four stay in one fixed array for the
        // whole raise.
        Meddler m[4];
        const char* tags[] = {"A", "B", "C", "N"};
        // This assigns the whole struct and puts the unlisted fields back to their defaults, so it
        // has to come before the lines that set leave, victim and newcomer.
        for (int i = 0; i < 4; ++i) m[i] = Meddler{&e, &journal, tags[i]};
        if (c.leaver >= 0) m[c.leaver].leave = true;
        if (c.killer >= 0) m[c.killer].victim = &m[c.victim];
        // C runs first, so N joins while B and A are still due; an "N" in the journal would mean
        // that it joined the running raise.
        if (c.addNew) m[2].newcomer = &m[3];
        for (int i = 0; i < 3; ++i) e += Handler(&m[i], &Meddler::OnPing);

        e.Call();
        EXPECT_EQ(journal, c.expected);
    }
}

namespace {
// The two kinds of event behind one face: handler i subscribes, drops out
// and, when raised, runs `body(i)`; of those subscribed by addAll(), 0 runs
// first.
struct NamedKind {
    struct Slot {
        NamedKind* kind;
        int i;
        void OnPing() { kind->body(i); }
    };
    Event<> e{"Rule"};
    std::function<void(int)> body;
    // Each slot points back to this object, so a copied NamedKind would have slots that still call
    // the original's body.
    Slot slots[4] = {{this, 0}, {this, 1}, {this, 2}, {this, 3}};
    void add(int i) { e += Handler(&slots[i], &Slot::OnPing); }
    void drop(int i) { e -= Handler(&slots[i], &Slot::OnPing); }
    // An Event runs the newest subscriber first, so adding 2, 1, 0 makes 0 run first.
    void addAll() { for (int i = 2; i >= 0; --i) add(i); }  // newest first
    void raise() { e.Call(); }
};
struct WidgetKind {
    engine::UiEvent<> e;
    std::function<void(int)> body;
    // Removal goes by the id that addListener returned, since two lambdas cannot be compared.
    // There is room for handlers 0 to 2 and the newcomer 3.
    int ids[4] = {};
    void add(int i) { ids[i] = e.addListener([this, i] { body(i); }); }
    void drop(int i) { e.removeListener(ids[i]); }
    void addAll() { for (int i = 0; i < 3; ++i) add(i); }  // oldest first
    void raise() { e.invoke(); }
};

struct ListChange {
    const char* what;
    int actor;               // the handler (in running order) that changes the list
    std::vector<int> drops;  // whom it drops
    bool addsNewcomer;       // it subscribes handler 3
    // The expected handlers in running order, for one raise.
    std::vector<int> ran;
};

// Raises a fresh event of the given kind once and returns the handlers that ran, in order. The
// actor changes the list from inside its own call: with actor 0 and drops {1}, 0 is recorded, 1 is
// removed before its turn, and 2 follows, giving {0, 2}.
template <class Kind>
std::vector<int> Raise(const ListChange& c) {
    Kind k;
    std::vector<int> ran;
    k.body = [&](int i) {
        ran.push_back(i);
        if (i != c.actor) return;
        for (int d : c.drops) k.drop(d);
        if (c.addsNewcomer) k.add(3);
    };
    k.addAll();
    k.raise();
    return ran;
}
}  // namespace

// Running order is numbered alike for both kinds, so one expected list serves both although they
// order their subscribers in opposite ways.
TEST(EventsBus, NamedAndWidgetEventsKeepOneRuleWhenTheListChangesDuringARaise) {
    const ListChange cases[] = {
        {"a handler drops itself", 1, {1}, false, {0, 1, 2}},
        {"the first drops the last", 0, {2}, false, {0, 1}},
        {"the first drops the next", 0, {1}, false, {0, 2}},
        {"the first drops all the others", 0, {1, 2}, false, {0}},
        {"a later one drops one already run", 2, {0}, false, {0, 1, 2}},
        {"a newcomer waits for the next raise", 0, {}, true, {0, 1, 2}},
    };
    for (const ListChange& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Raise<NamedKind>(c), c.ran) << "named event";
        EXPECT_EQ(Raise<WidgetKind>(c), c.ran) << "widget event";
    }
}

TEST(EventsBus, ThrowingHandlerStopsTheRaiseAndReachesTheRaiser) {
    struct Thrower {
        void OnPing() { throw std::runtime_error("boom"); }
    } thrower;
    Screen before, after;
    Event<> e{"Throw"};
    e += Handler(&before, &Screen::OnPing);
    e += Handler(&thrower, &Thrower::OnPing);
    e += Handler(&after, &Screen::OnPing);

    // Newest first, the order is after, thrower, before. The exception leaves Call itself, so
    // whoever raises an event has to expect what its handlers throw.
    EXPECT_THROW(e.Call(), std::runtime_error);
    EXPECT_EQ(after.hits, 1);   // newest, ran first
    EXPECT_EQ(before.hits, 0);  // older than the thrower: not reached
    // A throw ends this raise only; all three stay subscribed.
    EXPECT_EQ(e.count(), 3u);
}

TEST(EventsRegistry, EventsAreNamedAfterTheirMembersAndTyped) {
    EXPECT_EQ(Events::RequestToast.name, "RequestToast");
    EXPECT_EQ(Events::RequesOfflineMode.name, "RequesOfflineMode");
    // Comparing addresses shows that Find gives the very event the member names, with its
    // subscribers, and not a copy.
    EXPECT_EQ(Events::Find("RequestChallengeAcceptedNotification"), &Events::RequestChallengeAcceptedNotification);
    EXPECT_EQ(Events::Find("NoSuchEvent"), nullptr);

    // Arguments of different kinds travel unchanged, the callback included.
    struct Popup {
        std::string title, text;
        bool cancellable = false;
        std::function<void()> onYes;
        void OnRequest(const std::string& t, const PlayerText::Message& x, const std::function<void()>& f, bool c) {
            // The callback is copied into onYes so that it can still be run after the raise has
            // returned.
            title = t, text = PlayerText::Plain(x), onYes = f, cancellable = c;
        }
    } popup;
    int yes = 0;
    Events::RequestConfirmPopup += Handler(&popup, &Popup::OnRequest);
    Events::RequestConfirmPopup.Call("Quit", "Leave the table?", [&] { ++yes; }, true);
    // Unsubscribes before the checks: a failing ASSERT_TRUE returns from the test at once and
    // would otherwise leave the shared event holding a pointer to the dead popup.
    Events::RequestConfirmPopup -= Handler(&popup, &Popup::OnRequest);
    EXPECT_EQ(popup.title, "Quit");
    EXPECT_EQ(popup.text, "Leave the table?");
    EXPECT_TRUE(popup.cancellable);
    // Calling an empty std::function throws, so the test stops here if the callback did not
    // arrive.
    ASSERT_TRUE(popup.onYes);
    popup.onYes();
    EXPECT_EQ(yes, 1);
}
