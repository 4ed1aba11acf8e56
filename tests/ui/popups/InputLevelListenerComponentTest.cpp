/*
 * Checks the input calibration popup: from the loudest raw peak seen while it is visible, it sets
 * the "InputLevel" metadata to suit the chosen pickup class. CalibrationTest shows the popup
 * without a parent and drives it by hand: strum feeds a peak and ticks, click picks a class and so
 * restarts the measurement. The stored level runs from 0 to 1 and stands for -12 to +12 dB, which
 * the label and knob display. One test runs an audio-like thread against the ticks, and the last
 * takes a picture on a real display.
 */
#include "PopupsFixture.h"

#include "ui/popups/InputLevelListenerComponent.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace popups_test;

namespace
{
// The stored level for a raw peak, from the calibration's rule in double
// precision: the gain that brings the peak to the class's target, less the
// 6 dB (a factor of about 2) the input stage adds, held to -12..+12 dB.
double expectedLevel(double target, double peak)
{
    // Medium has the target 1.0, so a peak of 0.5 gives 6.02 - 6 = 0.02 dB and a level of 12.02 /
    // 24 = 0.50086. A peak of 4.0 gives -18.04 dB, which is held to level 0.
    const double gainDb = 20.0 * std::log10(target / peak) - 6.0;
    return std::clamp((gainDb + 12.0) / 24.0, 0.0, 1.0);
}

class CalibrationTest : public PopupsTest
{
protected:
    void SetUp() override
    {
        // Shown without a parent: visible, so the calibration runs, and headless.
        popup.setVisible(true);
    }

    // Feeds the peak as a block of one sample and ticks twice. The second tick meets an unchanged
    // peak and must not move the level again.
    void strum(float peak)
    {
        application.inputPeak.process(&peak, 1);
        popup.onIdle();
        popup.onIdle();
    }

    // triggerClick only posts a message, so the choice takes effect while messages are pumped.
    void click(int pickupClass)
    {
        popup.getPickupButton(pickupClass).triggerClick();
        pumpMessages(20);
    }

    std::string label() const { return popup.getLevelLabel().getText().toStdString(); }

    // The application belongs to the base fixture, so it is built before the popup and destroyed
    // after it.
    InputLevelListenerComponent popup { application, application };
};
} // namespace

