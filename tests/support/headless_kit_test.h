// A test with the headless kit started and a fresh working folder of its own.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

class HeadlessKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
    }
    void TearDown() override { kit::shutdownKit(); }
    TempWorkdir dir;
};
