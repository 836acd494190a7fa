// The kept game's stored value: what it carries, and what is refused.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "table/SavedGame.h"

namespace {

using Json = nlohmann::ordered_json;

// A four-seat Master game played part way on automatic play, stopped at the
// start of a turn, with a setup that seats it.
SavedGame midGame(int rotation = 3) {
    SavedGame g;
    g.table = TableModel::NewGame(GameMode::Master, 4, 7, rotation);
    // Runs for at least 400 rolls, then goes on while a run of sixes is still open, so the game is
    // not stopped in the middle of a seat's turn. The dice belong to the table and start from seed
    // 7, so the same rotation gives the same game each time.
    for (int rolls = 0; rolls < 400 || g.table.sixes; ++rolls) {
        const int v = g.table.DrawRoll();
        const auto out = g.table.Roll(v);
        // A third six in a row or a roll that no pawn can use ends the turn without a move;
        // Choice() is asked only when there are candidates.
        if (out.thirdSix || g.table.candidates.empty()) {
            g.table.PassTurn();
            continue;
        }
        // RollAgain keeps the turn with the same seat, so the turn is passed for the other
        // outcomes only.
        if (g.table.Move(g.table.Choice()).next != TableModel::Next::RollAgain) g.table.PassTurn();
        if (g.table.over) break;
    }
    // No roll is left waiting to be played: a game kept between a roll and its move is refused on
    // reading.
    g.table.roll = 0;
    g.setup.mode = GameMode::Master;
    g.setup.type = GameType::FourPlayer;
    g.setup.players = 4;
    g.setup.region = 2;
    g.setup.fee = 5000;
    g.setup.rotation = rotation;
    // The prizes fit the fee for four seats: 4 x 5000 = 20000 for the first place and 2 x 5000 =
    // 10000 for the second.
    g.setup.firstPrize = 20000;
    g.setup.secondPrize = 10000;
    // Numbering starts at 1 because seat 0 is the local player. The ids have to match those the
    // table gave its seats, and the profile values are text even where they hold a number, as the
    // reader refuses others.
    for (int k = 1; k < 4; ++k)
        g.setup.opponents.push_back({"_BOT_" + std::to_string(k), {{"PLAYER_NAME", "Guest_10000" + std::to_string(k)},
                                                                    {"AVATAR_INDEX", std::to_string(k)}}});
    // These three delays are exact in binary, so comparing the setups for equality after a trip
    // through text does not depend on rounding.
    g.setup.botDelays = {2.5f, 3.25f, 1.75f};
    g.setup.difficulty = BotDifficulty::Hard;
    // One row for each of the four seats, with one count for each face of the dice; a missing row
    // or a negative count makes the game unreadable.
    g.faces = {{{3, 1, 4, 1, 5, 9}}, {{2, 6, 5, 3, 5, 8}}, {{9, 7, 9, 3, 2, 3}}, {{8, 4, 6, 2, 6, 4}}};
    g.turn = 57;
    g.botCounter = 91;
    return g;
}

}  // namespace

TEST(SavedGame, AGameInProgressComesBackWhole) {
    const SavedGame g = midGame();
    ASSERT_FALSE(g.table.over);
    int joints = 0, captures = 0, onBoard = 0;
    for (const auto& s : g.table.seats) {
        captures += s.captures;
        for (const auto& p : s.pawns) {
            joints += p.partner >= 0;
            onBoard += p.pos >= 0;
        }
    }
    ASSERT_GT(captures, 0) << "the fixture should have captures to carry";
    ASSERT_GT(onBoard, 0);

    // The trip goes through dumped text and a fresh parse, not just through the JSON object, so it
    // also covers what the text form does to numbers and names.
    const SavedGame back = SavedGame::FromJson(Json::parse(g.ToJson().dump()));
    EXPECT_TRUE(back.table == g.table);
    EXPECT_EQ(back.table.dice, g.table.dice) << "the dice go on with the same rolls";
    EXPECT_TRUE(back.setup == g.setup);
    EXPECT_EQ(back.turn, 57);
    EXPECT_EQ(back.botCounter, 91);
    EXPECT_EQ(back.faces, g.faces);
    EXPECT_EQ(back.setup.difficulty, BotDifficulty::Hard);

    // Both copies play the rest of the game the same way.
    TableModel a = g.table, b = back.table;
    // The journals are compared as well as the states: a field lost in the store but left out of
    // the equality could still show itself as a different later move.
    std::vector<int> ja, jb;
    PlayModelGame(a, &ja);
    PlayModelGame(b, &jb);
    EXPECT_EQ(ja, jb);
    EXPECT_TRUE(a.over);
}

