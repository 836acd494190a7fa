#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/GameMode.h"
#include "table/BotStrategy.h"
#include "table/TableModel.h"

class GameManager;
namespace engine {
class Prefs;
}

// A game in progress, kept in the store so that it survives a killed app:
// how the table was set up and where the game stood when its last turn
// began. It is one text value, rewritten whole at every turn, so the store
// always holds the last finished turn and never half of one.
//
// The value is a JSON object: "version", "setup" (the table's choices, see
// Setup), "table" (the rules' state, TableModel::ToJson) and the table's
// own counters. A new setup choice is one more member of Setup, written in
// ToJson and read (with a default for values saved before it) in FromJson.
struct SavedGame {
    static constexpr const char* kKey = "SAVED_GAME";
    static constexpr int kVersion = 1;

    struct SavedOpponent {
        std::string id;
        std::map<std::string, std::string> data;  // the generated profile, "PLAYER_NAME", "AVATAR_INDEX", ...
        bool operator==(const SavedOpponent&) const = default;
    };
    struct Setup {
        GameMode mode = GameMode::Classic;
        GameType type = GameType::TwoPlayer;
        int players = 2;
        int region = 0;       // table tier
        int fee = 0;          // entry fee, charged when the game began
        bool offline = false; // set up by the game against the computer
        int rotation = 0;     // board rotation: which colour sits where
        int firstPrize = 0, secondPrize = 0;
        std::string firstPlayer;  // GameManager::firstPlayerInGame
        std::vector<SavedOpponent> opponents;  // in seating order
        std::vector<float> botDelays;          // the computer players' thinking delays
        BotDifficulty difficulty = BotDifficulty::Normal;  // how the computer seats play
        bool passAndPlay = false;              // people share the phone
        std::vector<std::string> seatNames;    // their names, in seating order
        bool operator==(const Setup&) const = default;
    };

    Setup setup;
    TableModel table;  // `current` is the seat whose turn begins
    int turn = 1;      // that turn, counted from 1
    int botCounter = 0;
    std::vector<std::array<int32_t, 6>> faces;  // per seat: how often each face came up in this game

    nlohmann::ordered_json ToJson() const;
    // The same with `setup` given as SetupJson(setup) (a table keeps it
    // for the whole game: the setup does not change while it is played).
    nlohmann::ordered_json ToJson(nlohmann::ordered_json setupValue) const;
    static nlohmann::ordered_json SetupJson(const Setup& s);
    // Refuses (std::invalid_argument naming what is wrong) anything that is
    // not a game this version can continue: another version, a missing or
    // malformed member, a table that does not fit its setup, a game over.
    static SavedGame FromJson(const nlohmann::ordered_json& j);

    // ToJson(setupValue).dump() written straight as text, `setupText` being
    // SetupText(setup): the table writes its kept game at every turn.
    std::string ToText(const std::string& setupText) const;
    static std::string SetupText(const Setup& s) { return SetupJson(s).dump(); }
    // Refuses (std::invalid_argument) a game that FromJson would refuse once
    // written, without writing it.
    void Check() const;

    // The kept game, if there is one the table can continue. A value that
    // cannot be read or is from another version is deleted, with a log line.
    static std::optional<SavedGame> Load(engine::Prefs& prefs);
    // Stores the game (one value; replaces the last one).
    void Write(engine::Prefs& prefs) const;
    static void Clear(engine::Prefs& prefs);
    static bool Exists(engine::Prefs& prefs);

    // The game record's choices for the coming table, and back.
    static Setup SetupOf(const GameManager& gm);
    void ApplyTo(GameManager& gm) const;
};
