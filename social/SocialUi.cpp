/*
 * Builds the small widgets that the social screens share and fills them with a friend's data.
 * Makers hang new nodes on the given parent; the Show functions write pictures, texts and sizes
 * into them. A friend's picture may arrive after ShowFriend has returned, so a fill number kept
 * per image decides whether the answer still counts. The invitation part asks HasShareTarget
 * whether WhatsApp can be offered and reports by toast or log.
 */
#include "social/SocialUi.h"

#include <map>

#include <cstdint>
#include <unordered_map>

#include "art/Art.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "social/SocialRules.h"
#include "social/SocialService.h"
#include "ui/Language.h"
#include "ui/Theme.h"

using namespace engine;

namespace SocialUi {

AvatarPair MakeAvatar(Node* parent, const std::string& name, Vec2 pos, float diameter) {
    AvatarPair p;
    p.avatar = parent->make<Image>(name + "Avatar", Art::Avatar(0), Vec2{diameter, diameter});
    p.avatar->position = pos;
    p.frame = parent->make<Image>(name + "Frame", Art::Frame(0), Vec2{diameter * 1.3f, diameter * 1.3f});
    p.frame->position = pos;
    return p;
}

bool UsesBuiltInAvatar(const PlayerFriend& f, AvatarRule rule) {
    if (f.mAvatarUrl.empty()) return true;
    // The rules differ only at mAvatar 0 with an address set: a friend-list row downloads, other
    // screens show built-in avatar 0. A negative number downloads under both.
    return rule == AvatarRule::FriendList ? f.mAvatar > 0 : f.mAvatar >= 0;
}

namespace {

// The latest fill of each avatar image: a row that is filled again (a list
// reusing its rows while it scrolls) ignores a picture asked for before.
std::unordered_map<const Image*, uint64_t>& fills() {
    static std::unordered_map<const Image*, uint64_t> m;
    return m;
}
uint64_t nextFill = 1;

}  // namespace

void ShowFriend(const AvatarPair& pair, const PlayerFriend& f, AvatarRule rule, const std::string& failPrefix) {
    const Config& cfg = StaticDataController::Instance()->mConfig;
    if (pair.frame) pair.frame->picture = cfg.GetFrame(f.mFrame);
    if (!pair.avatar) return;
    Image* image = pair.avatar;
    const uint64_t fill = nextFill++;
    if (UsesBuiltInAvatar(f, rule)) {
        // Dropping the entry cancels a download still on its way for this image; otherwise the
        // late picture would replace the built-in one.
        fills().erase(image);
        auto pic = cfg.GetAvatar(f.mAvatar);
        image->picture = pic ? pic : Art::Avatar(0);
        return;
    }
    fills()[image] = fill;
    // Until the picture comes (and if it never does) the row shows the
    // default avatar, not what it showed for somebody else before.
    image->picture = Art::Avatar(0);
    // The callback holds a raw pointer, and the image may be destroyed before the download
    // answers; the token tells without touching the image.
    std::weak_ptr<void> alive = image->lifeToken();
    auto done = [image, alive, failPrefix, fill](PicturePtr pic, const std::string& error) {
        auto it = fills().find(image);
        // If fill 7 was followed by fill 8 on the same image, the answer to 7 finds 8 here and
        // stops, without even logging its error.
        if (it == fills().end() || it->second != fill) return;  // filled again since
        // Erased before the life check, so that an image that died while waiting leaves no entry
        // behind.
        fills().erase(it);
        if (alive.expired()) return;
        if (pic)
            image->picture = std::move(pic);
        else
            Log::warning(failPrefix + error);
    };
    if (SocialService::DownloadPicture)
        SocialService::DownloadPicture(f.mAvatarUrl, done);
    else
        done(nullptr, "no picture download in this build (" + f.mAvatarUrl + ")");
}

void ShowLevel(Text* text, int rank) {
    if (!text) return;
    text->text = SocialRules::LevelText(rank);
    auto* plate = dynamic_cast<Image*>(text->parent());
    if (!plate) return;
    const float d = plate->size.y;
    const size_t chars = text->text.size();
    // Up to two characters keep the badge round; each further one adds 0.28 of the height. With d
    // = 40, "100" gives 40 + 11.2 = 51.2.
    const float w = chars <= 2 ? d : d + (chars - 2) * d * 0.28f;
    if (plate->size.x == w && plate->picture) return;
    // One picture per width, shared by every row.
    static std::map<std::pair<int, int>, PicturePtr> faces;
    PicturePtr& face = faces[{int(w), int(d)}];
    if (!face) face = ui::pill(w, d, Paint(Theme::kPurple), 3, Color(255, 255, 255));
    plate->picture = face;
    plate->size = {w, d};
    text->size = {w - 4, text->size.y};
}

// Starts at `n` itself and climbs to the root. A null node counts as not going, so DestroyRows
// with a null owner still destroys its rows.
bool IsGoing(const Node* n) {
    for (; n; n = n->parent())
        if (n->isDestroyed()) return true;
    return false;
}

Slider* MakeLevelBar(Node* parent, Vec2 pos, Vec2 size, Text*& text) {
    auto* bar = Slider::create(parent, "LevelBar", size, Color(20, 24, 60, 200), Color(90, 210, 80), false);
    bar->position = pos;
    bar->interactable = false;
    bar->raycastTarget = false;
    text = bar->make<Text>("LevelText", "0/150", int(size.y * 0.7f), Theme::kText);
    text->bold = true;
    text->outline = 2;
    text->outlineColor = Color(10, 20, 40, 220);
    text->size = size;
    return bar;
}

Text* StatRow(Node* parent, const std::string& name, const std::string& caption, Vec2 pos, float width) {
    auto* row = parent->make<Image>(name, ui::roundedRect(width, 56, 16, Paint(Color(236, 230, 216))), Vec2{width, 56});
    row->position = pos;
    // The value gets the wider share: "2147483647 out of 2147483647" must fit.
    const float captionWidth = width - 330;
    // With width 600 the caption spans -280 to -10 and the value 0 to 290. The width must exceed
    // 330, or nothing is left for the caption.
    Theme::leftLabel(row, "Caption", caption, 26, {-width / 2 + 20 + captionWidth / 2, 0}, {captionWidth, 44},
                     Theme::kTextDark, false);
    auto* value = Theme::label(row, "Value", "", 28, {width / 2 - 155, 0}, Color(40, 90, 170), true, {290, 44});
    value->alignment = TextAlign::Right;
    value->bestFit = true;
    value->minFontSize = 12;
    return value;
}

Image* CountBadge(Node* parent, Vec2 pos, Text*& count) {
    auto* b = parent->make<Image>("OnlineBadge", ui::circle(40, Paint(Theme::kGreen), 3, Color(255, 255, 255)), Vec2{40, 40});
    b->position = pos;
    count = b->make<Text>("Count", "0", 22, Theme::kText);
    count->bold = true;
    count->size = {40, 40};
    return b;
}

void InviteWhatsAppFriends() {
    if (!HasShareTarget(SocialRules::kWhatsAppTarget)) {
        Events::RequestToast.Call("WhatsApp not installed");
        return;
    }
    const std::string outcome =
        Engine::get().device.share(Language::Translate(SocialRules::WhatsAppInviteText()), SocialRules::kWhatsAppTarget);
    Events::RequestToast.Call("Share result: " + outcome);
}

void InviteFriends() {
    const std::string outcome = Engine::get().device.share(Language::Translate(SocialRules::PlainInviteText()));
    Log::info("Invitation share: " + outcome);
}

void ShowShareButtons(Node* whatsApp, Node* plain) {
    const bool has = HasShareTarget(SocialRules::kWhatsAppTarget);
    // A null button is skipped, so a screen may pass just one; it then shows only when its own
    // case applies.
    if (whatsApp) whatsApp->setActive(has);
    if (plain) plain->setActive(!has);
}

}  // namespace SocialUi
