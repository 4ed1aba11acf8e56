#include "HeapCounter.h"

#include "app/application/PraxelAudioApplication.h"
#include "cabinet/resources_juce/PictureCache.h"
#include "editor/PraxelAudioApplicationEditor.h"
#include "support/ProductResources.h"
#include "support/TempFolder.h"
#include "support/XRequests.h"
#include "ui/images/ScaledPicture.h"

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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
// BM_EveryView/<zoom in percent> opens one instance's editor as a window at
// that zoom (75 is the default) and shows every view once, then a second
// instance's, closes both and reads the resident memory over what the
// process held before (run it under xvfb-run -s "-screen 0 1920x1080x24"):
//   render_only_MB           one instance rendering, no editor
//   one_editor_all_views_MB  that instance with its editor, every view shown
//                            for two seconds (one_editor_peak_MB the most
//                            it held meanwhile)
//   second_instance_MB       a further instance, rendering
//   second_editor_MB         its editor, every view shown
//   closed_over_render_only_MB  both editors closed, over the two instances
//                            rendering (the copies' release and the trim
//                            after it waited for)
//   reshow_ms                a view shown again after its pictures went
//
// BM_FirstVisits/<zoom in percent> times what a user waits for, in a window
// at that zoom: first_paint_ms from asking for the editor to the end of its
// first paint, views_ready_ms until the hidden views' pictures were made
// (a second, the user's first look, when they were not yet); then
// first_visit_<view>_ms each view's first showing, clicked through 0.3 s
// apart; again_<view>_ms each shown again; then the zoom changed (to 100 %,
// or from it to 75 %), zoom_change_paint_ms, zoomed_views_ready_ms and
// zoomed_first_visit_<view>_ms; reshow_after_release_ms a view shown again
// after its pictures went. all_views_MB is what the editor holds over its
// instance rendering once every view was shown (all_views_peak_MB the most
// over the host, zoomed_all_views_MB after the walk at the other zoom).
// Each zoom is best measured in a process of its own (--benchmark_filter),
// as what one run frees the next may find.
//
// BM_IdleEditor runs the message loop idle (BRELANZA_EDITOR_IDLE_S, 10 s by
// default) alone, then with an instance, then with its editor window, and
// reads the process's processor time over each stretch (idle_cpu_percent_*,
// of one core): the editor's cost is what the last adds to the one before.
// x_requests_per_tick counts the requests sent to the X server over the
// editor's stretch per 30 ms tick; idle_tick_us is the processor time of one
// tick of the main editor (which drives its views' ticks).
//
// BM_Standalone starts the built standalone program on the same display with
// the factory program, leaves it idle (BRELANZA_STANDALONE_IDLE_S seconds, 60
// by default) and reads its resident memory: standalone_rss_MB now and
// standalone_peak_MB the high-water mark since it started, and
// standalone_idle_cpu_percent, the share of a core it used over the second
// half of that time.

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

long long residentNow()
{
    return residentKilobytes("VmRSS");
}

double megabytesOver(long long kilobytes, long long before)
{
    return static_cast<double>(kilobytes - before) / 1024.0;
}

void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Paints what the window has to paint now, as its next frame would.
void paintWindow(juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
}

// The editor as a host shows it: a window of its own at the given zoom.
std::unique_ptr<juce::AudioProcessorEditor> openWindow(juce::AudioProcessor& processor, double zoom)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    editor->setSize(juce::roundToInt(PraxelAudioApplicationEditor::designWidth * zoom),
                    juce::roundToInt(PraxelAudioApplicationEditor::designHeight * zoom));
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    paintWindow(*editor);
    pump(50);
    return editor;
}

void showView(juce::AudioProcessorEditor& editor, int view)
{
    if (auto* main = dynamic_cast<PraxelAudioApplicationEditor*>(&editor))
        main->showView(view);
    paintWindow(editor);
}

// Every view once, as a user clicking through them and looking at each
// for two seconds, ending on the effects.
void walkEveryView(juce::AudioProcessorEditor& editor)
{
    for (int view = PraxelAudioApplicationEditor::stompboxView; view <= PraxelAudioApplicationEditor::effectsView; ++view)
    {
        showView(editor, view);
        pump(2000);
    }
}

// Long enough for the copies of what stopped showing to go.
void waitForReleases()
{
    pump(ScaledPicture::releaseDelayMilliseconds * 2 + 200);
}

