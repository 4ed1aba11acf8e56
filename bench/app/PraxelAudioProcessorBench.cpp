/*
 * Times PraxelAudioProcessor on whole audio blocks, on its own share of the work beyond its
 * members, and on placing a module in a slot. Each benchmark builds a Rig, which owns the
 * processor, the modules in its slots and the audio buffers, and takes its cabinets from one set
 * of generated files shared by all rigs. Rig::run sends the same input block through the processor
 * in the chosen layout. A module has to outlive its stay in a slot, so the slots are emptied
 * before the modules go.
 */
#include "app/support/TopFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <time.h>
#include <xmmintrin.h>

// The top processor over the whole rig (amplifier, Comp, Scream, Dual Delay,
// Chorus and Reverb, all on, two generated cabinets) and over empty slots.
// "realtime" is audio seconds processed per second of work.

namespace
{
using AppTest::makeRealModule;
using Model = Praxel::Model;
using Param = PraxelAudioProcessor::Parameter;

// The archives are written before the manager is built on their folder. The manager is declared
// after the folder, so it is also destroyed before it.
struct Cabinets
{
    Cabinets()
    {
        folder.write("Tollan - Dynamic.vrwc", Corvane::generator::CabinetArchiveBuilder::build(
                                                  Corvane::generator::CabinetDesign::tollanDynamic()));
        folder.write("Tollan - Ribbon.vrwc", Corvane::generator::CabinetArchiveBuilder::build(
                                                 Corvane::generator::CabinetDesign::tollanRibbon()));
        manager = std::make_unique<PraxelCabinetManager>(Corvane::File(Corvane::String(folder.path.c_str())),
                                                         Corvane::String("vrwc"));
    }
    Corvane::test::TempFolder folder;
    std::unique_ptr<PraxelCabinetManager> manager;
};

// Built at the first call and kept until the program ends, so the archives are generated once
// however many rigs follow.
Cabinets& cabinets()
{
    static Cabinets c;
    return c;
}

// These values travel as integer benchmark arguments, so BM_Rig can hand them straight to
// Rig::run.
enum Layout { mono = 0, monoToStereo = 1, stereo = 2 };
enum CabMode { mixHalf = 0, mixZero = 1, pan = 2 };

struct Rig
{
    Rig(bool full, float rate, int block, int cabMode)
    {
        // Static, so JUCE is initialised by the first rig and stays up between rigs.
        static juce::ScopedJuceInitialiser_GUI juce;
        top = std::make_unique<PraxelAudioProcessor>(*cabinets().manager, 44100.0f);
        top->setSampleRate(rate);
        top->setBlockSize(block);
        // The two values are the file names written by Cabinets, without their extension.
        top->setMetadataValue(PraxelAudioProcessor::modelKey(0), Corvane::Variant("Tollan - Dynamic"));
        top->setMetadataValue(PraxelAudioProcessor::modelKey(1), Corvane::Variant("Tollan - Ribbon"));
        // mixHalf gives balance 0.5 in mode 0, mixZero balance 0 in mode 0, and pan balance 0.5 in
        // mode 1.
        top->setParameterValue(Param::cabsBalance, cabMode == mixZero ? 0.0f : 0.5f);
        top->setParameterValue(Param::cabsProcessingMode, cabMode == pan ? 1.0f : 0.0f);
        if (full)
        {
            // Pairs of slot number and model. Slot 13 stays empty here, which leaves it free for
            // BM_SlotChange.
            const std::pair<int, Model::Value> placed[] = { { 1, Model::Comp },      { 2, Model::Scream },
                                                            { 8, Model::BrelanzaTollanOverdrive },
                                                            { 10, Model::DualDelay }, { 11, Model::Chorus },
                                                            { 12, Model::Reverb } };
            for (const auto& p : placed)
            {
                modules.push_back(makeRealModule(p.second));
                top->setSlotModule(p.first, modules.back().get());
            }
        }
        for (auto* b : { &inL, &inR, &outL, &outR })
            b->resize(static_cast<std::size_t>(block));
        for (int i = 0; i < block; ++i)
        {
            // Each run replays this block from its start, so the phase jumps at block borders: 64
            // samples at 48 kHz last 1.33 ms, while one period of 110 Hz takes 9.09 ms.
            inL[static_cast<std::size_t>(i)] = 0.3 * std::sin(2.0 * std::numbers::pi * 110.0 * i / rate);
            inR[static_cast<std::size_t>(i)] = 0.3 * std::sin(2.0 * std::numbers::pi * 165.0 * i / rate);
        }
    }

