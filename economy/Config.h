#pragma once
#include <functional>
#include <string>
#include <vector>

#include "economy/BidCard.h"
#include "economy/CardRules.h"
#include "economy/Chest.h"
#include "economy/Dice.h"
#include "economy/FortuneWheelSector.h"
#include "economy/Pawn.h"
#include "economy/PictureRef.h"
#include "engine/Picture.h"

namespace engine {
class Image;
}

// The game's static configuration: the catalogues and timer lengths read from
// data/config.json, the app-wide constants, and the small lookups shared
// across the game. Reached as StaticDataController::Instance()->mConfig.
class Config {
public:
    using PictureCallback = std::function<void(engine::PicturePtr)>;

    // --- the asset ---
    std::vector<PictureRef> botAvatars;
    std::vector<PictureRef> customAvatars;
    std::vector<PictureRef> customAvatarFrames;
    std::vector<Dice> customDices;
    std::vector<Pawn> customPawns;
    std::vector<Chest> mChests;
    std::vector<std::string> rankNames = DefaultRankNames();
    std::vector<PictureRef> emojis;
    std::vector<BidCard> bidCards;
    int TimerMaxHours = 0;
    int TimerMaxMinutes = 0;
    int TimerMaxSeconds = 10;
    int adTimerMaxHours = 0;
    int adTimerMaxMinutes = 0;
    int adTimerMaxSeconds = 10;
    // The card templates of a chest hand, in the order the dealing rule
    // counts positions: kind 0 chests skip the first, the others the last.
    std::vector<CardRules::CardKind> mAllCards = DefaultCards();
    static std::vector<CardRules::CardKind> DefaultCards();
    // The fortune wheel's sectors in wheel order (DefaultWheelSectors() unless the asset has its own).
    std::vector<FortuneWheelSector> wheelSectors = DefaultWheelSectors();

    // --- preference key names ---
    static constexpr const char* COINS_KEY = "COINS";
    static constexpr const char* GEMS_KEY = "GEMS";
    static constexpr const char* PLAYER_LEVEL_KEY = "PLAYER_LEVEL";
    static constexpr const char* PLAYER_XP_KEY = "PLAYER_XP";
    static constexpr const char* PLAYER_NAME_KEY = "PLAYER_NAME";
    static constexpr const char* UNIQUE_IDENTIFIER_KEY = "UNIQUE_IDENTIFIER";
    static constexpr const char* AVATAR_INDEX_KEY = "AVATAR_INDEX";
    static constexpr const char* AVATAR_FRAME_INDEX_KEY = "AVATAR_FRAME_INDEX";
    static constexpr const char* PLAYER_AVATAR_URL_KEY = "PLAYER_AVATAR_URL";
    static constexpr const char* PLAYER_COUNTRY_KEY = "PLAYER_COUNTRY";
    static constexpr const char* PLAYER_DICE_KEY = "PLAYER_DICE";
    static constexpr const char* PLAYER_PAWN_KEY = "PLAYER_PAWN";
    static constexpr const char* DICES_KEY = "DICES";
    static constexpr const char* PAWNS_KEY = "PAWNS";
    static constexpr const char* AVATARS_KEY = "AVATARS";
    static constexpr const char* AVATAR_FRAMES_KEY = "AVATAR_FRAMES";
    static constexpr const char* CHESTS_KEY = "CHESTS";
    static constexpr const char* FORTUNE_WHEEL_SPIN_KEY = "FORTUNE_WHEEL_SPIN";
    static constexpr const char* FORTUNE_WHEEL_LAST_FREE_TIME_KEY = "FORTUNE_WHEEL_LAST_FREE_TIME";
    static constexpr const char* TOTAL_EARNINGS_KEY = "TOTAL_EARNINGS";
    static constexpr const char* TOTAL_WINS_KEY = "TOTAL_WINS_WINS";
    static constexpr const char* TWO_PLAYER_WINS_KEY = "TWO_PLAYER_WINS";
    static constexpr const char* FOUR_PLAYER_WINS_KEY = "FOUR_PLAYER_WINS";
    static constexpr const char* GAMES_PLAYED_KEY = "GAMES_PLAYED";
    static constexpr const char* CHAT_KEY = "CHAT";
    static constexpr const char* EMOJI_KEY = "EMOJI";
    static constexpr const char* LOGIN_TYPE_KEY = "LOGIN_TYPE";
    static constexpr const char* TITLE_FIRST_LOGIN_KEY = "TITLE_FIRST_LOGIN";
    static constexpr const char* INBOX_MESSAGES_KEY = "INBOX_MESSAGES";
    static constexpr const char* CREATE_CHEST_KEY = "CreateChest";
    static constexpr const char* NEXT_FREE_COINS_TIME_NAME = "LastFreeCoinsTimeTicks";
    static constexpr const char* LAST_AD_COINS_TIME_NAME = "LastAdCoinsTimeTicks";
    static constexpr const char* LAST_AD_REWARD = "LastAdReward";

