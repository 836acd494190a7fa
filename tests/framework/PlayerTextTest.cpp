// What players wrote is shown as written, while the game's own words on the
// same labels, and around a name in a composed text, keep their translation.
#include "framework/PlayerText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Text.h"
#include "framework/Catalogue.h"

using namespace engine;

namespace {

// "Guest", "Home" and "Red" are game words that a player could also take as a name, so a name
// translated by mistake would show up as "Gast", "Start" or "Rot".
const char* kGerman = R"(
msgid "Guest"
msgstr "Gast"
msgid "Home"
msgstr "Start"
msgid "Red"
msgstr "Rot"
msgid "1st"
msgstr "1."
msgid "your turn"
msgstr "du bist dran"
msgid "{0} WINS!"
msgstr "{0} GEWINNT!"
msgid "{0}'s turn"
msgstr "{0} ist dran"
msgid "{0} finished {1}"
msgstr "{0} ist {1}"
msgid "Turn {0} · {1}"
msgstr "Zug {0} · {1}"
)";

const char* kSpanish = R"(
msgid "Home"
msgstr "Inicio"
msgid "{0} WINS!"
msgstr "¡{0} GANA!"
)";

struct PlayerTextTest : ::testing::Test {
    Engine eng;
    Catalogue german = Catalogue::Parse(kGerman, "de");
    Catalogue spanish = Catalogue::Parse(kSpanish, "es");
    void SetUp() override { speak(german); }
    // The translator is shared by all texts, so it is cleared before the next test and before the
    // catalogues it refers to are destroyed.
    void TearDown() override { Text::setTranslator(nullptr); }
    // The lambda holds a reference to the catalogue, not a copy, so the catalogue must live as
    // long as the translator is set. The fixture's two members do.
    void speak(const Catalogue& c) {
        Text::setTranslator([&c](const std::string& s) { return c.Translate(s); });
    }
};

}  // namespace

TEST_F(PlayerTextTest, ALabelShowsWrittenTextAsWrittenAndTheGamesWordsTranslated) {
    using namespace PlayerText;
    Text* label = eng.root()->make<Text>("Name", "", 30);
    struct Step {
        const char* what;
        std::function<void()> set;
        std::string shown;
        bool markup;
    };
    // The steps share one label and run in order, so each later one also proves that the step
    // before left neither text nor markup setting behind. "Guest" shows as written by default, but
    // as "Gast" when the last argument is false.
    const std::vector<Step> steps = {
        {"the game's stand-in", [&] { ShowWords(label, "Guest"); }, "Gast", true},
        {"a player called Guest", [&] { Show(label, "Guest"); }, "Guest", false},
        {"the stand-in again", [&] { Show(label, "Guest", false); }, "Gast", true},
        {"a name that is a game's word", [&] { Show(label, "Home"); }, "Home", false},
        {"a name with markup", [&] { Show(label, "<color=red>Bob"); }, "<color=red>Bob", false},
        {"a name in the game's words", [&] { Compose(label, "{0} WINS!", {Written("<b>Home")}); }, "<b>Home GEWINNT!", false},
        {"a name beside a game's piece",
         [&] { Compose(label, "{0} finished {1}", {Written("Red"), Words("1st")}); }, "Red ist 1.", false},
        {"a game's piece holding a name",
         [&] { Compose(label, "Turn {0} \u00b7 {1}", {Written("12"), Words("{0}'s turn", {Written("Home")})}); },
         "Zug 12 \u00b7 Home ist dran", false},
        {"the game's words with no name", [&] { ShowMessage(label, "{0} WINS!"); }, "{0} GEWINNT!", true},
        {"a seat's colour, the game's word", [&] { Show(label, "Red", false); }, "Rot", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.set();
        eng.step(1 / 60.f);
        eng.step(1 / 60.f);  // a composed text from before never comes back
        EXPECT_EQ(label->shownText(), s.shown);
        // Markup is on only while the whole text is the game's own. One written piece turns it
        // off, so a tag typed into a name appears as plain characters.
        EXPECT_EQ(label->richText, s.markup);
    }
}

TEST_F(PlayerTextTest, AComposedTextFollowsTheLanguageAndTheNameStaysAsWritten) {
    Text* label = eng.root()->make<Text>("Outcome", "", 30);
    PlayerText::Compose(label, "{0} WINS!", {PlayerText::Written("Home")});
    EXPECT_EQ(label->shownText(), "Home GEWINNT!");  // at once, before any frame
    // The label is not set again after the switch. It has to keep the message and its pieces and
    // fill them anew on the next step.
    speak(spanish);
    eng.step(1 / 60.f);
    EXPECT_EQ(label->shownText(), "\u00a1Home GANA!");
    EXPECT_EQ(PlayerText::GameText(*label), "Home WINS!");  // what a script may look for in any language
    Text::setTranslator(nullptr);
    eng.step(1 / 60.f);
    EXPECT_EQ(label->shownText(), "Home WINS!");
}

TEST_F(PlayerTextTest, AMessageOutsideTheLabelsKeepsItsWrittenPieces) {
    const PlayerText::Message m{"{0} finished {1}", {PlayerText::Written("Home"), PlayerText::Words("1st")}};
    // The translating function is passed in, so no label is needed: the pattern and "1st" go
    // through it, while the written "Home" does not.
    EXPECT_EQ(PlayerText::InLanguage(m, [this](const std::string& s) { return german.Translate(s); }), "Home ist 1.");
    EXPECT_EQ(PlayerText::Plain(m), "Home finished 1st");
    // A written piece is never read for places of its own.
    EXPECT_EQ(PlayerText::Fill("{0} and {1}", {"{1}", "x"}), "{1} and x");
    // There is one piece, for place 0. Place 2 has none, so its mark stays in the text.
    EXPECT_EQ(PlayerText::Fill("{0} and {2}", {"a"}), "a and {2}");
}