void BM_EveryView(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    PictureCache& cache = PictureCache::getInstance();
    for (auto _ : state)
    {
        const long long host = residentNow();
        juce::MemoryBlock saved;
        std::unique_ptr<juce::AudioProcessor> first = makeInstance(saved);
        render(*first);
        const long long renderOnly = residentNow();
        const long long renderOnlyHeap = HeapCounter::currentBytes();
        state.counters["render_only_MB"] = megabytesOver(renderOnly, host);

        resetResidentPeak();
        std::unique_ptr<juce::AudioProcessorEditor> firstEditor = openWindow(*first, zoom);
        walkEveryView(*firstEditor);
        state.counters["one_editor_all_views_MB"] = megabytesOver(residentNow(), host);
        state.counters["one_editor_peak_MB"] = megabytesOver(residentKilobytes("VmHWM"), host);
        state.counters["one_editor_pictures_MB"] = megabytes(cache.getScaledBytes());
        state.counters["one_editor_full_decodes"] = cache.getNumDecoded();

        // The views hidden meanwhile let their pictures go; one shown again.
        waitForReleases();
        state.counters["one_editor_settled_MB"] = megabytesOver(residentNow(), host);
        state.counters["one_editor_packed_MB"] = megabytes(cache.getPackedBytes());
        const long long decodesBefore = cache.getNumDecodes();
        const long long unpackingsBefore = cache.getNumUnpackings();
        const auto start = Clock::now();
        showView(*firstEditor, PraxelAudioApplicationEditor::stompboxView);
        state.counters["reshow_ms"] = milliseconds(Clock::now() - start);
        state.counters["reshow_decodes"] = static_cast<double>(cache.getNumDecodes() - decodesBefore);
        state.counters["reshow_unpackings"] = static_cast<double>(cache.getNumUnpackings() - unpackingsBefore);
        showView(*firstEditor, PraxelAudioApplicationEditor::effectsView);
        waitForReleases();

        const long long beforeSecond = residentNow();
        const long long beforeSecondHeap = HeapCounter::currentBytes();
        std::unique_ptr<juce::AudioProcessor> second = makeInstance(saved);
        render(*second);
        const long long secondRenderOnly = residentNow();
        const long long secondRenderOnlyHeap = HeapCounter::currentBytes();
        state.counters["second_instance_MB"] = megabytesOver(secondRenderOnly, beforeSecond);
        std::unique_ptr<juce::AudioProcessorEditor> secondEditor = openWindow(*second, zoom);
        walkEveryView(*secondEditor);
        state.counters["second_editor_MB"] = megabytesOver(residentNow(), secondRenderOnly);

        closeEditor(*second, secondEditor);
        closeEditor(*first, firstEditor);
        waitForReleases();
        const long long bothRenderOnly = renderOnly + (secondRenderOnly - beforeSecond);
        state.counters["closed_over_render_only_MB"] = megabytesOver(residentNow(), bothRenderOnly);
        state.counters["closed_heap_over_render_only_MB"] =
            megabytes(HeapCounter::currentBytes() - renderOnlyHeap - (secondRenderOnlyHeap - beforeSecondHeap));
        state.counters["closed_pictures"] = cache.getNumScaled();

        state.counters["closed_full_decodes"] = cache.getNumDecoded();
        second.reset();
        first.reset();
    }
}
BENCHMARK(BM_EveryView)->Arg(75)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr const char* viewNames[] = {"stomp", "amp", "cab", "eq", "fx"};

// Each view shown once, timed from the click to the end of its paint, with
// the given pause before each as a user looking at the one before.
void timeEveryView(benchmark::State& state, juce::AudioProcessorEditor& editor, const std::string& prefix,
                   int pauseMilliseconds)
{
    for (int view = PraxelAudioApplicationEditor::stompboxView; view <= PraxelAudioApplicationEditor::effectsView;
         ++view)
    {
        pump(pauseMilliseconds);
        const auto start = Clock::now();
        showView(editor, view);
        state.counters[prefix + viewNames[view] + "_ms"] = milliseconds(Clock::now() - start);
    }
}

// The waits a user makes without noticing: between opening the editor or
// changing its zoom and the first click, and between two clicks.
constexpr int firstLookMilliseconds = 1000;
constexpr int clickMilliseconds = 300;

// Runs the message loop for the user's first look, and reports under name
// when, from start, the hidden views' pictures were ready (the whole look
// when they were not).
void firstLook(benchmark::State& state, juce::AudioProcessorEditor& editor, Clock::time_point start,
               const std::string& name)
{
    auto* main = dynamic_cast<PraxelAudioApplicationEditor*>(&editor);
    const auto end = Clock::now() + std::chrono::milliseconds(firstLookMilliseconds);
    while (main != nullptr && main->getViewPictures().isPreparing() && Clock::now() < end)
        pump(5);
    state.counters[name] = milliseconds(Clock::now() - start);
    pump(static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count())));
}

