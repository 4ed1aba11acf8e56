/*
 * Checks when the metronome pulse repaints, how its disc fades over a beat and that separate
 * pulses flash together. The fixture replaces the class-wide clock with a number it holds, so time
 * moves only when a test sets it. The last test goes back to the default clock and needs a
 * display, because it counts real vertical blanks.
 */
#include "support/MessageLoop.h"
#include "support/UiPainting.h"
#include "ui/meters/VectorMetronomePulse.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros that clash with the names above.
#include "support/TestDisplay.h"

namespace
{
const juce::Colour flash { 0xff40c0ff };
const juce::Colour ring { 0xff808080 };

// Counts repaint requests without passing them on, but still runs the base class's vertical blank
// handler. The blank count lives with the caller, so it can be read after the pulse is gone.
class RecordingPulse : public VectorMetronomePulse
{
public:
    RecordingPulse(int& blanksIn) : VectorMetronomePulse(flash, ring, "pulse"), blanks(blanksIn) {}
    int repaints = 0;

protected:
    void requestRepaint() override { ++repaints; }
    void verticalBlank() override
    {
        ++blanks;
        VectorMetronomePulse::verticalBlank();
    }

private:
    int& blanks;
};

using Corvane::test::runMessageLoop;

class MetronomePulseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The clock belongs to the class, not to one pulse, and the lambda reads the fixture's
        // member, so TearDown must remove it before the fixture is destroyed.
        VectorMetronomePulse::setClock([this] { return clock; });
    }
    void TearDown() override { VectorMetronomePulse::setClock(nullptr); }

    // The disc's alpha as painted: the middle pixel over a transparent ground.
    static float paintedAlpha(VectorMetronomePulse& pulse)
    {
        const auto image = Corvane::test::paintComponent(pulse);
        return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2).getFloatAlpha();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    double clock = 0.0;
};
} // namespace

TEST_F(MetronomePulseTest, BeatDurationRepaintsOnlyWhenItChangesOrIsForced)
{
    int blanks = 0;
    RecordingPulse pulse(blanks);
    const struct
    {
        double duration;
        bool force;
        // A running total, not a count for one step. Zero, negative and non-finite durations are
        // turned away even when forced, so the total stays at 2 and 250 is kept.
        int repaints;
        double stored;
    } steps[] = {
        { 500.0, false, 0, 500.0 },  { 500.0, true, 1, 500.0 }, { 250.0, false, 2, 250.0 },
        { 0.0, true, 2, 250.0 },     { -10.0, false, 2, 250.0 },
        { std::numeric_limits<double>::quiet_NaN(), true, 2, 250.0 },
        { std::numeric_limits<double>::infinity(), true, 2, 250.0 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.duration);
        pulse.setBeatDuration(step.duration, step.force);
        EXPECT_EQ(pulse.repaints, step.repaints);
        EXPECT_EQ(pulse.getBeatDuration(), step.stored);
    }
}

TEST_F(MetronomePulseTest, DiscFadesCubicallyOverEachBeat)
{
    VectorMetronomePulse pulse(flash, ring, "pulse");
    pulse.setBounds(0, 0, 40, 40);
    pulse.setBeatDuration(400.0, false);
    clock = 1000.0; // the first paint fixes the start
    const struct
    {
        // Alpha is (1 - phase) cubed, where phase is the part of the current beat gone by: 0.5
        // gives 0.125. At 1.0 the next beat starts at full alpha, and 3.5 repeats the value for
        // 0.5.
        double beats;
        float alpha;
    } rows[] = { { 0.0, 1.0f }, { 0.5, 0.125f }, { 0.999, 0.0f }, { 1.0, 1.0f }, { 3.5, 0.125f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.beats);
        clock = 1000.0 + row.beats * 400.0;
        EXPECT_NEAR(pulse.currentFlashAlpha(), row.alpha, 1e-5);
        EXPECT_NEAR(paintedAlpha(pulse), row.alpha, 2.0f / 255.0f);
    }
}

TEST_F(MetronomePulseTest, PulsesShareOneStartTime)
{
    VectorMetronomePulse first(flash, ring, "first"), second(flash, ring, "second");
    first.setBounds(0, 0, 40, 40);
    second.setBounds(0, 0, 30, 30);
    clock = 50.0;
    paintedAlpha(first);
    clock = 300.0; // the second is first painted later, yet flashes in step
    EXPECT_NEAR(paintedAlpha(first), paintedAlpha(second), 1.0f / 255.0f);
    // 250 into the default beat of 500, the alpha is 0.125. A pulse that began its own beat at 300
    // would give 1.0.
    EXPECT_LT(second.currentFlashAlpha(), 0.5f);
}

TEST_F(MetronomePulseTest, TinyPulsePaintsWithoutInvertedAreas)
{
    VectorMetronomePulse pulse(flash, ring, "pulse");
    for (int side : { 0, 1, 3, 5 })
    {
        pulse.setBounds(0, 0, side, side);
        // A side of 0 still needs an image to paint into, so the canvas is at least 1 x 1.
        const auto image = Corvane::test::paintInto(juce::jmax(1, side), juce::jmax(1, side),
                                                    [&](juce::Graphics& g) { pulse.paintEntireComponent(g, false); });
        EXPECT_TRUE(image.isValid()) << side;
    }
}

TEST_F(MetronomePulseTest, Screenshots)
{
    VectorMetronomePulse pulse(flash, ring, "pulse");
    pulse.setBounds(0, 0, 32, 32);
    clock = 0.0;
    // Starts the beat at clock 0. At 0.2063 beats, 0.7937 cubed gives an alpha of about 0.5.
    pulse.currentFlashAlpha();
    for (const auto& [name, beats] : { std::pair { "alpha-1", 0.0 }, std::pair { "alpha-half", 0.2063 } })
    {
        clock = beats * 500.0;
        EXPECT_TRUE(Corvane::test::saveSnapshots(pulse, "ui", std::string("meters-pulse-") + name).saved);
    }
}

TEST_F(MetronomePulseTest, ShowingPulseRepaintsOnVerticalBlanksUntilDestroyed)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "vertical blanks need a display";
    VectorMetronomePulse::setClock(nullptr);
    int blanks = 0;
    auto pulse = std::make_unique<RecordingPulse>(blanks);
    pulse->setBounds(0, 0, 40, 40);
    pulse->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    pulse->setVisible(true);
    Corvane::test::runMessageLoopUntil([&] { return blanks >= 3; });
    EXPECT_GE(blanks, 3);
    pulse.reset();
    // The count must stand still while messages are still handled, which shows that destroying the
    // pulse ended its vertical blank callbacks.
    const int atDestruction = blanks;
    runMessageLoop(200);
    EXPECT_EQ(blanks, atDestruction);
}
