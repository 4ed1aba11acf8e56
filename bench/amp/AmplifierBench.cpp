#include "amp/model/BrelanzaTollanOverdrive.h"
#include "dsp/oversampling/PolyphaseIIROversamplerWrapper.h"
#include "tests/support/TestSignals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Corvane;

namespace
{
constexpr int kBlock = 512;
constexpr int kFactor = 4;

/** A guitar-like test tone: two partials of an open A string at a firm pick. */
std::vector<double> guitar(double rate, double amplitude)
{
    std::vector<double> x(kBlock * 64);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = double(i) / rate;
        x[i] = amplitude * (0.8 * std::sin(2.0 * M_PI * 110.0 * t) + 0.2 * std::sin(2.0 * M_PI * 330.0 * t));
    }
    return x;
}

/** A plucked open A string at the same peak: its attack is what makes the solver work. */
std::vector<double> pluckedGuitar(double rate, double amplitude)
{
    std::vector<double> x = test::pluckedString(110.0, rate, kBlock * 64);
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    for (double& v : x)
        v *= amplitude / peak;
    return x;
}

BrelanzaTollanOverdrive* makeAmp(float rate, bool highDrive)
{
    auto* amp = new BrelanzaTollanOverdrive("Amp", rate);
    if (highDrive)
    {
        amp->setParameterValue(BrelanzaTollanOverdrive::channelParameter, 1.0f);
        amp->setParameterValue(BrelanzaTollanOverdrive::overdriveParameter, 1.0f);
        amp->setParameterValue(BrelanzaTollanOverdrive::volume2Parameter, 1.0f);
    }
    else
    {
        amp->setParameterValue(BrelanzaTollanOverdrive::channelParameter, 0.0f);
        amp->setParameterValue(BrelanzaTollanOverdrive::driveParameter, 0.1f);
        amp->setParameterValue(BrelanzaTollanOverdrive::boostParameter, 0.0f);
    }
    return amp;
}

// Args: base rate, channels, high drive, signal (0: two sines, 1: a plucked string). Reports
// seconds of audio per second of CPU.
void BM_AmplifierOversampled(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const bool highDrive = state.range(2) != 0;
    const bool plucked = state.range(3) != 0;
    PolyphaseIIROversamplerWrapper<double, 1> oversampler(createOversamplerPrototypes(), rate);
    for (int c = 0; c < channels; ++c)
        oversampler.getInnerProcessors().add(makeAmp(rate * kFactor, highDrive));
    oversampler.setOversamplingFactor(kFactor);
    oversampler.setBlockSize(kBlock);

    const double amplitude = highDrive ? 0.5 : 0.1;
    const std::vector<double> x = plucked ? pluckedGuitar(rate, amplitude) : guitar(rate, amplitude);
    std::vector<double> left(kBlock), right(kBlock);
    size_t pos = 0;
    for (auto _ : state)
    {
        if (channels == 1)
            oversampler.processMono(x.data() + pos, left.data(), kBlock);
        else
            oversampler.processStereo(x.data() + pos, x.data() + pos, left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        pos = pos + 2 * kBlock > x.size() ? 0 : pos + kBlock;
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / rate, benchmark::Counter::kIsRate);
}

// The amplifier's parts at 192 kHz, one at a time, on the oversampled guitar tone. Args: part
// (0: channel 0 preamplifier, 1: channel 1 preamplifier, 2: power amplifier, 3: a tone-stack
// cascade alone, 4: a power-amplifier cascade alone), high drive. Reports real time at 48 kHz x 4.
void BM_AmplifierPart(benchmark::State& state)
{
    constexpr float rate = 192000.0f;
    constexpr int block = kBlock * kFactor;
    const int part = static_cast<int>(state.range(0));
    const bool highDrive = state.range(1) != 0;
    std::unique_ptr<BrelanzaTollanOverdrive> amp(makeAmp(rate, highDrive));
    amp->setParameterValue(BrelanzaTollanOverdrive::channelParameter, part == 0 ? 0.0f : 1.0f);
    amp->setBlockSize(block);
    const std::vector<double> x = guitar(rate, highDrive ? 0.5 : 0.1);
    // The power amplifier is fed what the preamplifier gives, at its level.
    std::vector<double> drive(x.size());
    for (size_t at = 0; at < x.size(); at += block)
        amp->processPreamp(x.data() + at, drive.data() + at, block);
    std::vector<double> y(block);
    size_t pos = 0;
    for (auto _ : state)
    {
        switch (part)
        {
            case 0:
            case 1: amp->processPreamp(x.data() + pos, y.data(), block); break;
            case 2: amp->processPowerAmp(drive.data() + pos, y.data(), block); break;
            case 3: amp->getTonestack(1).processBlock(drive.data() + pos, y.data(), block); break;
            default: amp->getPowerAmpFilter(0).processBlock(drive.data() + pos, y.data(), block); break;
        }
        benchmark::DoNotOptimize(y.data());
        pos = pos + 2 * block > x.size() ? 0 : pos + block;
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / rate, benchmark::Counter::kIsRate);
}

// Args: design pair. Each iteration hands a new design to a power-amplifier cascade and
// runs one sample, so the time is that of one refactorisation on the audio thread.
void BM_PowerAmpRefactorisation(benchmark::State& state)
{
    const int pair = static_cast<int>(state.range(0));
    const int position = static_cast<int>(state.range(1));
    auto* filter = new BrelanzaTollanOverdrivePowerAmpReactive(60000.0, position, 192000.0f);
    FilterFactorizerWrapper<double, BrelanzaTollanOverdrivePowerAmpReactive, 10> wrapper(filter, 1, 0, 0, 0, 1000.0);
    filter->setLoadRecord(LoadRecord::defaultRecord());
    // 0: presence sweep; 1: depth sweep; 2: load mixes to 0 (shorted branches); 3: feedback sweep.
    const int index[] = { BrelanzaTollanOverdrivePowerAmpReactive::presenceParameter,
                          BrelanzaTollanOverdrivePowerAmpReactive::depthParameter,
                          BrelanzaTollanOverdrivePowerAmpReactive::loadMixLoParameter,
                          BrelanzaTollanOverdrivePowerAmpReactive::feedbackParameter };
    double x = 0.1;
    bool flip = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        filter->setParameter(index[pair], flip ? 1.0f : 0.0f, true);
        if (pair == 2)
            filter->setParameter(BrelanzaTollanOverdrivePowerAmpReactive::loadMixHiParameter, flip ? 1.0f : 0.0f, true);
        wrapper.publishCoefficients();
        flip = !flip;
        state.ResumeTiming();
        wrapper.processBlock(&x, &x, 1);
        benchmark::DoNotOptimize(x);
    }
}
} // namespace

BENCHMARK(BM_AmplifierOversampled)
    ->ArgNames({ "rate", "channels", "high", "plucked" })
    ->ArgsProduct({ { 44100, 48000 }, { 1, 2 }, { 0, 1 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmplifierPart)
    ->ArgNames({ "part", "high" })
    ->ArgsProduct({ { 0, 1, 2, 3, 4 }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PowerAmpRefactorisation)->ArgNames({ "design", "position" })->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 2 } })->Unit(benchmark::kMicrosecond);