TEST(SavedGame, SetupMembersSitUnderTheirOwnObject) {
    const Json j = midGame().ToJson();
    ASSERT_TRUE(j.at("setup").is_object());
    for (const char* key : {"mode", "type", "players", "region", "fee", "offline", "rotation", "firstPrize",
                            "secondPrize", "opponents", "botDelays", "difficulty", "passAndPlay", "seatNames"})
        EXPECT_TRUE(j.at("setup").contains(key)) << key;
    EXPECT_EQ(j.at("version"), SavedGame::kVersion);
}

TEST(SavedGame, ValuesThatCannotBeContinuedAreRefused) {
    const Json good = midGame().ToJson();
    struct Case {
        const char* what;
        // Each case damages its own copy of a readable game in one way, so a case that passes
        // points to the one rule that refused it.
        std::function<void(Json&)> spoil;
    };
    // Several values count on the fixture's own: rotation 1 is wrong because midGame() is dealt
    // with 3, mode 0 because the table plays Master, and players 3 because four seats are at the
    // table.
    const Case cases[] = {
        {"no version (an older format)", [](Json& j) { j.erase("version"); }},
        {"another version", [](Json& j) { j["version"] = SavedGame::kVersion + 1; }},
        {"no setup", [](Json& j) { j.erase("setup"); }},
        {"a fee that is text", [](Json& j) { j["setup"]["fee"] = "5000"; }},
        {"a negative fee", [](Json& j) { j["setup"]["fee"] = -1; }},
        {"an unknown mode", [](Json& j) { j["setup"]["mode"] = 7; }},
        {"setup and table disagree on the mode", [](Json& j) { j["setup"]["mode"] = 0; }},
        {"another board rotation", [](Json& j) { j["setup"]["rotation"] = 1; }},
        {"fewer seats than the table", [](Json& j) { j["setup"]["players"] = 3; }},
        {"an opponent missing", [](Json& j) { j["setup"]["opponents"].erase(2); }},
        {"an opponent who is not at the table", [](Json& j) { j["setup"]["opponents"][0]["id"] = "_BOT_9"; }},
        {"a profile value that is not text", [](Json& j) { j["setup"]["opponents"][0]["data"]["PLAYER_LEVEL"] = 3; }},
        {"negative bot delays", [](Json& j) { j["setup"]["botDelays"][0] = -2; }},
        {"no table", [](Json& j) { j.erase("table"); }},
        {"a pawn off the path", [](Json& j) { j["table"]["seats"][1]["pawns"][0]["pos"] = 99; }},
        {"a finished game", [](Json& j) { j["table"]["over"] = true; }},
        {"a roll half played", [](Json& j) { j["table"]["candidates"] = Json::array({0}); }},
        {"the local seat elsewhere", [](Json& j) {
             // The flag moves from seat 0 to seat 1, so there is still exactly one local seat; it
             // is its place that is refused.
             j["table"]["seats"][0]["local"] = false;
             j["table"]["seats"][1]["local"] = true;
         }},
        {"turn 0", [](Json& j) { j["turn"] = 0; }},
        {"an unknown difficulty", [](Json& j) { j["setup"]["difficulty"] = 5; }},
        {"a seat name that is a number", [](Json& j) { j["setup"]["seatNames"] = Json::array({"Ann", 7}); }},
        {"faces for three of four seats", [](Json& j) { j["faces"].erase(0); }},
        {"a negative face count", [](Json& j) { j["faces"][1][2] = -1; }},
        {"not an object", [](Json& j) { j = Json::array({1, 2}); }},
    };
    for (const Case& c : cases) {
        Json j = good;
        c.spoil(j);
        // The exception type matters. The JSON library's own type and lookup errors do not derive
        // from std::invalid_argument, so a fee given as text or a missing member has to be
        // reported as invalid_argument to pass here.
        EXPECT_THROW(SavedGame::FromJson(j), std::invalid_argument) << c.what;
    }
    // The undamaged game has to load, or the refusals above would prove nothing.
    EXPECT_NO_THROW(SavedGame::FromJson(good));
}

