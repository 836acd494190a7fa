/*
 * Parses small .po texts and checks what the resulting Catalogue answers for a given game text.
 * Most tests share one Spanish sample, read through Spanish(), which must parse without a single
 * problem; the broken entries and the missing file use their own input. A text with no usable
 * translation is expected back unchanged, so callers can show the result of Translate without
 * checking Has first.
 */
#include "framework/Catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Several entries compete or combine on purpose: "PRIZE {0} K" with "PRIZE {0}", "x{0}-{1} Pieces"
// with "x{0}", and "the {0} chat pack" and "{0} coins" as pieces of "Buy {0} for {1}?". A changed
// or added entry can therefore alter which one matches in the cases below.
const char* kPo = R"(# A small catalogue.
msgid ""
msgstr ""
"Language: es\n"

msgid "PLAY"
msgstr "JUGAR"

#: a/b.cpp:12
msgid ""
"Two lines\n"
"and a \"quote\""
msgstr "Dos líneas\n"
"y una \"cita\""

#, fuzzy
msgid "Shop"
msgstr "Tienda"

msgid "Home"
msgstr ""

msgid "LEVEL {0}"
msgstr "NIVEL {0}"

msgid "x{0}-{1} Pieces"
msgstr "x{0}-{1} piezas"

msgid "{0} wins"
msgstr "Gana {0}"

msgid "{0} of {1} unlocked"
msgstr "{1}: {0} abiertos"

msgid "PRIZE {0} K"
msgstr "PREMIO {0} K"

msgid "PRIZE {0}"
msgstr "PREMIO {0}"

msgid "x{0}"
msgstr "por {0}"

msgid "Red"
msgstr "Rojo"

msgid "{0}'s turn"
msgstr "Turno de {0}"

msgid "Buy {0} for {1}?"
msgstr "¿Comprar {0} por {1}?"

msgid "the {0} chat pack"
msgstr "el pack de chat {0}"

msgid "{0} coins"
msgstr "{0} monedas"
)";

Catalogue Spanish() {
    std::vector<std::string> problems;
    Catalogue c = Catalogue::Parse(kPo, "es.po", &problems);
    // The streamed front() is evaluated only when the check fails, which is when the list has an
    // element to show.
    EXPECT_TRUE(problems.empty()) << problems.front();
    return c;
}

}  // namespace

TEST(Catalogue, ReadsEntriesAsGettextWritesThem) {
    const Catalogue c = Spanish();
    EXPECT_EQ(c.Translate("PLAY"), "JUGAR");
    // The msgid and msgstr span continuation lines: the key is the joined text, with \n and \"
    // already unescaped.
    EXPECT_EQ(c.Translate("Two lines\nand a \"quote\""), "Dos líneas\ny una \"cita\"");
    // A fuzzy entry and an untranslated one leave the text as the game wrote it.
    EXPECT_EQ(c.Translate("Shop"), "Shop");
    EXPECT_EQ(c.Translate("Home"), "Home");
    EXPECT_FALSE(c.Has("Home"));
    EXPECT_TRUE(c.Has("LEVEL {0}"));
    EXPECT_EQ(c.Translate(""), "");
    EXPECT_EQ(c.Translate("Unknown text"), "Unknown text");
}

// A place's content is itself looked up: in the "Buy" case {0} is "the Fun chat pack" and {1} is
// "1,500 coins", which become "el pack de chat Fun" and "1,500 monedas" before they go into
// "¿Comprar {0} por {1}?".
TEST(Catalogue, TextsWithPlacesCarryTheirNumbersAndNames) {
    const Catalogue c = Spanish();
    struct Case { const char* text; const char* shown; };
    const Case cases[] = {
        {"LEVEL 12", "NIVEL 12"},
        {"x3-8 Pieces", "x3-8 piezas"},
        {"\xC3\x96mer wins", "Gana \xC3\x96mer"},               // a name, not ASCII, moves to the front
        {"Anna Maria wins", "Gana Anna Maria"},                 // a place holds several words
        {"3 of 21 unlocked", "21: 3 abiertos"},                 // places in another order
        {"PRIZE 2,000", "PREMIO 2,000"},                        // amounts keep their own format
        {"PRIZE 2 K", "PREMIO 2 K"},                            // the entry with more words wins
        {"x3", "por 3"},
        {"xylophone", "xylophone"},                             // a place never starts inside a word
        {"Red's turn", "Turno de Rojo"},                        // a piece that is a text reads translated
        {"Buy the Fun chat pack for 1,500 coins?", "¿Comprar el pack de chat Fun por 1,500 monedas?"},
        {"LEVEL ", "LEVEL "},                                   // a place is never empty
        {"THE LEVEL 2", "THE LEVEL 2"},
        {"Anna\nMaria wins", "Anna\nMaria wins"},                // a place stays on its line
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(c.Translate(k.text), k.shown);
        // Wrapping the text in std::string compares contents, not addresses. Covers must agree
        // with Translate: true for "LEVEL 12", false for "xylophone".
        EXPECT_EQ(c.Covers(k.text), std::string(k.text) != k.shown);
    }
}

TEST(Catalogue, EntriesThatCannotBeReadAreLeftOutAndNamed) {
    struct Case { const char* what; const char* po; };
    const Case cases[] = {
        {"a place the text lacks", "msgid \"LEVEL {0}\"\nmsgstr \"NIVEL {1}\"\n"},
        {"places side by side", "msgid \"{0}{1} XP\"\nmsgstr \"{0}{1} PE\"\n"},
        {"places alone", "msgid \"{0} {1}\"\nmsgstr \"{1} {0}\"\n"},
        {"an unclosed string", "msgid \"PLAY\nmsgstr \"JUGAR\"\n"},
        {"a line of nothing known", "msgid \"PLAY\"\nmsgstr \"JUGAR\"\nbogus\n"},
        {"no msgstr", "msgid \"PLAY\"\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::string> problems;
        // A good entry follows each bad one, to show that the parser recovers after reporting
        // exactly one problem.
        const std::string po = std::string(k.po) + "\nmsgid \"SHOP\"\nmsgstr \"TIENDA\"\n";
        const Catalogue c = Catalogue::Parse(po, "bad.po", &problems);
        ASSERT_EQ(problems.size(), 1u);
        // rfind with position 0 is a prefix test: the report must start with the name handed to
        // Parse.
        EXPECT_EQ(problems[0].rfind("bad.po:", 0), 0u) << problems[0];
        EXPECT_EQ(c.Translate("SHOP"), "TIENDA");  // the rest of the file still reads
        // For the first case this shows that the entry asking for {1} was dropped whole, not half
        // applied.
        EXPECT_EQ(c.Translate("LEVEL 2"), "LEVEL 2");
    }
}

TEST(Catalogue, AMissingFileIsAnEmptyCatalogue) {
    const Catalogue c = Catalogue::Load("/nonexistent/xx.po");
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(c.Translate("PLAY"), "PLAY");
}
