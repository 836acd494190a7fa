/*
 * Runs the player's own profile popup: identity and statistics, cards for avatars and frames, the
 * dice record and a panel for unlocking items. OnStartShowing builds the cards anew, UpdateUI
 * refreshes them while the popup is active, and OnFinishHiding destroys them. RequestItemLocked is
 * handled from the start of a showing until the hide has finished; ShowItmeLocked stores the price
 * and ties the unlock button to OnItemUnlock, which pays and changes the profile. The chosen tab
 * is kept across hides.
 */
#include "social/PlayerProfileController.h"

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/Purchase.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "services/BannerController.h"
#include "social/AvatarItem.h"
#include "social/DiceRecordPanel.h"
#include "social/FrameItem.h"
#include "social/SocialUi.h"
#include "table/DiceRecord.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

constexpr Vec2 kPanel{680, 1200};
constexpr float kWidth = 620;
constexpr Vec2 kTab{148, 70};
// Tabs are 148 wide, so this step leaves 9 between them; the four take 3 * 157 + 148 = 619 of the
// 620 in kWidth.
constexpr float kTabStep = 157;


// A scrolling grid of collection cards in `page`.
Node* makeGrid(Node* page, const std::string& name) {
    auto* view = page->make<ScrollRect>(name + "View");
    view->size = {kWidth, 790};
    view->position = {0, 0};
    view->picture = ui::roundedRect(kWidth, 790, 24, Paint(Color(34, 44, 104)));
    auto* grid = view->makeContent<GridLayout>(name);
    grid->cellSize = {136, 136};
    grid->spacing = {16, 16};
    // The column count is fixed at four, so a larger collection adds rows and not columns: ten
    // cards make three rows.
    grid->constraint = GridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->padding = Padding(22, 22, 20, 20);
    grid->fitHeight = true;
    return grid;
}

}  // namespace

PlayerProfileController::PlayerProfileController() : BasePopup("PlayerProfileController") {
    // The first popup made holds the instance; a later one does not replace it, and the destructor
    // clears the pointer only for the holder.
    if (!instance) instance = this;
}

PlayerProfileController::~PlayerProfileController() {
    if (instance == this) instance = nullptr;
}

void PlayerProfileController::Subscribe() {
    Events::RequestPlayerProfile += Handler(this, &PlayerProfileController::OnRequestPlayerProfile);
    Events::RequestProfileUpdateUI += Handler(this, &PlayerProfileController::UpdateUI);
}

void PlayerProfileController::Unsubscribe() {
    Events::RequestPlayerProfile -= Handler(this, &PlayerProfileController::OnRequestPlayerProfile);
    Events::RequestProfileUpdateUI -= Handler(this, &PlayerProfileController::UpdateUI);
    // The popup can be unsubscribed while still showing, before OnFinishHiding has removed this
    // handler; the flag prevents a second removal.
    if (lockedSubscribed_) Events::RequestItemLocked -= Handler(this, &PlayerProfileController::ShowItmeLocked);
    lockedSubscribed_ = false;
}

void PlayerProfileController::OnRequestPlayerProfile() { AnimateShow(); }

void PlayerProfileController::OnStartShowing() {
    // The flag keeps the handler from being added twice when a showing starts before the last hide
    // has finished.
    if (!lockedSubscribed_) Events::RequestItemLocked += Handler(this, &PlayerProfileController::ShowItmeLocked);
    lockedSubscribed_ = true;
    config = &StaticDataController::Instance()->mConfig;
    auto& p = Profile();
    // Cards can still be there if the last hide did not finish; without this they would appear
    // twice.
    clearCards();
    if (itemLockedPopUp) itemLockedPopUp->setActive(false);

    // The one in use first, then the rest in list order.
    auto& avatars = p.AvatarsList();
    // The index serves both as a position in the list and, in the loop, as an id to skip, so ids
    // must equal positions for the card in use to appear just once. With ids 0 to 3 and index 2
    // the order is 2, 0, 1, 3.
    const int avatarInUse = p.AvatarIndex();
    if (avatarInUse >= 0 && avatarInUse < int(avatars.size()))
        avatarItems.push_back(AvatarItem::Create(avatarsContainer, avatars[size_t(avatarInUse)].id, avatars[size_t(avatarInUse)].price));
    for (const UserAvatar& a : avatars)
        if (a.id != avatarInUse) avatarItems.push_back(AvatarItem::Create(avatarsContainer, a.id, a.price));

    auto& frames = p.AvatarFramesList();
    // The same rule holds for frames. An index outside the list, such as -1, puts no card first,
    // and the loop then adds the frames in list order.
    const int frameInUse = p.AvatarFrameIndex();
    if (frameInUse >= 0 && frameInUse < int(frames.size()))
        frameItems.push_back(FrameItem::Create(framesContainer, frames[size_t(frameInUse)].id, frames[size_t(frameInUse)].price));
    for (const UserAvatarFrame& f : frames)
        if (f.id != frameInUse) frameItems.push_back(FrameItem::Create(framesContainer, f.id, f.price));

    // Reopens the tab that was last chosen. UpdateUI comes after the cards exist because it calls
    // OnUpdate on them.
    ShowTab(tabIndex);
    UpdateUI();
}

