// The game in each of its languages: the catalogues it ships hold every text
// the game writes, the stored choice speaks from the first frame and a new
// one at once, scripts read in any language, and no screen overflows in any.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "app/ScriptRunner.h"
#include "app/SettingsScreen.h"
#include "economy/Config.h"
#include "economy/StaticDataController.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "framework/Catalogue.h"
#include "framework/Events.h"
#include "match/MatchController.h"
#include "table/GameManager.h"
#include "tests/ui/LayoutCheck.h"
#include "ui/Language.h"

// tests/app/LayoutTest.cpp
std::vector<std::string> misplacedLabels(engine::Node* screen);
std::vector<std::string> overlappingLabels(engine::Node* screen);
void CheckEveryScreenLayout(const std::function<void()>& prepare,
                            const std::function<void(engine::Node*)>& alsoCheck = nullptr);

namespace {

const std::string kHome = "CanvasManager/MainMenu/Pages/Home/";
const std::string kSettingsPanel = "CanvasManager/SettingsScreen/Panel/";

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The msgids of data/lang/ludo.pot, the texts the game writes.
std::vector<std::string> gameTexts() {
    // Each msgid with a stand-in translation reads as an entry of its own.
    const std::string pot = std::regex_replace(readFile(StaticDataController::DataDir() + "/lang/ludo.pot"),
                                               std::regex("msgstr \"\""), "msgstr \"-\"");
    std::vector<std::string> ids;
    std::istringstream in(pot);
    std::string line, id;
    bool inId = false;
    auto unquote = [](const std::string& s) {
        std::string out;
        for (size_t i = s.find('"') + 1; i + 1 < s.size(); ++i) {
            if (s[i] == '\\' && i + 2 < s.size()) {
                const char e = s[++i];
                out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            } else {
                out += s[i];
            }
        }
        return out;
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgid ", 0) == 0) {
            id = unquote(line.substr(6));
            inId = true;
        } else if (line.rfind("msgstr", 0) == 0) {
            if (!id.empty()) ids.push_back(id);
            inId = false;
        } else if (inId && !line.empty() && line[0] == '"') {
            id += unquote(line);
        }
    }
    return ids;
}

std::multiset<std::string> placesOf(const std::string& s) {
    std::multiset<std::string> out;
    static const std::regex place("\\{[0-9]+\\}");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), place); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = (std::filesystem::temp_directory_path() / ("ludo-lang-" + std::to_string(std::random_device{}()))).string();
        GameManager::Instance()->resetAllDataOnLogout();
    }
    void TearDown() override {
        h.reset();
        Language::Apply(0);
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A launch of the game on the test's data directory.
    void boot() {
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();  // a new process, as far as the game can tell
        AppHarness::Options o;
        o.dataDir = dir;
        h = std::make_unique<AppHarness>(o);
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
    }
    std::string shown(const std::string& path) {
        engine::Node* n = h->find(path);
        auto* t = dynamic_cast<engine::Text*>(n);
        if (auto* b = dynamic_cast<engine::Button*>(n)) t = b->label;
        return t ? t->shownText() : "(no label at " + path + ")";
    }
    std::string dir;
    std::unique_ptr<AppHarness> h;
};

}  // namespace

TEST_F(LanguageTest, EveryCatalogueTranslatesEveryTextTheGameWrites) {
    const std::vector<std::string> texts = gameTexts();
    ASSERT_GT(texts.size(), 500u);
    for (int lang = 1; lang < Language::kCount; ++lang) {
        SCOPED_TRACE(Language::kCodes[lang]);
        const std::string path = Language::CataloguePath(lang);
        std::vector<std::string> problems;
        const Catalogue c = Catalogue::Parse(readFile(path), path, &problems);
        for (const std::string& p : problems) ADD_FAILURE() << p;
        std::vector<std::string> lacking;
        for (const std::string& t : texts) {
            if (!c.Has(t)) {
                lacking.push_back(t);
                continue;
            }
            // Filled in, a text with places reads as its translation filled in the same way.
            const std::multiset<std::string> places = placesOf(t);
            if (places.empty()) continue;
            std::string filled = t, expected = c.Translate(t);  // a text with places reads as itself
            for (const std::string& p : places) {
                const std::string piece = "#" + p.substr(1, p.size() - 2) + "#";
                filled.replace(filled.find(p), p.size(), piece);
                const size_t at = expected.find(p);
                if (at == std::string::npos) {
                    ADD_FAILURE() << "\"" << expected << "\" drops " << p << " of \"" << t << "\"";
                    continue;
                }
                expected.replace(at, p.size(), piece);
            }
            EXPECT_EQ(c.Translate(filled), expected) << "from \"" << t << "\"";
        }
        for (const std::string& t : lacking) ADD_FAILURE() << Language::kCodes[lang] << ".po has no translation of \"" << t << "\"";
        std::cout << "  " << Language::kCodes[lang] << ".po: " << c.Size() << " texts, " << lacking.size()
                  << " of the game's " << texts.size() << " missing\n";
    }
}

