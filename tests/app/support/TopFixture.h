#pragma once

#include "StandInModules.h"

#include "amp/model/AmpSimulatorProcessor.h"
#include "amp/model/BrelanzaTollanOverdrive.h"
#include "app/processor/PraxelAudioProcessor.h"
#include "effects/delay/DualDelay.h"
#include "effects/modulation/MultiChorus.h"
#include "effects/pedals/comp/SimpleCompressor.h"
#include "effects/pedals/scream/RU7.h"
#include "effects/reverb/BrelanzaReverb.h"
#include "support/TempFolder.h"
#include "tools/cabinets/generator/CabinetArchiveBuilder.h"
#include "tools/cabinets/generator/CabinetDesign.h"

#include <array>
#include <memory>
#include <vector>

namespace AppTest
{
/** Two generated cabinets, "Cabinet A" and "Cabinet B", each with its own
    loudspeaker load, in a folder read by a cabinet manager of its own. */
struct CabinetFolder
{
    // Every value but the fifth doubles for the second cabinet, so a test can tell whose load
    // arrived: the first value is 30 for A and 60 for B, while 1e-12 is the same in both.
    static std::array<double, 11> loadOf(int which)
    {
        const double k = which == 0 ? 1.0 : 2.0;
        return { 30.0 * k, 4.0 * k, 100.0 * k, 110.0 * k, 1e-12, 12000.0 * k, 0.01 * k,
                 0.0002 * k, 0.0001 * k, 0.01 * k, 1.0 * k };
    }

    CabinetFolder()
    {
        for (int which = 0; which < 2; ++which)
        {
            auto design = Corvane::generator::CabinetDesign::testFixture();
            design.load = loadOf(which);
            folder.write(which == 0 ? "Cabinet A.vrwc" : "Cabinet B.vrwc",
                         Corvane::generator::CabinetArchiveBuilder::build(design));
        }
        // The manager is created after both archives are written, so they exist whenever it reads
        // the folder.
        manager = std::make_unique<PraxelCabinetManager>(Corvane::File(Corvane::String(folder.path.c_str())),
                                                         Corvane::String("vrwc"));
    }

    // Members are destroyed in reverse order, so declaring the folder first makes the manager go
    // before the folder it reads.
    Corvane::test::TempFolder folder;
    std::unique_ptr<PraxelCabinetManager> manager;
};

/** A float cabinet stand-in: passes its input `delay` samples late, counting its blocks. */
class DelayPath : public Corvane::SpecializedAudioProcessor<float>
{
public:
    explicit DelayPath(int samples) : Corvane::SpecializedAudioProcessor<float>(1, 2, 44100.0f), delay(samples) {}

    using AudioProcessor::processActiveMono;
    void processActiveMono(const float* input, float* output, int frames) override
    {
        ++calls;
        for (int i = 0; i < frames; ++i)
        {
            // The input is stored before the lookup, so delay 0 returns the current sample. With
            // delay 3, samples 0 to 2 give 0 and sample 3 gives input 0. The history carries on
            // across blocks and is not trimmed.
            history.push_back(input[i]);
            const std::size_t at = history.size() - 1;
            output[i] = at >= static_cast<std::size_t>(delay) ? history[at - static_cast<std::size_t>(delay)] : 0.0f;
        }
    }

    int delay;
    int calls = 0;
    std::vector<float> history;
};

/** An amplifier stand-in that keeps the load records it is given. */
class RecordingAmp : public Corvane::AmpSimulatorProcessor<double>
{
public:
    RecordingAmp() : Corvane::AmpSimulatorProcessor<double>("Amp", 4, 44100.0f) {}
    void setLoadRecord(const Corvane::LoadRecord& record) override
    {
        last = record;
        ++records;
    }
    Corvane::LoadRecord last {};
    int records = 0;
};

inline std::unique_ptr<PraxelModule::Instance> makeRecordingAmp()
{
    return std::make_unique<PraxelModule::Instance>(Praxel::Model::BrelanzaTollanOverdrive, new RecordingEditor(),
                                                    new RecordingAmp(), new RecordingAmp());
}

inline RecordingAmp& amp(const PraxelModule::Instance& instance, int index)
{
    // The cast is unchecked: the instance must hold RecordingAmp processors, as makeRecordingAmp
    // builds it, or the behaviour is undefined.
    return *static_cast<RecordingAmp*>(instance.getProcessor(index));
}

/** An instance of a real model, as a factory would make it. */
inline std::unique_ptr<PraxelModule::Instance> makeRealModule(Praxel::Model::Value model, float rate = 44100.0f)
{
    // The index is ignored. Each call creates a new processor, so the two calls below give the
    // instance two separate objects.
    auto make = [&](int) -> PraxelModule::Instance::Processor* {
        switch (model)
        {
            case Praxel::Model::Comp: return new Corvane::SimpleCompressor("Comp", rate);
            case Praxel::Model::Scream: return new Corvane::RU7("Scream", rate);
            case Praxel::Model::BrelanzaTollanOverdrive:
                return new Corvane::BrelanzaTollanOverdrive("Brelanza Tollan Overdrive", rate);
            case Praxel::Model::DualDelay: return new Corvane::DualDelay("Dual Delay", rate);
            case Praxel::Model::Reverb: return new Corvane::BrelanzaReverb("Reverb", rate);
            case Praxel::Model::Chorus: return new Corvane::MultiChorus("Chorus", rate);
            default: return new StandInProcessor();
        }
    };
    return std::make_unique<PraxelModule::Instance>(model, new PraxelModuleEditor(), make(0), make(1));
}

/** The (slot, processor) of each module node from input to output. */
inline std::vector<std::pair<int, const void*>> nodesOf(const PraxelAudioProcessor::Graph& graph)
{
    std::vector<std::pair<int, const void*>> out;
    for (auto* node = graph.getInputNode().getNext(); node != nullptr; node = node->getNext())
        if (node->getKind() == PraxelAudioProcessor::Graph::Node::ordinary)
            out.emplace_back(node->getSlotIndex(), node->getProcessor());
    return out;
}

/** Keeps the modules of a test alive; a fixture declares it before the
    processor, so the modules outlive the processor that holds them. */
class ModuleHolder
{
public:
    PraxelModule::Instance* hold(std::unique_ptr<PraxelModule::Instance> instance)
    {
        // When the vector grows it moves the unique_ptrs, not the instances, so pointers returned
        // earlier stay valid.
        held.push_back(std::move(instance));
        return held.back().get();
    }

private:
    std::vector<std::unique_ptr<PraxelModule::Instance>> held;
};

inline std::unique_ptr<PraxelAudioProcessor> makeTop(PraxelCabinetManager& manager, float rate = 44100.0f,
                                                     int blockSize = 512)
{
    auto top = std::make_unique<PraxelAudioProcessor>(manager, rate);
    top->setSampleRate(rate);
    top->setBlockSize(blockSize);
    return top;
}
} // namespace AppTest