void PlayerProfileController::clearCards() {
    SocialUi::DestroyRows(avatarItems, this);
    SocialUi::DestroyRows(frameItems, this);
}

void PlayerProfileController::OnFinishHiding() {
    clearCards();
    if (lockedSubscribed_) Events::RequestItemLocked -= Handler(this, &PlayerProfileController::ShowItmeLocked);
    lockedSubscribed_ = false;
}

void PlayerProfileController::UpdateUI() {
    // RequestProfileUpdateUI can arrive while the popup is hidden; the next showing refreshes
    // everything anyway.
    if (!activeSelf()) return;
    for (auto* a : avatarItems) a->OnUpdate();
    for (auto* f : frameItems) f->OnUpdate();
    if (!config) config = &StaticDataController::Instance()->mConfig;
    Fill(LocalPlayer(), *config);
    // Loaded from the preferences on each refresh, so the panel shows what is stored at that
    // moment.
    if (diceRecord) diceRecord->Show(DiceRecord::Load(Engine::get().prefs()));
}

void PlayerProfileController::ShowTab(int index) {
    // An index out of range selects the first tab: with four pages 3 stays 3, while 4 and -1
    // become 0.
    tabIndex = index < 0 || index >= int(tabPages.size()) ? 0 : index;
    // One index serves pages and buttons alike, so the two lists must keep the same length and
    // order; Create adds to both in the same pass.
    for (size_t i = 0; i < tabPages.size(); ++i) {
        const bool on = int(i) == tabIndex;
        tabPages[i]->setActive(on);
        tabButtons[i]->picture = Theme::buttonFace(kTab, on ? Theme::kOrange : Color(90, 100, 150), 22);
    }
}

void PlayerProfileController::ShowItmeLocked(int item, int id, int price) {
    if (!itemLockedPopUp) return;
    itemLockedPopUp->setActive(true);
    if (!itemLockedPopUp->activeInHierarchy()) {
        itemLockedPopUp->position = {0, 0};
        itemLockedPopUp->setActive(true);
    }
    // Each call adds a listener bound to one id. If the earlier ones stayed, a single press would
    // also try to unlock the items shown before.
    Button_UnlockItem->removeAllListeners();
    if (gemsText) gemsText->text = "You have " + Format::Amount(Profile().Gems());
    // Relies on OnStartShowing having set config, which holds for calls through RequestItemLocked
    // since the handler is added there.
    const Config& cfg = *config;
    auto& p = Profile();
    // Item 0 is an avatar and 1 a frame. The preview pairs the locked piece with the other piece
    // the player has in use.
    if (item == 0) {
        avatarPrice = price;
        avatarImg->picture = cfg.GetAvatar(id);
        frameImg->picture = cfg.GetFrame(p.AvatarFrameIndex());
        mItemText->text = "Avatar";
        priceText->text = std::to_string(price);
        Button_UnlockItem->addListener([this, id] { OnItemUnlock(0, id); });
    } else if (item == 1) {
        framePrice = price;
        cfg.GetAvatar(avatarImg, p.AvatarIndex(), true);
        frameImg->picture = cfg.GetFrame(id);
        mItemText->text = "Frame";
        priceText->text = std::to_string(price);
        Button_UnlockItem->addListener([this, id] { OnItemUnlock(1, id); });
    }
}

