/*
 * Adds coin amounts to a hidden total and animates the visible label towards it. SetText updates
 * the total at once and starts the Count routine, which only changes what is seen, so stopping a
 * count loses no coins.
 */
#include "match/CounterText.h"

#include <charconv>

#include "economy/Config.h"

using namespace engine;

void CounterText::SetText(int value) {
    oldValue = 0;
    if (mTextHidden) {
        const std::string& s = mTextHidden->text;
        int parsed = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
        // The whole hidden text must be a number. Empty text, as after Clear, fails to parse and
        // the total starts from 0.
        if (ec == std::errc() && end == s.data() + s.size()) oldValue = parsed;
        mTextHidden->text = std::to_string(oldValue + value);
    }
    // One count at a time: two counts on one label would fight over it.
    if (counting_) stopRoutine(counting_);
    // An inactive counter gets no routine and shows the new total at once.
    counting_ = activeInHierarchy() ? startRoutine(Count(value, oldValue)) : nullptr;
    if (!counting_ && mText && mTextHidden) mText->text = Config::GetAbreviation(oldValue + value);
}

void CounterText::Clear() {
    if (counting_) stopRoutine(counting_);
    counting_.reset();
    oldValue = 0;
    if (mText) mText->text = "0";
    if (mTextHidden) mTextHidden->text.clear();
}

Routine CounterText::Count(int value, int from) {
    // Adding 3 to 10 shows 10, 11 and 12 for 0.025 s each, then 13 below. A value of zero or less
    // skips straight to the total.
    for (int i = 0; i < value; ++i) {
        if (mText) mText->text = Config::GetAbreviation(from + i);
        co_await Wait{kStepSeconds};
    }
    int total = from + value;
    if (mTextHidden) {
        const std::string& s = mTextHidden->text;
        // The hidden total has the last word; if it does not parse, from + value stays in place.
        std::from_chars(s.data(), s.data() + s.size(), total);
    }
    if (mText) mText->text = Config::GetAbreviation(total);
}

CounterText* CounterText::Create(Node* parent, const std::string& name, int fontSize, Color color) {
    auto* c = parent->make<CounterText>(name);
    c->mText = c->make<Text>("Text", "0", fontSize, color);
    c->mText->bold = true;
    c->mText->outline = std::max(1, fontSize / 14);
    c->mText->outlineColor = Color(60, 30, 0, 220);
    c->mText->size = {260, float(fontSize) + 12};
    c->size = c->mText->size;
    c->mTextHidden = c->make<Text>("Hidden", "", fontSize, color);
    c->mTextHidden->setActive(false);
    return c;
}