    // --- login kinds ---
    static constexpr const char* GUEST_KEY = "GUEST";
    static constexpr const char* FACEBOOK_KEY = "FACEBOOK";
    static constexpr const char* APPLE_KEY = "APPLE";
    static constexpr const char* GOOGLE_KEY = "GOOGLE";
    static constexpr const char* EMAIL_ACCOUNT_KEY = "EMAIL_ACCOUNT";

    // --- app-wide constants ---
    static constexpr bool IsFourPlayerModeEnabled = true;
    static inline std::string CustomPlayerID;  // set once by GetIniqueId
    static constexpr int rewardCoinsForFriendInvite = 250;
    static constexpr const char* SharePrivateLinkMessage = "Let's play {0} with me. My ROOM CODE is: {1}";
    static constexpr const char* SharePrivateLinkMessage2 = "Tap on link below to Download it:";
    static const std::vector<std::string> chatMessages;
    static const std::vector<std::string> chatNames;
    static const std::vector<int> chatPrices;
    static const std::vector<int> emojisPrices;
    static const std::vector<std::vector<std::string>> chatMessagesExtended;
    // The application's store identifier (share links).
    static constexpr const char* AndroidPackageName = "com.kvrm.ludo";
    // The game's name and its store page, as invitations and shared room codes give them.
    static inline std::string ProductName = "Ludo Party";
    static inline std::string StorePageAddress = "https://play.google.com/store/apps/details?id=";
    static std::string StoreLink();

    // --- settings screen: the game's version and the pages it links to ---
    static constexpr const char* GameVersion = "1.0.0";
    static constexpr const char* SupportUrl = "https://kvrm-games.example/ludo/support";
    static constexpr const char* PrivacyUrl = "https://kvrm-games.example/ludo/privacy";
    static constexpr const char* StorePagePrefix = "https://play.google.com/store/apps/details?id=";
    static constexpr const char* DeveloperPageUrl = "https://play.google.com/store/apps/dev?id=kvrm-games";

    // Installed by the social-login manager: delivers the player's own
    // profile picture (the one downloaded in this run, or starts a download).
    // Unset while there is no such manager.
    static inline std::function<void(const PictureCallback&)> ProfilePictureLoader;

    static std::vector<std::string> DefaultRankNames();
    static std::vector<FortuneWheelSector> DefaultWheelSectors();
    // The complete catalogue drawn by Art, used when data/config.json cannot be read.
    static Config BuiltIn();

    // --- operations ---
    std::string GetRankName(int level) const;
    static std::string GetAbreviation(int value);
    std::string GetIniqueId();
    Chest CreateChest(int kind) const;

    engine::PicturePtr GetAvatar(int id) const;
    void GetAvatar(const PictureCallback& callback, int id, bool isPlayer) const;
    // Puts the avatar into `image`; a picture that arrives after the image is
    // gone is dropped.
    void GetAvatar(engine::Image* image, int id, bool isPlayer) const;
    engine::PicturePtr GetFrame(int id) const;
    engine::PicturePtr RandomAvatar(int index) const;
    engine::PicturePtr GetCountryFlag(const std::string& code) const;
};