TEST_F(CalibrationTest, ThePeakSetsTheLevelForThePickupClass)
{
    // The stored numbers are written out as well as compared with expectedLevel, so a mistake
    // shared by the formula and the popup would still show. "High, weak" asks for 26 dB and
    // "Medium, hot" for -18 dB; they cover the two ends of the range.
    const struct
    {
        const char* name;
        int pickupClass;
        float peak;
        double stored;
        const char* shown;
    } rows[] = {
        { "Medium, moderate", 2, 0.5f, 0.50086, "0.0 dB" },
        { "Low, moderate", 1, 0.5f, 0.25, "-6.0 dB" },
        { "High, weak", 3, 0.05f, 1.0, "12.0 dB" },
        { "Medium, hot", 2, 4.0f, 0.0, "-12.0 dB" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        click(row.pickupClass);
        // Choosing a class clears the measured peak. Without that, the loud peak of one row would
        // hide the quieter one of the next.
        EXPECT_EQ(application.inputPeak.getValue(), 0.0f);
        strum(row.peak);
        EXPECT_NEAR(application.number("InputLevel"), row.stored, 1e-4);
        EXPECT_NEAR(application.number("InputLevel"),
                    expectedLevel(InputLevelListenerComponent::targetFor(row.pickupClass), row.peak), 1e-4);
        EXPECT_EQ(label(), row.shown);
        EXPECT_NEAR(popup.getLevelKnob().getValue(), row.stored, 1e-4);
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(popup.getPickupButton(c).getToggleState(), c == row.pickupClass);
    }
}

TEST_F(CalibrationTest, OnlyANewLoudestPeakMovesTheLevel)
{
    // Ticks once before clearing the list, so that changes left from opening the popup are not
    // counted.
    popup.onIdle();
    application.changes.clear();
    strum(0.0f);
    EXPECT_TRUE(application.changes.empty()) << "silence changes nothing";

    strum(0.1f);
    const double afterQuiet = application.number("InputLevel");
    // A peak of 0.1 asks for 14 dB, above the limit of 12, so the level is 1.0. The strum of 0.4
    // then asks for 1.96 dB and lowers it to about 0.58.
    EXPECT_NEAR(afterQuiet, expectedLevel(1.0, 0.1), 1e-4);
    strum(0.4f);
    const double afterHard = application.number("InputLevel");
    EXPECT_LT(afterHard, afterQuiet) << "a harder strum lowers the gain";
    EXPECT_NEAR(afterHard, expectedLevel(1.0, 0.4), 1e-4);

    application.changes.clear();
    popup.onIdle();
    EXPECT_TRUE(application.changes.empty()) << "the same peak again changes nothing";
    // Writes the value directly, since the peak holder is not bound to report a lower one by
    // itself. The popup must compare with its own maximum of 0.4.
    application.inputPeak.setValue(0.2f);
    popup.onIdle();
    EXPECT_TRUE(application.changes.empty()) << "a quieter strum afterwards leaves the level";
    EXPECT_EQ(application.number("InputLevel"), afterHard);
}

TEST_F(CalibrationTest, SwitchingTheClassRestartsTheMeasurement)
{
    strum(0.5f);
    const double medium = application.number("InputLevel");
    click(3);
    EXPECT_EQ(application.inputPeak.getValue(), 0.0f);
    // Both must go back to zero: the peak held by the application and the maximum kept by the
    // popup. If the old maximum of 0.5 stayed, the equal strum that follows would count as nothing
    // new.
    EXPECT_EQ(popup.getMaxPeak(), 0.0f);
    strum(0.5f);
    // Six dB more for the same strum, a quarter of the range.
    EXPECT_NEAR(application.number("InputLevel") - medium, 20.0 * std::log10(2.0) / 24.0, 1e-4);
}

TEST_F(CalibrationTest, ShowingRestartsTheMeasurementHidingDoesNot)
{
    popup.setVisible(false);
    // A peak left from before the popup opened must not count as a strum, so showing has to clear
    // it.
    application.inputPeak.setValue(0.3f);
    popup.setVisible(true);
    EXPECT_EQ(application.inputPeak.getValue(), 0.0f);
    EXPECT_EQ(popup.getMaxPeak(), 0.0f);
    strum(0.3f);
    EXPECT_EQ(popup.getMaxPeak(), 0.3f);
    popup.setVisible(false);
    // Hiding leaves the peak alone; clearing belongs to showing and to choosing a class.
    EXPECT_EQ(application.inputPeak.getValue(), 0.3f);

    // Hidden, the popup does not calibrate even when ticked.
    application.changes.clear();
    application.inputPeak.setValue(0.9f);
    popup.onIdle();
    EXPECT_TRUE(application.changes.empty());
}

TEST_F(CalibrationTest, APeakThatIsNoMeasurementChangesNothing)
{
    // NaN must be refused outright: comparisons with it are false, so once kept as the maximum it
    // would block later peaks. Infinity would do the same by being larger than all others.
    for (const float peak : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f })
    {
        SCOPED_TRACE(peak);
        application.changes.clear();
        application.inputPeak.setValue(peak);
        popup.onIdle();
        EXPECT_TRUE(application.changes.empty());
        EXPECT_EQ(popup.getMaxPeak(), 0.0f);
    }
}

