// Saves the social and profile screens as PNG files into the folder given as
// the first argument, with the friends of the social.json given second:
//   social_shots /tmp/shots tests/social/social.json
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppHarness.h"
#include "economy/Ticks.h"
#include "engine/ScrollRect.h"
#include "framework/Events.h"
#include "social/FriendsPage.h"
#include "social/PlayerProfileController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"

namespace fs = std::filesystem;

// Drives the app through AppHarness, one screen after another, and saves a picture at each stop.
// The steps form one long script: taps and events rely on the screen the earlier steps left open,
// so moving one can break those after it. With --scroll-frames as the third argument it measures
// frame times over a huge friends list instead and returns before the rest of the tour. It returns
// 2 for missing arguments, 1 when a scene does not come up and 0 at the end.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: social_shots OUT_DIR SOCIAL_JSON\n");
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    // The process id keeps two runs at once out of each other's folder. The app gets a copy of the
    // fixture, so what it saves does not touch the file passed in.
    const fs::path data = fs::temp_directory_path() / ("social_shots_" + std::to_string(::getpid()));
    fs::create_directories(data);
    fs::copy_file(argv[2], data / "social.json", fs::copy_options::overwrite_existing);
    // Pinned before the app starts, so that texts counted from the current time come out the same
    // on every run.
    Ticks::SetNowForTesting(Ticks::FromDate(2026, 12, 25, 12));

    AppHarness::Options o;
    o.dataDir = data.string();
    AppHarness h(o);
    if (!h.untilScene("MenuScene")) return 1;
    // The fixture's timed events come and go first.
    h.run(14);
    auto shot = [&](const char* name) {
        // Gives opening animations time to finish, so the picture shows the screen at rest.
        h.run(0.6f);
        h.screenshot((out / name).string());
    };
    shot("home.png");

    if (argc > 3 && std::string(argv[3]) == "--scroll-frames") {
        // Frame cost of the friends list with 10,000 friends while it scrolls
        // a little every frame: update, layout and a full software render.
        auto& friends = GameManager::Instance()->PlayerData->mFriendsList;
        for (int i = 0; i < 10000; ++i) {
            PlayerFriend f;
            f.mId = "f" + std::to_string(i);
            f.mName = "Friend " + std::to_string(i);
            f.mAvatar = i % 16;
            f.mFrame = i % 10;
            f.mRank = i % 90;
            f.isOnline = i % 7 == 0;
            // Friend 0 was last seen now, friend 90 an hour and a half earlier.
            f.LastSeen = Ticks::UtcNow() - int64_t(i) * Ticks::PerMinute;
            friends.push_back(f);
        }
        auto clock = [] { return std::chrono::steady_clock::now(); };
        auto t0 = clock();
        // Opening is timed as the event, one frame and one render together, without shot(), whose
        // waiting would be counted too.
        Events::RequestFriends.Call();
        h.frames(1);
        h.engine().render();
        const double openMs = std::chrono::duration<double, std::milli>(clock() - t0).count();
        auto* list = dynamic_cast<engine::ScrollRect*>(h.find("CanvasManager/FriendsPage/FriendsController/FriendsList"));
        double worst = 0, total = 0, worstUpdate = 0;
        const int n = 600;
        for (int i = 0; i < n; ++i) {
            // Moves 37 further each frame, up to 599 * 37 = 22,163, so every frame is asked for a
            // new offset. It is set before the clock is read, so the call itself is not timed.
            list->setScrollOffset({0, float(i) * 37.f});
            auto a = clock();
            h.frames(1);
            auto b = clock();
            h.engine().render();
            const double ms = std::chrono::duration<double, std::milli>(clock() - a).count();
            // The span from a to b is the update part of the same frame, so it is contained in ms.
            // The two worst values may come from different frames.
            const double updateMs = std::chrono::duration<double, std::milli>(b - a).count();
            worst = std::max(worst, ms);
            worstUpdate = std::max(worstUpdate, updateMs);
            total += ms;
        }
        std::printf("10000 friends: opening %.2f ms; scrolling %d frames: mean %.2f ms, worst %.2f ms "
                    "(worst update alone %.2f ms)\n", openMs, n, total / n, worst, worstUpdate);
        h.screenshot((out / "friends_10000.png").string());
        return 0;
    }

    auto& profile = *GameManager::Instance()->PlayerData;
    profile.Gems(40);
    Events::RequestPlayerProfile.Call();
    shot("profile.png");
    auto* pc = PlayerProfileController::instance;
    pc->ShowTab(1);
    shot("profile_avatars.png");
    pc->ShowTab(2);
    shot("profile_frames.png");
    h.tap("CanvasManager/PlayerProfileController/Panel/PageFRAMES/FramesView/Frames/Frame_7");
    shot("profile_unlock.png");
    pc->OnCloseUnlockItem();
    pc->ShowTab(0);
    Events::RequestNameChange.Call();
    shot("edit_name.png");
    h.tap("CanvasManager/EditProfileController/Panel/CloseButton");
    pc->OnClose();
    h.run(0.5f);

    Events::RequestFriends.Call();
    shot("friends.png");
    h.tap("CanvasManager/FriendsPage/TabGIFTS");
    shot("friends_gifts.png");
    h.tap("CanvasManager/FriendsPage/TabINBOX");
    shot("friends_inbox.png");
    Events::RequestSendGift.Call(0);
    shot("gift_popup.png");
    h.tap("CanvasManager/SelectForGiftPopup/Panel/CloseButton");
    // Both requests open the same popup, so it is closed in between.
    Events::RequestSendGift.Call(1);
    shot("gift_request_popup.png");
    h.tap("CanvasManager/SelectForGiftPopup/Panel/CloseButton");
    h.run(0.5f);
    h.tap("CanvasManager/FriendsPage/TabFRIENDS");
    h.run(0.3f);
    h.tap("CanvasManager/FriendsPage/BackButton");
    h.run(0.5f);
    Events::RequestInvite.Call("QX7P2");
    shot("invite_popup.png");
    h.tap("CanvasManager/InviteFriendsPopup/Panel/CloseButton");
    h.run(0.5f);

    // The list must hold at least one friend here, so the fixture may not be empty. The copy
    // serves all five notifications.
    PlayerFriend f = profile.mFriendsList.front();
    Events::RequestOnlineNotification.Call(f);
    shot("notify_online.png");
    Events::RequestFriendNotification.Call(f);
    shot("notify_friend_request.png");
    Events::RequestChallengeNotification.Call(f, 0, GameMode::Quick);
    shot("notify_challenge.png");
    Events::RequestChallengeAcceptedNotification.Call(f, "ROOM7", 1, GameMode::Classic);
    shot("notify_challenge_accepted.png");
    Events::RequestPrivateGameInvitation.Call(f, "ROOM7", GameMode::Classic);
    shot("notify_private_invite.png");
    h.run(11);

    // A two-player table against a computer opponent, and its short card.
    GameManager::Instance()->Type = GameType::TwoPlayer;
    GameManager::Instance()->PayoutCoins = 500;
    Events::RequestGameMatch.Call("");
    if (!h.untilScene("GameScene", 30)) return 1;
    h.run(4);
    for (const Opponent& op : GameManager::Instance()->mOpponents)
        if (op.isBot()) {
            Events::RequestPlayerInfo.Call(op.mId);
            break;
        }
    shot("table_bot_card.png");
    // The path can begin above CanvasManager, while the taps here start at it, so the front part
    // is cut off. The card may be absent, and then nothing is tapped.
    if (auto* card = h.find("CanvasManager/PlayerProfileInfo/Panel/CloseButton")) h.tap(card->path().substr(card->path().find("CanvasManager")));
    h.run(0.5f);
    for (PlayerController* seat : GameManager::Instance()->mActivePlayers)
        if (seat && seat->IsBot) {
            Events::RequestPlayAgainNotification.Call(seat);
            break;
        }
    shot("notify_play_again.png");
    // The app is shut down before its data folder is deleted from under it.
    h.shutdown();
    fs::remove_all(data);
    return 0;
}