TEST_F(LanguageTest, TheStoredLanguageSpeaksFromLaunchAndANewOneAtOnce) {
    boot();
    EXPECT_EQ(shown(kHome + "PlayButtons/TwoPlayers/Label"), "2 PLAYERS");
    h->engine().prefs().SetInt("LANGUAGE", 3);  // Deutsch
    boot();
    EXPECT_EQ(Language::Current(), 3);
    EXPECT_EQ(shown(kHome + "PlayButtons/TwoPlayers/Label"), "2 SPIELER");
    EXPECT_EQ(h->text(kHome + "PlayButtons/TwoPlayers/Label"), "2 PLAYERS");  // the game's own text stays

    // Settings' language button: the next language, on every label at once,
    // the home screen behind the popup included.
    ASSERT_TRUE(h->tap(kHome + "TopButtons/Settings"));
    h->run(0.5f);
    ASSERT_EQ(SettingsScreen::kLanguages.size(), size_t(Language::kCount));  // the same languages, in the same order
    EXPECT_EQ(shown(kSettingsPanel + "Language/LanguageButton"), "Deutsch");  // names stay in their own words
    EXPECT_EQ(shown(kSettingsPanel + "Language/Caption"), "Sprache");
    ASSERT_TRUE(h->tap(kSettingsPanel + "Language/LanguageButton"));
    EXPECT_EQ(h->engine().prefs().GetInt("LANGUAGE", -1), 4);
    EXPECT_EQ(shown(kSettingsPanel + "Language/LanguageButton"), "Portugu\xC3\xAAs");
    EXPECT_EQ(shown(kSettingsPanel + "Language/Caption"), "Idioma");
    EXPECT_EQ(shown(kHome + "PlayButtons/TwoPlayers/Label"), "2 JOGADORES");

    // Round to English: the texts as the game writes them.
    for (int i = 4; i < Language::kCount; ++i) {
        h->run(0.2f);
        ASSERT_TRUE(h->tap(kSettingsPanel + "Language/LanguageButton"));
    }
    EXPECT_EQ(h->engine().prefs().GetInt("LANGUAGE", -1), 0);
    EXPECT_EQ(shown(kSettingsPanel + "Language/Caption"), "Language");
    EXPECT_EQ(shown(kHome + "PlayButtons/TwoPlayers/Label"), "2 PLAYERS");
}

TEST_F(LanguageTest, AStoredNumberOfNoLanguageSpeaksEnglish) {
    boot();
    h->engine().prefs().SetInt("LANGUAGE", 99);
    boot();
    EXPECT_EQ(Language::Current(), 0);
    EXPECT_EQ(shown(kHome + "PlayButtons/TwoPlayers/Label"), "2 PLAYERS");
}

TEST_F(LanguageTest, ScriptsFindLabelsInEnglishAndAsShown) {
    boot();
    Language::Apply(7);  // Русский
    std::ostringstream out;
    ScriptRunner runner(h->engine(), [this] { h->frames(1); return true; }, out);
    EXPECT_TRUE(runner.labelShown("VS COMPUTER"));
    EXPECT_TRUE(runner.labelShown("\xD0\x9F\xD0\xA0\xD0\x9E\xD0\xA2\xD0\x98\xD0\x92 \xD0\x98\xD0\x98"));  // ПРОТИВ ИИ
    EXPECT_TRUE(runner.labelShown("\xD0\xBF\xD1\x80\xD0\xBE\xD1\x82\xD0\xB8\xD0\xB2 \xD0\xB8\xD0\xB8"));  // in any case: против ии
    EXPECT_NE(runner.findButton("Settings"), nullptr);
    EXPECT_EQ(runner.findButton("Settings"), runner.findButton("\xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8"));
    // What a failing step lists is what the player sees.
    const std::vector<std::string> labels = runner.visibleLabels();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "VS COMPUTER"), 0);
}

