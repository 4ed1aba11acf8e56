/*
 * Checks where the processor puts the modules of its slots and at which rate they run there.
 * Modules before the first oversampled slot go to the pre graphs, those from there up to the
 * amplifier to the oversampled graphs, and the effects to the post graphs. Further tests replace,
 * clear and move modules and compare the graphs with the slots afterwards. The last one keeps a
 * second thread inside a graph while the slots change, to check when removed nodes may go.
 */
#include "app/support/TopFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace AppTest
{
namespace
{
using Place = PraxelAudioProcessor::Place;
using Model = Praxel::Model;

class PraxelRoutingTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    ModuleHolder modules;
    PraxelModule::Instance* hold(std::unique_ptr<PraxelModule::Instance> instance) { return modules.hold(std::move(instance)); }
    CabinetFolder cabinets;
    std::unique_ptr<PraxelAudioProcessor> top = makeTop(*cabinets.manager);
};

TEST_F(PraxelRoutingTest, OversamplingFactorFollowsTheSampleRate)
{
    EXPECT_EQ(top->getOversampler().getOversamplingFactor(), 4); // from construction on
    // The factor falls as the rate rises, so the oversampled rate stays in a bounded range: 11025
    // * 8 is 88200, 48000 * 4 is 192000, and from 176400 on the factor is 1.
    const struct
    {
        float rate;
        int factor;
    } rows[] = { { 11025.0f, 8 }, { 22050.0f, 8 },  { 32000.0f, 8 },  { 44100.0f, 4 }, { 48000.0f, 4 },
                 { 88200.0f, 2 }, { 96000.0f, 2 },  { 176400.0f, 1 }, { 192000.0f, 1 } };
    for (const auto& row : rows)
    {
        top->setSampleRate(row.rate);
        EXPECT_EQ(top->getOversampler().getOversamplingFactor(), row.factor) << row.rate;
        EXPECT_FLOAT_EQ(top->getGraph(Place::oversampledLeft).getSampleRate(), row.rate * row.factor) << row.rate;
        EXPECT_FLOAT_EQ(top->getGraph(Place::postStereo).getSampleRate(), row.rate) << row.rate;
    }
    // A rate that is no rate is refused; the last one stays.
    top->setSampleRate(0.0f);
    // The 192000 expected next is the rate of the last row, so a new row at the end would change
    // it.
    top->setSampleRate(-48000.0f);
    EXPECT_FLOAT_EQ(top->getSampleRate(), 192000.0f);
    EXPECT_EQ(top->getOversampler().getOversamplingFactor(), 1);
}

TEST_F(PraxelRoutingTest, FreshProcessorAtAnotherRateStartsWithTheOversamplingOfThatRate)
{
    // The rate comes in through the constructor alone, with no setSampleRate call, so construction
    // must set up the oversampler and the equalisers by itself.
    PraxelAudioProcessor fresh(*cabinets.manager, 96000.0f);
    EXPECT_EQ(fresh.getOversampler().getOversamplingFactor(), 2);
    EXPECT_FLOAT_EQ(fresh.getEqualiser(0).getSampleRate(), 96000.0f);
}

struct Placement
{
    int slot;
    int model;
};

struct RoutingRow
{
    const char* name;
    std::vector<Placement> placements;
    // The amplifier's slot, 8, unless a stompbox with an oversampled model stands before it. From
    // that slot on everything up to the amplifier is oversampled: Comp in 1 takes Chorus in 5
    // along, while Reverb in 1 and Chorus in 5 stay in the pre graphs.
    int firstOversampled;
    std::vector<int> pre;         // slots in both pre graphs
    std::vector<int> oversampled; // slots in both oversampled graphs
    std::vector<int> post;        // slots in the post graphs
};

std::vector<int> slotsOf(const PraxelAudioProcessor::Graph& graph)
{
    std::vector<int> out;
    for (const auto& node : nodesOf(graph))
        out.push_back(node.first);
    return out;
}

TEST_F(PraxelRoutingTest, SlotContentsGoToTheirGraphsInSlotOrder)
{
    // Several rows place their modules out of slot order, such as 3, 1, 8, so that the order of
    // insertion cannot pass for slot order.
    const RoutingRow rows[] = {
        { "empty", {}, 8, {}, {}, {} },
        { "amplifier alone", { { 8, Model::BrelanzaTollanOverdrive } }, 8, {}, { 8 }, {} },
        { "stompboxes 1 and 3 with the amplifier",
          { { 3, Model::Scream }, { 1, Model::Comp }, { 8, Model::BrelanzaTollanOverdrive } }, 1, {}, { 1, 3, 8 }, {} },
        { "effects", { { 12, Model::Reverb }, { 10, Model::DualDelay } }, 8, {}, {}, { 10, 12 } },
        { "cabinet slot holds nothing", { { 9, Model::Reverb } }, 8, {}, {}, {} },
        { "no oversampling before the amplifier: pre graphs",
          { { 5, Model::Chorus }, { 1, Model::Reverb }, { 8, Model::BrelanzaTollanOverdrive } }, 8, { 1, 5 }, { 8 }, {} },
        { "no oversampling after the first stompbox: oversampled",
          { { 1, Model::Comp }, { 5, Model::Chorus }, { 8, Model::BrelanzaTollanOverdrive } }, 1, {}, { 1, 5, 8 }, {} },
        { "an oversampled model in an effect slot keeps the amplifier oversampled",
          { { 11, Model::Zuza }, { 8, Model::BrelanzaTollanOverdrive } }, 8, {}, { 8 }, { 11 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Declared before the processor, so the modules are destroyed after it. The slots are
        // given plain pointers to them.
        std::vector<std::unique_ptr<PraxelModule::Instance>> instances;
        auto fresh = makeTop(*cabinets.manager);
        for (const auto& p : row.placements)
        {
            instances.push_back(makeStandIn(Model::fromIndex(p.model)));
            fresh->setSlotModule(p.slot, instances.back().get());
        }
        EXPECT_EQ(fresh->getFirstOversampledSlot(), row.firstOversampled);
        EXPECT_EQ(slotsOf(fresh->getGraph(Place::preLeft)), row.pre);
        EXPECT_EQ(slotsOf(fresh->getGraph(Place::preRight)), row.pre);
        EXPECT_EQ(slotsOf(fresh->getGraph(Place::oversampledLeft)), row.oversampled);
        EXPECT_EQ(slotsOf(fresh->getGraph(Place::oversampledRight)), row.oversampled);
        EXPECT_EQ(slotsOf(fresh->getGraph(Place::postMono)), row.post);
        EXPECT_EQ(slotsOf(fresh->getGraph(Place::postMonoToStereo)), row.post);
        EXPECT_EQ(slotsOf(fresh->getGraph(Place::postStereo)), row.post);
    }
}

TEST_F(PraxelRoutingTest, ProcessorZeroRunsTheLeftChainAndProcessorOneTheRightAndStereoEffects)
{
    auto* stomp = hold(makeStandIn(Model::Comp));
    auto* effect = hold(makeStandIn(Model::Chorus));
    top->setSlotModule(2, stomp);
    top->setSlotModule(14, effect);
    using Nodes = std::vector<std::pair<int, const void*>>;
    // The nodes are compared by processor address as well as by slot. Processor 1 of an effect
    // stands in both the mono-to-stereo and the stereo graph, so those two share its state.
    EXPECT_EQ(nodesOf(top->getGraph(Place::oversampledLeft)), (Nodes { { 2, stomp->getProcessor(0) } }));
    EXPECT_EQ(nodesOf(top->getGraph(Place::oversampledRight)), (Nodes { { 2, stomp->getProcessor(1) } }));
    EXPECT_EQ(nodesOf(top->getGraph(Place::postMono)), (Nodes { { 14, effect->getProcessor(0) } }));
    EXPECT_EQ(nodesOf(top->getGraph(Place::postMonoToStereo)), (Nodes { { 14, effect->getProcessor(1) } }));
    EXPECT_EQ(nodesOf(top->getGraph(Place::postStereo)), (Nodes { { 14, effect->getProcessor(1) } }));
    // A processor placed in a graph runs at that graph's rate.
    EXPECT_FLOAT_EQ(stomp->getProcessor(0)->getSampleRate(), 4 * 44100.0f);
    EXPECT_FLOAT_EQ(effect->getProcessor(1)->getSampleRate(), 44100.0f);
}

TEST_F(PraxelRoutingTest, ReplacingASlotsModuleMakesANewNodeAndClearingAnEmptySlotChangesNothing)
{
    auto* first = hold(makeStandIn(Model::Comp));
    auto* second = hold(makeStandIn(Model::Scream));
    top->setSlotModule(3, first);
    const auto* nodeBefore = top->getGraph(Place::oversampledLeft).getInputNode().getNext();
    top->setSlotModule(3, second);
    const auto* nodeAfter = top->getGraph(Place::oversampledLeft).getInputNode().getNext();
    // The addresses can be compared because a removed node is retired, not freed at once, so the
    // new node cannot have taken its place in memory.
    EXPECT_NE(nodeBefore, nodeAfter); // never swapped in place
    EXPECT_EQ(nodeAfter->getProcessor(), second->getProcessor(0));

    top->clearSlot(5);
    EXPECT_EQ(nodesOf(top->getGraph(Place::oversampledLeft)).size(), 1u);
    top->clearSlot(3);
    EXPECT_TRUE(nodesOf(top->getGraph(Place::oversampledLeft)).empty());
    EXPECT_EQ(top->getSlotModule(3), nullptr);
}

TEST_F(PraxelRoutingTest, AnInstanceStandsInOneSlotOnly)
{
    auto* effect = hold(makeStandIn(Model::Reverb));
    top->setSlotModule(10, effect);
    // Placing the instance a second time takes it out of slot 10, so the same processor never
    // stands twice in one graph.
    top->setSlotModule(12, effect);
    EXPECT_EQ(top->getSlotModule(10), nullptr);
    EXPECT_EQ(slotsOf(top->getGraph(Place::postMono)), (std::vector<int> { 12 }));
}

struct MoveRow
{
    const char* name;
    std::vector<int> occupied;
    int from;
    int to;
    // The slot each instance ends in, in the order of `occupied` (-1: none).
    std::vector<int> endsIn;
};

TEST_F(PraxelRoutingTest, MovesFillTheFirstHoleOnTheWay)
{
    // The modules on the way shift one slot towards the start until one fills a hole. In the first
    // row 3 drops into the empty 2 and the shifting ends. In the second the target is already
    // empty, so 2 stays. In the third there is no hole but the one left at 3, so 2, 1 and 0 each
    // move up.
    const MoveRow rows[] = {
        { "1 to 3 over an empty 2: 3 moves down to 2", { 1, 3 }, 1, 3, { 3, 2 } },
        { "1 to 3 with 2 occupied and 3 empty", { 1, 2 }, 1, 3, { 3, 2 } },
        { "3 to 0 with 0 to 3 occupied: 0..2 go to 1..3", { 0, 1, 2, 3 }, 3, 0, { 1, 2, 3, 0 } },
        { "5 to 5 changes nothing", { 5 }, 5, 5, { 5 } },
        { "12 to 10 over an empty 11: 10 moves up to 11", { 10, 12 }, 12, 10, { 11, 10 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<PraxelModule::Instance>> instances;
        auto fresh = makeTop(*cabinets.manager);
        for (int slot : row.occupied)
        {
            // The model decides the graph: Comp is an oversampled stompbox, so slots below 10 are
            // looked up in the oversampled graph and the others in the post graph.
            instances.push_back(makeStandIn(slot >= 10 ? Model::DualDelay : Model::Comp));
            fresh->setSlotModule(slot, instances.back().get());
        }
        fresh->moveSlotModule(row.from, row.to);
        for (std::size_t i = 0; i < instances.size(); ++i)
        {
            EXPECT_EQ(fresh->getSlotModule(row.endsIn[i]), instances[i].get()) << "instance " << i;
            // The graphs follow the slots.
            const int place = row.endsIn[i] >= 10 ? Place::postMono : Place::oversampledLeft;
            const auto nodes = nodesOf(fresh->getGraph(place));
            EXPECT_NE(std::find(nodes.begin(), nodes.end(),
                                std::pair<int, const void*>(row.endsIn[i], instances[i]->getProcessor(0))),
                      nodes.end());
        }
    }
}

TEST_F(PraxelRoutingTest, RetiredNodesBeyondSixteenGoOnlyOnceNoBlockIsInThem)
{
    // A module that holds the block of the graph it runs in until released.
    class Holding : public StandInProcessor
    {
    public:
        // Reports that the block has arrived and then keeps the thread here until released. The
        // flags are atomic because the test thread sets one and reads the other while this runs.
        void processActiveMono(const double* input, double* output, int frames) override
        {
            entered.store(true);
            while (!release.load())
                std::this_thread::yield();
            StandInProcessor::processActiveMono(input, output, frames);
        }
        std::atomic<bool> entered { false };
        std::atomic<bool> release { false };
    };
    // Passed as processor 0, the one that the mono post graph runs.
    auto* holding = new Holding();
    top->setSlotModule(10, hold(std::make_unique<PraxelModule::Instance>(Model::DualDelay, new RecordingEditor(), holding,
                                                                         new StandInProcessor())));

    // Another thread runs the graph that blocks run now and stays inside it.
    auto& held = const_cast<PraxelAudioProcessor::Graph&>(top->getGraph(Place::postMono));
    std::vector<double> samples(64, 0.0);
    std::thread audio([&] { held.processMono(samples.data(), samples.data(), 64); });
    // Without this wait the slots could change before the block has entered the graph, and the
    // count below would depend on timing.
    while (!holding->entered.load())
        std::this_thread::yield();

    auto* other = hold(makeStandIn(Model::Reverb));
    // Each round retires one node, and 20 is more than the sixteen that are retained, so any early
    // clean-up would show in the count.
    for (int i = 0; i < 20; ++i)
    {
        top->setSlotModule(11, other);
        top->clearSlot(11);
    }
    EXPECT_EQ(held.getRetiredNodes().size(), 20); // all kept while the block is inside
    // The release must come before the join, which would otherwise wait forever for the spinning
    // block.
    holding->release.store(true);
    audio.join();

    // Retired nodes are cleared up when the graph is changed, so one more round is needed after
    // the block has left. It retires a twenty-first node and cuts the list down to the retained
    // number.
    top->setSlotModule(11, other);
    top->clearSlot(11);
    EXPECT_EQ(held.getRetiredNodes().size(), PraxelAudioProcessor::retainedNodes);
}
} // namespace
} // namespace AppTest
