/*
 * Checks the looper's palette and its level meter, from plain numbers up to painted pixels. The
 * meter tests follow a level along its path: setLevel clamps it and rounds it to a step, a changed
 * step asks for a repaint of the strip between the old and the new bar end, and painting fills the
 * bar from its starting edge. The last part acts on the whole test program: a global environment
 * wraps GoogleTest's result printer, and the wrapper ends the process with the verdict.
 */
#include "looper/ui/LevelMeterComponent.h"
#include "looper/ui/VorloPalette.h"
#include "support/UiPainting.h"

#include "LooperViewFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using Corvane::test::colourAt;

namespace
{
// Collects repaint requests so that a test can count them and compare their areas. The override
// does not call the base, so the requests go no further.
class RecordingMeter : public LevelMeterComponent
{
public:
    using LevelMeterComponent::LevelMeterComponent;
    std::vector<juce::Rectangle<int>> strips;

protected:
    void repaintStrip(juce::Rectangle<int> area) override { strips.push_back(area); }
};

// Both have full alpha, which the exact pixel comparisons and the opacity test rely on.
const juce::Colour level(0xffc95c7d), background(0xff222222);

class LevelMeterTest : public testing::Test
{
protected:
    // JUCE components need a message manager, so it has to exist before a test builds a meter. The
    // palette test only handles colours and does without this fixture.
    LevelMeterTest() { LooperTest::ensureMessageManager(); }
};
} // namespace

TEST(LooperPaletteTest, EntriesHaveTheirExactValues)
{
    EXPECT_EQ(VorloPalette::getAccentColour().getARGB(), 0xffc95c7du);
    EXPECT_EQ(VorloPalette::getBackgroundColour().getARGB(), 0xff0c0c0cu);
    EXPECT_EQ(VorloPalette::getBlackColour().getARGB(), 0xff000000u);
    // 17.93 truncated: the panel grey is 17, not 18.
    EXPECT_EQ(VorloPalette::getPanelColour().getARGB(), 0xff111111u);
    EXPECT_EQ(VorloPalette::getWhiteColour().getARGB(), 0xffffffffu);
    EXPECT_EQ(VorloPalette::getTextColour().getARGB(), 0xffccccccu);
    EXPECT_EQ(VorloPalette::getControlBackgroundColour().getARGB(), 0xff222222u);

    // darker(0.5f) divides each channel by 1.5: 201, 92 and 125 become 134, 61.3 and 83.3, with
    // the fractions cut off.
    const auto on = VorloPalette::getAccentColour().darker(0.5f);
    EXPECT_EQ(on.getRed(), 134);
    EXPECT_EQ(on.getGreen(), 61);
    EXPECT_EQ(on.getBlue(), 83);
    // Each accessor hands out the one entry it made.
    EXPECT_EQ(&VorloPalette::getPanelColour(), &VorloPalette::getPanelColour());
}

TEST_F(LevelMeterTest, LevelsAreQuantisedToStepsAndClamped)
{
    struct Case
    {
        float in;
        double shown;
    };
    // Half a step is 1/72, about 0.01389. So 0.0138 * 36 = 0.497 rounds to step 0, while 0.0139 *
    // 36 = 0.5004 rounds to step 1. Infinities are clamped like other levels out of range.
    const Case cases[] = { { 0.0138f, 0.0 },  { 0.0139f, 1.0 / 36.0 }, { 1.5f, 1.0 },
                           { -0.2f, 0.0 },    { 0.5f, 0.5 },           { std::numeric_limits<float>::infinity(), 1.0 },
                           { -std::numeric_limits<float>::infinity(), 0.0 } };
    for (const auto& c : cases)
    {
        LevelMeterComponent meter(level, background, 36, {});
        meter.setLevel(c.in);
        EXPECT_NEAR(meter.getShownLevel(), c.shown, 1e-12) << c.in;
    }
}

TEST_F(LevelMeterTest, ALevelWithinTheSameStepAsksForNoRepaint)
{
    RecordingMeter meter(level, background, 36, {});
    meter.setSize(6, 80);
    meter.setLevel(0.50f);
    ASSERT_EQ(meter.strips.size(), 1u);
    // 0.505 * 36 = 18.18 rounds to step 18, where 0.50 already is.
    meter.setLevel(0.505f);
    EXPECT_EQ(meter.strips.size(), 1u);
    // The strip asked for is the helper's.
    EXPECT_EQ(meter.strips[0], LevelMeterComponent::getChangedArea(0, false, 0.0, 0.5, 6, 80));
}