// Takes the price from the field ShowItmeLocked filled, so that method must have run for the same
// item first. The order is the affordability check, the payment with the unlock, then the refresh.
void PlayerProfileController::OnItemUnlock(int item, int id) {
    auto& p = Profile();
    if (item != 0 && item != 1) return;
    const int price = item == 0 ? avatarPrice : framePrice;
    // The callback given to CheckAfford may outlive this popup, so it tests the token before
    // touching any member.
    std::weak_ptr<void> alive = lifeToken();
    if (!Purchase::CheckAfford(Purchase::Currency::Gems, price, false, [this, alive] {
            // The profile makes way for the shop.
            if (alive.expired()) return;
            if (itemLockedPopUp) itemLockedPopUp->setActive(false);
            OnClose();
        }))
        return;
    // The price and the unlocked item (a frame put in use too): one commit.
    const bool bought = p.Pay(Purchase::Currency::Gems, price, [&] {
        if (item == 0) {
            // Without a reference, auto makes a copy; the change reaches the profile only when the
            // list is handed back through the setter.
            auto list = p.AvatarsList();
            for (auto& a : list)
                if (a.id == id) {
                    a.isRevealed = true;
                    a.isLocked = false;
                }
            p.AvatarsList(std::move(list));
        } else {
            auto list = p.AvatarFramesList();
            for (auto& f : list)
                if (f.id == id) {
                    f.isRevealed = true;
                    f.isLocked = false;
                }
            // The id is stored as the index, which again needs ids to equal positions in the list.
            p.AvatarFrameIndex(id);
            p.AvatarFramesList(std::move(list));
        }
    });
    // A failed payment leaves the unlock panel open and triggers no refresh.
    if (!bought) return;
    itemLockedPopUp->setActive(false);
    // Updates this popup's cards and values first, then announces the change through
    // RequestUpdateUI.
    UpdateUI();
    Events::RequestUpdateUI.Call();
}

void PlayerProfileController::OnCloseUnlockItem() {
    if (itemLockedPopUp) itemLockedPopUp->setActive(false);
}

void PlayerProfileController::OnEditName() { Events::RequestNameChange.Call(); }

void PlayerProfileController::OnViewDices() {
    // Opens the equipment view at section 0 for dice; OnViewPawns passes 1.
    Events::RequestEquipments.Call(0, false);
    AnimateHide();
}

void PlayerProfileController::OnViewPawns() {
    Events::RequestEquipments.Call(1, false);
    AnimateHide();
}

void PlayerProfileController::OnClose() {
    AnimateHide();
    // The home banner comes back on closing, if there is one; leaving through the dice or pawn
    // buttons does not ask for it.
    if (BannerController::HomeBanner) BannerController::HomeBanner->ShowAdsOnDemand();
}

void PlayerProfileController::OnBackKey() {
    // The back key takes one layer at a time: the unlock panel if it is open, otherwise the whole
    // popup.
    if (itemLockedPopUp && itemLockedPopUp->activeSelf())
        OnCloseUnlockItem();
    else
        OnClose();
}

