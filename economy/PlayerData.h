#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "economy/Chest.h"
#include "economy/Dice.h"
#include "economy/InboxMessage.h"
#include "economy/Pawn.h"
#include "economy/PlayerFriend.h"
#include "economy/UserAvatar.h"
#include "economy/UserAvatarFrame.h"
#include "economy/UserDataRecord.h"

// The local player's persistent profile. Every value lives in the engine's
// preference store; each write is stored and flushed before the setter
// returns, or with the others of its Transact / Pay / Credit. Writing Coins or Gems raises Events::RequestCurrencyUpdateUI(true).
class PlayerData {
public:
    std::map<std::string, UserDataRecord> data;  // values written since start
    std::vector<UserAvatar> userAvatars;
    std::vector<UserAvatarFrame> userAvatarFrames;
    std::vector<Dice> dicesList;
    std::vector<Pawn> pawnsList;
    std::vector<Chest> mChestList;
    std::vector<PlayerFriend> mFriendsList;
    std::vector<InboxMessage> mMessageList;

    PlayerData() = default;

    // Scalars. Amounts and counters lie in 0..INT_MAX (the level in
    // 1..INT_MAX): a write beyond either end stores the end, and a stored
    // text out of range or not a number reads as the nearest sound value
    // (logged, the text kept under "<key>_BACKUP").
    int Coins();
    void Coins(long long v);
    int Gems();
    void Gems(long long v);
    int PlayerLevel();
    void PlayerLevel(long long v);
    int PlayerXp();
    void PlayerXp(long long v);
    // The selected designs: an index the catalogue does not have reads as 0.
    int AvatarIndex();
    void AvatarIndex(int v);
    int AvatarFrameIndex();
    void AvatarFrameIndex(int v);
    int DiceIndex();
    void DiceIndex(int v);
    int PawnIndex();
    void PawnIndex(int v);
    int Spins();
    void Spins(long long v);
    int TotalEarnings();
    void TotalEarnings(long long v);
    int TotalWins();
    void TotalWins(long long v);
    int TwoPlayerWins();
    void TwoPlayerWins(long long v);
    int FourPlayerWins();
    void FourPlayerWins(long long v);
    int PlayedGames();
    void PlayedGames(long long v);

    // Credits (a negative amount is a debit); each saturates like its setter.
    void AddCoins(long long amount) { Coins(static_cast<long long>(Coins()) + amount); }
    void AddGems(long long amount) { Gems(static_cast<long long>(Gems()) + amount); }
    void AddXp(long long amount) { PlayerXp(static_cast<long long>(PlayerXp()) + amount); }
    void AddEarnings(long long amount) { TotalEarnings(static_cast<long long>(TotalEarnings()) + amount); }
    void AddTotalWin() { TotalWins(static_cast<long long>(TotalWins()) + 1); }
    void AddTwoPlayerWin() { TwoPlayerWins(static_cast<long long>(TwoPlayerWins()) + 1); }
    void AddFourPlayerWin() { FourPlayerWins(static_cast<long long>(FourPlayerWins()) + 1); }
    void AddPlayedGame() { PlayedGames(static_cast<long long>(PlayedGames()) + 1); }
    // `v` brought into lo..INT_MAX.
    static int Saturated(long long v, int lo = 0);

    // ---- spending and earning, each one commit of the store
    enum class Currency { Coins, Gems };
    int Balance(Currency c) { return c == Currency::Gems ? Gems() : Coins(); }
    // Writes of the profile that belong together as one commit: all reach
    // the store or none does (false: none did, and the profile reads as it
    // did before). One inside another joins it.
    bool Transact(const std::function<void()>& writes);
    // The one way to pay: when the balance holds `price`, takes it and runs
    // `grant` (the writes of what it buys) in one transaction. True when it
    // happened. Short of the price, a price below 0 (logged) or a commit
    // that failed: nothing is taken and nothing granted.
    bool Pay(Currency currency, long long price, const std::function<void()>& grant);
    // The one way to credit an amount: adds `amount` (held at INT_MAX) and
    // runs `also` (the timer, ladder step or spin the reward uses up) in one
    // transaction. An amount below 0 is refused (logged); false then, or
    // when the commit failed, and nothing is written.
    bool Credit(Currency currency, long long amount, const std::function<void()>& also = {});

