/*
 * Keeps one prefs number per rule set, 1 once read; without an engine, Read answers false and
 * MarkRead stores nothing.
 */
#include "table/RulesRead.h"

#include "engine/Engine.h"
#include "table/RuleSets.h"

using engine::Engine;

namespace RulesRead {

bool Read(GameMode mode) { return Engine::exists() && Engine::get().prefs().GetInt(RuleSetOf(mode).readKey, 0) == 1; }

void MarkRead(GameMode mode) {
    if (Engine::exists()) Engine::get().prefs().SetInt(RuleSetOf(mode).readKey, 1);
}

void MarkAllRead() {
    for (GameMode m : kRuleSetModes) MarkRead(m);
}

}  // namespace RulesRead
