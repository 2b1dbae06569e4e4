// A test of the stored files: the headless kit, fresh settings and ranking, a fresh working folder.
#pragma once

#include <gtest/gtest.h>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

class StoredFilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
        gameSettings = GameSettings{};
        hiScoreTable = HiScoreTable{};
    }
    void TearDown() override { kit::shutdownKit(); }
    TempWorkdir dir;
};
