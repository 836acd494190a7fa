/*
 * Counts the friends marked online and shows the number on a badge. While enabled, the node
 * recounts on RequestUpdateFriends; subscribed_ keeps adding and removing the handler paired.
 */
#include "social/OnlineFriends.h"

#include <algorithm>

#include "economy/Profile.h"
#include "framework/Events.h"
#include "social/SocialUi.h"

using namespace engine;

OnlineFriends::~OnlineFriends() {
    // Covers destruction without a prior onDisable, which would leave the event with a handler to
    // a dead object.
    if (subscribed_) Events::RequestUpdateFriends -= Handler(this, &OnlineFriends::Refresh);
}

void OnlineFriends::onEnable() {
    if (!subscribed_) Events::RequestUpdateFriends += Handler(this, &OnlineFriends::Refresh);
    subscribed_ = true;
    Refresh();
}

void OnlineFriends::onDisable() {
    if (subscribed_) Events::RequestUpdateFriends -= Handler(this, &OnlineFriends::Refresh);
    subscribed_ = false;
}

void OnlineFriends::Refresh() {
    // Hidden first, so the early returns below leave no old count on screen. Two online out of
    // five friends show as 2.
    if (badge) badge->setActive(false);
    const auto profile = ProfileStore();
    if (!profile || profile->mFriendsList.empty()) return;
    const auto& list = profile->mFriendsList;
    const auto online = std::count_if(list.begin(), list.end(), [](const PlayerFriend& f) { return f.isOnline; });
    if (online <= 0) return;
    if (badge) badge->setActive(true);
    if (countText) countText->text = std::to_string(online);
}

OnlineFriends* OnlineFriends::AttachTo(Node* parent, Vec2 pos) {
    auto* o = parent->make<OnlineFriends>();
    o->badge = SocialUi::CountBadge(o, pos, o->countText);
    o->Refresh();
    return o;
}
