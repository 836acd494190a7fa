#pragma once
#include <string>

#include "economy/PlayerFriend.h"
#include "framework/GameMode.h"
#include "social/NotificationPopup.h"

class BannerController;
class PlayerController;

// The six friend-activity notifications, each on its event.

// A friend came online (Events::RequestOnlineNotification).
class OnlineNotification : public NotificationPopup {
public:
    OnlineNotification();
    PlayerFriend mFriend;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequest(const PlayerFriend& f);
    void SendChallenge();
    static OnlineNotification* Create(engine::Node* parent);
};

// A friend asks to be friends (Events::RequestFriendNotification).
class FriendRequestNotification : public NotificationPopup {
public:
    FriendRequestNotification();
    PlayerFriend mFriend;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequest(const PlayerFriend& f);
    void Accept();
    // Takes the friend's first friend request out of the inbox (in memory).
    void Reject();
    static FriendRequestNotification* Create(engine::Node* parent);
};

// A friend challenges the player at a tier (Events::RequestChallengeNotification).
class ChallengeNotification : public NotificationPopup {
public:
    ChallengeNotification();
    PlayerFriend mFriend;
    int mRegion = 0;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequest(const PlayerFriend& f, int region, GameMode mode);
    // Starts matchmaking for the challenge at the tier's entry fee.
    void AcceptChallenge();
    static ChallengeNotification* Create(engine::Node* parent);
};

// A friend took the player's challenge (Events::RequestChallengeAcceptedNotification).
class ChallengeAcceptNotification : public NotificationPopup {
public:
    ChallengeAcceptNotification();
    PlayerFriend mFriend;
    int mRegion = 0;
    std::string mRoomID;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequest(const PlayerFriend& f, const std::string& roomId, int region, GameMode mode);
    void PlayNow();
    static ChallengeAcceptNotification* Create(engine::Node* parent);
};

// A friend invites the player to a private game (Events::RequestPrivateGameInvitation).
// It stays until a button is pressed.
class PrivateGameInvitationPopup : public NotificationPopup {
public:
    PrivateGameInvitationPopup();
    BannerController* BannerConPCinvitation = nullptr;  // its own banner slot, may be absent
    engine::Text* payoutCoinsText = nullptr;
    engine::Text* playerLevel = nullptr;
    PlayerFriend mFriend;
    std::string mRoomID;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequest(const PlayerFriend& f, const std::string& roomId, GameMode mode);
    void AcceptChallenge();
    void HideNotification() override;
    static PrivateGameInvitationPopup* Create(engine::Node* parent);
};

// A seat at the table asks for a rematch (Events::RequestPlayAgainNotification).
class PlayAgainRequestNotification : public NotificationPopup {
public:
    PlayAgainRequestNotification();
    PlayerController* mPlayer = nullptr;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequest(PlayerController* seat);
    void Accept();
    void Reject();
    static PlayAgainRequestNotification* Create(engine::Node* parent);
};
