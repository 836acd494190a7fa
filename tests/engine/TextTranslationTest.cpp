// A label shows its text through the translator a game installs.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Text.h"

using namespace engine;

namespace {

// Upper-case German for a few words, counting the look-ups.
struct Translated : ::testing::Test {
    Engine eng;
    int lookups = 0;
    void SetUp() override { speak({{"Play", "Spielen"}, {"Shop", "Laden"}}); }
    void TearDown() override { Text::setTranslator(nullptr); }
    void speak(std::map<std::string, std::string> words) {
        Text::setTranslator([this, words](const std::string& s) {
            ++lookups;
            auto it = words.find(s);
            return it == words.end() ? s : it->second;
        });
    }
};

}  // namespace

TEST_F(Translated, ALabelShowsAndMeasuresItsTranslationAndKeepsItsText) {
    Text* t = eng.root()->make<Text>("Label", "Play", 30);
    EXPECT_EQ(t->text, "Play");
    EXPECT_EQ(t->shownText(), "Spielen");
    Text english("English", "Play", 30);
    english.translatable = false;
    EXPECT_GT(t->preferredSize().x, english.preferredSize().x);
    EXPECT_EQ(t->picture()->width, Text("Same", "Spielen", 30).picture()->width);

    // Looked up once per change of its text, not once per frame.
    const int before = lookups;
    for (int i = 0; i < 5; ++i) t->textRect();
    EXPECT_EQ(lookups, before);
    t->text = "Shop";
    EXPECT_EQ(t->shownText(), "Laden");
    t->text = "Unknown";
    EXPECT_EQ(t->shownText(), "Unknown");
}

TEST_F(Translated, ANewTranslatorReachesEveryLabelAtOnce) {
    Text* fitted = eng.root()->make<Text>("Fitted", "Play", 30);
    fitted->fitToText({8, 4});
    Text* sized = eng.root()->make<Text>("Sized", "Play", 30);
    sized->size = {400, 40};
    const Vec2 german = fitted->size;

    speak({{"Play", "Jouer au jeu"}});
    EXPECT_EQ(fitted->shownText(), "Jouer au jeu");
    EXPECT_GT(fitted->size.x, german.x);  // a box sized to its text follows the new words
    EXPECT_EQ(sized->size, (Vec2{400, 40}));  // a box the game sized stays as it is

    fitted->size = {50, 40};  // sized by the game after all: it stays
    speak({{"Play", "Spielen"}});
    EXPECT_EQ(fitted->size, (Vec2{50, 40}));

    Text::setTranslator(nullptr);
    EXPECT_EQ(fitted->shownText(), "Play");
    EXPECT_FALSE(Text::hasTranslator());
}

TEST_F(Translated, ATranslationWiderThanItsBoxShrinksToItButNotTooFar) {
    speak({{"Go", "Weitermachen"}, {"Ok", "Einverstanden und weiter zum nächsten Bildschirm"}});
    struct Case { const char* text; bool fits; };
    const Case cases[] = {{"Go", true}, {"Ok", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = eng.root()->make<Text>("Box", c.text, 30);
        t->size = {150, 40};
        const int at = t->appliedFontSize();
        EXPECT_LT(at, 30);
        EXPECT_GE(at, int(30 * Text::kLeastTranslatedScale));
        EXPECT_EQ(t->picture()->width <= 151, c.fits);
    }
    // The game's own words keep their size, whatever their box.
    Text* english = eng.root()->make<Text>("Box", "Not translated at all", 30);
    english->size = {150, 40};
    EXPECT_EQ(english->appliedFontSize(), 30);
}

TEST_F(Translated, WhatThePlayerTypesIsShownAsTyped) {
    auto* field = InputField::create(eng.root(), "Name", {300, 60}, "Play", 24);
    field->setText("Play");
    EXPECT_EQ(field->textComponent->shownText(), "Play");
    EXPECT_EQ(field->placeholder->shownText(), "Spielen");
}
