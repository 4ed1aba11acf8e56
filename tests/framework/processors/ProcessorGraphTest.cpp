/*
 * Exercises a graph that chains processors between a fixed input node and the end of a linked
 * list, ordered by slot index. Tests place, replace and remove GainModel instances, then read the
 * result in two ways: the output samples show the product of the gains, and the shared log shows
 * which models ran, in what order and whether they widened. Removed nodes move to a retired list
 * until releaseRetiredNodes() trims it. The graph does not own its processors, so each test keeps
 * them alive longer than the graph. The last test edits the chain while a second thread processes
 * blocks.
 */
#include "framework/processors/ProgrammableSpecializedAudioProcessorGraph.h"
#include "framework/processors/TestModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Corvane
{
namespace
{
using testing::GainModel;
using Graph = ProgrammableSpecializedAudioProcessorGraph<double>;

// Members are destroyed in reverse order of declaration: the graph goes first, then the models it
// points to, then the log the models write to. Keep log, models and graph in this order.
struct GraphFixture : ::testing::Test
{
    // Matches the 32-frame buffers below and differs from the graph's default of 1024, so a
    // forwarded block size can be told from an untouched one.
    GraphFixture() { graph.setBlockSize(32); }

    // A mono model (1 in, 1 out) or a widening one (1 in, 2 out) with gain 4 x g.
    GainModel& model(int id, bool widening = false, float g = 0.25f)
    {
        models.push_back(std::make_unique<GainModel>(id, 1, widening ? 2 : 1, 44100.0f, &log));
        models.back()->setParameterValue(GainModel::gain, g);
        return *models.back();
    }

    // Walks the links from the node after the input node and stops at the first node that is not
    // ordinary, so an empty chain gives an empty vector.
    std::vector<int> slotOrder() const
    {
        std::vector<int> slots;
        for (auto* n = graph.getInputNode().getNext(); n->getKind() == Graph::Node::ordinary; n = n->getNext())
            slots.push_back(n->getSlotIndex());
        return slots;
    }

    std::vector<int> log;
    std::vector<std::unique_ptr<GainModel>> models; // outlive the graph, as their owner does
    Graph graph { 2, 2, 44100.0f };
    std::vector<double> in0 = std::vector<double>(32, 0.5);
    std::vector<double> in1 = std::vector<double>(32, -0.25);
    // The outputs start at 9.0, a value no test expects, so a channel left unwritten fails the
    // comparison.
    std::vector<double> out0 = std::vector<double>(32, 9.0);
    std::vector<double> out1 = std::vector<double>(32, 9.0);
};

TEST_F(GraphFixture, EmptyGraphPassesTheInputInEveryLayout)
{
    graph.processMono(in0.data(), out0.data(), 32);
    EXPECT_EQ(out0, in0);
    out0.assign(32, 9.0);
    graph.processMonoToStereo(in0.data(), out0.data(), out1.data(), 32);
    EXPECT_EQ(out0, in0);
    EXPECT_EQ(out1, in0);
    graph.processStereo(in0.data(), in1.data(), out0.data(), out1.data(), 32);
    EXPECT_EQ(out0, in0);
    EXPECT_EQ(out1, in1);
    out0.assign(32, 9.0);
    out1.assign(32, 9.0);
    graph.processDualMono(in0.data(), in1.data(), out0.data(), out1.data(), 32);
    EXPECT_EQ(out0, in0);
    EXPECT_EQ(out1, in1);
}

TEST_F(GraphFixture, ProcessorsRunInSlotOrder)
{
    // Placed as 5, 1, 3 so that insertion order and slot order differ. The gains are 4 x 0.5 = 2,
    // 4 x 0.75 = 3 and 4 x 1 = 4, which multiply to 24.
    graph.setSlotProcessor(5, &model(5, false, 0.5f));  // x2
    graph.setSlotProcessor(1, &model(1, false, 0.75f)); // x3
    graph.setSlotProcessor(3, &model(3, false, 1.0f));  // x4
    EXPECT_EQ(slotOrder(), (std::vector<int> { 1, 3, 5 }));
    graph.processMono(in0.data(), out0.data(), 32);
    EXPECT_EQ(log, (std::vector<int> { 1, 3, 5 }));
    EXPECT_EQ(out0[0], 0.5 * 24.0);
}

TEST_F(GraphFixture, PlacingAtAUsedIndexReplacesTheProcessorInPlace)
{
    graph.setSlotProcessor(1, &model(1));
    graph.setSlotProcessor(3, &model(3));
    graph.setSlotProcessor(5, &model(5));
    // The second node after the input holds slot 3. Its address is kept to show that a replacement
    // swaps the processor inside the node and leaves the node itself linked.
    Graph::Node* node = graph.getInputNode().getNext()->getNext();
    // Id 30 differs from slot 3, so the log tells the new model from the old one. It is a 1-in,
    // 2-out model, so the node's output count and widening state must be refreshed too.
    GainModel& replacement = model(30, true);
    graph.setSlotProcessor(3, &replacement);
    EXPECT_EQ(graph.getInputNode().getNext()->getNext(), node);
    EXPECT_EQ(node->getProcessor(), &replacement);
    EXPECT_EQ(node->getNumOutputs(), 2);
    EXPECT_TRUE(node->isWidening());
    EXPECT_EQ(slotOrder(), (std::vector<int> { 1, 3, 5 }));
    graph.processMono(in0.data(), out0.data(), 32);
    EXPECT_EQ(log, (std::vector<int> { 1, 30, 5 }));
}

TEST_F(GraphFixture, ProcessorsArePreparedWithTheGraphsSettings)
{
    // Rate and tempo are set before the model is placed, so the model can only get them from the
    // placing itself.
    graph.setSampleRate(96000.0f);
    graph.setTempo(133.0f);
    GainModel& m = model(1);
    graph.setSlotProcessor(2, &m);
    EXPECT_EQ(m.getSampleRate(), 96000.0f);
    EXPECT_EQ(m.getBlockSize(), 32);
    EXPECT_EQ(m.getTempo(), 133.0f);

    Graph fresh(2, 2, 44100.0f);
    GainModel& other = model(2);
    fresh.setSlotProcessor(0, &other);
    // No block size was set on this graph, so the model receives the default of 1024.
    EXPECT_EQ(other.getBlockSize(), 1024);
}

TEST_F(GraphFixture, MonoToStereoWidensAtTheFirstCapableProcessor)
{
    // No widening processor: both outputs carry the mono result.
    graph.setSlotProcessor(1, &model(1, false, 0.5f));
    graph.processMonoToStereo(in0.data(), out0.data(), out1.data(), 32);
    EXPECT_EQ(out0, std::vector<double>(32, 1.0));
    EXPECT_EQ(out1, std::vector<double>(32, 1.0));

    // Widening at 3: node 1 runs mono, 3 widens (right inverted), 5 runs stereo.
    GainModel& widener = model(3, true);
    graph.setSlotProcessor(3, &widener);
    graph.setSlotProcessor(5, &model(5, false, 0.5f));
    graph.setSlotProcessor(7, &model(7, true));
    log.clear();
    graph.processMonoToStereo(in0.data(), out0.data(), out1.data(), 32);
    // A negative id marks the block that widened. Model 1 gives 0.5 x 2 = 1, model 3 turns it into
    // 1 and -1, and model 5 doubles both. Model 7 could widen too, but the signal is already
    // stereo, so it runs as stereo and logs a plain 7.
    EXPECT_EQ(log, (std::vector<int> { 1, -3, 5, 7 }));
    EXPECT_EQ(out0[0], 2.0);
    EXPECT_EQ(out1[0], -2.0);

    // Bypassing 3 moves the widening to 7.
    widener.setParameterValue(GainModel::status, 0.0f);
    log.clear();
    graph.processMonoToStereo(in0.data(), out0.data(), out1.data(), 32);
    // Model 3 is bypassed and logs nothing. Model 5 now comes before the widening, runs mono and
    // yields 2, which model 7 splits into 2 and -2.
    EXPECT_EQ(log, (std::vector<int> { 1, 5, -7 }));
    EXPECT_EQ(out0[0], 2.0);
    EXPECT_EQ(out1[0], -2.0);
}

TEST_F(GraphFixture, RemovedNodeHearsNothingMoreFromTheGraphOrItsProcessor)
{
    GainModel& kept = model(1);
    GainModel& removed = model(3, true);
    graph.setSlotProcessor(1, &kept);
    graph.setSlotProcessor(3, &removed);
    EXPECT_TRUE(graph.removeSlotProcessor(3));
    // The slot is already empty, so a second removal reports false and, as the size check below
    // shows, retires nothing more.
    EXPECT_FALSE(graph.removeSlotProcessor(3));
    ASSERT_EQ(graph.getRetiredNodes().size(), 1);
    Graph::Node* retired = graph.getRetiredNodes()[0];
    EXPECT_EQ(retired->getProcessor(), nullptr);
    EXPECT_EQ(slotOrder(), (std::vector<int> { 1 }));

    // Placing the model may already have raised these counters, so the later checks compare with a
    // snapshot, not with zero.
    const int rateChanges = removed.rateChanges;
    const int resets = removed.resets;
    graph.setSampleRate(48000.0f);
    graph.setBlockSize(128);
    graph.reset();
    graph.setTempo(90.0f);
    EXPECT_EQ(removed.rateChanges, rateChanges);
    EXPECT_EQ(removed.resets, resets);
    // The fixture's 32 stays, while the model still in the chain moves on to 128.
    EXPECT_EQ(removed.getBlockSize(), 32);
    EXPECT_EQ(kept.getSampleRate(), 48000.0f);
    EXPECT_EQ(kept.getBlockSize(), 128);
    EXPECT_EQ(kept.getTempo(), 90.0f);

    const bool widening = retired->isWidening();
    // A status change switches the model to Bypass, which in a linked node can alter its widening
    // state; the retired node must keep the state it had.
    removed.setParameterValue(GainModel::status, 0.0f);
    EXPECT_EQ(retired->isWidening(), widening);

    log.clear();
    graph.processMono(in0.data(), out0.data(), 32);
    EXPECT_EQ(log, (std::vector<int> { 1 }));
}

TEST_F(GraphFixture, RateChangesReachEveryProcessorEvenWhenTheHeadAlreadyHadTheRate)
{
    // The graph starts at 48 kHz while its fixed nodes start at 44.1 kHz.
    Graph g(2, 2, 48000.0f);
    GainModel& m = model(1);
    g.setSlotProcessor(0, &m);
    EXPECT_EQ(m.getSampleRate(), 48000.0f);
    // 44.1 kHz is the rate the fixed nodes began with, so a match at the head must not end the
    // pass before it reaches the model.
    g.setSampleRate(44100.0f);
    EXPECT_EQ(m.getSampleRate(), 44100.0f);
}

TEST_F(GraphFixture, LatencyIsTheSumOfTheProcessors)
{
    GainModel& a = model(1);
    GainModel& b = model(2);
    a.latency = 1.5f;
    b.latency = 2.5f;
    graph.setSlotProcessor(1, &a);
    graph.setSlotProcessor(2, &b);
    EXPECT_EQ(graph.getLatency(), 4.0f);
}

TEST_F(GraphFixture, RetiredNodesAreReleasedOldestFirstBeyondTheKeptCount)
{
    for (int i = 0; i < 5; ++i)
    {
        graph.setSlotProcessor(i, &model(i));
        graph.removeSlotProcessor(i);
    }
    // A node still in the chain does not count as retired, so the size stays 5.
    graph.setSlotProcessor(9, &model(9));
    ASSERT_EQ(graph.getRetiredNodes().size(), 5);
    EXPECT_EQ(graph.getRetiredNodes()[0]->getSlotIndex(), 4); // newest at the front
    // The list reads 4, 3, 2, 1, 0; keeping two leaves 4 and 3 and releases the other three.
    graph.releaseRetiredNodes(2);
    ASSERT_EQ(graph.getRetiredNodes().size(), 2);
    EXPECT_EQ(graph.getRetiredNodes()[1]->getSlotIndex(), 3);
    graph.processMono(in0.data(), out0.data(), 32);
    // Only slot 9 is linked, with the default gain of 1, so the block comes through unchanged.
    EXPECT_EQ(out0, in0);
}

TEST(ProcessorGraph, DeletingTheGraphDeletesItsNodesButNoProcessor)
{
    std::vector<int> log;
    GainModel a(1, 1, 1, 44100.0f, &log);
    GainModel b(2, 1, 1, 44100.0f, &log);
    {
        Graph g(2, 2, 44100.0f);
        g.setSlotProcessor(1, &a);
        g.setSlotProcessor(2, &b);
        // When the scope ends one node is linked and the other retired, so both kinds are covered.
        g.removeSlotProcessor(2);
    }
    // No node listens any more: a parameter change after the graph is gone is safe.
    EXPECT_TRUE(a.setParameterValue(GainModel::status, 0.0f));
    EXPECT_TRUE(b.setParameterValue(GainModel::status, 0.0f));
}

TEST(ProcessorGraph, RelinkingWhileAnotherThreadProcesses)
{
    std::vector<std::unique_ptr<GainModel>> models; // outlive the graph, as their owner does
    for (int i = 0; i < 8; ++i)
        models.push_back(std::make_unique<GainModel>(i)); // gain 1: the chain is the identity whatever its shape
    Graph graph(2, 2, 44100.0f);
    graph.setBlockSize(64);

    std::atomic<bool> stop { false };
    std::atomic<int> wrongBlocks { 0 };
    std::thread audio([&] {
        std::vector<double> in(64);
        for (std::size_t i = 0; i < 64; ++i)
            in[i] = 0.01 * static_cast<double>(i);
        std::vector<double> out0(64);
        std::vector<double> out1(64);
        while (!stop.load())
        {
            graph.processMonoToStereo(in.data(), out0.data(), out1.data(), 64);
            // Exact comparison is valid because a gain of 1 and an offset of 0 leave each sample
            // as it was, whichever models the block passed through.
            if (out0 != in || out1 != in)
                wrongBlocks.fetch_add(1);
        }
    });

    for (int i = 0; i < 3000; ++i)
    {
        // Slot s is filled when i % 8 == s and emptied five rounds later: slot 0 is placed at i =
        // 0 and removed at i = 5. Once running, five slots stay linked after each round.
        graph.setSlotProcessor(i % 8, models[static_cast<std::size_t>(i % 8)].get());
        graph.removeSlotProcessor((i + 3) % 8);
        graph.releaseRetiredNodes(4);
    }
    // The thread loops until it sees this flag, so it must be set before join().
    stop.store(true);
    audio.join();
    EXPECT_EQ(wrongBlocks.load(), 0);
}
} // namespace
} // namespace Corvane
