/*
 * Turns one macro list, LUDO_EVENTS, into the game's global events: an entry X(name, types...)
 * becomes a static Event object of the class Events, typed by what it carries and holding its own
 * name as text. A subscription made in one source file is seen by a raise in another, because both
 * reach the same object. To add an event, add one line to the list; its declaration and its name
 * both come from that line. The place of the line counts too, since All() promises declaration
 * order, while Find() goes by the name.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Picture.h"
#include "framework/Event.h"
#include "framework/PlayerText.h"

// The game's records that events carry, declared here only: who raises or
// handles one of these events includes the record's own header (economy/Chest.h,
// economy/PlayerFriend.h, economy/Opponent.h, framework/GameMode.h).
struct Chest;
// The list below uses this record, Chest and Opponent by value while they are still incomplete.
// Event<PlayerFriend> must therefore stay declarable without knowing the size of its argument: a
// data member of an argument type inside Event would stop this header from compiling wherever the
// record's own header had not come first.
struct PlayerFriend;
class Opponent;
// Giving the underlying type makes this a complete type, so a mode can be stored and passed
// without its enumerators being known. The type must stay the same as in framework/GameMode.h,
// because a source that includes both headers gets a compile error when the two differ. Code that
// names a value, such as GameMode::Quick, still needs that header.
enum class GameMode : int32_t;

// Carried only as a pointer, by RequestPlayAgainNotification, so this declaration is enough to
// raise the event or pass the pointer on; calling a method on it needs the full class. A raw
// pointer says nothing about ownership or lifetime, so a handler that keeps it after the call must
// know that the object is still there. The same goes for the engine::Node pointers in the list.
class PlayerController;

// Every named event of the game, one static member each, named after the
// member. Screens never reach one another: they raise these and handle the
// ones they subscribed to.
//
//   Events::RequestToast += Handler(this, &ToastMessage::OnRequestToast);
//   Events::RequestToast.Call("Copied");
//
// The events are constant-initialised (no constructor runs at start-up), so
// they are ready before any other static object could touch them.
#define LUDO_EVENTS(X)                                                                             \
    X(ApplicationPaused)                                                                           \
    X(ApplicationResumed)                                                                          \
    X(SceneLoaded)                                                                                 \
    X(RequestLoginOptions)                                                                         \
    X(RequestIdLogin)                                                                              \
    X(RequestIdRegisterFailed, std::string)                                                        \
    X(RequestIdLoginFailed, std::string)                                                           \
    X(RequestOnResetPassword, std::string)                                                         \
    X(RequestNameChange)                                                                           \
    X(RequestErrorPopup, std::string, std::string, std::function<void()>)                          \
    X(RequestLoading, int)                                                                         \
    X(ShowUILoader, bool)                                                                          \
    X(RequestHome)                                                                                 \
    X(RequestEquipments, int, bool)                                                                \
    X(RequestPlayerProfile)                                                                        \
    X(RequestPlayerInfo, std::string)                                                              \
    X(RequestOpponentProfile, std::string)                                                         \
    X(RequestSettings)                                                                             \
    X(RequestShop)                                                                                 \
    X(RequestUpdateUI)                                                                             \
    X(RequestProfileUpdateUI)                                                                      \
    X(RequestCurrencyUpdateUI, bool)                                                               \
    X(RequestGameConfig)                                                                           \
    X(RequestPrivateConfig, int)                                                                   \
    X(RequestGameMatch, std::string)                                                               \
    X(RequestStopMatch)                                                                            \
    X(RequestOpponentJoined, Opponent)                                                             \
    X(RequestOpponentDisconnected, Opponent)                                                       \
    X(RequestStartGame)                                                                            \
    X(RequestUpdateRoomCode, std::string)                                                          \
    X(RequestDailyRewards)                                                                         \
    X(RequestItemLocked, int, int, int)                                                            \
    X(RequestToast, PlayerText::Message)                                                           \
    X(RequestFreeRewards)                                                                          \
    X(RequesOfflineMode)                                                                           \
    X(RequestPassAndPlay)                                                                          \
    X(RequestHowToPlay, GameMode, std::function<void()>)                                           \
    X(RequesCoinsColectionAnimation, engine::Node*, int, std::function<void()>)                    \
    X(RequesGemsColectionAnimation, engine::Node*, int, std::function<void()>)                     \
    X(RequestConfirmPopup, std::string, PlayerText::Message, std::function<void()>, bool)          \
    X(RequestAlertPopup, std::string, std::string)                                                 \
    X(RequestChatPopup, engine::Node*, engine::Node*, engine::Node*)                               \
    X(RequestRewardedVideo, std::string, std::function<void()>, std::function<void()>)             \
    X(RequestExitGame)                                                                             \
    X(RequestNetworkErrorPopup)                                                                    \
    X(RequestUpdateFriends)                                                                        \
    X(RequestLevelUp, std::function<void()>)                                                       \
    X(RequestOpenChest, Chest)                                                                     \
    X(RequestChests)                                                                               \
    X(RequestPopupClose)                                                                           \
    X(RequestChestsUpdate)                                                                         \
    X(RequestInfoChest, Chest)                                                                     \
    X(RequestOnlineNotification, PlayerFriend)                                                     \
    X(RequestChallengeNotification, PlayerFriend, int, GameMode)                                   \
    X(RequestChallengeAcceptedNotification, PlayerFriend, std::string, int, GameMode)              \
    X(RequestFriendNotification, PlayerFriend)                                                     \
    X(RequestPlayAgainNotification, PlayerController*)                                             \
    X(RequestChallengeConfig, PlayerFriend, engine::PicturePtr)                                    \
    X(RequestSendChallenge)                                                                        \
    X(RequestSendGift, int)                                                                        \
    X(RequestCollectGift, std::string, bool)                                                       \
    X(RequestInvite, std::string)                                                                  \
    X(RequestLeaveRoom, std::function<void()>)                                                     \
    X(RequestItemSale, int, int, std::function<void()>)                                            \
    X(RequestPrivateGameInvitation, PlayerFriend, std::string, GameMode)                           \
    X(RequestChatShop)                                                                             \
    X(RequestFortuneWheel)                                                                         \
    X(RequestFriends)

// A registry with static members only, so no Events object is needed to use it. Argument positions
// are the whole contract of an event: RequestRewardedVideo takes two callbacks of the same type
// and RequestItemLocked three ints, so swapping two of them still compiles. When you change an
// entry's types or their order, go through each place that raises or handles it.
class Events {
public:
// The keywords work together here. inline lets this header be included in many sources and still
// gives one object per event, and constinit makes the build fail if an Event constructor ever
// stops being a constant expression, instead of quietly moving the work to start-up. #member turns
// the identifier into a string literal, which lives as long as the program, so the string_view
// kept in IEvent::name cannot dangle. Renaming a member therefore also changes the text that
// Find() is asked for.
#define LUDO_DECLARE_EVENT(member, ...) static constinit inline Event<__VA_ARGS__> member{#member};
    // X(RequestItemLocked, int, int, int) expands to Event<int, int, int>
    // RequestItemLocked{"RequestItemLocked"}, and X(ApplicationPaused), with nothing after the
    // name, to Event<>. The helper macro is dropped right after use, but LUDO_EVENTS stays
    // defined, so other code can expand the same list with an X of its own and stay in step with
    // these members.
    LUDO_EVENTS(LUDO_DECLARE_EVENT)
#undef LUDO_DECLARE_EVENT

    // Every event of the registry, in declaration order.
    static const std::vector<IEvent*>& All();
    // The event of that name, or none.
    static IEvent* Find(std::string_view name);
};