TEST(SavedGame, ChoicesAddedLaterReadAsBeforeWhenAbsent) {
    SavedGame g = midGame();
    g.setup.passAndPlay = true;
    // The third name is left blank in the middle of the list, so the comparison below also shows
    // that blanks keep their place and later names do not move up.
    g.setup.seatNames = {"Ann", "Bo", "", "Cy"};
    const SavedGame back = SavedGame::FromJson(g.ToJson());
    EXPECT_TRUE(back.setup.passAndPlay);
    EXPECT_EQ(back.setup.seatNames, g.setup.seatNames);

    Json first = g.ToJson();  // as the first kept games were written
    // The three choices live inside the setup object, while the face counts sit beside it at the
    // top level and are erased separately.
    for (const char* k : {"difficulty", "passAndPlay", "seatNames"}) first["setup"].erase(k);
    first.erase("faces");
    const SavedGame old = SavedGame::FromJson(first);
    // The fixture is set to Hard, so reading Normal shows that the default was used for the absent
    // member.
    EXPECT_EQ(old.setup.difficulty, BotDifficulty::Normal);
    EXPECT_FALSE(old.setup.passAndPlay);
    EXPECT_TRUE(old.setup.seatNames.empty());
    EXPECT_TRUE(old.faces.empty());
    EXPECT_TRUE(old.table == g.table);
}

TEST(SavedGame, TheStoreHoldsOneValueAndDropsAnUnreadableOneWithALogLine) {
    auto prefs = engine::makeMemoryPrefs();
    EXPECT_FALSE(SavedGame::Load(*prefs));

    const SavedGame g = midGame(1);
    g.Write(*prefs);
    ASSERT_TRUE(SavedGame::Exists(*prefs));
    auto back = SavedGame::Load(*prefs);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->table == g.table);

    // Three kinds of damage: text cut off in the middle, valid JSON without the needed members,
    // and a wrong version. The opening {"version": is 11 characters long, at indexes 0 to 10, so
    // index 11 is where the version's digit stands and the last text claims version 0.
    for (const std::string& bad : {std::string("{\"version\":1,\"setup\":"), std::string("{\"turn\":3}"),
                                  g.ToJson().dump().replace(11, 1, "0")}) {
        prefs->SetString(SavedGame::kKey, bad);
        // A new capture in each round, so a line logged for an earlier bad text cannot satisfy
        // this round's check.
        engine::LogCapture log;
        EXPECT_FALSE(SavedGame::Load(*prefs)) << bad.substr(0, 40);
        EXPECT_TRUE(log.contains("cannot be continued")) << bad.substr(0, 40);
        EXPECT_FALSE(prefs->HasKey(SavedGame::kKey)) << "an unreadable game is not offered again";
    }

    g.Write(*prefs);
    SavedGame::Clear(*prefs);
    EXPECT_FALSE(SavedGame::Exists(*prefs));
}

