#include "core/audio/AudioFile.h"
#include "core/audio/Resample.h"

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
    for (std::size_t k = 0; k < ir.size(); ++k)
        ir[k] = static_cast<float>(std::exp(-static_cast<double>(k) / 2000.0) * std::sin(0.37 * static_cast<double>(k)));
    return ir;
}

void appendLE(std::string& s, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Stereo 24-bit WAV image of 20000 frames.
std::string stereo24Wav()
{
    const unsigned frames = 20000, channels = 2, bytes = 3;
    std::string fmt, s;
    appendLE(fmt, 1, 2);
    appendLE(fmt, channels, 2);
    appendLE(fmt, 48000, 4);
    appendLE(fmt, 48000 * channels * bytes, 4);
    appendLE(fmt, channels * bytes, 2);
    appendLE(fmt, 24, 2);
    std::string data;
    for (unsigned k = 0; k < frames * channels; ++k)
        appendLE(data, (k * 2654435761u) & 0xFFFFFF, 3);
    s = "RIFF";
    appendLE(s, static_cast<unsigned>(4 + 8 + fmt.size() + 8 + data.size()), 4);
    s += "WAVEfmt ";
    appendLE(s, static_cast<unsigned>(fmt.size()), 4);
    s += fmt + "data";
    appendLE(s, static_cast<unsigned>(data.size()), 4);
    return s + data;
}

void resampleImpulseResponse(benchmark::State& state, float from, float to)
{
    const auto ir = impulseResponse();
    const int outputLength = static_cast<int>(static_cast<double>(ir.size()) * to / from) + 1;
    std::vector<float> out(static_cast<std::size_t>(outputLength));
    for (auto _ : state)
    {
        Corvane::resample(ir.data(), static_cast<int>(ir.size()), out.data(), outputLength, from, to);
        benchmark::DoNotOptimize(out.data());
    }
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
    state.SetBytesProcessed(state.iterations() * static_cast<long>(image.size()));
}
} // namespace

BENCHMARK(ResampleIr44To48)->Unit(benchmark::kMillisecond);
BENCHMARK(ResampleIr96To48)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadStereo24WavFromMemory)->Unit(benchmark::kMicrosecond);
