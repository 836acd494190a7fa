/*
 * Runs the private-game screen as a set of panels of which the player sees one at a time. A
 * request event shows the screen and pops one panel in; the buttons then start routines that tween
 * the current panel out, wait, and either bring in the next panel or hide the whole screen. The
 * outcome is left in GameManager (mode, joined by code or not, payout), and choosing a mode also
 * raises the match request. Panels are found by their place in the panels list, which has to
 * follow the Panel enum.
 */
#include "match/PrivateConfigrationController.h"

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "framework/Events.h"
#include "table/GameManager.h"
#include "table/RuleSets.h"
#include "ui/Theme.h"

using namespace engine;

PrivateConfigrationController::PrivateConfigrationController(std::string name) : CanvasElement(std::move(name)) {}

void PrivateConfigrationController::Subscribe() {
    Events::RequestPrivateConfig += Handler(this, &PrivateConfigrationController::OnRequestPrivateConfig);
}

// Names the same object and method as Subscribe, so that the handler added there is the one taken
// away.
void PrivateConfigrationController::Unsubscribe() {
    Events::RequestPrivateConfig -= Handler(this, &PrivateConfigrationController::OnRequestPrivateConfig);
}

void PrivateConfigrationController::OnRequestPrivateConfig(int which) {
    // Panels are switched off at once, without a tween, so one left open earlier does not show
    // behind the new one.
    for (Node* p : panels)
        if (p) p->setActive(false);
    Show();
    // The last panel number is outside this range, so a request for it shows the screen without
    // popping a panel in.
    if (which >= kPlayWithFriends && which <= kJoinRoom) PlayTween(which, true);
}

void PrivateConfigrationController::PlayTween(int which, bool show) {
    Node* p = panel(which);
    if (!p) return;
    // A hide still running on this panel would otherwise work against the new tween and switch the
    // panel off when its fade ends.
    Engine::get().tweens.killOf(p);
    if (show) {
        p->setActive(true);
        // The start values are set here because a hide leaves the panel small and transparent, and
        // a panel shown for the first time is at full size. OutBack runs a little past full size
        // before it settles.
        p->scale = {0.6f, 0.6f};
        p->alpha = 0;
        tween::scale(p, {1, 1}, 0.3f, Ease::OutBack);
        tween::fade(p, 1, 0.2f);
    } else {
        tween::scale(p, {0.6f, 0.6f}, 0.25f, Ease::InBack);
        // The panel is switched off only when the fade ends, so it stays visible while it shrinks.
        tween::fade(p, 0, 0.25f)->onComplete([p] { p->setActive(false); });
    }
}

// The hide takes 0.25 s and the wait 0.6 s, so the old panel is gone for about 0.35 s before the
// new one appears. The arguments are taken by value because the routine goes on after its caller
// has returned.
Routine PrivateConfigrationController::SwitchPanel(int from, int to) {
    PlayTween(from, false);
    co_await Wait{kPanelSwitchSeconds};
    PlayTween(to, true);
}

void PrivateConfigrationController::OnCreateRoom() { startRoutine(SwitchPanel(kPlayWithFriends, kSelectMode)); }

void PrivateConfigrationController::OnJoinRoom() {
    // Each visit starts with an empty code and a locked button. Clearing the field cannot unlock
    // it, as an empty code counts 0 characters.
    if (joinButton) joinButton->interactable = false;
    if (roomCodeField) roomCodeField->setText("");
    startRoutine(SwitchPanel(kPlayWithFriends, kJoinRoom));
}

void PrivateConfigrationController::OnCodeChanged(const std::string& code) {
    // Codes have at least five characters; once typed the button stays open.
    size_t characters = 0;
    // Counts characters of UTF-8 text, not bytes, by skipping continuation bytes (those of the
    // form 10xxxxxx). "añb12" is 6 bytes but 5 characters, just enough to open the button.
    for (unsigned char c : code)
        if ((c & 0xC0) != 0x80) ++characters;
    if (characters >= size_t(kShortestCode) && joinButton) joinButton->interactable = true;
}

void PrivateConfigrationController::OnJoin() { startRoutine(Join()); }

Routine PrivateConfigrationController::Join() {
    PlayTween(kJoinRoom, false);
    co_await Wait{kPanelSwitchSeconds};
    auto* gm = GameManager::Instance();
    // Stays set until a mode is chosen for a new room, where SelectMode clears it.
    gm->JoinedByID = true;
    gm->PayoutCoins = 0;
    // No room service answers a code, so the screen closes rather than
    // leaving the player in front of an empty backdrop.
    Hide();
}

void PrivateConfigrationController::OnSelectMode(int mode) { startRoutine(SelectMode(mode)); }

