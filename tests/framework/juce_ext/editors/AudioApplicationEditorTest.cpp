/*
 * Checks how the application's editor ticks, scales itself and connects controls to the host's
 * parameters. Each test builds a LoggingEditor on the fixture's application and plays the timer or
 * the user by calling the callbacks directly. Where the log matters, it is cleared after set-up so
 * that it holds only what the test causes. For bound controls a HostRecorder notes the begin,
 * value and end of each gesture, so a change can be followed from the control through the host
 * parameter to the current program.
 */
#include "EditorFixture.h"

#include <gtest/gtest.h>

using editortest::HostRecorder;
using editortest::LoggingEditor;

namespace
{
using ApplicationEditorTest = editortest::EditorFixture;

// The editor is never put on screen, so only the forced flag lets a tick through. With no divider
// set, the first forced tick already brings an idle, after the tick itself.
TEST_F(ApplicationEditorTest, HiddenEditorSkipsTicksUnlessForced)
{
    LoggingEditor editor(app());
    editor.log.clear();
    ASSERT_FALSE(editor.isShowing());

    editor.timerCallback();
    editor.handleIdleTick(false);
    EXPECT_TRUE(editor.log.empty());

    editor.handleIdleTick(true);
    EXPECT_EQ(editor.log, (std::vector<std::string> { "tick", "idle" }));
}

TEST_F(ApplicationEditorTest, IdleRunsOnEveryDividerthTickAfterTheTick)
{
    LoggingEditor editor(app());
    // The count has to fill before idle runs: with 3, idle follows the third and sixth ticks, not
    // the first.
    editor.setDivider(3);
    editor.log.clear();
    for (int i = 0; i < 6; ++i)
        editor.handleIdleTick(true);
    EXPECT_EQ(editor.log, (std::vector<std::string> { "tick", "tick", "tick", "idle", "tick", "tick", "tick", "idle" }));
}

TEST_F(ApplicationEditorTest, BaseSizeIsSetOnceAndResizingLaysOut)
{
    LoggingEditor editor(app());
    EXPECT_EQ(editor.getResizeHelper(), nullptr);
    EXPECT_EQ(editor.getBaseWidth(), 0);
    EXPECT_EQ(editor.getBaseHeight(), 0);
    editor.log.clear();

    editor.setBaseSize(1600, 900);
    auto* helper = editor.getResizeHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1600, 900));
    EXPECT_EQ(editor.log, (std::vector<std::string> { "layout" }));

    // Only the first base size counts. This call changes neither the helper, the base nor the
    // bounds.
    editor.setBaseSize(800, 600);
    EXPECT_EQ(editor.getResizeHelper(), helper);
    EXPECT_EQ(editor.getBaseWidth(), 1600);
    EXPECT_EQ(editor.getBaseHeight(), 900);
    EXPECT_EQ(editor.getHeight(), 900);

    // The scale is measured against the first base size: 800 / 1600 and 450 / 900 both give 0.5.
    editor.setSize(800, 450);
    EXPECT_DOUBLE_EQ(helper->getScale(), 0.5);
}

TEST_F(ApplicationEditorTest, ListenedControlsAreVisibleChildrenReportingToTheEditor)
{
    LoggingEditor editor(app());
    // Declared after the editor, so the controls are destroyed first; a JUCE component takes
    // itself out of its parent when it goes.
    juce::Slider slider;
    juce::ComboBox combo;
    juce::TextButton button;
    editor.addMakeVisibleAndListen(slider, 0);
    editor.addMakeVisibleAndListen(&combo, 0);
    editor.addMakeVisibleAndListen(button, -1);
    for (juce::Component* c : { static_cast<juce::Component*>(&slider), static_cast<juce::Component*>(&combo),
                                static_cast<juce::Component*>(&button) })
    {
        EXPECT_EQ(c->getParentComponent(), &editor);
        EXPECT_TRUE(c->isVisible());
    }
    editor.log.clear();

    // Synchronous notification reaches the listeners before the call returns, so the log can be
    // read without running a message loop.
    slider.setValue(3.0, juce::sendNotificationSync);
    combo.addItem("Crunch", 1);
    combo.setSelectedId(1, juce::sendNotificationSync);
    button.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(editor.log, (std::vector<std::string> { "slider", "combo", "button" }));
}

// One move within a range. The expected value is (value - minimum) / (maximum - minimum): 6 in -12
// to 12 gives 18 / 24 = 0.75.
struct SliderCase
{
    double minimum, maximum, value;
    float expected; // normalised value the host receives
};

class BoundSliderTest : public editortest::EditorFixture, public testing::WithParamInterface<SliderCase>
{
};

