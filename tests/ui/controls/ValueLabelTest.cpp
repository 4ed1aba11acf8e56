/*
 * Tests a text label tied to a slider in both directions. A value change travels through a mapper
 * to the label's text, and text typed into the label's editor travels back through the mapper to
 * the slider. The fixture attaches a hidden label to a knob, and typeAndPress() stands for the
 * user, pumping messages because the editor reports its keys asynchronously. The later cases cover
 * visibility during gestures, moving a label to another slider, and either side being destroyed
 * first.
 */
#include "ControlsFixture.h"

#include "ui/controls/FilmStripKnob.h"
#include "ui/controls/ImageSlider.h"
#include "ui/controls/KnobListeningValueLabel.h"
#include "ui/controls/SliderMidiAware.h"

#include <cmath>
#include <memory>
#include <optional>

using namespace controls_test;

namespace
{
// Types into the label's open editor and presses a key, as the user does.
void typeAndPress(KnobListeningValueLabel& label, const juce::String& text, int keyCode)
{
    auto* editor = label.getCurrentTextEditor();
    // A failed ASSERT leaves only this helper, not the calling test, but it does prevent the null
    // pointer from being used below.
    ASSERT_NE(editor, nullptr);
    editor->setText(text, true);
    // The key goes straight to the editor, so the tests need no keyboard focus. After the messages
    // are pumped the label may have closed and deleted its editor, so the pointer must not be used
    // again.
    editor->keyPressed(juce::KeyPress(keyCode));
    pumpMessages(); // the editor tells its listeners asynchronously
}

Corvane::Array<Corvane::String> labels(std::initializer_list<const char*> texts)
{
    Corvane::Array<Corvane::String> result;
    for (const char* t : texts)
        result.add(Corvane::String(t));
    return result;
}

class ValueLabelTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        // Hiding the label first means that a label seen later was shown by the gesture under
        // test.
        label.setVisible(false);
        knob.setValueLabel(&label);
        knob.setValue(0.5, juce::sendNotificationSync);
    }

    // Members are destroyed in reverse order, so the label goes before the knob it is attached to.
    SliderMidiAware knob { juce::Slider::RotaryVerticalDrag, "knob" };
    KnobListeningValueLabel label;
};
} // namespace