void BM_FirstVisits(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    const double otherZoom = state.range(0) == 100 ? 0.75 : 1.0;
    for (auto _ : state)
    {
        const long long host = residentNow();
        std::unique_ptr<juce::AudioProcessor> processor = makeInstance({});
        render(*processor);
        const long long renderOnly = residentNow();
        resetResidentPeak();

        // Opening to the end of the first paint, as a host opens the window.
        const auto opened = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
        editor->setSize(juce::roundToInt(PraxelAudioApplicationEditor::designWidth * zoom),
                        juce::roundToInt(PraxelAudioApplicationEditor::designHeight * zoom));
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor->setVisible(true);
        paintWindow(*editor);
        state.counters["first_paint_ms"] = milliseconds(Clock::now() - opened);
        firstLook(state, *editor, opened, "views_ready_ms");

        // The first visit of each view (the amplifier view's is the first
        // paint: in this walk it is shown again), then each shown again.
        timeEveryView(state, *editor, "first_visit_", clickMilliseconds);
        timeEveryView(state, *editor, "again_", clickMilliseconds);
        state.counters["all_views_MB"] = megabytesOver(residentNow(), renderOnly);
        state.counters["all_views_peak_MB"] = megabytesOver(residentKilobytes("VmHWM"), host);

        // Another zoom: the window's paint at the new size, then every view.
        const auto zoomed = Clock::now();
        editor->setSize(juce::roundToInt(PraxelAudioApplicationEditor::designWidth * otherZoom),
                        juce::roundToInt(PraxelAudioApplicationEditor::designHeight * otherZoom));
        // The window paints once the display has taken the new size: the
        // paint has happened when it has made copies at that size.
        editor->repaint();
        const long long scalings = PictureCache::getInstance().getNumScalings();
        for (paintWindow(*editor); PictureCache::getInstance().getNumScalings() == scalings
                                   && Clock::now() - zoomed < std::chrono::seconds(2);)
        {
            pump(1);
            paintWindow(*editor);
        }
        state.counters["zoom_change_paint_ms"] = milliseconds(Clock::now() - zoomed);
        firstLook(state, *editor, zoomed, "zoomed_views_ready_ms");
        timeEveryView(state, *editor, "zoomed_first_visit_", clickMilliseconds);
        state.counters["zoomed_all_views_MB"] = megabytesOver(residentNow(), renderOnly);

        // Shown again after the view's pictures went.
        waitForReleases();
        const auto start = Clock::now();
        showView(*editor, PraxelAudioApplicationEditor::stompboxView);
        state.counters["reshow_after_release_ms"] = milliseconds(Clock::now() - start);
        closeEditor(*processor, editor);
    }
}
BENCHMARK(BM_FirstVisits)->Arg(75)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the process used while the message loop ran for the
// given time.
double idleCpuPercent(int milliseconds)
{
    const double processorBefore = processorSeconds();
    const auto start = Clock::now();
    pump(milliseconds);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return 100.0 * (processorSeconds() - processorBefore) / wall;
}

void BM_IdleEditor(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const char* idleText = std::getenv("BRELANZA_EDITOR_IDLE_S");
    const int idleMilliseconds = (idleText != nullptr ? std::max(1, std::atoi(idleText)) : 10) * 1000;
    for (auto _ : state)
    {
        // The benchmark's own loop wakes every millisecond when it has
        // nothing to do; what the instance and the editor add comes on top.
        state.counters["idle_cpu_percent_loop_alone"] = idleCpuPercent(idleMilliseconds);
        std::unique_ptr<juce::AudioProcessor> processor = makeInstance({});
        pump(500);
        state.counters["idle_cpu_percent_instance"] = idleCpuPercent(idleMilliseconds);
        std::unique_ptr<juce::AudioProcessorEditor> editor = openWindow(*processor, 0.75);
        // Past the first paints and the release of what no view shows.
        waitForReleases();
        const unsigned long requestsBefore = Corvane::test::nextJuceXRequest();
        const auto start = Clock::now();
        state.counters["idle_cpu_percent_with_editor"] = idleCpuPercent(idleMilliseconds);
        const double ticks = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 30.0;
        state.counters["x_requests_per_tick"] =
            static_cast<double>(Corvane::test::nextJuceXRequest() - requestsBefore) / ticks;
        // The main editor's tick itself, which drives those of its views.
        if (auto* main = dynamic_cast<PraxelAudioApplicationEditor*>(editor.get()))
        {
            constexpr int numTicks = 1000;
            const double processorBefore = processorSeconds();
            for (int tick = 0; tick < numTicks; ++tick)
                main->handleIdleTick(false);
            state.counters["idle_tick_us"] = (processorSeconds() - processorBefore) * 1e6 / numTicks;
        }
        closeEditor(*processor, editor);
    }
}
BENCHMARK(BM_IdleEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// The user and system time the process has used, from /proc/<pid>/stat.
double processorSecondsOf(const std::string& process)
{
    std::ifstream stat("/proc/" + process + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold spaces.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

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
        const std::string process = std::to_string(pid);
        // Processor time over the second half of the idle stretch, past the start.
        std::this_thread::sleep_for(std::chrono::milliseconds(idleSeconds * 500));
        const double processorBefore = processorSecondsOf(process);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(idleSeconds * 500));
        const double idleCpu = 100.0 * (processorSecondsOf(process) - processorBefore)
                             / std::chrono::duration<double>(Clock::now() - start).count();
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
        state.counters["standalone_idle_cpu_percent"] = idleCpu;
    }
}
BENCHMARK(BM_Standalone)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