PlayerProfileController* PlayerProfileController::Create(Node* parent) {
    auto* p = parent->make<PlayerProfileController>();
    auto* panel = CommonPopups::Frame(p, "PROFILE", kPanel);
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 40, -kPanel.y / 2 + 10}, 76,
                                    Theme::kRed);
    close->addListener([p] { p->OnClose(); });

    p->BuildIdentity(panel, -445, kWidth);
    auto* edit = Theme::button(panel, "EditName", "EDIT", {kWidth / 2 - 60, -507}, {100, 50}, Theme::kBlue, 22);
    edit->addListener([p] { p->OnEditName(); });
    // The name ends short of EDIT (the identity box sits at x = 0 of the panel).
    Text* name = p->userNameText;
    // EDIT is centred at 310 - 60 = 250 and is 100 wide, so its left edge is 200 and the name may
    // reach 188. Positions are centres, so width and centre are both worked out again to keep the
    // left edge: a left edge of -100 would give width 288 and centre 44.
    const float nameLeft = name->position.x - name->size.x / 2, nameRight = edit->position.x - edit->size.x / 2 - 12;
    name->size.x = nameRight - nameLeft;
    name->position.x = nameLeft + name->size.x / 2;

    // The tabs.
    const char* captions[] = {"PROFILE", "AVATARS", "FRAMES", "DICE"};
    for (int i = 0; i < 4; ++i) {
        // Subtracting 1.5 centres the row: the tabs sit at -235.5, -78.5, 78.5 and 235.5.
        auto* b = Theme::button(panel, std::string("Tab") + captions[i], captions[i], {(i - 1.5f) * kTabStep, -300}, kTab,
                                Theme::kOrange, 24);
        // The loop index is captured by value, so each button keeps its own tab number.
        b->addListener([p, i] { p->ShowTab(i); });
        p->tabButtons.push_back(b);
        auto* page = panel->make<Node>(std::string("Page") + captions[i]);
        // The pages share one place, and ShowTab activates one of them at a time.
        page->position = {0, 160};
        page->size = {kWidth, 800};
        p->tabPages.push_back(page);
    }

    // Profile page: the dice and pawn panels with their buttons, then the statistics.
    Node* stats = p->tabPages[0];
    // The buttons keep a clear gap from the panels above and the rows below.
    p->BuildStats(stats, -400, kWidth, 62, 358);
    auto* viewDice = Theme::button(stats, "ViewDices", "VIEW DICE", {-kWidth / 4 - 4, -116}, {240, 56}, Theme::kGreen, 24);
    viewDice->addListener([p] { p->OnViewDices(); });
    auto* viewPawns = Theme::button(stats, "ViewPawns", "VIEW PAWNS", {kWidth / 4 + 4, -116}, {240, 56}, Theme::kGreen, 24);
    viewPawns->addListener([p] { p->OnViewPawns(); });
    // These page numbers follow the order of captions, so reordering the tabs means changing them
    // too.
    p->avatarsContainer = makeGrid(p->tabPages[1], "Avatars");
    p->framesContainer = makeGrid(p->tabPages[2], "Frames");
    p->diceRecord = DiceRecordPanel::Create(p->tabPages[3], kWidth);

    // The unlock panel, over the whole popup.
    auto* lock = panel->make<Node>("ItemLockedPopUp");
    lock->size = kPanel;
    auto* dim = lock->make<Image>("Dim", ui::roundedRect(kPanel.x, kPanel.y, 34, Paint(Color(0, 0, 0, 150))), kPanel);
    // Catches touches around the box, so the profile beneath cannot be used while the unlock panel
    // is open.
    dim->raycastTarget = true;
    auto* box = lock->make<Image>("Box", Theme::panelFace({480, 560}, Theme::kPanel, 30, Theme::kGold, 5), Vec2{480, 560});
    box->raycastTarget = true;
    auto* band = box->make<Image>("Header", Theme::buttonFace({420, 80}, Theme::kPurple, 26), Vec2{420, 80});
    band->position = {0, -270};
    Theme::label(box, "Title", "LOCKED", 36, {0, -274}, Theme::kText, true, {360, 60});
    auto* disc = box->make<Image>("Disc", ui::circle(230, Paint::radial({115, 115}, 115, Color(255, 240, 190), Color(255, 200, 90))),
                                  Vec2{230, 230});
    disc->position = {0, -90};
    // The avatar, frame, item text and price set here are placeholders that ShowItmeLocked
    // replaces.
    p->avatarImg = box->make<Image>("Avatar", Art::Avatar(0), Vec2{150, 150});
    p->avatarImg->position = {0, -90};
    p->frameImg = box->make<Image>("Frame", Art::Frame(0), Vec2{196, 196});
    p->frameImg->position = {0, -90};
    p->mItemText = Theme::label(box, "ItemText", "Avatar", 34, {0, 60}, Theme::kTextDark, true, {360, 44});
    auto* unlock = Theme::button(box, "UnlockButton", "", {0, 170}, {300, 96}, Theme::kGreen);
    auto* gem = unlock->make<Image>("Gem", Art::GemIcon(), Vec2{54, 54});
    gem->position = {-60, -2};
    p->priceText = Theme::label(unlock, "Price", "0", 40, {30, -2}, Theme::kText, true, {140, 56});
    p->priceText->outline = 3;
    p->priceText->outlineColor = Color(20, 90, 30, 230);
    // Gets no listener here, because its action depends on the item; ShowItmeLocked adds it.
    p->Button_UnlockItem = unlock;
    p->gemsText = Theme::label(box, "Gems", "", 24, {0, 240}, Theme::kGrey, false, {360, 32});
    auto* closeLock = Theme::iconButton(box, "CloseButton", Theme::Glyph::Close, {210, -270}, 64, Theme::kRed);
    closeLock->addListener([p] { p->OnCloseUnlockItem(); });
    // Stays hidden until a locked item is reported.
    lock->setActive(false);
    p->itemLockedPopUp = lock;

    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