TEST_F(ValueLabelTest, StartsCentredAndSmallWithTheSliderTextBoxColours)
{
    KnobListeningValueLabel fresh;
    EXPECT_EQ(fresh.getBounds(), juce::Rectangle<int>(0, 0, 60, 24));
    EXPECT_EQ(fresh.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(fresh.getMinimumHorizontalScale(), 0.5f);
    EXPECT_TRUE(fresh.isEditableOnSingleClick());
    EXPECT_FALSE(fresh.isEditableOnDoubleClick());
    // Both colours are compared with the look and feel's slider colours, so they are borrowed from
    // there and not fixed in the label.
    EXPECT_EQ(fresh.findColour(juce::Label::textColourId),
              lookAndFeel.findColour(juce::Slider::textBoxTextColourId));
    EXPECT_EQ(fresh.findColour(juce::Label::backgroundColourId),
              lookAndFeel.findColour(juce::Slider::textBoxBackgroundColourId));
    EXPECT_EQ(fresh.getSlider(), nullptr);
}

TEST_F(ValueLabelTest, DefaultMapperShowsTwoDecimalsAndTakesADecimalComma)
{
    EXPECT_EQ(label.getText(), "0.50");
    knob.setValue(0.126, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "0.13");

    // The gesture has to reveal the hidden label as well as open its editor, and committing the
    // text hides the label again.
    knob.mouseDown(mouseEvent(knob, { 5, 5 }, flags::right | flags::ctrl, { 5, 5 }));
    ASSERT_TRUE(label.isBeingEdited());
    EXPECT_TRUE(label.isVisible());
    typeAndPress(label, "0,25", juce::KeyPress::returnKey);
    EXPECT_EQ(knob.getValue(), static_cast<double>(0.25f));
    EXPECT_EQ(label.getText(), "0.25");
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_FALSE(label.isVisible());
}

TEST_F(ValueLabelTest, TypedTextSetsAFiniteValueInRangeOrNothing)
{
    // Ten thousand digits are far beyond the largest finite double, so this row tests overflow as
    // well as length.
    std::string longText(10000, '7');
    const struct
    {
        std::string typed;
        std::optional<double> value; // none: the value stays
    } rows[] = {
        { "", {} },
        { "   ", {} },
        { "nan", {} },
        { "NaN", {} },
        { "--3", {} },
        { "0.2.5", {} },
        { "abc", {} },
        { "0,75", 0.75 },
        { " 0.4 ", 0.4 },
        { "2", 1.0 },  // beyond the range: its end
        { "-1", 0.0 },
        { "inf", std::nullopt },
        { "-inf", std::nullopt },
        { "1e999", std::nullopt },
        { longText, std::nullopt },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed.substr(0, 20));
        // Every row starts from 0.5, so a rejected text is recognised by the value still being
        // there.
        knob.setValue(0.5, juce::sendNotificationSync);
        label.showEditor();
        typeAndPress(label, juce::String(row.typed), juce::KeyPress::returnKey);
        const double v = knob.getValue();
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        // For these four inputs either outcome passes, an unchanged value or some finite value in
        // the range, so their empty expectation is not compared. The length test picks out the row
        // of digits.
        const bool anyFiniteAllowed = row.typed == "inf" || row.typed == "-inf" || row.typed == "1e999"
                                      || row.typed.size() > 100;
        if (! anyFiniteAllowed)
        {
            // The typed number passes through a float, and the expectation does the same: 0.4 as a
            // float widens to about 0.400000006, which does not equal the double 0.4. Rows without
            // a value expect the starting 0.5.
            EXPECT_EQ(v, static_cast<double>(static_cast<float>(row.value.value_or(0.5))));
        }
        EXPECT_FALSE(label.isBeingEdited());
        EXPECT_FALSE(label.isVisible());
    }
}

TEST_F(ValueLabelTest, EscapeAndFocusLossDiscardTheTyping)
{
    label.showEditor();
    typeAndPress(label, "0.9", juce::KeyPress::escapeKey);
    EXPECT_EQ(knob.getValue(), 0.5);
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_FALSE(label.isVisible());

    label.showEditor();
    label.getCurrentTextEditor()->setText("0.9", true);
    // The call goes through the Component base, where the function is public; being virtual, it
    // still runs the label's own version.
    static_cast<juce::Component&>(label).inputAttemptWhenModal(); // a click somewhere else
    EXPECT_EQ(knob.getValue(), 0.5);
    EXPECT_FALSE(label.isBeingEdited());
}

TEST_F(ValueLabelTest, EditorOpensWithTheBareNumber)
{
    // The knob's 0 to 1 spans -18 to 18 here, so 0.75 is -18 + 0.75 x 36 = 9. Typing -9 goes the
    // other way: (-9 + 18) / 36 = 0.25.
    const Corvane::ParameterTextToValueMapper<double> decibels(-18, 18, 0, 1, "dB");
    knob.setValueLabelWithMapper(&label, decibels);
    const struct
    {
        double value;
        const char* shown;
        const char* edited;
    } rows[] = { { 0.75, "9.0 dB", "9.0" }, { 0.0, "-18.0 dB", "-18.0" }, { 0.5, "0 dB", "0" } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.value);
        knob.setValue(row.value, juce::sendNotificationSync);
        EXPECT_EQ(label.getText(), row.shown);
        label.showEditor();
        ASSERT_NE(label.getCurrentTextEditor(), nullptr);
        EXPECT_EQ(label.getCurrentTextEditor()->getText(), row.edited);
        // Discarding closes the editor without feeding its text back, so the next row starts from
        // the value it sets itself.
        label.hideEditor(true);
    }
    // Typing the unit along is fine.
    label.showEditor();
    typeAndPress(label, "-9 dB", juce::KeyPress::returnKey);
    EXPECT_NEAR(knob.getValue(), 0.25, 1e-6);
}

