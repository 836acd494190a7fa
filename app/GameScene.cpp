// The table scene: the board in the middle, four seat places around it, the
// banners and panels of the game, the top bar and the banner slot.

#include <array>
#include <string>

#include "app/Loading.h"
#include "app/PlayerScreens.h"
#include "app/QuitGame.h"
#include "app/ScenePopups.h"
#include "app/Scenes.h"
#include "app/SocialScreens.h"
#include "art/Art.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Painter.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/CanvasManager.h"
#include "match/GameFinishWindowController.h"
#include "match/HowToPlay.h"
#include "services/BannerController.h"
#include "table/BoardArt.h"
#include "table/BoardLayout.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/LudoGameController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "table/UpdatePlayerTimer.h"
#include "ui/LoadingIndicator.h"
#include "ui/SoundsController.h"
#include "ui/Theme.h"
#include "ui/ToastMessage.h"

using namespace engine;

namespace {

// Seat places clockwise from the local player's: bottom-left, top-left,
// top-right, bottom-right, matching the board's corners.
constexpr std::array<Vec2, 4> kSeatPlace{{{175, 1082}, {175, 198}, {545, 198}, {545, 1082}}};
constexpr float kAvatar = 112;
// 112 * 300 / 232 is about 144.8, so the frame reaches past the avatar and stays inside the clock
// ring of 170.
constexpr float kFrame = kAvatar * 300 / 232;  // the frame's opening fits the avatar
constexpr float kRing = 170;

// The place badges: a medal per place with its number.
const std::vector<PicturePtr>& placeBadges() {
    // Drawn on the first call and kept for the rest of the run, so every seat and each later table
    // scene shares the same four pictures. Index k holds the badge for place k + 1.
    static std::vector<PicturePtr> badges;
    if (!badges.empty()) return badges;
    const Color metal[4] = {Color(255, 200, 40), Color(200, 206, 220), Color(214, 130, 60), Color(120, 130, 160)};
    for (int k = 0; k < 4; ++k) {
        const int S = 120;
        auto pic = std::make_shared<Picture>(S, S, "place" + std::to_string(k + 1));
        Painter p(*pic);
        // The two ribbons are drawn first, so the disc covers their lower ends: they reach down to
        // y 50, while the disc begins at 72 - 44 = 28.
        p.fillPolygon({{38, 0}, {58, 0}, {70, 50}, {50, 50}}, Color(200, 40, 60));
        p.fillPolygon({{82, 0}, {62, 0}, {50, 50}, {70, 50}}, Color(40, 90, 200));
        p.fillCircle({60, 72}, 44, Paint::radial({48, 60}, 50, metal[k].scaled(1.25f), metal[k].scaled(0.8f)));
        p.strokeCircle({60, 72}, 36, 3, Color(255, 255, 255, 120));
        // This label belongs to no scene. It exists only to render the digit, and its style has to
        // be set before picture() is asked for. The digit is then centred on the disc at (60, 72).
        Text num("Num", std::to_string(k + 1), 48, Color(255, 255, 255));
        num.bold = true;
        num.outline = 3;
        num.outlineColor = Color(60, 40, 20, 220);
        if (const PicturePtr& t = num.picture())
            p.blit(*t, {60 - t->width / 2.f, 72 - t->height / 2.f, float(t->width), float(t->height)});
        pic->touch();
        badges.push_back(pic);
    }
    return badges;
}

Text* caption(Node* parent, const std::string& name, const std::string& text, int size, Vec2 pos, Color c,
              Vec2 box = {0, 0}) {
    auto* t = Theme::label(parent, name, text, size, pos, c, true, box);
    // The outline grows with the text but is never thinner than 2: size 60 gives 4, size 54 gives
    // 3, and a size of 24 would give 1 and is raised to 2.
    t->outline = std::max(2, size / 14);
    t->outlineColor = Color(40, 20, 0, 220);
    return t;
}

// One seat place: avatar with its clock ring, frame, level, name, dice,
// place badge, home lock and chat bubble.
PlayerController* buildSeat(Node* root, BoardLayout* board, int k) {
    // The seat owns the nodes made here, and the pointers stored in its fields let the controller
    // update them later. Parts that depend on the state of the game start hidden. Positions are
    // relative to the seat's centre, with y growing downwards.
    auto* seat = root->make<PlayerController>("Seat" + std::to_string(k));
    seat->position = kSeatPlace[size_t(k)];
    seat->size = {330, 170};
    const bool left = k == 0 || k == 1;
    const bool top = k == 1 || k == 2;
    // Mirrors the layout: x offsets are multiplied by `side`, so the avatar lies towards the
    // screen's outer edge on both sides. Seat 0 has it at 175 - 80 = 95, seat 3 at 545 + 80 = 625.
    const float side = left ? 1.f : -1.f;
    const Vec2 avatarAt{-80 * side, 0};

    seat->make<Image>("Plate", ui::pill(330, 132, Paint::linear({0, 0}, Color(30, 40, 100, 210), {0, 132},
                                                               Color(14, 20, 60, 230)),
                                        3, Color(255, 255, 255, 60)),
                      Vec2(330, 132));

    // 4 wider than the ring, so a dark rim of 2 shows around the running clock.
    auto* track = seat->make<Image>("ClockTrack", ui::circle(kRing + 4, Paint(Color(10, 14, 40, 230))),
                                    Vec2(kRing + 4, kRing + 4));
    track->position = avatarAt;
    auto* timer = seat->make<UpdatePlayerTimer>();
    timer->position = avatarAt;
    // kRing is a float, so the factor is about 1.13 and not a whole-number 1.
    timer->scale = {kRing / 150, kRing / 150};
    timer->setActive(false);
    seat->mTimer = timer;

    auto* avatar = seat->make<Image>("Avatar");
    avatar->size = {kAvatar, kAvatar};
    avatar->position = avatarAt;
    seat->dPImage = avatar;
    auto* frame = seat->make<Image>("Frame");
    frame->size = {kFrame, kFrame};
    frame->position = avatarAt;
    seat->frameImage = frame;

    // Tapping the avatar opens the player's profile.
    auto* tap = seat->make<Button>("AvatarButton");
    tap->size = {kFrame, kFrame};
    tap->position = avatarAt;
    // Fully transparent, so the avatar and frame show through; raycastTarget is set so that it
    // takes taps all the same.
    tap->color = Color(0, 0, 0, 0);
    tap->raycastTarget = true;
    tap->addListener([seat] { seat->ButtonClick(); });

    auto* levelBadge = seat->make<Image>("Level", ui::circle(42, Paint(Theme::kPurple), 3, Color(255, 255, 255)),
                                         Vec2(42, 42));
    // At the avatar's lower corner on the side facing the name. The home lock below goes to the
    // opposite corner, upper and outer, so the two do not overlap.
    levelBadge->position = avatarAt + Vec2(44 * side, 44);
    auto* level = levelBadge->make<Text>("LevelText", "1", 22, Theme::kText);
    level->bold = true;
    level->size = {42, 42};
    seat->levelText = level;

    auto* name = seat->make<Text>("Name", "", 26, Theme::kText);
    name->bold = true;
    name->outline = 2;
    name->outlineColor = Color(0, 0, 0, 180);
    // From just past the avatar's clock ring to the plate's inner edge.
    name->size = {142, 34};
    name->bestFit = true;
    name->minFontSize = 10;  // the longest name, all W, still fits
    // On the left seats the name spans 86 - 71 = 15 to 157. The clock track ends at -80 + 87 = 7
    // and the plate at 165, so the text is clear of both.
    name->position = {86 * side, -44};
    seat->nameText = name;

    auto* dice = seat->make<GameDiceController>();
    // Lies under the name, on the side of the seat away from the avatar.
    dice->position = {70 * side, 18};
    dice->scale = {0.78f, 0.78f};
    seat->mDice = dice;
    // The tap hint points at the dice from the middle of the screen, clear of the name.
    if (dice->mHintPointer) {
        // The offset is in the dice's own space, so the dice's scale of 0.78 applies to it too.
        // `side` turns the pointer the other way for the right-hand seats.
        dice->mHintPointer->position = {(GameDiceController::kSize.x / 2 + 34) * side, 0};
        dice->mHintPointer->rotation = 90 * side;
        // Sways 12 units out and back without end. The target is worked out from the position just
        // set, so the position must be assigned first.
        tween::move(dice->mHintPointer, dice->mHintPointer->position + Vec2(12 * side, 0), 0.4f, Ease::InOutSine)
            ->setLoops(-1, LoopType::Yoyo)
            .setStepped();
    }

    auto* lock = seat->make<Image>("HomeLock", BoardArt::HomeLock(), Vec2(46, 46));
    lock->position = avatarAt + Vec2(-46 * side, -46);
    lock->setActive(false);
    seat->mHomeLock = lock;

    // The holder is what gets shown and hidden, while the image inside stays active. Showing
    // mPosition is therefore enough to reveal the badge.
    auto* holder = seat->make<Node>("Position");
    holder->position = avatarAt;
    auto* badge = holder->make<Image>("PositionImage");
    badge->size = {96, 96};
    seat->mPositionImage = badge;
    seat->mPositionSprites = placeBadges();
    holder->setActive(false);
    seat->mPosition = holder;

    auto* left_ = seat->make<Text>("LeftRoom", "LEFT", 24, Theme::kRed);
    left_->bold = true;
    left_->size = {120, 30};
    left_->position = avatarAt;
    left_->setActive(false);
    seat->mLeftRoom = left_;

    auto* bubble = seat->make<Image>("ChatBubble", Theme::panelFace({230, 90}, Theme::kPanel, 24), Vec2(230, 90));
    // The bubble opens towards the middle of the screen: below the top seats and above the bottom
    // ones. The shift of 60 keeps it on screen: on seat 0 it spans 155 - 115 = 40 to 270, where
    // centring it on the avatar at 95 would start it at -20.
    bubble->position = {avatarAt.x + 60 * side, top ? 120.f : -120.f};
    auto* bubbleText = bubble->make<Text>("ChatBubbleText", "", 24, Theme::kTextDark);
    bubbleText->size = {210, 76};
    bubbleText->wrap = true;
    bubbleText->bestFit = true;
    auto* bubbleImage = bubble->make<Image>("ChatBubbleImage");
    bubbleImage->size = {72, 72};
    bubbleImage->preserveAspect = true;
    seat->mChatBubble = bubble;
    seat->mChatBubbleText = bubbleText;
    seat->mChatbubbleImage = bubbleImage;
    bubble->setActive(false);

    // The pawns are made by the board, not under the seat; the seat only keeps hold of them. The
    // same k picks the seat's place and its pawns, which keeps a player's pawns and corner
    // together.
    seat->mPawns = board->CreatePawns(k);
    return seat;
}

// A banner across the screen with a panel named "Panel".
Node* banner(Node* root, const std::string& name, Vec2 panelSize) {
    auto* b = root->make<Node>(name);
    // Centred on the 720x1280 screen, so what is placed inside counts from the middle. Callers
    // fetch "Dim" and "Panel" by these names, so renaming either breaks them.
    b->position = {360, 640};
    b->size = {720, 1280};
    Theme::dimmer(b, 110);
    auto* panel = b->make<Image>("Panel", Theme::panelFace(panelSize, Theme::kPanelDark, 40, Theme::kGold, 6), panelSize);
    auto* ribbon = panel->make<Image>("Ribbon", Theme::buttonFace({panelSize.x + 60, 110}, Theme::kHeader, 24),
                                      Vec2(panelSize.x + 60, 110));
    // The ribbon is centred on the panel's top edge. Callers put their title at the same height,
    // minus half the panel's height: -150 for a panel 300 high, -160 for 320, -170 for 340. A
    // changed panel height needs a changed title position.
    ribbon->position = {0, -panelSize.y / 2};
    b->setActive(false);
    return b;
}

// The top strip between the table's two corner buttons.
constexpr ToastMessage::Place kTableToastPlace{{360, 56}, {480, 88}};

}  // namespace

