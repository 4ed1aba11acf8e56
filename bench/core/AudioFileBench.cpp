/*
 * Times resampling of a long impulse response and loading of a 24-bit stereo WAV from memory. The
 * input of each benchmark is computed by formula before the timed loop, so runs are repeatable and
 * touch no disk. The two resampling cases share one body and differ in their source rate.
 */
#include "core/audio/AudioFile.h"
#include "core/audio/Resample.h"
#include "tests/support/AudioFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A user impulse response at its longest: 20000 frames.
std::vector<float> impulseResponse()
{
    std::vector<float> ir(20000);
    // A sine that decays by a factor of e every 2000 samples, down to about 0.00005 at the end.
    for (std::size_t k = 0; k < ir.size(); ++k)
        ir[k] = static_cast<float>(std::exp(-static_cast<double>(k) / 2000.0) * std::sin(0.37 * static_cast<double>(k)));
    return ir;
}

// Stereo 24-bit WAV image of 20000 frames.
std::string stereo24Wav()
{
    const unsigned frames = 20000, channels = 2;
    AudioFixtures::WavSpec spec;
    spec.channels = channels;
    spec.rate = 48000;
    spec.bits = 24;
    std::string data;
    // The product wraps modulo 2^32 and its low 24 bits become one three-byte sample. The samples
    // look scattered yet are the same on each run; 40000 of them make 120000 bytes.
    for (unsigned k = 0; k < frames * channels; ++k)
        data += AudioFixtures::le((k * 2654435761u) & 0xFFFFFF, 3);
    return AudioFixtures::wav(spec, data);
}

void resampleImpulseResponse(benchmark::State& state, float from, float to)
{
    const auto ir = impulseResponse();
    // The added one makes up for the fraction cut off: 44.1 to 48 kHz gives 21768.7, so 21769
    // frames, and 96 to 48 kHz gives 10001.
    const int outputLength = static_cast<int>(static_cast<double>(ir.size()) * to / from) + 1;
    std::vector<float> out(static_cast<std::size_t>(outputLength));
    for (auto _ : state)
    {
        Corvane::resample(ir.data(), static_cast<int>(ir.size()), out.data(), outputLength, from, to);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts input frames, so the rates of both cases relate to the same 20000.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(ir.size()));
}

void ResampleIr44To48(benchmark::State& state) { resampleImpulseResponse(state, 44100.0f, 48000.0f); }
void ResampleIr96To48(benchmark::State& state) { resampleImpulseResponse(state, 96000.0f, 48000.0f); }

void LoadStereo24WavFromMemory(benchmark::State& state)
{
    const std::string image = stereo24Wav();
    Corvane::AudioFile file;
    for (auto _ : state)
    {
        file.loadFromMemory(image.data(), static_cast<unsigned>(image.size()), 0, 20000, 0);
        benchmark::DoNotOptimize(file.getChannelData(0, false));
    }
    // Counts the whole image, header included.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(image.size()));
}
} // namespace

BENCHMARK(ResampleIr44To48)->Unit(benchmark::kMillisecond);
BENCHMARK(ResampleIr96To48)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadStereo24WavFromMemory)->Unit(benchmark::kMicrosecond);