namespace {

// Whether the next launch would take the game back.
bool readable(const SavedGame& g) {
    try {
        // Goes through text because the text can differ from the memory. An infinite delay, for
        // one, is dumped as null, and it is the null that the reader then meets. Exceptions of
        // other types are not caught and fail the test.
        SavedGame::FromJson(Json::parse(g.ToJson().dump()));
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// The counterpart of readable(): it judges the game in memory, without writing it. The tests below
// hold the two to the same answer.
bool passesCheck(const SavedGame& g) {
    try {
        g.Check();
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace

TEST(SavedGame, TheTurnsTextIsWhatTheJsonWriterWrites) {
    // Games stopped at many points (joints formed and broken, captures, seats
    // finished), with names the writer has to escape.
    for (int rotation = 0; rotation < 4; ++rotation) {
        SavedGame g = midGame(rotation);
        for (int step = 0; step < 60 && !g.table.over; ++step) {
            const auto out = g.table.Roll(g.table.DrawRoll());
            if (!out.thirdSix && !g.table.candidates.empty()) g.table.Move(g.table.Choice());
            // The turn passes after each roll here, even where the rules would give another one;
            // the aim is many different positions, not a proper game.
            if (!g.table.over) g.table.PassTurn();
            // Puts the table back to the state between turns, with no roll waiting, which is the
            // state in which a game is kept.
            g.table.candidates.clear();
            g.table.roll = 0;
            g.turn += 1;
            // The setup's text is made apart from the rest and handed in, so ToText has to join it
            // to the table's part exactly where the JSON writer would put it, byte for byte.
            const std::string text = g.ToText(SavedGame::SetupText(g.setup));
            ASSERT_EQ(text, g.ToJson().dump()) << "rotation " << rotation << ", step " << step;
        }
    }
    SavedGame g = midGame();
    // Quotes, backslashes, tabs and line breaks have to be escaped, while the letters outside
    // ASCII go through unchanged as UTF-8, which is what dump() does by default.
    g.setup.seatNames = {"Ann \"the fox\"", "Bo\\b", "Zoë", "tab\there"};
    g.table.seats[1].id = "_BOT_\"1\"\n";
    g.table.seats[2].id = "Jürgen ☃";
    // An empty face list is written differently from four rows, so this form is compared too.
    g.faces.clear();
    EXPECT_EQ(g.ToText(SavedGame::SetupText(g.setup)), g.ToJson().dump());
    // The byte ff cannot occur in UTF-8, and dump() throws on such text by default; ToText has to
    // throw as well.
    g.table.seats[3].id = std::string("bad \xff utf-8");
    EXPECT_ANY_THROW(g.ToText(SavedGame::SetupText(g.setup))) << "as the JSON writer, no broken text is written";
}

TEST(SavedGame, TheCheckBeforeWritingRefusesWhatTheNextLaunchWouldRefuse) {
    const SavedGame good = midGame();
    ASSERT_TRUE(passesCheck(good));
    ASSERT_TRUE(readable(good));
    struct Case {
        const char* what;
        std::function<void(SavedGame&)> spoil;
    };
    // The changes are made to the struct, so they can hold values that the writer itself would
    // have to put into JSON, such as GameMode(7) or an infinite delay.
    const Case cases[] = {
        {"a negative fee", [](SavedGame& g) { g.setup.fee = -1; }},
        {"an unknown mode", [](SavedGame& g) { g.setup.mode = GameMode(7); }},
        {"setup and table disagree on the mode", [](SavedGame& g) { g.setup.mode = GameMode::Classic; }},
        {"another board rotation", [](SavedGame& g) { g.setup.rotation = 1; }},
        {"a rotation off the board", [](SavedGame& g) { g.setup.rotation = 4; }},
        {"fewer seats than the table", [](SavedGame& g) { g.setup.players = 3; }},
        {"an opponent missing", [](SavedGame& g) { g.setup.opponents.pop_back(); }},
        {"an opponent who is not at the table", [](SavedGame& g) { g.setup.opponents[0].id = "_BOT_9"; }},
        {"an opponent without an id", [](SavedGame& g) { g.setup.opponents[0].id.clear(); }},
        {"negative bot delays", [](SavedGame& g) { g.setup.botDelays[0] = -2; }},
        {"endless bot delays", [](SavedGame& g) { g.setup.botDelays[1] = 1.0f / 0.0f; }},
        {"an unknown difficulty", [](SavedGame& g) { g.setup.difficulty = BotDifficulty(5); }},
        {"five seat names", [](SavedGame& g) { g.setup.seatNames = {"a", "b", "c", "d", "e"}; }},
        {"turn 0", [](SavedGame& g) { g.turn = 0; }},
        {"a negative bot counter", [](SavedGame& g) { g.botCounter = -1; }},
        {"faces for three of four seats", [](SavedGame& g) { g.faces.pop_back(); }},
        {"a negative face count", [](SavedGame& g) { g.faces[1][2] = -1; }},
        {"a pawn off the path", [](SavedGame& g) { g.table.seats[1].pawns[0].pos = 99; }},
        {"a pawn before the yard", [](SavedGame& g) { g.table.seats[1].pawns[0].pos = -2; }},
        {"a partner that is no pawn", [](SavedGame& g) { g.table.seats[2].pawns[1].partner = 4; }},
        {"a joint of one", [](SavedGame& g) {
             // Partners have to name each other: pawn 1 points to pawn 0 here, but pawn 0 points
             // to nobody.
             g.table.seats[2].pawns[1].partner = 0;
             g.table.seats[2].pawns[0].partner = -1;
         }},
        {"the main pawn of no joint", [](SavedGame& g) {
             g.table.seats[3].pawns[2].partner = -1;
             g.table.seats[3].pawns[2].main = true;
         }},
        {"a seat with no name", [](SavedGame& g) { g.table.seats[0].id.clear(); }},
        {"two seats of one colour", [](SavedGame& g) { g.table.seats[1].color = g.table.seats[2].color; }},
        {"five pawns home", [](SavedGame& g) { g.table.seats[1].finishedPawns = 5; }},
        {"placed yet playing", [](SavedGame& g) { g.table.seats[1].place = 1; }},
        {"negative captures", [](SavedGame& g) { g.table.seats[1].captures = -1; }},
        {"a finished game", [](SavedGame& g) { g.table.over = true; }},
        {"a roll half played", [](SavedGame& g) { g.table.candidates = {0}; }},
        {"a seventh face", [](SavedGame& g) { g.table.roll = 7; }},
        {"four sixes", [](SavedGame& g) { g.table.sixes = 4; }},
        {"the turn of nobody", [](SavedGame& g) { g.table.current = -1; }},
        {"the turn of a fifth seat", [](SavedGame& g) { g.table.current = 4; }},
        {"an order naming a seat still playing", [](SavedGame& g) { g.table.order = {2}; }},
        {"the local seat elsewhere", [](SavedGame& g) {
             g.table.seats[0].local = false;
             g.table.seats[1].local = true;
         }},
    };
    for (const Case& c : cases) {
        SavedGame g = good;
        c.spoil(g);
        // The reader is asked first. If it accepts the game, the case no longer damages anything,
        // and the fault lies in the case and not in Check().
        EXPECT_FALSE(readable(g)) << c.what << ": the fixture should spoil the game";
        EXPECT_FALSE(passesCheck(g)) << c.what;
    }

    // Many small spoils at random: the check and the next launch always agree.
    std::mt19937 rng(5);
    auto any = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int refused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        SavedGame g = good;
        // One or two changes per trial. Two can cancel out, such as flipping the same pawn's main
        // flag twice, and then both sides have to accept the game.
        for (int n = any(1, 2); n > 0; --n) {
            TableModel::Seat& s = g.table.seats[size_t(any(0, 3))];
            TableModel::Pawn& p = s.pawns[size_t(any(0, 3))];
            switch (any(0, 13)) {
                // The ranges reach past the legal values at both ends, so that borders are hit
                // often: a roll from -1 to 7 where 7 is refused, or sixes from -1 to 4 where 4 is
                // refused.
                case 0: p.pos = any(-3, 60); break;
                case 1: p.partner = any(-2, 4); break;
                case 2: p.main = !p.main; break;
                case 3: s.color = any(-1, 4); break;
                case 4: s.place = any(-1, 5); break;
                case 5: s.active = !s.active; break;
                case 6: s.finishedPawns = any(-1, 5); break;
                case 7: g.table.current = any(-2, 4); break;
                case 8: g.table.roll = any(-1, 7); break;
                case 9: g.table.sixes = any(-1, 4); break;
                case 10: g.table.order.push_back(any(-1, 4)); break;
                case 11: g.setup.players = any(1, 5); break;
                case 12: g.turn = any(-1, 2); break;
                case 13: g.setup.rotation = any(-1, 4); break;
            }
        }
        const bool next = readable(g);
        refused += !next;
        // Stops at the first disagreement and prints the whole game, which is enough to replay the
        // case without the random changes.
        ASSERT_EQ(passesCheck(g), next) << "trial " << trial << ": " << g.ToJson().dump();
    }
    // The limits guard the trial itself: if nearly all games were refused, or nearly none,
    // agreement between the two sides would say little.
    EXPECT_GT(refused, 300) << "the spoils should often refuse";
    EXPECT_LT(refused, 2900) << "and sometimes still be a game";
}
