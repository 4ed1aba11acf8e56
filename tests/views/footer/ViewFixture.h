#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "app/declarations/PraxelText.h"
#include "support/ScriptedPlayHead.h"
#include "support/StandaloneScope.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

// What the footer's, the tuner's and the tempo popup's tests share.
namespace bar_views_test
{
namespace Text = Praxel::Text;

// Runs what waits on the message queue: clicks, asynchronous notifications.
inline void dispatchPending()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

bool displayReady();
// Escape pressed and released through the display server, so that button
// shortcuts see it.
void strikeEscapeThroughDisplay(juce::Component& component);

// The centre of a child as its parent sees it, its transform included.
inline juce::Point<int> centreInParent(const juce::Component& c)
{
    const auto b = c.getBoundsInParent();
    return { b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2 };
}

// Holds the modifier keys JUCE reports as held for its lifetime.
class ScopedModifiers
{
public:
    explicit ScopedModifiers(int flags) : previous(juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(flags);
    }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = previous; }
    ScopedModifiers(const ScopedModifiers&) = delete;
    ScopedModifiers& operator=(const ScopedModifiers&) = delete;

private:
    juce::ModifierKeys previous;
};

using Corvane::test::ScriptedPlayHead;
using Corvane::test::StandaloneScope;

// Runs the product's audio callback over blocks the test makes.
class AudioFeeder
{
public:
    AudioFeeder(PraxelAudioApplication& app, int inputs, int outputs, double rate = 44100.0, int block = 512);
    ~AudioFeeder();
    // A sine of the frequency and peak on every input channel, for that long.
    void feedSine(double hz, float peak, double seconds);
    // Every input sample at the same value, one block.
    void feedConstant(float value);

private:
    PraxelAudioApplication& app;
    int inputs, outputs, block;
    double rate;
    double phase = 0.0;
};

// One product per test, made after the process-wide environment.
class ProductTest : public testing::Test
{
protected:
    ProductTest() : application(std::make_unique<PraxelAudioApplication>()) {}
    ~ProductTest() override
    {
        dispatchPending();
        application.reset();
    }

    PraxelAudioApplication& app() { return *application; }
    juce::AudioProcessorParameter& parameter(int index) { return *application->getParameters()[index]; }
    void setSession(const char* key, const Corvane::Variant& value)
    {
        ASSERT_TRUE(app().setSessionMetadata(key, value).ok) << key;
    }
    const Corvane::Variant& session(const char* key) { return app().getSessionMetadata(key); }

    std::unique_ptr<PraxelAudioApplication> application;
};
} // namespace bar_views_test