TEST_F(ValueLabelTest, LabelledSlicesShowTheirLabelAndTypingOneSelectsItsMiddle)
{
    // The three labels share the range in equal thirds, and a typed label selects the middle of
    // its third whatever its case: the last gives 2.5 / 3 = 5/6, the first 0.5 / 3 = 1/6.
    const Corvane::GenericParameter<double> speeds("Speed", 0.0, labels({ "Off", "Slow", "Fast" }));
    knob.setValueLabelWithMapper(&label, speeds);
    // The value has not changed since the mapper was set, so attaching the mapper must refresh the
    // text by itself.
    EXPECT_EQ(label.getText(), "Slow");
    const struct
    {
        const char* typed;
        double value;
    } rows[] = { { "Fast", 5.0 / 6.0 }, { "off", 1.0 / 6.0 }, { "SLOW", 0.5 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed);
        label.showEditor();
        typeAndPress(label, row.typed, juce::KeyPress::returnKey);
        EXPECT_NEAR(knob.getValue(), row.value, 1e-6);
    }
    // The top of the range needs its own check: 1.0 x 3 = 3 is one past the last index and must
    // still show the last label.
    knob.setValue(1.0, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "Fast");
}

TEST_F(ValueLabelTest, MapperIsCopiedAndReplacesTheCustomText)
{
    label.textFromValueFunction = [](double x) { return juce::String(x * 100.0, 0) + " %"; };
    // Assigning a function notifies nobody, so the text is refreshed by hand.
    label.updateFromSlider();
    EXPECT_EQ(label.getText(), "50 %");
    {
        const Corvane::ParameterTextToValueMapper<double> hertz(20, 20000, 0, 0, "Hz");
        knob.setValueLabelWithMapper(&label, hertz);
        // A custom function left in place could go on supplying the text instead of the new
        // mapper.
        EXPECT_FALSE(label.textFromValueFunction);
    }
    // The mapper given has gone; the label's copy remains.
    knob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "20 Hz");
}

TEST_F(ValueLabelTest, ShowsWhileDraggedUnlessAlwaysVisible)
{
    knob.setSize(60, 60);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    for (bool always : { false, true })
    {
        SCOPED_TRACE(always);
        label.setAlwaysVisible(always);
        // The starting visibility matches the setting, so the checks below show whether a gesture
        // changes it and puts it back.
        label.setVisible(always);
        knob.mouseDown(mouseEvent(knob, centre, flags::left, centre));
        EXPECT_TRUE(label.isVisible());
        knob.mouseDrag(mouseEvent(knob, centre.translated(0, -25), flags::left, centre, 1, true));
        EXPECT_TRUE(label.isVisible());
        // The text is compared before the release, so it has to follow the value during the drag
        // and not only at its end.
        EXPECT_EQ(label.getText(), juce::String(knob.getValue(), 2));
        knob.mouseUp(mouseEvent(knob, centre.translated(0, -25), flags::left, centre, 1, true));
        EXPECT_EQ(label.isVisible(), always);

        label.showEditor();
        // Committing text obeys the same visibility rule as releasing the mouse, and typing 0.5
        // puts the knob back at its start for the second round.
        typeAndPress(label, "0.5", juce::KeyPress::returnKey);
        EXPECT_EQ(label.isVisible(), always);
    }
}