namespace Scenes {

// Builds the whole table under `root` and hands the table controller a pointer to each part it has
// to show, hide or fill. The controller is created first, so the button callbacks can capture it,
// but it is switched on only near the end, when its fields are set.
void BuildGameScene(Node* root) {
    root->make<SoundsController>();
    Theme::background(root, Color(28, 92, 70), Color(8, 34, 30));

    // The table controller opens the table once the scene is laid out.
    auto owned = std::make_unique<GameGUIController>();
    owned->setActive(false);
    GameGUIController* table = root->add(std::move(owned));
    table->size = {720, 1280};
    root->make<LudoGameController>();

    // --- the board and the seats ---
    auto* board = root->make<BoardLayout>();
    board->position = {360, 640};
    table->ludoBoard = board;
    // The board has to exist first, as each seat takes its pawns from it. Seats are added in the
    // order of kSeatPlace, so the index in mPlayers is also the place around the board.
    for (int k = 0; k < 4; ++k) table->mPlayers.push_back(buildSeat(root, board, k));

    // --- the top bar ---
    auto* menuButton = Theme::iconButton(root, "MenuButton", Theme::Glyph::Menu, {58, 56}, 84, Theme::kBlue);
    menuButton->addListener([table] { table->ShowMenu(); });
    table->mMenuButton = menuButton;
    auto* chat = Theme::iconButton(root, "ChatButton", Theme::Glyph::Chat, {662, 56}, 84, Theme::kOrange);
    chat->addListener([table] { table->ShowChat(); });
    chat->setActive(false);
    table->mChatButton = chat;

    auto* autoPlay = root->make<Image>("AutoPlay", Theme::buttonFace({300, 64}, Theme::kPurple, 32), Vec2(300, 64));
    // Shares the top strip with the toasts, between the two corner buttons.
    autoPlay->position = {360, 56};
    auto* autoText = autoPlay->make<Text>("Label", "AUTO PLAY", 28, Theme::kText);
    autoText->bold = true;
    autoText->outline = 2;
    autoText->size = {280, 40};
    autoText->position = {0, -6};
    auto* autoHint = autoPlay->make<Text>("Hint", "tap to take over", 16, Color(230, 220, 255));
    autoHint->size = {280, 20};
    autoHint->position = {0, 20};
    autoPlay->setActive(false);
    table->autoPlay = autoPlay;

    // --- the start banner ---
    Node* start = banner(root, "Popup_Start", {600, 300});
    // The start banner only tells; the menu button answers through it.
    start->find("Dim")->raycastTarget = false;
    Node* startPanel = start->find("Panel");
    // This caption and the next lie on the same spot of the ribbon, so only one of them can be
    // shown at a time. The finish banner's pair works the same way.
    table->You_Start = caption(startPanel, "You_Start", "You start", 54, {0, -150}, Theme::kText);
    table->Opp_Start = caption(startPanel, "Opp_Start", "Opponent starts", 54, {0, -150}, Theme::kText);
    auto* hint = Theme::label(startPanel, "GameHint", "", 34, {0, 10}, Theme::kText, true, {540, 90});
    hint->wrap = true;
    table->gameHint = hint;
    auto* dicePic = startPanel->make<Image>("Dice", Art::DiceFace(0, 6), Vec2(70, 70));
    dicePic->position = {0, 100};
    table->Popup_Start = start;

    // --- the finish banner ---
    Node* finish = banner(root, "Popup_Finish", {600, 320});
    Node* finishPanel = finish->find("Panel");
    table->You_Won = caption(finishPanel, "You_Won", "You Won!", 60, {0, -160}, Theme::kGold);
    table->Opp_Won = caption(finishPanel, "Opp_Won", "Opponent Won", 54, {0, -160}, Theme::kText);
    // Reuses the first-place badge, enlarged from 120 to 150.
    auto* cup = finishPanel->make<Image>("Medal", placeBadges()[0], Vec2(150, 150));
    cup->position = {0, 30};
    table->Popup_Finish = finish;

    // --- watch or leave ---
    Node* watch = banner(root, "Popup_WatchorLeave", {600, 340});
    Node* watchPanel = watch->find("Panel");
    caption(watchPanel, "Title", "Well played!", 50, {0, -170}, Theme::kText);
    auto* question = Theme::label(watchPanel, "Question", "Watch the others finish, or leave the table?", 32,
                                  {0, -30}, Theme::kText, false, {520, 100});
    question->wrap = true;
    auto* watchBtn = Theme::button(watchPanel, "WatchButton", "WATCH", {-130, 100}, {230, 96}, Theme::kBlue);
    // Watching only closes this banner; the game behind it is not touched.
    watchBtn->addListener([watch] { watch->setActive(false); });
    auto* leaveBtn = Theme::button(watchPanel, "LeaveButton", "LEAVE", {130, 100}, {230, 96}, Theme::kRed);
    leaveBtn->addListener([table] { table->OnLeave(); });
    table->Popup_WatchorLeave = watch;

    // --- the seat banner (pass-and-play: whose turn, who finished) ---
    auto* seatBanner = root->make<Image>("TurnBanner", ui::pill(470, 96, Color(255, 255, 255), 4, Color(255, 255, 255, 235)),
                                         Vec2(470, 96));
    // Lies across the middle of the board, at the same centre as the board itself.
    seatBanner->position = {360, 640};
    auto* seatBannerText = caption(seatBanner, "Text", "", 44, {0, -2}, Theme::kText, {440, 76});
    // Long texts shrink to fit the 440x76 box inside the pill.
    seatBannerText->bestFit = true;
    seatBanner->setActive(false);
    table->TurnBanner = seatBanner;
    table->TurnBannerText = seatBannerText;

    // --- the in-game menu ---
    auto* menu = root->make<Node>("Menu");
    menu->position = {360, 640};
    menu->size = {720, 1280};
    auto* dim = Theme::dimmer(menu, 140);
    // An invisible button as large as the dimmed area, so a tap beside the menu closes it. The
    // panel is made after it and lies on top.
    auto* dimTap = dim->make<Button>("Close");
    dimTap->size = dim->size;
    dimTap->color = Color(0, 0, 0, 0);
    dimTap->raycastTarget = true;
    dimTap->addListener([menu] { menu->setActive(false); });
    auto* menuPanel = Theme::popupPanel(menu, "MENU", {520, 460});
    auto* leave = Theme::button(menuPanel, "LeaveButton", "LEAVE TABLE", {0, -40}, {380, 104}, Theme::kRed);
    leave->addListener([table, menu] {
        // The menu is hidden before the table acts, so it is not left open over whatever comes
        // next. The settings button keeps the same order.
        menu->setActive(false);
        table->OnLeave();
    });
    auto* settings = Theme::button(menuPanel, "SettingsButton", "SETTINGS", {0, 100}, {380, 104}, Theme::kBlue);
    settings->addListener([table, menu] {
        menu->setActive(false);
        table->OnShowSettings();
    });
    // The panel's corner is at (260, -230), so the button's centre sits 30 inside it both ways.
    auto* closeMenu = Theme::iconButton(menuPanel, "CloseButton", Theme::Glyph::Close, {230, -200}, 72, Theme::kRed);
    closeMenu->addListener([menu] { menu->setActive(false); });
    menu->setActive(false);
    table->mMenuObject = menu;
    // The back key opens the menu, and closes it again, unless a popup is open.
    root->make<QuitGame>()->whenNothingIsOpen = [table] { table->OnBackKey(); };

    // --- screens that events open ---
    auto* canvas = root->make<CanvasManager>();
    table->mGameFinishWindow = GameFinishWindowController::AddTo(root);
    PlayerScreens::AddTo(canvas);
    HowToPlay::Create(canvas);  // the rules, before a first game of a rule set
    SocialScreens::AddToTable(canvas);

    // --- the advert slot, the board's loading spinner ---
    auto* bannerSlot = BannerController::Create(root, {360, 1230}, {720, 100});
    bannerSlot->name = "BannerSlot";
    table->BannerContainer = bannerSlot;

    // A dimmed cover with a spinner, hidden for now; the table gets the node to show while it
    // prepares.
    auto* loading = root->make<Node>("Preparing");
    loading->position = {360, 640};
    Theme::dimmer(loading, 160);
    LoadingIndicator::create(loading, 120);
    loading->setActive(false);
    table->loading = loading;

    // The popups every scene carries (leave the room, toasts, ...) and the
    // loading screen that takes the player home. Toasts keep to the strip
    // between the menu and chat buttons, clear of the seats and the popups'
    // titles.
    ScenePopups::AddTo(root).toast->UsePlace(kTableToastPlace);
    Loading::Create(canvas);

    // Switched on only now, because the controller may use any of the fields filled in above. A
    // new part that it needs must be created before this line.
    table->setActive(true);
    canvas->Setup();
}

}  // namespace Scenes