    // Empties the slots while the processor and the modules both still exist. The members then go
    // in reverse order of declaration, the processor before the modules.
    ~Rig()
    {
        for (int s = 0; s < PraxelAudioProcessor::numSlots; ++s)
            top->clearSlot(s);
    }

    // The buffers hold one block, so frames must not exceed the block size given to the
    // constructor. The two mono-input layouts leave inR unread.
    void run(int layout, int frames)
    {
        if (layout == mono)
            top->processMono(inL.data(), outL.data(), frames);
        else if (layout == monoToStereo)
            top->processMonoToStereo(inL.data(), outL.data(), outR.data(), frames);
        else
            top->processStereo(inL.data(), inR.data(), outL.data(), outR.data(), frames);
    }

    std::vector<std::unique_ptr<PraxelModule::Instance>> modules;
    std::unique_ptr<PraxelAudioProcessor> top;
    std::vector<double> inL, inR, outL, outR;
};

// Arguments: full rig (0/1), layout, cabinet mode, rate in Hz, block.
void BM_Rig(benchmark::State& state)
{
    // Sets the flush-to-zero and denormals-are-zero bits for this thread, so that decaying tails
    // do not slow the arithmetic down. The OR keeps the other control bits.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    const bool full = state.range(0) != 0;
    const int layout = static_cast<int>(state.range(1));
    const int cabMode = static_cast<int>(state.range(2));
    const float rate = static_cast<float>(state.range(3));
    const int block = static_cast<int>(state.range(4));
    Rig rig(full, rate, block, cabMode);
    // Eight untimed blocks keep first-run costs out of the measurement.
    for (int warm = 0; warm < 8; ++warm)
        rig.run(layout, block);
    for (auto _ : state)
    {
        rig.run(layout, block);
        benchmark::DoNotOptimize(rig.outL.data());
        benchmark::ClobberMemory();
    }
    // 1000 iterations of 512 frames at 48 kHz are 10.67 s of audio; done in 0.1 s, they report
    // about 107.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * block / rate,
                                                    benchmark::Counter::kIsRate);
}

void rigArguments(benchmark::internal::Benchmark* b)
{
    // Gives 2 x 3 x 3 x 3 x 3 = 162 combinations. The order inside Args must match the state.range
    // indices in BM_Rig.
    for (int full : { 1, 0 })
        for (int layout : { mono, monoToStereo, stereo })
            for (int cabMode : { mixHalf, mixZero, pan })
                for (int rate : { 44100, 48000, 96000 })
                    for (int block : { 64, 512, 2048 })
                        b->Args({ full, layout, cabMode, rate, block });
    b->ArgNames({ "full", "layout", "cab", "rate", "block" });
}

