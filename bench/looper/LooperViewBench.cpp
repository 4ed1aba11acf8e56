#include "looper/VorloAudioProcessor.h"
#include "looper/ui/VorloMainComponent.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <benchmark/benchmark.h>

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
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        engine->setSampleRate(viewRate);
        engine->setMaximumBlockSize(512);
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
        view.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    // One block of play: the play head and levels move as they would between two ticks.
    void advance()
    {
        engine->process(silence.data(), silence.data(), outL.data(), outR.data(), 735);
        if (engine->getPlayHeadPosition() > static_cast<int>(18 * viewRate))
            engine->setPlayHeadPosition(static_cast<int>(viewRate));
    }

    // The areas a tick marks around the old and new play head, as the view computes them.
    juce::RectangleList<int> playHeadAreas() const
    {
        const auto& layout = view->getLayout();
        const int wide = static_cast<int>(0.2 * layout.pixelsPerSecond);
        const int w = wide >= 25 ? wide : 24;
        juce::RectangleList<int> areas;
        for (int p : { engine->getPlayHeadPosition(), engine->getPreviousPlayHeadPosition() })
        {
            const float x = static_cast<float>(layout.sampleToX(p));
            areas.add({ static_cast<int>(x - static_cast<float>(w / 2)), layout.tracksTop - layout.rulerHeight - 4, w,
                        layout.getRowsHeight() + layout.rulerHeight + 4 });
        }
        return areas;
    }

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
} // namespace
