// The keyboard service: keys taken off the queue one poll at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace torveld {
namespace {

using platform::HeadlessOptions;
using platform::ScriptedKey;

HeadlessOptions with_keys(std::vector<ScriptedKey> keys) {
    HeadlessOptions o;
    o.keys = std::move(keys);
    return o;
}

TEST(Keyboard, TwoPollsAfterOneKeyGiveTheKeyThenNothing) {
    test::HeadlessRun run(with_keys({{0, {'q', 0}}, {0, {0, 0x48}}, {0, {0, 0}}}));
    EXPECT_EQ(run.services.keyboard.poll_key(), "q");
    EXPECT_EQ(run.services.keyboard.poll_key(), std::string("\0\x48", 2));
    EXPECT_EQ(run.services.keyboard.poll_key(), std::string("\0\0", 2));  // Ctrl+Break
    EXPECT_EQ(run.services.keyboard.poll_key(), "");
}

}  // namespace
}  // namespace torveld