// The top processor's own work at 48 kHz, block 512, mono to stereo in mix
// mode: the chain's time minus its members run alone on the same buffers.
void BM_OwnWork(benchmark::State& state)
{
    _mm_setcsr(_mm_getcsr() | 0x8040);
    const int block = 512;
    Rig rig(true, 48000.0f, block, mixHalf);
    auto& top = *rig.top;
    using Place = PraxelAudioProcessor::Place;
    // These are references to the processor's own graphs, not copies, so the members run with the
    // same modules as the chain.
    auto& pre = const_cast<PraxelAudioProcessor::Graph&>(top.getGraph(Place::preLeft));
    auto& post = const_cast<PraxelAudioProcessor::Graph&>(top.getGraph(Place::postMonoToStereo));
    std::vector<float> fin(block), fout(block);
    for (int i = 0; i < block; ++i)
        fin[static_cast<std::size_t>(i)] = static_cast<float>(rig.inL[static_cast<std::size_t>(i)]);
    std::vector<double> l(block), r(block);
    // Thread CPU time, so that other work on the machine does not count.
    auto now = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    // Runs the members one after another, with l carrying the signal in place from the first graph
    // to the last. The cabinet merger takes float, so it reads the copy converted before timing.
    auto runMembers = [&] {
        pre.processMono(rig.inL.data(), l.data(), block);
        top.getOversampler().processMono(l.data(), l.data(), block);
        top.getCabinetSection().getMerger(0).processActiveMono(fin.data(), fout.data(), block);
        top.getEqualiser(0).processMono(l.data(), l.data(), block);
        post.processMonoToStereo(l.data(), l.data(), r.data(), block);
    };
    // Each side in runs of its own, so that each finds its own data in the caches.
    double chain = 0.0, members = 0.0;
    for (auto _ : state)
    {
        // Three time stamps bound two batches of 50 blocks: t0 to t1 is the whole chain, t1 to t2
        // the members alone.
        const double t0 = now();
        for (int i = 0; i < 50; ++i)
            rig.run(monoToStereo, block);
        const double t1 = now();
        for (int i = 0; i < 50; ++i)
            runMembers();
        const double t2 = now();
        chain += t1 - t0;
        members += t2 - t1;
        benchmark::DoNotOptimize(r.data());
    }
    // With 10 ms for the chain and 9 ms for the members this gives 10 percent. Noise can push a
    // small share below zero.
    state.counters["own_percent"] = chain > 0.0 ? 100.0 * (chain - members) / chain : 0.0;
}

// One slot change on the message thread: an effect slot cleared and a pooled
// instance placed again. Reports the worst of 1000, with and without a block
// running meanwhile (a change waits for the block it overlaps to end).
void BM_SlotChange(benchmark::State& state)
{
    const bool audioRunning = state.range(0) != 0;
    Rig rig(true, 48000.0f, 512, mixHalf);
    auto pooled = makeRealModule(Model::Chorus, 48000.0f);
    std::atomic<bool> stop { false };
    std::thread audio;
    if (audioRunning)
        audio = std::thread([&] {
            // Paced like a device: one 512-sample block every 10.7 ms.
            auto next = std::chrono::steady_clock::now();
            while (!stop.load())
            {
                rig.run(monoToStereo, 512);
                // Counted on from the previous deadline rather than from the present time, so a
                // late block does not shift the ones after it.
                next += std::chrono::microseconds(10667);
                std::this_thread::sleep_until(next);
            }
        });
    std::vector<double> times;
    for (auto _ : state)
    {
        times.clear();
        for (int i = 0; i < 1000; ++i)
        {
            // Clearing happens before t0, so the reported times cover the placement.
            rig.top->clearSlot(13);
            const auto t0 = std::chrono::steady_clock::now();
            rig.top->setSlotModule(13, pooled.get());
            const auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    std::sort(times.begin(), times.end());
    const double worst = times.empty() ? 0.0 : times.back();
    // The times are sorted by now; for 1000 of them this is element 500, the upper of the two
    // middle ones.
    state.counters["median_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
    // The thread uses rig by reference and must be joined before rig goes; destroying a joinable
    // std::thread would end the program.
    stop.store(true);
    if (audio.joinable())
        audio.join();
    // pooled is declared after rig and so destroyed before it, which means the slot has to let go
    // of it here.
    rig.top->clearSlot(13);
    state.counters["worst_ms"] = worst;
}
} // namespace

BENCHMARK(BM_Rig)->Apply(rigArguments)->Unit(benchmark::kMicrosecond)->MinTime(0.05);
BENCHMARK(BM_OwnWork)->Unit(benchmark::kMillisecond)->Iterations(20);
// One iteration is enough, as the body already makes 1000 changes.
BENCHMARK(BM_SlotChange)->Arg(0)->Arg(1)->ArgName("audio")->Iterations(1)->Unit(benchmark::kMillisecond);