TEST_F(ValueLabelTest, UpdateFromSliderLeavesAnOpenEditorAlone)
{
    label.showEditor();
    // The silent change leaves updateFromSlider() as the only route to the label. While the editor
    // is open that call must not replace what the user is typing; once it is closed, the same call
    // shows 0.90.
    knob.setValue(0.9, juce::dontSendNotification);
    label.updateFromSlider();
    EXPECT_TRUE(label.isBeingEdited());
    EXPECT_EQ(label.getCurrentTextEditor()->getText(), "0.50");
    label.hideEditor(true);
    label.updateFromSlider();
    EXPECT_EQ(label.getText(), "0.90");
}

TEST_F(ValueLabelTest, ALabelFollowsOnlyItsLatestSlider)
{
    // This slider is local and so is destroyed before the fixture's label, which outlives the
    // slider it follows.
    SliderMidiAware other(juce::Slider::LinearVertical, "other");
    other.setValue(0.25, juce::dontSendNotification);
    other.setValueLabel(&label);
    EXPECT_EQ(label.getSlider(), &other);
    other.setValueLabel(&label); // once only
    // Passing null is ignored and does not detach: the slider still returns the label below.
    other.setValueLabel(nullptr);
    // The earlier knob still returns the label although the label no longer follows it, so its
    // getter does not tell whom the label listens to.
    EXPECT_EQ(knob.getValueLabel(), &label);
    EXPECT_EQ(other.getValueLabel(), &label);

    knob.setValue(0.75, juce::sendNotificationSync);
    EXPECT_NE(label.getText(), "0.75");
    other.setValue(0.3, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "0.30");
}

// Either may be destroyed first; neither calls into the other afterwards. The
// address-sanitizer build of these tests catches any call that does.
TEST_F(ControlsTest, KnobAndLabelOutliveEachOtherSafely)
{
    const Corvane::ParameterTextToValueMapper<double> mapper(0, 10, 0, 1, "");
    {
        FilmStripKnob knob(colourStrip(11, 40), 11, false, "knob");
        auto label = std::make_unique<KnobListeningValueLabel>();
        knob.setValueLabelWithMapper(label.get(), mapper);
        // The label goes first here, and the knob's pointer to it must become null by itself. The
        // gestures that follow would otherwise reach a deleted label.
        label.reset();
        EXPECT_EQ(knob.getValueLabel(), nullptr);
        knob.setValue(0.2, juce::sendNotificationSync);
        pressDragRelease(knob, flags::left, 0.0f, -20.0f);
        pressDragRelease(knob, flags::right | flags::ctrl, 0.0f, 0.0f);
        // The left drag adds 20 / 250 = 0.08 to 0.2. The right and ctrl click finds no label and
        // changes nothing.
        EXPECT_GT(knob.getValue(), 0.2);
    }
    {
        auto knob = std::make_unique<SliderMidiAware>(juce::Slider::RotaryVerticalDrag, "knob");
        KnobListeningValueLabel label(knob.get());
        knob->setValueLabelWithMapper(&label, mapper);
        knob->setValue(0.3, juce::sendNotificationSync);
        EXPECT_EQ(label.getText(), "3.0");
        // Now the knob goes first. The label keeps its last text, 3.0 from 0.3 x 10, and can still
        // open an editor, but the typed 5 has no slider to go to and the old text returns.
        knob.reset();
        EXPECT_EQ(label.getSlider(), nullptr);
        label.updateFromSlider();
        label.showEditor();
        typeAndPress(label, "5", juce::KeyPress::returnKey);
        EXPECT_EQ(label.getText(), "3.0");
    }
    {
        auto slider = std::make_unique<ImageSlider>(juce::Image(juce::Image::ARGB, 10, 10, true), 50,
                                                    juce::Slider::LinearVertical, "gain");
        auto label = std::make_unique<KnobListeningValueLabel>();
        slider->setValueLabelWithMapper(label.get(), mapper);
        // Nothing is left to compare once both are gone, so this block passes as long as neither
        // destructor reaches into the other object.
        slider.reset();
        label.reset();
    }
}
