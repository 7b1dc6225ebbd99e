// How a back end's opening that fails gives back what it took, and which
// exceptions leave it.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/open_or_give_back.h"

namespace torveld::platform {
namespace {

TEST(OpenOrGiveBack, AFailedOpeningGivesBackOnceAndThrowsOnlyPlatformErrorOrBadAlloc) {
    struct Case {
        const char* what;
        std::function<void()> failure;
        const char* expected_message;  // of the PlatformError; nullptr: std::bad_alloc
    };
    const Case cases[] = {
        {"the back end's own refusal, as it was", [] { throw PlatformError("no display server"); },
         "no display server"},
        {"a library's failure, in the back end's words", [] { throw std::runtime_error("pipe: Too many open files"); },
         "cannot open a window: pipe: Too many open files"},
        {"a thread that cannot start",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         "cannot open a window: Resource temporarily unavailable"},
        {"something that is no exception class", [] { throw 42; }, "cannot open a window: an unknown failure"},
        {"memory that runs out, as it was", [] { throw std::bad_alloc(); }, nullptr},
    };
    for (const Case& c : cases) {
        int given_back = 0;
        const auto open = [&] { open_or_give_back("cannot open a window", c.failure, [&] { ++given_back; }); };
        if (c.expected_message == nullptr) {
            EXPECT_THROW(open(), std::bad_alloc) << c.what;
        } else {
            try {
                open();
                ADD_FAILURE() << c.what << ": nothing thrown";
            } catch (const PlatformError& e) {
                EXPECT_STREQ(e.what(), c.expected_message) << c.what;
            }
        }
        EXPECT_EQ(given_back, 1) << c.what;
    }
    int given_back = 0;
    bool opened = false;
    open_or_give_back("cannot open a window", [&] { opened = true; }, [&] { ++given_back; });
    EXPECT_TRUE(opened);
    EXPECT_EQ(given_back, 0) << "an opening that succeeds keeps what it took";
}

}  // namespace
}  // namespace torveld::platform
