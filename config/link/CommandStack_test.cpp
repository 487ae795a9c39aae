#include "CommandStack.h"

#include <gtest/gtest.h>

namespace devicelink {
namespace {

TEST(CommandStack, RunsEachSequenceInOrderAndTheLatestSequenceFirst) {
    CommandStack stack;
    EXPECT_EQ(stack.pop(), 0);
    ASSERT_TRUE(stack.push({17, 17, 19}));
    ASSERT_TRUE(stack.push({4, 8, 3}));
    EXPECT_EQ(stack.inRunOrder(), (std::vector<int>{4, 8, 3, 17, 17, 19}));
    for (const int code : {4, 8, 3, 17, 17, 19, 0}) {
        EXPECT_EQ(stack.pop(), code);
    }
    EXPECT_EQ(stack.count(), 0);
}

// A sequence that does not fit is refused whole; the ones already waiting
// stay as they were, and a smaller one still goes in.
TEST(CommandStack, RefusesASequenceThatDoesNotFitWithoutCuttingIt) {
    CommandStack stack;
    const std::vector<int> ninety(90, 17);
    ASSERT_TRUE(stack.push(ninety));
    const std::vector<int> ten = {4, 8, 10, 12, 13, 3, 9, 11, 7, 1};
    EXPECT_FALSE(stack.push(ten));
    EXPECT_EQ(stack.count(), 90);
    EXPECT_EQ(stack.inRunOrder(), ninety);
    EXPECT_TRUE(stack.push({16, 14, 15, 13, 1, 1}));
    EXPECT_EQ(stack.count(), 96);
    EXPECT_FALSE(stack.push(1));
    EXPECT_EQ(stack.pop(), 16);
    stack.clear();
    EXPECT_EQ(stack.pop(), 0);
}

TEST(CommandStack, AFollowUpGoesInEvenWhenFull) {
    CommandStack stack;
    ASSERT_TRUE(stack.push(std::vector<int>(96, 17)));
    stack.pushFollowUp(21);
    EXPECT_EQ(stack.pop(), 21);
    EXPECT_EQ(stack.count(), 96);
}

}  // namespace
}  // namespace devicelink
