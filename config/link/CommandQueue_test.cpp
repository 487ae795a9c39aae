#include "CommandQueue.h"

#include <gtest/gtest.h>

namespace devicelink {
namespace {

TEST(CommandQueue, HandsOutTheLastPushedCodeFirstAndZeroWhenEmpty) {
    CommandQueue queue;
    EXPECT_EQ(queue.Pop(), 0);
    for (const int code : {17, 19, 1}) {
        queue.Push(code);
    }
    EXPECT_EQ(queue.InRunOrder(), (std::vector<int>{1, 19, 17}));
    EXPECT_EQ(queue.Pop(), 1);
    EXPECT_EQ(queue.Pop(), 19);
    EXPECT_EQ(queue.Pop(), 17);
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_EQ(queue.Count(), 0);
}

TEST(CommandQueue, DropsCodesBeyondNinetySixAndKeepsTheOldest) {
    CommandQueue queue;
    for (int i = 1; i <= 100; ++i) {
        queue.Push(i);
    }
    EXPECT_EQ(queue.Count(), 96);
    EXPECT_EQ(queue.Pop(), 96);  // 97 to 100 were dropped
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Pop(), 0);
}

}  // namespace
}  // namespace devicelink
