/*
 * Finds a rule set's row by stored value or by shown name, relying on a compile-time check that
 * each row's index equals its stored mode.
 */
#include "table/RuleSets.h"

namespace {

// Row i stores as i, so a stored mode is a row's index.
constexpr bool storedInOrder() {
    for (int i = 0; i < kRuleSetCount; ++i)
        if (int(kRuleSets[i].mode) != i) return false;
    return true;
}
static_assert(storedInOrder(), "rule sets are listed in the order of their stored values, the first at 0");

}  // namespace

const RuleSet& RuleSetOf(GameMode mode) {
    const auto i = StoredMode(int(mode));
    return kRuleSets[i ? int(*i) : 0];
}

std::optional<GameMode> StoredMode(int64_t value) {
    // Tested before indexing: with three rows, -1 and 3 both give nothing.
    if (value < 0 || value >= kRuleSetCount) return std::nullopt;
    return kRuleSets[value].mode;
}

const RuleSet* RuleSetNamed(std::string_view name) {
    for (const RuleSet& r : kRuleSets)
        if (name == r.shown) return &r;
    return nullptr;
}
