#include "app/support/TopFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace AppTest
{
namespace
{
using Param = PraxelAudioProcessor::Parameter;
using Model = Praxel::Model;

// Slot changes, cabinet type and mode flips and module parameter changes on
// three threads while a fourth plays in all three layouts. Run it under the
// address and thread sanitizers: they see what the counts cannot.
TEST(PraxelStress, SlotChangesWhileAudioRunsInEveryLayout)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CabinetFolder cabinets;

    // The pool, declared before the processor that borrows it.
    struct Entry
    {
        std::unique_ptr<PraxelModule::Instance> instance;
        int section; // 0 stompbox, 1 amplifier, 2 effect
    };
    std::vector<Entry> pool;
    const std::pair<Model::Value, int> kinds[] = {
        { Model::Comp, 0 },      { Model::Scream, 0 },  { Model::Zuza, 0 },   { Model::Rattus, 0 },
        { Model::BrelanzaTollanOverdrive, 1 }, { Model::BrelanzaTollanOverdrive, 1 },
        { Model::DualDelay, 2 }, { Model::Reverb, 2 },  { Model::Chorus, 2 }, { Model::DualDelay, 2 },
        { Model::Chorus, 2 },    { Model::Reverb, 2 },
    };
    for (const auto& kind : kinds)
        pool.push_back({ makeStandIn(kind.first, 0.9), kind.second });
    auto setPooled = [](PraxelModule::Instance& instance, bool pooled) {
        standIn(instance, 0).pooled.store(pooled);
        standIn(instance, 1).pooled.store(pooled);
    };
    for (auto& e : pool)
        setPooled(*e.instance, true);

    auto top = makeTop(*cabinets.manager, 44100.0f, 256);
    std::atomic<bool> stop { false };
    std::atomic<long> nonFinite { 0 };
    std::atomic<long> blocks { 0 };

    std::thread audio([&] {
        std::vector<double> inL(256), inR(256), outL(256), outR(256);
        double phase = 0.0;
        for (long b = 0; !stop.load(); ++b)
        {
            for (int i = 0; i < 256; ++i)
            {
                inL[i] = 0.5 * std::sin(phase);
                inR[i] = 0.4 * std::sin(phase * 1.01);
                phase += 2.0 * M_PI * 220.0 / 44100.0;
            }
            Corvane::AudioProcessor::BlockInfo info;
            info.samples = inL.data();
            info.numSamples = 256;
            info.sampleRate = 44100.0f;
            info.samplesAreDouble = true;
            top->setInputBlockInfo(0, info);
            info.samples = inR.data();
            top->setInputBlockInfo(1, info);
            // The layout changes every 40 blocks: blocks 0 to 39 are mono, 40 to 79 mono to
            // stereo, 80 to 119 stereo, and block 120 starts again with mono.
            switch ((b / 40) % 3)
            {
                // Mono fills only outL. The copy keeps the finiteness check below from reading
                // what an earlier stereo block left in outR.
                case 0: top->processMono(inL.data(), outL.data(), 256); std::copy(outL.begin(), outL.end(), outR.begin()); break;
                case 1: top->processMonoToStereo(inL.data(), outL.data(), outR.data(), 256); break;
                default: top->processStereo(inL.data(), inR.data(), outL.data(), outR.data(), 256); break;
            }
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
                    nonFinite.fetch_add(1);
            blocks.fetch_add(1);
        }
    });

    // The threads read the pool vector without a lock, so it must not grow or shrink until they
    // have joined.
    std::thread parameters([&] {
        for (unsigned i = 0; !stop.load(); ++i)
            for (auto& e : pool)
                for (int p = 0; p < 2; ++p)
                    e.instance->getProcessor(p)->setParameterValue(0, static_cast<float>(i % 100) / 100.0f);
    });

    std::mt19937 random(1234);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto slotFor = [&](int section) {
        if (section == 1)
            return static_cast<int>(Praxel::Slot::Amplifier);
        return section == 0 ? pick(8) : 10 + pick(8);
    };
    // Placement is read back from the processor, because one operation can affect two modules:
    // placing one over another also sends the displaced one back to the pool.
    auto syncPool = [&] {
        for (auto& e : pool)
        {
            bool placed = false;
            for (int s = 0; s < PraxelAudioProcessor::numSlots; ++s)
                placed = placed || top->getSlotModule(s) == e.instance.get();
            // Setting the flag once the operation has returned states the contract under test:
            // from then on the audio thread must no longer run the removed module.
            setPooled(*e.instance, !placed);
        }
    };
    auto pooledEntry = [&]() -> Entry* {
        std::vector<Entry*> free;
        for (auto& e : pool)
            if (standIn(*e.instance, 0).pooled.load())
                free.push_back(&e);
        // pick takes a remainder by n, so it must not be given 0; hence the null return when all
        // instances are placed.
        return free.empty() ? nullptr : free[static_cast<std::size_t>(pick(static_cast<int>(free.size())))];
    };

    for (int op = 0; op < 2000; ++op)
    {
        switch (pick(8))
        {
            case 0:
            case 1:
            case 2: // place a pooled instance, often where another stands: a same-slot swap
                if (Entry* e = pooledEntry())
                {
                    // Now and then an effect model in a stompbox slot: it runs before the oversampler.
                    const int slot = e->section == 2 && pick(4) == 0 ? pick(8) : slotFor(e->section);
                    // The flag has to be cleared first: audio may run the module before
                    // setSlotModule returns, and a flag still set would count as misuse.
                    setPooled(*e->instance, false);
                    top->setSlotModule(slot, e->instance.get());
                }
                break;
            case 3: top->clearSlot(pick(PraxelAudioProcessor::numSlots)); break;
            case 4:
            {
                const bool effects = pick(2) == 0;
                const int base = effects ? 10 : 0;
                top->moveSlotModule(base + pick(8), base + pick(8));
                break;
            }
            case 5:
                top->setMetadataValue(PraxelAudioProcessor::typeKey(pick(2)),
                                      Corvane::Variant(pick(2) == 0 ? PraxelAudioProcessor::internalType()
                                                                    : PraxelAudioProcessor::externalType()));
                break;
            case 6:
                top->setParameterValue(Param::cabsProcessingMode, pick(2) == 0 ? 0.0f : 1.0f);
                top->setParameterValue(Param::cabsBalance, static_cast<float>(pick(11)) / 10.0f);
                break;
            default:
                top->setParameterValue(pick(4), pick(3) == 0 ? 0.0f : 1.0f);
                // A pooled instance prepared again, as the controller may.
                if (Entry* e = pooledEntry())
                    for (int p = 0; p < 2; ++p)
                        e->instance->getProcessor(p)->setSampleRate(pick(2) == 0 ? 44100.0f : 176400.0f);
                break;
        }
        syncPool();
    }
    // Every module out before the pool goes.
    for (int s = 0; s < PraxelAudioProcessor::numSlots; ++s)
        top->clearSlot(s);
    // Audio was still running while the slots were cleared, so those removals also meet live
    // blocks. Both threads must join before the counters are read and before the locals they
    // captured go out of scope.
    stop.store(true);
    audio.join();
    parameters.join();

    long misuse = 0, ran = 0;
    for (auto& e : pool)
        for (int p = 0; p < 2; ++p)
        {
            misuse += standIn(*e.instance, p).misuse.load();
            ran += standIn(*e.instance, p).blocks.load();
        }
    EXPECT_EQ(misuse, 0) << "blocks that ran a pooled module or one being prepared";
    EXPECT_EQ(nonFinite.load(), 0);
    // More than 100 blocks means block 80 was passed, so all three layouts have run.
    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(ran, 0);
}
} // namespace
} // namespace AppTest