    // The name is at most kMaxNameLength characters: a longer one is cut
    // (every screen lays its labels out for that length).
    static constexpr size_t kMaxNameLength = 12;  // as long as a guest name
    static std::string ShortName(const std::string& name);
    std::string PlayerName();
    void PlayerName(const std::string& v);
    std::string PlayerID();
    std::string AvatarUrl();
    void AvatarUrl(const std::string& v);
    std::string PlayerCountryFlag();
    std::string LastFortuneTime();  // local ticks as text
    void LastFortuneTime(const std::string& ticks);
    std::string Chats();
    void Chats(const std::string& v);
    std::string Emoji();
    void Emoji(const std::string& v);
    std::string LoginType();
    void LoginType(const std::string& v);

    // Owned-pack lists ("CHAT", "EMOJI"): ";'2';'5'" owns packs 2 and 5.
    static bool OwnsPack(const std::string& list, int pack);
    static std::string WithPack(const std::string& list, int pack);
    bool HasChatPack(int pack) { return OwnsPack(Chats(), pack); }
    bool HasEmojiPack(int pack) { return OwnsPack(Emoji(), pack); }
    void BuyChatPack(int pack) { Chats(WithPack(Chats(), pack)); }
    void BuyEmojiPack(int pack) { Emoji(WithPack(Emoji(), pack)); }

    // Lists. Dice and pawns are loaded once and then kept; avatars, frames and
    // chests are read afresh on every access.
    std::vector<Dice>& DicesList();
    void DicesList(std::vector<Dice> v);
    std::vector<Pawn>& PawnsList();
    void PawnsList(std::vector<Pawn> v);
    std::vector<UserAvatar>& AvatarsList();
    void AvatarsList(std::vector<UserAvatar> v);
    std::vector<UserAvatarFrame>& AvatarFramesList();
    void AvatarFramesList(std::vector<UserAvatarFrame> v);
    std::vector<Chest>& ChestList();
    void ChestList(std::vector<Chest> v);

    // Store the in-memory dice / pawn list after entries were changed in place.
    void UpdateDice();
    void UpdatePawn();

    // Chest slots 0..3.
    // Brings a stored chest list to four slots holding one chest each, of
    // kinds the catalogue has; true when something had to change.
    static bool RepairChests(std::vector<Chest>& list);
    void AddToChests(Chest chest);
    void UpdateChests(Chest chest);
    void RemoveChest(const Chest& chest);

    std::string CreateGuestName();
    // First-login initialisation (runs when "TITLE_FIRST_LOGIN" is absent).
    void InitialUserData();
    bool NeedsFirstLogin();
    // The one write path of every setter: memory mirror, store, flush.
    void UpdateOrAddUserData(const std::string& key, const std::string& value);

    // Level from experience: the level reached with `experience` total
    // experience at `level` (never below `level`).
    static int LevelFromXp(int level, int experience);
    // The level the stored experience has earned (callers store it and
    // raise Events::RequestLevelUp when it is higher than PlayerLevel()).
    int EvaluateLevel() { return LevelFromXp(PlayerLevel(), PlayerXp()); }

    // JSON text of the stored lists (2-space indentation, members in order).
    static std::string DicesJson(const std::vector<Dice>& list);
    static std::string PawnsJson(const std::vector<Pawn>& list, int pawnIndex);
    static std::string AvatarsJson(const std::vector<UserAvatar>& list, int avatarIndex);
    static std::string FramesJson(const std::vector<UserAvatarFrame>& list, int frameIndex);
    static std::string ChestsJson(const std::vector<Chest>& list);

    // The stored integer of a key as the integer accessors read it.
    static int StoredInt(const std::string& key, int def);

private:
    bool dicesLoaded_ = false;
    bool pawnsLoaded_ = false;
    // The transaction under way: `data` entries as they were before it.
    int txDepth_ = 0;
    std::map<std::string, std::optional<UserDataRecord>> txData_;

    std::optional<std::string> readText(const std::string& key);
    // An amount or counter: a stored text out of lo..INT_MAX or not a number
    // is repaired to the nearest sound value, the text kept as a backup.
    int readAmount(const std::string& key, int def, int lo = 0);
    // A selected design: an id `known` refuses reads (and is stored) as 0.
    int readIndex(const std::string& key, const std::function<bool(int)>& known);
    void writeInt(const std::string& key, long long v, int lo = 0);
};
