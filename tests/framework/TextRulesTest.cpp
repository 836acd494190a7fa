// Player-made text: matching without case, characters as a player counts
// them, white space of every kind, broken bytes.

#include <gtest/gtest.h>

#include <string>

#include "framework/TextRules.h"

TEST(TextRulesTest, MatchingIgnoresCaseBeyondAscii) {
    struct Case {
        const char* what;
        std::string text, part;
        bool found;
    };
    // The decomposed row needs composing as well as folding: o followed by U+0308 must equal the
    // single letter U+00F6. The sharp s row shows that folding can change the length, one letter
    // becoming two, so lower-casing letter by letter would not match it.
    const Case cases[] = {
        {"lower finds upper", "\u00D6mer", "\u00F6", true},
        {"upper finds lower", "\u00F6mer", "\u00D6ME", true},
        {"a decomposed search finds a composed name", "\u00D6mer", "o\u0308m", true},
        {"Cyrillic", "\u0410\u043D\u043D\u0430", "\u0430\u043D\u043D", true},
        {"sharp s folds to ss", "Stra\u00DFe", "STRASSE", true},
        {"an accent is not its plain letter", "\u00D6mer", "om", false},
        {"an empty search is in every name", "Maya", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextRules::Contains(c.text, c.part), c.found);
    }
}

TEST(TextRulesTest, CharactersAreWhatAPlayerSees) {
    struct Case {
        const char* what;
        std::string text;
        // Counted in visible characters, not bytes or code points. The flags are four code points
        // in two pairs, giving 2; the family is three emoji held together by two U+200D joiners,
        // giving 1, plus "!" makes 2.
        size_t count;
        std::string firstTwo;
    };
    const Case cases[] = {
        {"ASCII", "Maya", 4, "Ma"},
        {"composed accents", "\u00E9t\u00E9", 3, "\u00E9t"},
        {"decomposed accents", "e\u0301te\u0301", 3, "e\u0301t"},
        {"a flag", "\U0001F1F9\U0001F1F7\U0001F1E9\U0001F1EA", 2, "\U0001F1F9\U0001F1F7\U0001F1E9\U0001F1EA"},
        {"a family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", 2, "\U0001F468\u200D\U0001F469\u200D\U0001F467!"},
        {"empty", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextRules::Characters(c.text), c.count);
        // The cut falls between visible characters and leaves the bytes as they were: the
        // decomposed accent comes back decomposed. Asking for 2 from an empty text gives an empty
        // text.
        EXPECT_EQ(TextRules::FirstCharacters(c.text, 2), c.firstTwo);
    }
    EXPECT_EQ(TextRules::Composed("e\u0301"), "\u00E9");
}

TEST(TextRulesTest, BlankIsEveryKindOfSpaceAndInvisibleMark) {
    struct Case {
        const char* what;
        std::string text, trimmed;
    };
    const Case cases[] = {
        {"no-break spaces", "\u00A0\u00A0\u00A0", ""},
        {"ideographic and em spaces", "\u3000Ali\u2003", "Ali"},
        {"zero-width space and line separator", "\u200B\u2028Ali", "Ali"},
        {"tabs and line breaks", "\tAli\r\n", "Ali"},
        {"inner spaces stay", " Al\u00A0i ", "Al\u00A0i"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextRules::Trimmed(c.text), c.trimmed);
        // A text is blank exactly when trimming leaves nothing, so one column serves both checks.
        EXPECT_EQ(TextRules::IsBlank(c.text), c.trimmed.empty());
    }
    // The literal is split because a hex escape swallows all hex digits after it: "\x01b" would be
    // one character. U+0085 is a control character beyond ASCII.
    EXPECT_EQ(TextRules::WithoutControls("A\x01" "b\x7F" "c\u0085d"), "Abcd");
}

TEST(TextRulesTest, BrokenBytesBecomeAReplacementMarkAndNothingElseChanges) {
    // The byte FF never occurs in UTF-8. It becomes one U+FFFD and its neighbours stay.
    EXPECT_EQ(TextRules::Valid("Al\xFFi"), "Al\uFFFDi");
    EXPECT_EQ(TextRules::Valid("\xC3"), "\uFFFD");  // cut in the middle of a letter
    EXPECT_EQ(TextRules::Valid("\u00D6mer"), "\u00D6mer");
    EXPECT_EQ(TextRules::Folded("\xFF" "A"), "\uFFFD" "a");
}