// The English script of the home tour plays through in Russian.
TEST_F(LanguageTest, AScriptWrittenInEnglishRunsInAnotherLanguage) {
    boot();
    Language::Apply(7);
    const std::string tour = readFile(std::string(LUDO_SOURCE_DATA_DIR) + "/../scripts/examples/home-tour.txt");
    ASSERT_FALSE(tour.empty());
    Script script;
    std::string err;
    ASSERT_TRUE(Script::parse(std::regex_replace(tour, std::regex("shot [^\n]*"), "wait 0.1"), "home-tour", script, err)) << err;
    std::ostringstream out;
    ScriptRunner runner(h->engine(), [this] { h->frames(1); return !h->engine().quitRequested(); }, out);
    EXPECT_EQ(runner.run(script), 0) << out.str();
}

TEST_F(LanguageTest, AMessageSharedWithAFriendIsInTheLanguage) {
    boot();
    Language::Apply(3);  // Deutsch
    MatchController::ShareRoomCode("QX7P2");
    const std::string shared = h->engine().device.lastShared();
    EXPECT_EQ(shared.rfind("Spiel " + Config::ProductName + " mit mir. Mein RAUMCODE ist: QX7P2\n"
                           "Tippe auf den Link unten zum Herunterladen:\n", 0), 0u) << shared;
    EXPECT_NE(shared.find(Config::StoreLink()), std::string::npos);
}

namespace {

// Texts a label shows that are no words of the game: names, codes, numbers
// and what friends wrote.
bool notTheGamesWords(const std::string& s) {
    static const std::regex other(
        "[^A-Za-z]*|[^A-Za-z]*[A-Za-z][^A-Za-z]*|W+|Guest_[0-9]+|[A-Z0-9]{5}|KVRM(-[0-9]{4}){4}|English|Sent you a gift of .*");
    return std::regex_match(s, other);
}

void checkSetupScreens(const std::function<void()>& speak, const std::function<void(engine::Node*)>& check);

}  // namespace

TEST(LanguageCoverage, EveryTextOnEveryScreenHasATranslation) {
    std::set<std::string> untranslated;
    const auto speakRecording = [&untranslated] {
        Language::Apply(3);
        const Catalogue* c = &Language::Active();
        engine::Text::setTranslator([c, &untranslated](const std::string& s) {
            if (!c->Covers(s) && !notTheGamesWords(s)) untranslated.insert(s);
            return c->Translate(s);
        });
    };
    CheckEveryScreenLayout(speakRecording);
    checkSetupScreens(speakRecording, [](engine::Node*) {});
    Language::Apply(0);
    for (const std::string& t : untranslated)
        ADD_FAILURE() << "\"" << t << "\" is shown but no catalogue entry reads it (tools/extract_texts.py --check)";
}

// The layout checks of every screen, in each language but English (which
// the layout test itself runs).
class LanguageLayout : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { Language::Apply(0); }
};

namespace {

// The size a label's text is drawn at in English.
int englishSize(engine::Text* t) {
    engine::Text probe(t->name, t->text, t->fontSize);
    probe.size = t->size;
    probe.bold = t->bold;
    probe.wrap = t->wrap;
    probe.outline = t->outline;
    probe.bestFit = t->bestFit;
    probe.minFontSize = t->minFontSize;
    probe.translatable = false;
    return probe.appliedFontSize();
}

// A translation shrunk to its box stays readable: at least 60 % of the
// size the English text is drawn at.
void checkReadable(engine::Node* screen) {
    for (engine::Text* t : layout::shownLabels(screen)) {
        if (t->shownText() == t->text) continue;
        const int english = englishSize(t), shown = t->appliedFontSize();
        if (shown < english * engine::Text::kLeastTranslatedScale - 0.5f)
            ADD_FAILURE() << t->path() << " \"" << t->shownText() << "\" is drawn at " << shown << " px, its English \""
                          << t->text << "\" at " << english << " px: a shorter translation reads better";
    }
}

}  // namespace

