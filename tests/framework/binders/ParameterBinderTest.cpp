/*
 * Checks a two-way map between indices and between string keys, whose forward and reverse entries
 * are stored and removed separately. Binding writes one entry on each side, but rebinding or
 * unbinding can leave the sides in disagreement, and the tests fix which entries remain. The last
 * test uses a shared binder that accepts bindings yet answers lookups as if there were none.
 */
#include "framework/binders/FalseParameterBinder.h"

#include <gtest/gtest.h>

using namespace Corvane;

TEST(ParameterBinder, IndicesBothWays)
{
    ParameterBinder binder;
    EXPECT_EQ(binder.getBoundIndex(5, -1), -1);
    EXPECT_FALSE(binder.isBound(5));
    binder.bind(5, 9);
    binder.bind(6, 12);
    EXPECT_EQ(binder.getBoundIndex(5, -1), 9);
    EXPECT_EQ(binder.getBoundIndex(6), 12);
    EXPECT_EQ(binder.getReverseBoundIndex(9, -1), 5);
    EXPECT_EQ(binder.getReverseBoundIndex(12), 6);
    EXPECT_TRUE(binder.isReverseBound(9));
    // 5 is bound on the forward side only; the two directions have separate index spaces.
    EXPECT_FALSE(binder.isReverseBound(5));
    EXPECT_EQ(binder.getNumBindings(), 2);
}

TEST(ParameterBinder, RebindingLeavesTheOlderReverseEntry)
{
    ParameterBinder binder;
    binder.bind(5, 9);
    binder.bind(5, 10);
    EXPECT_EQ(binder.getBoundIndex(5), 10);
    EXPECT_TRUE(binder.isReverseBound(9));
    EXPECT_EQ(binder.getReverseBoundIndex(10), 5);
    // The count follows the forward entries: reverse 9 and 10 both exist here, yet one binding is
    // reported.
    EXPECT_EQ(binder.getNumBindings(), 1);

    binder.unbind(5, 9); // removes exactly forward[5] and reverse[9]
    EXPECT_FALSE(binder.isBound(5));
    EXPECT_FALSE(binder.isReverseBound(9));
    EXPECT_TRUE(binder.isReverseBound(10));
    binder.unbind(40, 41); // nothing bound: no change
    EXPECT_EQ(binder.getNumBindings(), 0);
}

TEST(ParameterBinder, KeysBothWays)
{
    ParameterBinder binder;
    binder.bindKeys("Cabinet 1", "CAB1 Model");
    EXPECT_EQ(binder.getBoundKey("Cabinet 1"), String("CAB1 Model"));
    EXPECT_EQ(binder.getReverseBoundKey("CAB1 Model"), String("Cabinet 1"));
    EXPECT_EQ(binder.getBoundKey("Other", "fallback"), String("fallback"));
    EXPECT_EQ(binder.getReverseBoundKey("Other", "fallback"), String("fallback"));
    EXPECT_TRUE(binder.isKeyBound("Cabinet 1"));
    EXPECT_FALSE(binder.isKeyBound("cabinet 1")); // keys match with case
    EXPECT_FALSE(binder.isKeyBound(String()));
    EXPECT_EQ(binder.getNumKeyBindings(), 1);

    // The result depends on the reverse entry alone. Here a forward entry is removed and the
    // answer is still false, while the later call with the unbound "x" gives true because "CAB1
    // Model" is found.
    EXPECT_FALSE(binder.unbindKeys("Cabinet 1", "B")); // "B" was never bound...
    EXPECT_FALSE(binder.isKeyBound("Cabinet 1"));      // ...but "Cabinet 1" is gone
    EXPECT_TRUE(binder.isReverseKeyBound("CAB1 Model"));
    EXPECT_TRUE(binder.unbindKeys("x", "CAB1 Model"));
    EXPECT_FALSE(binder.isReverseKeyBound("CAB1 Model"));
}

TEST(FalseParameterBinder, NeverFindsABinding)
{
    ParameterBinder& binder = FalseParameterBinder::getInstance();
    EXPECT_EQ(&binder, &FalseParameterBinder::getInstance());
    // The instance is shared, so what is bound here stays in it after the test; the final count is
    // therefore checked as a minimum.
    binder.bind(7, 8);
    binder.bindKeys("A", "B");
    EXPECT_EQ(binder.getBoundIndex(7), -1);
    EXPECT_EQ(binder.getBoundIndex(7, 3), 3);
    EXPECT_EQ(binder.getReverseBoundIndex(8), -1);
    EXPECT_EQ(binder.getReverseBoundIndex(8, 4), 4);
    EXPECT_FALSE(binder.isBound(7));
    EXPECT_FALSE(binder.isReverseBound(8));
    EXPECT_FALSE(binder.isKeyBound("A"));
    EXPECT_FALSE(binder.isReverseKeyBound("B"));
    EXPECT_TRUE(binder.getBoundKey("A").isNull());
    EXPECT_EQ(binder.getReverseBoundKey("B", "d"), String("d"));
    EXPECT_GE(binder.getNumBindings(), 1); // stored and counted all the same
}