TEST_P(BoundSliderTest, DragSendsNormalisedValueInsideOneGesture)
{
    const SliderCase c = GetParam();
    LoggingEditor editor(app());
    juce::Slider slider;
    slider.setRange(c.minimum, c.maximum);
    // Start elsewhere so that the move is a change.
    slider.setValue(c.value == c.minimum ? c.maximum : c.minimum, juce::dontSendNotification);
    editor.addMakeVisibleAndBind(slider, 1, 0, 0.5f);
    // Attached after the binding, so only the drag is recorded.
    HostRecorder host(app());
    editor.log.clear();

    // setValue alone does not start a drag, so the test calls the drag callbacks around it, as a
    // mouse drag would.
    slider.onDragStart();
    slider.setValue(c.value, juce::sendNotificationSync);
    slider.onDragEnd();

    EXPECT_EQ(host.events, (std::vector<std::string> { "begin 1", "value 1", "end 1" }));
    ASSERT_EQ(host.values.size(), 1u);
    EXPECT_NEAR(host.values[0], c.expected, 1e-6f);
    EXPECT_NEAR(app().current().getParameterValue(1), c.expected, 1e-6f);
    // Bound controls report through their actions only.
    EXPECT_TRUE(editor.log.empty());
}

// The first two cases land on the ends of the range. The second moves to its minimum, so its
// slider starts at 20000 instead.
INSTANTIATE_TEST_SUITE_P(Ranges, BoundSliderTest,
                         testing::Values(SliderCase { 20.0, 20000.0, 20000.0, 1.0f },
                                         SliderCase { 20.0, 20000.0, 20.0, 0.0f },
                                         SliderCase { 0.0, 10.0, 2.5, 0.25f },
                                         SliderCase { -12.0, 12.0, 6.0, 0.75f }));

TEST_F(ApplicationEditorTest, BoundSliderDoubleClickReturnsToDefault)
{
    LoggingEditor editor(app());
    juce::Slider given, own;
    given.setRange(0.0, 10.0);
    own.setRange(0.0, 10.0);
    // The default is given normalised and becomes a slider value: 0.25 over 0 to 10 is 2.5.
    editor.addMakeVisibleAndBind(given, 0, 0, 0.25f);
    editor.addMakeVisibleAndBind(&own, 1, 0);

    EXPECT_TRUE(given.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ(given.getDoubleClickReturnValue(), 2.5);
    // Without a default, the host parameter's own default over the slider's range.
    const double hostDefault = app().getParameters()[1]->getDefaultValue();
    EXPECT_NEAR(own.getDoubleClickReturnValue(), 10.0 * hostDefault, 1e-5);
    EXPECT_TRUE(given.isVisible());
    EXPECT_EQ(given.getParentComponent(), &editor);
    EXPECT_EQ(given.getTitle(), juce::String("Gain"));
    EXPECT_EQ(own.getTitle(), juce::String("Level"));
}

TEST_F(ApplicationEditorTest, BoundSliderUsesItsRangeAtTheTimeOfTheChange)
{
    LoggingEditor editor(app());
    juce::Slider slider;
    slider.setRange(0.0, 10.0);
    editor.addMakeVisibleAndBind(slider, 3, 0, 0.0f);
    // Widened after the binding: 20 must be sent as 20 / 100 = 0.2. The range at binding time
    // would give 2.0, outside the normalised range.
    slider.setRange(0.0, 100.0);
    HostRecorder host(app());

    slider.setValue(20.0, juce::sendNotificationSync);

    ASSERT_EQ(host.values.size(), 1u);
    EXPECT_NEAR(host.values[0], 0.2f, 1e-6f);
}

TEST_F(ApplicationEditorTest, BoundButtonSendsItsToggleStateBothWays)
{
    LoggingEditor editor(app());
    juce::ToggleButton button;
    editor.addMakeVisibleAndBind(button, 4, 0);
    EXPECT_EQ(button.getTitle(), juce::String("Treble"));
    HostRecorder host(app());
    editor.log.clear();

    // The state is set silently and the click made by hand, so each change yields exactly one
    // gesture.
    button.setToggleState(true, juce::dontSendNotification);
    button.onClick();
    button.setToggleState(false, juce::dontSendNotification);
    button.onClick();

    EXPECT_EQ(host.events,
              (std::vector<std::string> { "begin 4", "value 4", "end 4", "begin 4", "value 4", "end 4" }));
    EXPECT_EQ(host.values, (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_FLOAT_EQ(app().current().getParameterValue(4), 0.0f);
    EXPECT_TRUE(editor.log.empty());
}

TEST_F(ApplicationEditorTest, ControlBoundToAMissingParameterStaysInert)
{
    LoggingEditor editor(app());
    juce::Slider slider;
    juce::ToggleButton button;
    editor.addMakeVisibleAndBind(slider, 99, 0);
    editor.addMakeVisibleAndBind(button, -1, 0);
    HostRecorder host(app());

    // The callbacks must be set even without a parameter, since calling an empty std::function
    // throws.
    slider.onDragStart();
    slider.setValue(5.0, juce::sendNotificationSync);
    slider.onDragEnd();
    button.onClick();

    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(slider.getTitle().isEmpty());
}
} // namespace
