#include "framework/PlayerText.h"

#include <memory>

namespace PlayerText {

namespace {

constexpr const char* kComposerName = "ComposedText";

// Sets how the label reads its text. A label keeps what it showed for a
// text until the text or the language changes, so when the label starts or
// stops translating it forgets that first ("Guest" the game's word was
// "Gast"; "Guest" a player's name is "Guest").
void readAs(engine::Text& label, bool translatable, bool rich) {
    if (label.translatable != translatable) {
        label.text.clear();
        (void)label.shownText();
        label.translatable = translatable;
    }
    label.richText = rich;
}

// A piece as the label shows it. Its game's words are looked up through a
// label of their own that no screen shows, so they follow the translator
// the game installs as every label does.
struct Part {
    std::string written;                  // what a player wrote, as written
    std::unique_ptr<engine::Text> words;  // else the game's words
    std::vector<Part> parts;

    explicit Part(const Piece& p) {
        if (p.written) written = p.text;
        else words = std::make_unique<engine::Text>("Words", p.text);
        for (const Piece& q : p.pieces) parts.emplace_back(q);
    }
    std::string shown() const {
        if (!words) return written;
        if (parts.empty()) return words->shownText();
        std::vector<std::string> filled;
        filled.reserve(parts.size());
        for (const Part& q : parts) filled.push_back(q.shown());
        return Fill(words->shownText(), filled);
    }
};

// Keeps a composed text on its label in the language of the moment.
class Composer : public engine::Node {
public:
    Composer() : Node(kComposerName) {}

    void set(engine::Text* label, const std::string& words, const std::vector<Piece>& pieces) {
        label_ = label;
        english_ = Plain({words, pieces});
        whole_ = std::make_unique<Part>(Words(words, pieces));
        wantUpdates(true);
        refresh();
    }

    void stop() {
        label_ = nullptr;
        whole_.reset();
        english_.clear();
        wantUpdates(false);
    }

    // Composed again only when the language changed or the label was given
    // another text, not every frame.
    void update() override {
        if (!label_ || !whole_) return;
        if (version_ == engine::Text::translatorVersion() && label_->text == shown_) return;
        refresh();
    }
    void refresh() {
        version_ = engine::Text::translatorVersion();
        shown_ = whole_->shown();
        if (label_->text != shown_) label_->text = shown_;
    }
    bool pollsTime() const override { return false; }
    bool composing() const { return label_ != nullptr; }
    const std::string& english() const { return english_; }

private:
    engine::Text* label_ = nullptr;
    std::unique_ptr<Part> whole_;
    std::string english_;
    std::string shown_;     // what it last put on the label
    uint64_t version_ = 0;  // the translator it was composed with
};

Composer* composerOf(engine::Text& label) { return label.findAs<Composer>(kComposerName); }

void stopComposing(engine::Text& label) {
    if (Composer* c = composerOf(label)) c->stop();
}

}  // namespace

void Show(engine::Text* label, const std::string& written) {
    if (!label) return;
    stopComposing(*label);
    readAs(*label, false, false);
    label->text = written;
}

void ShowWords(engine::Text* label, const std::string& words) {
    if (!label) return;
    stopComposing(*label);
    readAs(*label, true, true);
    label->text = words;
}

void Show(engine::Text* label, const std::string& text, bool written) {
    if (written) Show(label, text);
    else ShowWords(label, text);
}

void Compose(engine::Text* label, const std::string& words, const std::vector<Piece>& pieces) {
    if (!label) return;
    readAs(*label, false, false);
    Composer* c = composerOf(*label);
    if (!c) c = label->make<Composer>();
    c->set(label, words, pieces);
}

void ShowMessage(engine::Text* label, const Message& message) {
    if (message.pieces.empty()) ShowWords(label, message.words);
    else Compose(label, message.words, message.pieces);
}

std::string InLanguage(const Message& message, const std::function<std::string(const std::string&)>& translate) {
    const std::function<std::string(const Piece&)> shown = [&](const Piece& p) {
        if (p.written) return p.text;
        std::vector<std::string> filled;
        for (const Piece& q : p.pieces) filled.push_back(shown(q));
        return Fill(translate(p.text), filled);
    };
    return shown(Words(message.words, message.pieces));
}

std::string GameText(engine::Text& label) {
    const Composer* c = composerOf(label);
    return c && c->composing() ? c->english() : label.text;
}

std::string Plain(const Message& message) {
    return InLanguage(message, [](const std::string& words) { return words; });
}

std::string Fill(const std::string& words, const std::vector<std::string>& pieces) {
    std::string out;
    out.reserve(words.size());
    for (size_t i = 0; i < words.size();) {
        if (words[i] == '{') {
            size_t j = i + 1;
            size_t n = 0;
            while (j < words.size() && j - i <= 2 && words[j] >= '0' && words[j] <= '9') n = n * 10 + size_t(words[j++] - '0');
            if (j > i + 1 && j < words.size() && words[j] == '}' && n < pieces.size()) {
                out += pieces[n];
                i = j + 1;
                continue;
            }
        }
        out += words[i++];
    }
    return out;
}

}  // namespace PlayerText
