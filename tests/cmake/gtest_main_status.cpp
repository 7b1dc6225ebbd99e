// A test program for the test programs' main (support/gtest_main.cpp): one
// case skips when TORVELD_CASE_SKIPS is set, one fails when
// TORVELD_CASE_FAILS is set, so that gtest_main_status.sh can see the
// status each mix of outcomes ends with.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(MainStatus, SkipsWhenAsked) {
    if (std::getenv("TORVELD_CASE_SKIPS") != nullptr) GTEST_SKIP() << "asked to skip";
}

TEST(MainStatus, FailsWhenAsked) {
    EXPECT_EQ(std::getenv("TORVELD_CASE_FAILS"), nullptr) << "asked to fail";
}