TEST_P(LanguageLayout, EveryScreenKeepsItsLabelsInsideTheirPanels) {
    const int lang = GetParam();
    if (lang == 0) GTEST_SKIP() << "the layout test runs every screen in English";
    CheckEveryScreenLayout([lang] { Language::Apply(lang); }, checkReadable);
}

namespace {

// The screens where the words are the game's own and long: settings, the
// offline and room setups, sign-in, the table's popups. In every language,
// English included.
// Opens each of them on a fresh game; `speak` chooses the language once the
// menu is up, `check` looks at the screen.
void checkSetupScreens(const std::function<void()>& speak, const std::function<void(engine::Node*)>& check) {
    // `root` names the screen's node; "" is the top screen of the canvas.
    struct Screen { const char* name; const char* root; std::function<void(AppHarness&)> open; };
    const Screen screens[] = {
        {"settings", "", [](AppHarness&) { Events::RequestSettings.Call(); }},
        {"offline setup", "OfflineConfigrationController", [](AppHarness& h) {
             ASSERT_TRUE(h.tap(kHome + "PlayButtons/PlayWithComputer"));
             ASSERT_TRUE(h.runUntil([&] { return h.active("CanvasManager/OfflineConfigrationController/Panel"); }, 30));
         }},
        {"pass and play", "", [](AppHarness&) { Events::RequestPassAndPlay.Call(); }},
        {"private room", "", [](AppHarness&) { Events::RequestPrivateConfig.Call(0); }},
        {"sign-in options", "", [](AppHarness&) { Events::RequestLoginOptions.Call(); }},
        {"e-mail sign-in", "", [](AppHarness&) { Events::RequestIdLogin.Call(); }},
        {"exit question", "", [](AppHarness&) { Events::RequestExitGame.Call(); }},
        {"no network", "", [](AppHarness&) { Events::RequestNetworkErrorPopup.Call(); }},
        {"chat shop", "", [](AppHarness&) { Events::RequestChatShop.Call(); }},
        {"how to play, master", "", [](AppHarness&) { Events::RequestHowToPlay.Call(GameMode::Master, nullptr); }},
        {"how to play, quick", "", [](AppHarness&) { Events::RequestHowToPlay.Call(GameMode::Quick, nullptr); }},
        {"achievements", "AchievementsScreen", [](AppHarness& h) { ASSERT_TRUE(h.tap(kHome + "TopButtons/Achievements")); }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        GameManager::Instance()->resetAllDataOnLogout();
        AppHarness h;
        ASSERT_TRUE(h.untilScene("MenuScene"));
        speak();
        h.run(1);
        s.open(h);
        h.run(1.5f);
        engine::Node* screen = *s.root ? h.engine().root()->findDeep(s.root) : nullptr;
        if (!*s.root) {  // the top screen: the last shown child of the canvas
            engine::Node* canvas = h.find("CanvasManager");
            ASSERT_NE(canvas, nullptr);
            for (auto it = canvas->children().rbegin(); it != canvas->children().rend() && !screen; ++it)
                if ((*it)->activeInHierarchy() && !layout::shownLabels(it->get()).empty()) screen = it->get();
        }
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->activeInHierarchy());
        check(screen);
    }
    GameManager::Instance()->resetAllDataOnLogout();
}

}  // namespace

TEST_P(LanguageLayout, SetupAndAccountScreensKeepTheirLabelsInside) {
    const int lang = GetParam();
    checkSetupScreens([lang] { Language::Apply(lang); }, [](engine::Node* screen) {
        for (const std::string& m : misplacedLabels(screen)) ADD_FAILURE() << m;
        for (const std::string& m : overlappingLabels(screen)) ADD_FAILURE() << m;
        checkReadable(screen);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageLayout, ::testing::Range(0, Language::kCount),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(Language::kCodes[i.param]); });

