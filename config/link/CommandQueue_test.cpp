/*
 * Checks the queue's order and its limit: the last pushed pops first, an empty queue pops 0, and
 * pushes past 96 are dropped.
 */
#include "CommandQueue.h"

#include <gtest/gtest.h>

namespace devicelink {
namespace {

TEST(CommandQueue, HandsOutTheLastPushedCodeFirstAndZeroWhenEmpty) {
    CommandQueue queue;
    EXPECT_EQ(queue.pop(), 0);
    for (const int code : {17, 19, 1}) {
        queue.push(code);
    }
    // After pushing 17, 19, 1, the run order is the reverse, so 1 comes first.
    EXPECT_EQ(queue.inRunOrder(), (std::vector<int>{1, 19, 17}));
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_EQ(queue.pop(), 19);
    EXPECT_EQ(queue.pop(), 17);
    EXPECT_EQ(queue.pop(), 0);
    EXPECT_EQ(queue.count(), 0);
}

TEST(CommandQueue, DropsCodesBeyondNinetySixAndKeepsTheOldest) {
    CommandQueue queue;
    // Of codes 1 to 100, only 1 to 96 stay.
    for (int i = 1; i <= 100; ++i) {
        queue.push(i);
    }
    EXPECT_EQ(queue.count(), 96);
    EXPECT_EQ(queue.pop(), 96);  // 97 to 100 were dropped
    queue.clear();
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(queue.pop(), 0);
}

}  // namespace
}  // namespace devicelink
