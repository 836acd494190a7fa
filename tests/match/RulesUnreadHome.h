#pragma once
// The whole game on its home screen, on a store where no rules page was read:
// the first game of each rule set waits for its page. Each test starts and
// ends on a cleared game record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AppHarness.h"
#include "table/GameManager.h"

class RulesUnreadHome : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::IsRestarting = false;
    }
    void TearDown() override {
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
    }
    // Home on the store in `dir` ("" for a fresh one).
    void boot(const std::string& dir = "") {
        AppHarness::Options o;
        o.rulesRead = false;
        o.dataDir = dir;
        h = std::make_unique<AppHarness>(o);
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
    }
    std::unique_ptr<AppHarness> h;
};