TEST_F(CalibrationTest, AStoredLevelOfAnyKindShowsWithinRange)
{
    // The metadata can hold a value of any type. Text and null count as 0, numbers are held to
    // 0..1, and an integer is taken as a number. 0.25 shows as -12 + 24 * 0.25 = -6 dB. 0.4999 is
    // -0.0024 dB and must read "0.0 dB", without a minus sign.
    const struct
    {
        const char* name;
        Corvane::Variant stored;
        double knob;
        const char* shown;
    } rows[] = {
        { "text", Corvane::Variant("loud"), 0.0, "-12.0 dB" },
        { "null", Corvane::Variant(), 0.0, "-12.0 dB" },
        { "negative", Corvane::Variant(-3.0), 0.0, "-12.0 dB" },
        { "above one", Corvane::Variant(7.5), 1.0, "12.0 dB" },
        { "integer one", Corvane::Variant(1), 1.0, "12.0 dB" },
        { "a quarter", Corvane::Variant(0.25), 0.25, "-6.0 dB" },
        { "just under the middle", Corvane::Variant(0.4999), 0.4999, "0.0 dB" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        application.setSessionMetadata("InputLevel", row.stored);
        // No peak has been measured here, so the tick only displays the stored value and does not
        // replace it.
        popup.onIdle();
        EXPECT_NEAR(popup.getLevelKnob().getValue(), row.knob, 1e-6);
        EXPECT_EQ(label(), row.shown);
    }
}

TEST_F(CalibrationTest, TheBarSpreadsTheQuietEnd)
{
    const struct
    {
        float level;
        // 0.3 is a tenth of the 3.0 that fills the bar, yet it already reaches the middle; larger
        // levels stay at 1.
        double shown;
    } rows[] = { { 0.3f, 0.5 }, { 0.0f, 0.0 }, { 3.0f, 1.0 }, { 12.0f, 1.0 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.level);
        application.inputMeter.setValue(row.level);
        popup.onIdle();
        EXPECT_DOUBLE_EQ(popup.getLevelMeter().getShownValue(), row.shown);
    }
}

TEST_F(CalibrationTest, ThePickupButtonsSitInAPillShapedFrame)
{
    EXPECT_EQ(popup.getPickupFrame(), juce::Rectangle<float>(20.0f, 76.0f, 480.0f, 48.0f));
    // Half the frame's height of 48, which makes both ends full half circles.
    EXPECT_EQ(popup.getPickupFrameCorner(), 24.0f);
    const auto picture = Corvane::test::paintInto(520, 640, [&](juce::Graphics& g) { popup.paint(g); });
    const juce::Colour panel(30, 30, 30);
    // The first two points lie on the top and left edges, where the outline must differ from the
    // panel. The third is in the middle, which is not filled.
    EXPECT_NE(picture.getPixelAt(260, 76), panel);
    EXPECT_NE(picture.getPixelAt(20, 100), panel);
    EXPECT_EQ(picture.getPixelAt(260, 100), panel);
    EXPECT_EQ(picture.getPixelAt(22, 78), panel) << "round corners leave the corner itself empty";

    // Twice the size doubles the frame. Its width of 960 is shared by three buttons, 320 each.
    popup.setSize(1040, 1280);
    EXPECT_EQ(popup.getPickupFrame(), juce::Rectangle<float>(40.0f, 152.0f, 960.0f, 96.0f));
    EXPECT_EQ(popup.getPickupButton(1).getBounds(), juce::Rectangle<int>(40, 152, 320, 96));
}

// The audio thread feeds the raw peak and the meter while the idle ticks read
// and clear them; run under the thread sanitizer this guards the hand-over.
TEST_F(CalibrationTest, TheAudioThreadsLevelsAreReadAndClearedWithoutARace)
{
    std::atomic<bool> running { true };
    std::thread producer([&] {
        float block[64];
        int round = 0;
        while (running.load())
        {
            // Sweeps from 0.05 to about 0.94 in 97 steps, so new maxima keep coming. The signs
            // alternate and the samples ramp up, which makes the last sample, -peak, the largest
            // in size.
            const float peak = 0.05f + 0.9f * static_cast<float>(round % 97) / 97.0f;
            for (int i = 0; i < 64; ++i)
                block[i] = (i % 2 == 0 ? peak : -peak) * static_cast<float>(i) / 63.0f;
            application.inputPeak.process(block, 64);
            application.inputMeter.setValue(peak * 2.0f);
            ++round;
            std::this_thread::yield();
        }
    });
    for (int tick = 0; tick < 400; ++tick)
    {
        popup.handleIdleTick(true);
        // Switches class at ticks 25, 75, 125 and so on, while the producer keeps writing. This
        // clears the peak from the message side, as hiding and showing at ticks 99, 199, 299 and
        // 399 do.
        if (tick % 50 == 25)
            popup.choosePickupClass(1 + tick % 3);
        if (tick % 100 == 99)
        {
            popup.setVisible(false);
            popup.setVisible(true);
        }
    }
    // The producer uses locals of this test by reference, so it must be stopped and joined before
    // they go out of scope.
    running.store(false);
    producer.join();
    const double stored = application.number("InputLevel");
    // The exact level depends on thread timing, so only its range can be checked.
    EXPECT_TRUE(std::isfinite(stored));
    EXPECT_GE(stored, 0.0);
    EXPECT_LE(stored, 1.0);
}

TEST_F(PopupsTest, CalibrationPictureOverADimmedEditor)
{
    if (! displayReady())
        GTEST_SKIP() << "needs a display";
    StandInEditor editor(application, 1000, 720);
    InputLevelListenerComponent popup(application, application);
    putOnScreen(editor, &popup);
    popup.setVisible(true);
    application.inputMeter.setValue(0.3f);
    float strum = 0.5f;
    application.inputPeak.process(&strum, 1);
    popup.handleIdleTick(true);
    popup.handleIdleTick(true);
    // The return value is not needed: if the wait runs out, the expectation below fails and prints
    // the text that was shown.
    pumpUntil([&] { return popup.getLevelLabel().getText() == "0.0 dB"; });
    EXPECT_EQ(popup.getLevelLabel().getText(), "0.0 dB");
    const auto shots = Corvane::test::saveSnapshots(editor, "ui", "input-calibration-popup");
    EXPECT_TRUE(shots.saved);
    EXPECT_FALSE(popup.getLevelKnob().getBounds().isEmpty()) << "the knob shows the shipped film strip";
    popup.setVisible(false);
    pumpMessages();
}
