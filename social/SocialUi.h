#pragma once
#include <functional>
#include <string>
#include <vector>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Slider.h"
#include "engine/Text.h"

// Pieces the social and profile screens share: an avatar in its frame,
// friends' pictures, the level bar, a stat row, and the invitation shares.
namespace SocialUi {

struct AvatarPair {
    engine::Image* avatar = nullptr;
    engine::Image* frame = nullptr;
};
// An avatar of `diameter` with its frame around it, at `pos` in `parent`.
AvatarPair MakeAvatar(engine::Node* parent, const std::string& name, engine::Vec2 pos, float diameter);

// Which picture a friend shows: friend-list rows take the built-in avatar
// when mAvatar > 0 or there is no address; every other screen when
// mAvatar >= 0 or there is no address.
enum class AvatarRule { FriendList, Other };
bool UsesBuiltInAvatar(const PlayerFriend& f, AvatarRule rule);
// Fills the pair for a friend. A download that fails writes `failPrefix`
// and the error to the log and leaves the picture as it was.
void ShowFriend(const AvatarPair& pair, const PlayerFriend& f, AvatarRule rule,
                const std::string& failPrefix = "Failed to load image: ");

// True while `n` or one of its ancestors is being destroyed: its own
// children then go with it and must not be destroyed one by one.
bool IsGoing(const engine::Node* n);
// Destroys the rows and empties the list (unless their owner is going anyway).
template <class T>
void DestroyRows(std::vector<T*>& rows, const engine::Node* owner) {
    if (!IsGoing(owner))
        for (T* r : rows) r->destroy();
    rows.clear();
}

// A friend's level on its round badge (`text` is a child of the badge): the
// badge grows into a pill for the longer level texts.
void ShowLevel(engine::Text* text, int rank);

// A level bar (slider without handle) with its "P/R" text on it.
engine::Slider* MakeLevelBar(engine::Node* parent, engine::Vec2 pos, engine::Vec2 size, engine::Text*& text);

// A caption on the left, a value on the right; returns the value text.
engine::Text* StatRow(engine::Node* parent, const std::string& name, const std::string& caption, engine::Vec2 pos,
                      float width);

// A small rounded badge with a number (online friends).
engine::Image* CountBadge(engine::Node* parent, engine::Vec2 pos, engine::Text*& count);

// The share targets of the device. The desktop has no messaging apps; tests
// may say otherwise.
inline std::function<bool(const std::string&)> HasShareTarget = [](const std::string&) { return false; };
// "Let's Play ..." aimed at WhatsApp, with its toasts.
void InviteWhatsAppFriends();
// "Come Play ..." through the plain share sheet; the outcome is only logged.
void InviteFriends();
// Shows exactly one of the two share buttons.
void ShowShareButtons(engine::Node* whatsApp, engine::Node* plain);

}  // namespace SocialUi
