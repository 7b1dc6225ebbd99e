// The test programs' main: GoogleTest's own, but a run in which a case
// skipped (GTEST_SKIP) and none failed ends with status 77, which CTest
// counts as skipped, so that a suite run as one test does not pass when a
// case of it could not run. A failure still ends with 1, whatever skipped.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (RUN_ALL_TESTS() != 0) return 1;
    return testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? 77 : 0;
}
