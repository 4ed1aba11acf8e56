#pragma once

#include "app/modules/PraxelModule.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "ui/editors/PraxelModuleEditor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace AppTest
{
/** A module processor whose work is easy to recognise: it scales by `gain`.
    It counts its blocks and notes every block that ran while it was marked
    pooled or while it was being prepared (rate or block size changing). */
class StandInProcessor : public Corvane::ProgrammableSpecializedAudioProcessor<double>
{
public:
    explicit StandInProcessor(double scale = 1.0, int outputs = 1, float rate = 44100.0f)
        : Corvane::ProgrammableSpecializedAudioProcessor<double>(1, outputs, rate, "Stand-in", 4), gain(scale)
    {
    }

    ~StandInProcessor() override
    {
        if (onDestroyed)
            onDestroyed();
    }

    using AudioProcessor::processActiveMono;
    void processActiveMono(const double* input, double* output, int frames) override
    {
        note();
        const double g = gain.load(std::memory_order_relaxed);
        for (int i = 0; i < frames; ++i)
            output[i] = g * input[i];
    }

    void setSampleRate(float rate) override
    {
        Preparing p(*this);
        ProgrammableSpecializedAudioProcessor<double>::setSampleRate(rate);
    }

    void setBlockSize(int frames) override
    {
        Preparing p(*this);
        ProgrammableSpecializedAudioProcessor<double>::setBlockSize(frames);
    }

    void parameterChanged(int index, float value) override
    {
        if (index == 0)
            gain.store(1.0 + value * 1e-3, std::memory_order_relaxed);
    }

    std::atomic<double> gain;
    std::atomic<bool> pooled { false };
    std::atomic<int> preparing { 0 };
    std::atomic<long> blocks { 0 };
    std::atomic<long> misuse { 0 };
    std::function<void()> onDestroyed;

private:
    struct Preparing
    {
        explicit Preparing(StandInProcessor& s) : owner(s) { owner.preparing.fetch_add(1); }
        ~Preparing() { owner.preparing.fetch_sub(1); }
        StandInProcessor& owner;
    };

    void note()
    {
        blocks.fetch_add(1, std::memory_order_relaxed);
        if (pooled.load(std::memory_order_acquire) || preparing.load(std::memory_order_acquire) != 0)
            misuse.fetch_add(1, std::memory_order_relaxed);
    }
};

/** An editor that records the slots it is told about. */
class RecordingEditor : public PraxelModuleEditor
{
public:
    void onSlotChanged(int slot) override { slots.push_back(slot); }
    ~RecordingEditor() override
    {
        if (onDestroyed)
            onDestroyed();
    }

    std::vector<int> slots;
    std::function<void()> onDestroyed;
};

/** An instance of `model` with two stand-in processors scaling by `gain`. */
inline std::unique_ptr<PraxelModule::Instance> makeStandIn(Praxel::Model::Value model, double gain = 1.0)
{
    return std::make_unique<PraxelModule::Instance>(model, new RecordingEditor(), new StandInProcessor(gain),
                                                    new StandInProcessor(gain));
}

inline StandInProcessor& standIn(const PraxelModule::Instance& instance, int index)
{
    return *static_cast<StandInProcessor*>(instance.getProcessor(index));
}
} // namespace AppTest
