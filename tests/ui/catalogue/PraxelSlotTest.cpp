/*
 * Checks the fixed layout of the slots: which number has which name, type and mask bit, and what
 * numbers outside the range give. The mask bits are the ones that models are matched against, so a
 * slot's number, its type and its bit have to stay in step.
 */
#include "ui/catalogue/PraxelSlot.h"

#include <gtest/gtest.h>

#include <string>

using Praxel::Slot;

TEST(PraxelSlot, NamesTypesAndMaskBitsOfEverySlot)
{
    struct Row
    {
        int slot;
        const char* name;
        Slot::Type::Value type;
        unsigned long long maskBit;
    };
    // Eight stompboxes, one amplifier, one cabinet and eight effects make 18 slots. The bit
    // follows the type, so slots 10 to 17 all have 16.
    const Row rows[] = {
        {0, "Stompbox 1", Slot::Type::Stompbox, 1}, {1, "Stompbox 2", Slot::Type::Stompbox, 1},
        {2, "Stompbox 3", Slot::Type::Stompbox, 1}, {3, "Stompbox 4", Slot::Type::Stompbox, 1},
        {4, "Stompbox 5", Slot::Type::Stompbox, 1}, {5, "Stompbox 6", Slot::Type::Stompbox, 1},
        {6, "Stompbox 7", Slot::Type::Stompbox, 1}, {7, "Stompbox 8", Slot::Type::Stompbox, 1},
        {8, "Amplifier", Slot::Type::Amplifier, 2}, {9, "Cabinet", Slot::Type::Cabinet, 4},
        {10, "Effect 1", Slot::Type::Effect, 16},   {11, "Effect 2", Slot::Type::Effect, 16},
        {12, "Effect 3", Slot::Type::Effect, 16},   {13, "Effect 4", Slot::Type::Effect, 16},
        {14, "Effect 5", Slot::Type::Effect, 16},   {15, "Effect 6", Slot::Type::Effect, 16},
        {16, "Effect 7", Slot::Type::Effect, 16},   {17, "Effect 8", Slot::Type::Effect, 16},
    };
    // A slot added without a row here stops the build instead of going untested.
    static_assert(sizeof(rows) / sizeof(rows[0]) == Slot::numSlots);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.slot);
        ASSERT_TRUE(Slot::isValid(row.slot));
        // Comes before the name is turned into a std::string, which must not be built from a null
        // pointer.
        ASSERT_NE(Slot::getName(row.slot), nullptr);
        EXPECT_EQ(std::string(Slot::getName(row.slot)), row.name);
        EXPECT_EQ(Slot::getType(static_cast<Slot::Value>(row.slot)), row.type);
        EXPECT_EQ(Slot::getSlotMaskBit(row.slot), row.maskBit);
    }
    // Pins the named constants to their numbers, since the rows above use plain integers.
    EXPECT_EQ(Slot::Amplifier, 8);
    EXPECT_EQ(Slot::Cabinet, 9);
    EXPECT_EQ(Slot::Effect1, 10);
    EXPECT_EQ(Slot::Effect8, 17);
}

TEST(PraxelSlot, SectionNames)
{
    // Indexed by type number, so it needs an entry for every type, in order.
    const char* names[] = {"Stompbox", "Amplifier", "Cabinet", "Effect"};
    for (int type = 0; type < Slot::Type::numTypes; ++type)
        EXPECT_EQ(std::string(Slot::Type::getName(type)), names[type]);
}

// 18 and 4 are the first numbers after the slots and the types. Outside the range a name is null
// and a bit is 0, so callers have to check before they print a name, while a mask test simply
// finds no match.
TEST(PraxelSlot, OutOfRangeGivesNoNameAndNoBit)
{
    for (int value : {-1, 18, 100, -1000})
    {
        EXPECT_FALSE(Slot::isValid(value));
        EXPECT_EQ(Slot::getName(value), nullptr);
        EXPECT_EQ(Slot::getSlotMaskBit(value), 0u);
    }
    // 16 is the mask bit of the effects and not a type number, so it must be refused here.
    for (int value : {-1, 4, 16})
    {
        EXPECT_EQ(Slot::Type::getName(value), nullptr);
        EXPECT_EQ(Slot::Type::getSlotMaskBit(value), 0u);
    }
}