Routine PrivateConfigrationController::SelectMode(int mode) {
    auto* gm = GameManager::Instance();
    // A number that StoredMode does not know falls back to Classic.
    gm->Mode = StoredMode(mode).value_or(GameMode::Classic);
    // A room made here is the player's own, whatever code was joined before.
    gm->JoinedByID = false;
    PlayTween(kSelectMode, false);
    co_await Wait{kPanelSwitchSeconds};
    // Raised after the mode and the joined flag are set, so a listener that reads them finds the
    // new values.
    Events::RequestGameMatch.Call("");
    // Comes after the request, so a payout written by a listener during the call does not last.
    gm->PayoutCoins = 0;
    Hide();
}

void PrivateConfigrationController::OnClose(int which) { startRoutine(Close(which)); }

// Closing a panel ends the whole screen; it does not lead back to the panel before it.
Routine PrivateConfigrationController::Close(int which) {
    PlayTween(which, false);
    co_await Wait{kPanelSwitchSeconds};
    Hide();
}

PrivateConfigrationController* PrivateConfigrationController::Create(Node* parent) {
    auto* s = parent->make<PrivateConfigrationController>();
    s->position = {360, 640};
    s->size = {720, 1280};
    Theme::dimmer(s);

    // Makes one panel with its close button. The holder goes into panels and is what PlayTween
    // scales and fades, taking its contents along; the inner panel is returned for adding content.
    // The index serves only the close button, while the place in the list comes from the order of
    // the calls, so the frames must be made in the order of the Panel enum.
    auto frame = [s](const std::string& name, const std::string& title, Vec2 size, int index) {
        auto* holder = s->make<Node>(name);
        auto* p = Theme::popupPanel(holder, title, size);
        (void)p;
        auto* close = Theme::iconButton(p, "CloseButton", Theme::Glyph::Close, {size.x / 2 - 34, -size.y / 2 + 10}, 76,
                                        Theme::kRed);
        close->addListener([s, index] { s->OnClose(index); });
        s->closeButtons.push_back(close);
        s->panels.push_back(holder);
        return p;
    };
    auto message = [](Node* panel, const std::string& text, float y) {
        auto* t = panel->make<Text>("Message", text, 30, Theme::kTextDark);
        t->wrap = true;
        t->size = {500, 110};
        t->position = {0, y};
        return t;
    };

    // Play with friends.
    {
        Image* p = frame("PlayWithFriends", "PLAY WITH FRIENDS", {600, 640}, kPlayWithFriends);
        message(p, "Create a room and share its code with your friends, or join a friend's room.", -150);
        s->createRoomButton = Theme::button(p, "CreateRoomButton", "CREATE ROOM", {0, 20}, {420, 116}, Theme::kGreen);
        s->createRoomButton->addListener([s] { s->OnCreateRoom(); });
        s->joinRoomButton = Theme::button(p, "JoinRoomButton", "JOIN ROOM", {0, 170}, {420, 116}, Theme::kBlue);
        s->joinRoomButton->addListener([s] { s->OnJoinRoom(); });
    }
    // Select mode.
    {
        Image* p = frame("SelectMode", "SELECT MODE", {600, 760}, kSelectMode);
        const Color colours[] = {Theme::kGreen, Theme::kOrange, Theme::kPurple};
        static_assert(std::size(colours) == kRuleSetCount, "one colour for each rule set");
        for (int i = 0; i < kRuleSetCount; ++i) {
            const RuleSet& r = kRuleSets[i];
            // The buttons sit at -170, -10 and 150. The same i picks the rule set, the colour and
            // the mode number handed to OnSelectMode, so the three lists share one order.
            auto* b = Theme::button(p, r.shown, r.shown, {0, -170.f + 160.f * i}, {440, 124}, colours[i], 44);
            // Moved up from the middle to leave room for the hint line below it.
            b->label->position = {0, -18};
            b->label->size = {420, 60};
            auto* hint = b->make<Text>("Hint", r.cardHint, 24, Color(255, 255, 255, 230));
            hint->position = {0, 30};
            hint->size = {400, 30};
            b->addListener([s, i] { s->OnSelectMode(i); });
            s->modeButtons.push_back(b);
        }
        message(p, "Everyone in the room plays this mode.", 300);
    }
    // Join room.
    {
        Image* p = frame("JoinRoom", "JOIN ROOM", {600, 600}, kJoinRoom);
        message(p, "Enter the room code your friend shared with you.", -130);
        s->roomCodeField = InputField::create(p, "RoomCode", {440, 96}, "ROOM CODE", 40);
        s->roomCodeField->position = {0, 0};
        s->roomCodeField->characterLimit = 12;
        s->roomCodeField->onValueChanged.addListener([s](const std::string& code) { s->OnCodeChanged(code); });
        s->joinButton = Theme::button(p, "JoinButton", "JOIN", {0, 170}, {320, 110}, Theme::kGreen);
        s->joinButton->interactable = false;
        s->joinButton->addListener([s] { s->OnJoin(); });
    }
    // Room unavailable: kept for its place in the panel list; nothing opens it.
    {
        Image* p = frame("RoomUnavailable", "ROOM UNAVAILABLE", {600, 420}, kRoomUnavailable);
        message(p, "This room is not available.", 0);
    }
    for (Node* p : s->panels) p->setActive(false);
    s->Deactivate();
    return s;
}
