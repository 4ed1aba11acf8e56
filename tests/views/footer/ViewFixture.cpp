/*
 * Runs the application's audio callback over generated blocks and hands display requests to the
 * shared test support. An AudioFeeder prepares the application when made and releases its
 * resources when destroyed, so the application it refers to must outlive it.
 */
#include "ViewFixture.h"

#include <cmath>

// Last: Xlib defines names that other headers use.
#include "support/DisplayInput.h"

namespace bar_views_test
{
bool displayReady()
{
    return Corvane::test::displayReadyForWindows;
}

void strikeEscapeThroughDisplay(juce::Component& component)
{
    Corvane::test::strikeEscapeThroughDisplay(component);
}

AudioFeeder::AudioFeeder(PraxelAudioApplication& app_, int inputs_, int outputs_, double rate_, int block_)
    : app(app_), inputs(inputs_), outputs(outputs_), block(block_), rate(rate_)
{
    app.setPlayConfigDetails(inputs, outputs, rate, block);
    app.prepareToPlay(rate, block);
}

AudioFeeder::~AudioFeeder()
{
    app.releaseResources();
}

void AudioFeeder::feedSine(double hz, float peak, double seconds)
{
    const int total = static_cast<int>(seconds * rate);
    juce::AudioBuffer<float> buffer(juce::jmax(inputs, outputs), block);
    juce::MidiBuffer midi;
    const double step = juce::MathConstants<double>::twoPi * hz / rate;
    // Runs whole blocks, so the length rounds up: 0.1 s at 44100 Hz is 4410 samples, fed as 9
    // blocks or 4608 samples.
    for (int done = 0; done < total; done += block)
    {
        // processBlock() works in place, so the last block's output must be wiped from channels
        // beyond the inputs.
        buffer.clear();
        for (int i = 0; i < block; ++i)
        {
            const float x = peak * static_cast<float>(std::sin(phase));
            phase = std::fmod(phase + step, juce::MathConstants<double>::twoPi);
            for (int c = 0; c < inputs; ++c)
                buffer.setSample(c, i, x);
        }
        app.processBlock(buffer, midi);
    }
}

void AudioFeeder::feedConstant(float value)
{
    juce::AudioBuffer<float> buffer(juce::jmax(inputs, outputs), block);
    juce::MidiBuffer midi;
    buffer.clear();
    for (int c = 0; c < inputs; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, block);
    app.processBlock(buffer, midi);
}
} // namespace bar_views_test
