/*
 * Checks the index bookkeeping by which a writer hands values to a reader through three slots. The
 * writer fills the slot given by getBack() and then calls publish(); the reader calls adopt() and
 * uses the slot it returns. All steps run on one thread, so the orders are scripted and not left
 * to timing.
 */
#include "core/threads/TripleBufferSlots.h"

#include <gtest/gtest.h>

using Corvane::TripleBufferSlots;

namespace
{
bool distinct(const TripleBufferSlots& s)
{
    // Two different indexes below 3 leave exactly one spare slot to pass between the two sides.
    return s.getFront() != s.getBack() && s.getFront() < 3 && s.getBack() < 3;
}
} // namespace

TEST(TripleBufferSlots, ReaderKeepsItsSlotUntilSomethingIsPublished)
{
    TripleBufferSlots s;
    const unsigned first = s.adopt();
    EXPECT_EQ(s.adopt(), first);
    EXPECT_TRUE(distinct(s));
}

TEST(TripleBufferSlots, ReaderTakesOnlyTheLatestOfSeveralPublications)
{
    TripleBufferSlots s;
    unsigned payload[3] = {};
    for (unsigned value = 1; value <= 5; ++value)
    {
        payload[s.getBack()] = value;
        s.publish();
        EXPECT_TRUE(distinct(s));
    }
    EXPECT_EQ(payload[s.adopt()], 5u);
    EXPECT_EQ(payload[s.adopt()], 5u) << "a second adopt without publication keeps the slot";
}

// Any interleaving of publications and adoptions: the writer never prepares
// the running slot, and the reader always runs the latest publication.
TEST(TripleBufferSlots, InterleavedPublicationsNeverTouchTheRunningSlot)
{
    for (const char* script : { "PAPAPA", "PPAPPA", "AAPAAP", "PPPAAPA" })
    {
        TripleBufferSlots s;
        unsigned payload[3] = {};
        // Zero matches the cleared payload, so a script that adopts before its first publication,
        // such as AAPAAP, still compares equal.
        unsigned latest = 0;
        for (const char* step = script; *step != '\0'; ++step)
        {
            if (*step == 'P')
            {
                payload[s.getBack()] = ++latest;
                s.publish();
            }
            else
            {
                EXPECT_EQ(payload[s.adopt()], latest) << script;
            }
            EXPECT_TRUE(distinct(s)) << script;
        }
    }
}
