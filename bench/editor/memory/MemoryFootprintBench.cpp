#include "HeapCounter.h"

#include "app/application/PraxelAudioApplication.h"
#include "support/ProductResources.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Last: Xlib defines names that other headers use. The editor's MIDI-learn
// alert is a window of its own, so a bare virtual display is readied first.
#include "support/TestDisplay.h"

// What instances of the plug-in cost the process that hosts them, as a host
// sees it: made through the plug-in entry point, state restored, rendering
// 48 kHz stereo in blocks of 512 with the factory program, editors opened,
// painted and closed. Each figure is the peak over what the process held
// just before that step (heap: bytes the C allocator handed out; resident:
// the kernel's high-water mark, reset before the step).
//
// A heap profile by allocation site of the same run:
//   heaptrack build/bench/editor/memory_bench
//   heaptrack_print --print-peaks heaptrack.memory_bench.*.zst | less
// (--benchmark_filter picks the figures; the counter keeps counting under
// the profiler.)
//
// BM_Standalone starts the built standalone program on the same display with
// the factory program, leaves it idle (BRELANZA_STANDALONE_IDLE_S seconds, 60
// by default) and reads its resident memory: standalone_rss_MB now and
// standalone_peak_MB the high-water mark since it started.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using Clock = std::chrono::steady_clock;

struct ProductFolders
{
    ProductFolders() { Corvane::test::installProductResources(root.path, BRELANZA_RESOURCES); }
    Corvane::test::TempFolder root;
};
const ProductFolders folders;

long long residentKilobytes(const char* field, const std::string& process = "self")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size()));
    return 0;
}

void resetResidentPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double megabytes(long long bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One step's peak heap and resident memory over what was held before it.
class Step
{
public:
    Step()
    {
        heapBefore = HeapCounter::currentBytes();
        HeapCounter::resetPeak();
        resetResidentPeak();
        residentBefore = residentKilobytes("VmRSS");
    }

    void report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name + "_heap_MB"] = megabytes(HeapCounter::peakBytes() - heapBefore);
        state.counters[name + "_rss_MB"] =
            static_cast<double>(residentKilobytes("VmHWM") - residentBefore) / 1024.0;
    }

private:
    long long heapBefore = 0;
    long long residentBefore = 0;
};

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioProcessor> makeInstance(const juce::MemoryBlock& state)
{
    std::unique_ptr<juce::AudioProcessor> made(createPluginFilter());
    if (state.getSize() > 0)
        made->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    made->setPlayConfigDetails(2, 2, rate, blockSize);
    made->prepareToPlay(rate, blockSize);
    return made;
}

// Two seconds of a plucked-string-like decaying tone.
void render(juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    int sample = 0;
    for (int b = 0; b < static_cast<int>(2.0 * rate) / blockSize; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const float x = static_cast<float>(0.3 * std::exp(-sample / rate) * std::sin(phase));
            phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / rate;
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
}

// Opens the editor as a host does and paints it once, as its window would.
std::unique_ptr<juce::AudioProcessorEditor> openEditor(juce::AudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    const juce::Image painted = editor->createComponentSnapshot(editor->getLocalBounds());
    benchmark::DoNotOptimize(painted.getWidth());
    return editor;
}

void closeEditor(juce::AudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    processor.editorBeingDeleted(editor.get());
    editor.reset();
}

// The whole session once: every counter is one figure of it.
void BM_Footprint(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessor> first, second;
        std::unique_ptr<juce::AudioProcessorEditor> firstEditor, secondEditor;
        juce::MemoryBlock saved;
        {
            // The first instance of the process, as a host opening a session
            // makes it: with a state it stored, here the instance's own.
            const Step step;
            const auto start = Clock::now();
            first.reset(createPluginFilter());
            first->getStateInformation(saved);
            first->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
            first->setPlayConfigDetails(2, 2, rate, blockSize);
            first->prepareToPlay(rate, blockSize);
            state.counters["make_and_restore_ms"] = milliseconds(Clock::now() - start);
            render(*first);
            step.report(state, "instance");
        }
        {
            const Step step;
            const auto start = Clock::now();
            firstEditor = openEditor(*first);
            state.counters["editor_first_open_ms"] = milliseconds(Clock::now() - start);
            render(*first);
            step.report(state, "editor");
        }
        {
            const Step step;
            const auto start = Clock::now();
            second = makeInstance(saved);
            state.counters["next_make_and_restore_ms"] = milliseconds(Clock::now() - start);
            render(*second);
            step.report(state, "second_instance");
        }
        {
            const Step step;
            const auto start = Clock::now();
            secondEditor = openEditor(*second);
            state.counters["editor_next_open_ms"] = milliseconds(Clock::now() - start);
            render(*second);
            step.report(state, "second_editor");
        }
        closeEditor(*second, secondEditor);
        closeEditor(*first, firstEditor);
        {
            const auto start = Clock::now();
            firstEditor = openEditor(*first);
            state.counters["editor_reopen_ms"] = milliseconds(Clock::now() - start);
            closeEditor(*first, firstEditor);
        }
        const long long heldBefore = HeapCounter::currentBytes();
        second.reset();
        first.reset();
        state.counters["released_MB"] = megabytes(heldBefore - HeapCounter::currentBytes());
    }
}
BENCHMARK(BM_Footprint)->Iterations(1)->Unit(benchmark::kMillisecond);

extern "C" char** environ;

void BM_Standalone(benchmark::State& state)
{
    const char* idleText = std::getenv("BRELANZA_STANDALONE_IDLE_S");
    const int idleSeconds = idleText != nullptr ? std::max(1, std::atoi(idleText)) : 60;
    for (auto _ : state)
    {
        // The product folders are this process's, with the resources and no
        // saved settings, so it opens with the factory program; a home of its
        // own keeps anything else it may write away from the user's.
        const Corvane::test::TempFolder home;
        std::string homeEntry = "HOME=" + home.path;
        std::vector<char*> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "HOME=", 5) != 0)
                environment.push_back(*e);
        environment.push_back(homeEntry.data());
        environment.push_back(nullptr);

        std::string program = BRELANZA_STANDALONE_PROGRAM;
        char* arguments[] = {program.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environment.data()) != 0)
        {
            state.SkipWithError("the standalone program did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const std::string process = std::to_string(pid);
        const long long resident = residentKilobytes("VmRSS", process);
        const long long peak = residentKilobytes("VmHWM", process);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (resident == 0)
        {
            state.SkipWithError("the standalone program ended before it was measured");
            return;
        }
        state.counters["standalone_rss_MB"] = static_cast<double>(resident) / 1024.0;
        state.counters["standalone_peak_MB"] = static_cast<double>(peak) / 1024.0;
    }
}
BENCHMARK(BM_Standalone)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
