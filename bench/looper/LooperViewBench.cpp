/*
 * Times the looper's main view: timer ticks, painting, dragging, zooming and dropping a file. All
 * but the file drop start from PlayingView, which builds an engine full of takes, a laid-out view
 * over it and a play head already moving. The benchmarks call the view's callbacks directly and
 * paint into a software image, so neither a window nor the message loop has to deliver anything.
 * The play head is moved with the timer paused, so the engine's work stays out of the figures.
 */
#include "looper/VorloAudioProcessor.h"
#include "looper/ui/VorloMainComponent.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace
{
constexpr float viewRate = 44100.0f;

std::shared_ptr<AudioTake> noteTake(int start, int length, float frequency)
{
    auto audio = std::make_shared<AudioTake::Audio>(2, length);
    for (int k = 0; k < length; ++k)
    {
        const float env = std::exp(-3.0f * static_cast<float>(k) / static_cast<float>(length));
        const float v = 0.8f * env * std::sin(6.2831853f * frequency * static_cast<float>(k) / viewRate);
        audio->setSample(0, k, v);
        audio->setSample(1, k, v);
    }
    return AudioTake::finishedAt(std::move(audio), start);
}

// Eight strips of ten 2 s takes each along the first 30 s, playing, in a 1600 x 820 view.
struct PlayingView
{
    PlayingView()
    {
        // Set before the view is created, so that its components find this look from the start.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        engine->setSampleRate(viewRate);
        engine->setMaximumBlockSize(512);
        // Take 4 of track 2 starts at 12.2 s with a 150 Hz note. Within a track, takes start 3 s
        // apart and last 2 s, which leaves gaps of 1 s; the last take of all ends at 29.7 s.
        for (int t = 0; t < VorloAudioProcessor::numTracks; ++t)
            for (int k = 0; k < 10; ++k)
                engine->getTrack(t).addTake(
                    noteTake(static_cast<int>((k * 3.0f + 0.1f * t) * viewRate), 2 * static_cast<int>(viewRate),
                             110.0f + 20.0f * t),
                    false);
        view = std::make_unique<VorloMainComponent>(*engine);
        view->setBounds(0, 0, 1600, 820);
        view->refreshAfterProject();
        engine->setTransportState(VorloAudioProcessor::play);
        std::vector<float> in(512, 0.0f), outL(512), outR(512);
        for (int i = 0; i < 40; ++i)
            engine->process(in.data(), in.data(), outL.data(), outR.data(), 512);
    }

    ~PlayingView()
    {
        engine->setTransportState(VorloAudioProcessor::stop);
        // The view was built on a reference to the engine, so it goes first. The default look is
        // cleared next, before the member it points to is destroyed.
        view.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    // One block of play: the play head and levels move as they would between two ticks.
    void advance()
    {
        engine->process(silence.data(), silence.data(), outL.data(), outR.data(), 735);
        // Jumps back to 1 s after 18 s, so the play head stays among the takes however long the
        // benchmark runs.
        if (engine->getPlayHeadPosition() > static_cast<int>(18 * viewRate))
            engine->setPlayHeadPosition(static_cast<int>(viewRate));
    }

    // The areas a tick marks around the old and new play head, as the view computes them.
    juce::RectangleList<int> playHeadAreas() const
    {
        const auto& layout = view->getLayout();
        const int wide = static_cast<int>(0.2 * layout.pixelsPerSecond);
        // A fifth of a second wide, but at least 24 pixels: 50 pixels per second gives 10 and so
        // 24, while 200 gives 40.
        const int w = wide >= 25 ? wide : 24;
        juce::RectangleList<int> areas;
        for (int p : { engine->getPlayHeadPosition(), engine->getPreviousPlayHeadPosition() })
        {
            const float x = static_cast<float>(layout.sampleToX(p));
            // Centred on the play head. The top lies 4 pixels above the ruler and the height makes
            // up for it, so the bottom meets the end of the rows.
            areas.add({ static_cast<int>(x - static_cast<float>(w / 2)), layout.tracksTop - layout.rulerHeight - 4, w,
                        layout.getRowsHeight() + layout.rulerHeight + 4 });
        }
        return areas;
    }

    // Declared first, so that JUCE is initialised before the other members and shut down after
    // them.
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelLookAndFeelImpl lookAndFeel;
    std::unique_ptr<VorloAudioProcessor> engine = std::make_unique<VorloAudioProcessor>();
    std::unique_ptr<VorloMainComponent> view;
    std::vector<float> silence = std::vector<float>(735, 0.0f), outL = silence, outR = silence;
};

void ViewTimerTick(benchmark::State& state)
{
    PlayingView v;
    for (auto _ : state)
    {
        state.PauseTiming();
        v.advance();
        state.ResumeTiming();
        v.view->timerCallback();
    }
}
BENCHMARK(ViewTimerTick)->Unit(benchmark::kMicrosecond);

void ViewPaintPlayHeadAreas(benchmark::State& state)
{
    PlayingView v;
    juce::Image image(juce::Image::ARGB, 1600, 820, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        state.PauseTiming();
        v.advance();
        // Has to follow advance, since it reads both the new and the previous play head position.
        const auto areas = v.playHeadAreas();
        state.ResumeTiming();
        juce::Graphics g(image);
        g.reduceClipRegion(areas);
        v.view->paintEntireComponent(g, true);
    }
}
BENCHMARK(ViewPaintPlayHeadAreas)->Unit(benchmark::kMicrosecond);

void ViewFullPaint(benchmark::State& state)
{
    PlayingView v;
    juce::Image image(juce::Image::ARGB, 1600, 820, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        v.view->paintEntireComponent(g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ViewFullPaint)->Unit(benchmark::kMillisecond);

juce::MouseEvent mouseAt(juce::Component& on, juce::Point<int> at, juce::Point<int> down, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &on, &on, now, down.toFloat(), now, 1, dragged);
}

// One drag event of a move of ten selected takes, then the area it marks painted into an image.
void ViewTenTakeMoveDragStep(benchmark::State& state)
{
    PlayingView v;
    v.engine->setTransportState(VorloAudioProcessor::stop);
    v.view->setSelectedTakes(v.engine->getTrack(0).getTakes());
    // The press lands at 1 s on the first row, inside track 0's first take, which lasts from 0 to
    // 2 s.
    const juce::Point<int> from(static_cast<int>(v.view->getLayout().sampleToX(viewRate)), 112);
    v.view->mouseDown(mouseAt(*v.view, from, from, false));
    juce::Image image(juce::Image::ARGB, 1600, 820, true, juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        // Read before the drag and joined with the area after it, so that the paint both clears
        // the old preview and draws the new one.
        auto area = v.view->getMovePreviewArea();
        // Goes through 15 different offsets before repeating: step 7 gives 80 across and 81 down.
        const juce::Point<int> to = from + juce::Point<int>(40 * (step % 5), 81 * (step % 3));
        ++step;
        v.view->mouseDrag(mouseAt(*v.view, to, from, true));
        area.add(v.view->getMovePreviewArea());
        juce::Graphics g(image);
        g.reduceClipRegion(area);
        v.view->paintEntireComponent(g, true);
        benchmark::ClobberMemory();
    }
    // Released at the press point and after the loop, so the drag ends with no net move and its
    // completion is not timed.
    v.view->mouseUp(mouseAt(*v.view, from, from, true));
}
BENCHMARK(ViewTenTakeMoveDragStep)->Unit(benchmark::kMicrosecond);

// One wheel step of zoom about the mouse: the layout and a full paint.
void ViewWheelZoomStep(benchmark::State& state)
{
    PlayingView v;
    v.engine->setTransportState(VorloAudioProcessor::stop);
    juce::Image image(juce::Image::ARGB, 1600, 820, true, juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        juce::MouseWheelDetails wheel {};
        // Alternating signs work against each other, so the zoom stays near its starting level
        // instead of running to a limit.
        wheel.deltaY = (step++ % 2 == 0) ? 0.25f : -0.25f;
        v.view->mouseWheelMove(mouseAt(*v.view, { 900, 300 }, { 900, 300 }, false), wheel);
        juce::Graphics g(image);
        v.view->paintEntireComponent(g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ViewWheelZoomStep)->Unit(benchmark::kMillisecond);

// A one-minute 44.1 kHz stereo WAV dropped on a row of a view at 48 kHz: read and converted.
void ViewDropOneMinuteWav(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PraxelLookAndFeelImpl lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    auto engine = std::make_unique<VorloAudioProcessor>();
    engine->setSampleRate(48000.0f);
    auto view = std::make_unique<VorloMainComponent>(*engine);
    view->setBounds(0, 0, 1600, 820);

    const auto file = juce::File::createTempFile(".wav");
    {
        // The writer is destroyed at the end of this scope, which completes the WAV header and
        // closes the stream it owns before the timed loop reads the file.
        const int n = 60 * 44100;
        juce::AudioBuffer<float> audio(2, n);
        for (int k = 0; k < n; ++k)
        {
            const float v = 0.5f * std::sin(6.2831853f * 220.0f * static_cast<float>(k) / 44100.0f);
            audio.setSample(0, k, v);
            audio.setSample(1, k, 0.5f * v);
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer(audio, 0, n);
    }
    for (auto _ : state)
    {
        view->filesDropped({ file.getFullPathName() }, 600, 112);
        state.PauseTiming();
        // Exactly one take is expected because the row is emptied below after each drop, with the
        // timer still paused.
        if (engine->getTrack(0).getTakes().size() != 1)
            state.SkipWithError("the drop made no take");
        engine->getTrack(0).replaceAllTakes({}, false);
        engine->maintainRecordingStorage();
        state.ResumeTiming();
    }
    // The view goes before the engine it refers to, and the default look is cleared before
    // lookAndFeel leaves scope.
    view.reset();
    engine.reset();
    file.deleteFile();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(ViewDropOneMinuteWav)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