// If the NaN were kept as the shown level, the next strip would be computed from it and have no
// usable bounds. It counts as 0 instead, so the following 0.25 repaints from an empty bar.
TEST_F(LevelMeterTest, ANaNShowsAnEmptyBarAndTheNextLevelDrawsNormally)
{
    RecordingMeter meter(level, background, 36, {});
    meter.setSize(200, 7);
    meter.setOrientation(LevelMeterComponent::horizontal);
    meter.setFillFromStart(true);
    meter.setLevel(0.5f);
    meter.setLevel(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(meter.getShownLevel(), 0.0);
    // The strip from -0.5 to 100.5 rounds to 0 and 100, which covers the old half-width bar.
    EXPECT_EQ(meter.strips.back(), juce::Rectangle<int>(0, 0, 100, 7));
    meter.setLevel(0.25f);
    EXPECT_EQ(meter.getShownLevel(), 0.25);
    EXPECT_EQ(meter.strips.back(), juce::Rectangle<int>(0, 0, 50, 7));
}

TEST_F(LevelMeterTest, TheChangedStripSpansBothBarEndsHalfAPixelWider)
{
    struct Case
    {
        int orientation;
        bool fromStart;
        double from, to;
        int w, h;
        juce::Rectangle<int> expected;
    };
    // s x L - 0.5 and that plus d x L + 1, each rounded by JUCE's roundToInt (halves to even).
    const Case cases[] = {
        { 0, false, 0.0, 0.25, 6, 100, { 0, 74, 6, 26 } },   // bottom-up: 74.5 .. 100.5
        { 0, false, 0.5, 0.25, 6, 100, { 0, 50, 6, 26 } },   // falling: 49.5 .. 75.5
        { 0, true, 0.0, 0.25, 6, 100, { 0, 0, 6, 26 } },     // top-down: -0.5 .. 25.5
        { 1, true, 0.25, 0.5, 200, 7, { 50, 0, 50, 7 } },    // left to right: 49.5 .. 100.5
        { 1, false, 0.0, 1.0, 88, 7, { 0, 0, 88, 7 } },      // right to left, full: -0.5 .. 88.5
        { 1, false, 0.0, 1.0 / 36.0, 88, 7, { 85, 0, 3, 7 } }, // one step from the right: 85.06 .. 88.5
        { 0, false, 0.0, 0.5, -3, 50, { 0, 24, 0, 26 } },    // a negative thickness counts as none
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelMeterComponent::getChangedArea(c.orientation, c.fromStart, c.from, c.to, c.w, c.h), c.expected)
            << c.orientation << " " << c.fromStart << " " << c.from << " -> " << c.to;
}

TEST_F(LevelMeterTest, BarsFillFromTheirStartingEdge)
{
    // 0.25 is exactly step 9 of 36, so the bar ends on a whole pixel, 50 of 200 or 25 of 100, and
    // no blended pixels disturb the bounds of either colour.
    auto paint = [](int orientation, bool fromStart, int w, int h) {
        LevelMeterComponent meter(level, background, 36, {});
        meter.setSize(w, h);
        meter.setOrientation(orientation);
        meter.setFillFromStart(fromStart);
        meter.setLevel(0.25f);
        return Corvane::test::paintComponent(meter);
    };

    const auto leftToRight = paint(1, true, 200, 7);
    EXPECT_EQ(Corvane::test::boundsOfColour(leftToRight, level), juce::Rectangle<int>(0, 0, 50, 7));
    EXPECT_EQ(Corvane::test::boundsOfColour(leftToRight, background), juce::Rectangle<int>(50, 0, 150, 7));

    const auto rightToLeft = paint(1, false, 200, 7);
    EXPECT_EQ(Corvane::test::boundsOfColour(rightToLeft, background), juce::Rectangle<int>(0, 0, 150, 7));
    EXPECT_EQ(Corvane::test::boundsOfColour(rightToLeft, level), juce::Rectangle<int>(150, 0, 50, 7));

    const auto bottomUp = paint(0, false, 6, 100);
    EXPECT_EQ(Corvane::test::boundsOfColour(bottomUp, level), juce::Rectangle<int>(0, 75, 6, 25));
    EXPECT_EQ(Corvane::test::boundsOfColour(bottomUp, background), juce::Rectangle<int>(0, 0, 6, 75));

    const auto topDown = paint(0, true, 6, 100);
    EXPECT_EQ(Corvane::test::boundsOfColour(topDown, level), juce::Rectangle<int>(0, 0, 6, 25));
}

TEST_F(LevelMeterTest, FullAndEmptyMetersAreOneColour)
{
    LevelMeterComponent meter(level, background, 36, {});
    meter.setSize(6, 40);
    meter.setLevel(1.5f);
    auto full = Corvane::test::paintComponent(meter);
    EXPECT_TRUE(Corvane::test::isOneColour(full));
    EXPECT_EQ(colourAt(full, 3, 20), level);
    meter.setLevel(-0.2f);
    auto empty = Corvane::test::paintComponent(meter);
    EXPECT_TRUE(Corvane::test::isOneColour(empty));
    EXPECT_EQ(colourAt(empty, 3, 20), background);
}

// JUCE may skip painting what lies behind an opaque component, so a meter with a see-through
// colour must not claim to be opaque.
TEST_F(LevelMeterTest, OpaqueOnlyWhenBothColoursAre)
{
    EXPECT_TRUE(LevelMeterComponent(level, background, 36, {}).isOpaque());
    EXPECT_FALSE(LevelMeterComponent(level, background.withAlpha(0.5f), 36, {}).isOpaque());
    EXPECT_FALSE(LevelMeterComponent(level.withAlpha(0.5f), background, 36, {}).isOpaque());
    // Decided once: a later opaque colour does not change it.
    LevelMeterComponent meter(level, background.withAlpha(0.5f), 36, {});
    meter.setBackgroundColour(background);
    EXPECT_FALSE(meter.isOpaque());
}

namespace
{
// JUCE's GUI, its typefaces and the look-and-feel's statics are torn down at
// exit while JUCE's own threads may still run; under load that has crashed
// after every test had passed. The process ends with its verdict once the
// result printer has written its summary, before any static is destroyed.
class EndAfterTheSummary : public testing::TestEventListener
{
public:
    // Takes ownership of the printer, which Release has handed over to its caller.
    explicit EndAfterTheSummary(testing::TestEventListener* printer) : printer(printer) {}

    // The callbacks up to OnTestIterationEnd only pass the event on. GoogleTest gives some of
    // them, such as OnTestDisabled, an empty default, so a missing override would compile and
    // silently drop that part of the output.
    void OnTestProgramStart(const testing::UnitTest& u) override { printer->OnTestProgramStart(u); }
    void OnTestIterationStart(const testing::UnitTest& u, int i) override { printer->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override { printer->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { printer->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const testing::TestSuite& s) override { printer->OnTestSuiteStart(s); }
    void OnTestStart(const testing::TestInfo& t) override { printer->OnTestStart(t); }
    void OnTestDisabled(const testing::TestInfo& t) override { printer->OnTestDisabled(t); }
    void OnTestPartResult(const testing::TestPartResult& r) override { printer->OnTestPartResult(r); }
    void OnTestEnd(const testing::TestInfo& t) override { printer->OnTestEnd(t); }
    void OnTestSuiteEnd(const testing::TestSuite& s) override { printer->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override { printer->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override { printer->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const testing::UnitTest& u, int i) override { printer->OnTestIterationEnd(u, i); }

    void OnTestProgramEnd(const testing::UnitTest& u) override
    {
        printer->OnTestProgramEnd(u);
        // _Exit runs no destructors or exit handlers and need not flush the streams, so buffered
        // output has to be written first.
        std::fflush(nullptr);
        // The same 0 or 1 that RUN_ALL_TESTS would return. Control does not come back to main, so
        // nothing placed after that call runs.
        std::_Exit(u.Passed() ? 0 : 1);
    }

private:
    std::unique_ptr<testing::TestEventListener> printer;
};

// Installed once the flags are read, so the printer wrapped is the one they chose.
class EndWithTheVerdict : public testing::Environment
{
public:
    void SetUp() override
    {
        auto& listeners = testing::UnitTest::GetInstance()->listeners();
        // Release returns null once the default printer has been taken out, so a repeated SetUp
        // does not wrap it a second time.
        if (auto* printer = listeners.Release(listeners.default_result_printer()))
            listeners.Append(new EndAfterTheSummary(printer));
    }
};

// Registered during static initialisation, before main runs the tests. GoogleTest owns the
// environment, so it must not be deleted through this pointer.
[[maybe_unused]] testing::Environment* const endWithTheVerdict = testing::AddGlobalTestEnvironment(new EndWithTheVerdict);
} // namespace
