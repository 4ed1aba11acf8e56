/*
 * Checks how combo boxes, labels and text editors are drawn, by painting one part of a widget into
 * an image and comparing it with a reference shape, a single pixel or the bounds of its ink. The
 * drawing methods are called directly, so most checks need no window. Hover and keyboard focus do
 * need one, and they come last in their tests, behind a skip for machines without a display, so
 * that the checks before them still run there.
 */
#include "LookAndFeelFixture.h"
#include "support/TestDisplay.h"

using lookandfeel_test::differingPixels;
using lookandfeel_test::inkBounds;
using lookandfeel_test::LookAndFeelTest;
using lookandfeel_test::mostOpaquePixel;
using lookandfeel_test::rgba;
using lookandfeel_test::roundedBody;


TEST_F(LookAndFeelTest, ComboBoxBodyIsRaisedWhileHovered)
{
    juce::ComboBox box;
    box.setSize(120, 24);
    // Paints afresh at each call, so the same lambda shows the box before and after the hover.
    const auto draw = [&] {
        return Corvane::test::paintInto(120, 24, [&](juce::Graphics& g) {
            lookAndFeel.drawComboBox(g, 120, 24, false, 0, 0, 120, 24, box);
        });
    };
    // The corner follows the theme's rule for this size: half of the shorter side, 12, times 0.4
    // is 4.8.
    EXPECT_EQ(differingPixels(draw(), roundedBody(120, 24, { 0.0f, 0.0f, 120.0f, 24.0f }, 4.8f,
                                                  juce::Colour(25, 25, 25))),
              0);

    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "hovering needs a display";
    Corvane::test::hoverOver(box);
    ASSERT_TRUE(box.isMouseOver(true));
    EXPECT_EQ(differingPixels(draw(), roundedBody(120, 24, { 0.0f, 0.0f, 120.0f, 24.0f }, 4.8f,
                                                  juce::Colour(53, 53, 53))),
              0);
    box.removeFromDesktop();
}

TEST_F(LookAndFeelTest, ComboBoxTextLabelIsPlacedCentredInRubikRegular)
{
    struct Row
    {
        int width, height;
        juce::Rectangle<int> bounds;
        float fontHeight;
    };
    // The label keeps 20 free on either side and 1 above and below, so 120 x 24 gives 80 x 22. At
    // 30 wide nothing is left and the width stops at 0. The font is 0.48 of the box's height, not
    // the label's: 24 * 0.48 = 11.52.
    const Row rows[] = {
        { 120, 24, { 20, 1, 80, 22 }, 11.52f },
        { 30, 24, { 20, 1, 0, 22 }, 11.52f },
        { 200, 40, { 20, 1, 160, 38 }, 19.2f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        juce::ComboBox box;
        box.setSize(row.width, row.height);
        juce::Label label;
        lookAndFeel.positionComboBoxText(box, label);
        EXPECT_EQ(label.getBounds(), row.bounds);
        EXPECT_FLOAT_EQ(label.getFont().getHeight(), row.fontHeight);
        EXPECT_TRUE(lookandfeel_test::sameFace(label.getFont(), Theme::getRegularFont()));
        EXPECT_EQ(label.getFont().getStyleFlags(), juce::Font::plain);
        EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    }
}

TEST_F(LookAndFeelTest, ComboBoxShowsItsPromptInHalfBrightText)
{
    juce::ComboBox box;
    box.setSize(120, 24);
    box.setTextWhenNothingSelected("Choose");
    juce::Label label;
    // Must come before the drawing, because it gives the label the size that the image is made
    // with.
    lookAndFeel.positionComboBoxText(box, label);
    const auto image = Corvane::test::paintInto(label.getWidth(), label.getHeight(), [&](juce::Graphics& g) {
        lookAndFeel.drawComboBoxTextWhenNothingSelected(g, box, label);
    });
    const auto ink = mostOpaquePixel(image);
    EXPECT_NEAR(ink.getAlpha(), 128, 1);
    EXPECT_FALSE(inkBounds(image).isEmpty());
}

TEST_F(LookAndFeelTest, LabelBodyTextAndOutline)
{
    struct Row
    {
        const char* name;
        bool enabled, editing;
        juce::Colour outline;
        int textAlpha; // -1: no text drawn by the label
    };
    // Editing decides first: an edited label gets the accent outline at full strength, enabled or
    // not, and draws no text. Otherwise, disabling takes both outline and text down to alpha 128.
    const Row rows[] = {
        { "enabled", true, false, juce::Colours::white, 255 },
        { "disabled", false, false, juce::Colours::white.withAlpha((juce::uint8) 128), 128 },
        { "edited", true, true, juce::Colour(219, 39, 39), -1 },
        { "edited while disabled", false, true, juce::Colour(219, 39, 39), -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::Label label("name", "Preset");
        label.setSize(200, 24);
        label.setColour(juce::Label::outlineColourId, juce::Colours::white);
        label.setEditable(true);
        if (row.editing)
            label.showEditor();
        // Disabled only after the editor has opened; the assertion below confirms that the label
        // is still being edited.
        label.setEnabled(row.enabled);
        ASSERT_EQ(label.isBeingEdited(), row.editing);

        const auto image = Corvane::test::paintInto(200, 24, [&](juce::Graphics& g) { lookAndFeel.drawLabel(g, label); });
        // The 1-pixel outline on the half-pixel inset bounds covers the top row.
        EXPECT_TRUE(Corvane::test::coloursMatch(Corvane::test::colourAt(image, 100, 0), row.outline, 2))
            << rgba(Corvane::test::colourAt(image, 100, 0));
        // Cuts off 6 pixels left and right and 2 above and below, so the outline is gone and any
        // ink left is text.
        const auto inside = image.getClippedImage({ 6, 2, 188, 20 });
        if (row.textAlpha < 0)
        {
            EXPECT_TRUE(inkBounds(inside).isEmpty());
        }
        else
        {
            const auto ink = mostOpaquePixel(inside);
            EXPECT_NEAR(ink.getAlpha(), row.textAlpha, 1);
            EXPECT_TRUE(Corvane::test::coloursMatch(ink.withAlpha((juce::uint8) 255), juce::Colour(224, 224, 224), 1));
        }
    }
}

TEST_F(LookAndFeelTest, LabelBackgroundFollowsCornerRule)
{
    juce::Label label;
    label.setSize(200, 10);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::green);
    const auto image = Corvane::test::paintInto(200, 10, [&](juce::Graphics& g) { lookAndFeel.drawLabel(g, label); });
    // The body is inset by half a pixel, yet its corner comes from the label's full height: 10 / 2
    // * 0.4 = 2.0.
    EXPECT_EQ(differingPixels(image, roundedBody(200, 10, { 0.5f, 0.5f, 199.0f, 9.0f }, 2.0f, juce::Colours::green)),
              0);
}

TEST_F(LookAndFeelTest, TextEditorBackgroundAndOutlineByFocus)
{
    juce::TextEditor editor;
    editor.setSize(100, 30);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::white);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
    // Samples the middle of the top edge, clear of the rounded corners, and repaints at each call
    // to follow the editor's current state.
    const auto outline = [&] {
        return Corvane::test::colourAt(Corvane::test::paintInto(100, 30, [&](juce::Graphics& g) {
                                           lookAndFeel.drawTextEditorOutline(g, 100, 30, editor);
                                       }),
                                       50, 0);
    };
    const auto body = Corvane::test::paintInto(100, 30, [&](juce::Graphics& g) {
        lookAndFeel.fillTextEditorBackground(g, 100, 30, editor);
    });
    EXPECT_EQ(differingPixels(body, roundedBody(100, 30, { 0.0f, 0.0f, 100.0f, 30.0f }, 6.0f, juce::Colour(25, 25, 25))),
              0);
    EXPECT_EQ(rgba(outline()), rgba(juce::Colours::white));
    // Without focus, being read-only makes no difference to the outline.
    editor.setReadOnly(true);
    EXPECT_EQ(rgba(outline()), rgba(juce::Colours::white));
    editor.setReadOnly(false);

    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "keyboard focus needs a display";
    // Keyboard focus needs a window on the desktop, so the editor gets a parent that is put there.
    juce::Component window;
    window.setSize(200, 100);
    window.addAndMakeVisible(editor);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    editor.grabKeyboardFocus();
    if (! editor.hasKeyboardFocus(true))
        GTEST_SKIP() << "the display gave no keyboard focus";
    EXPECT_EQ(rgba(outline()), rgba(juce::Colours::red));
    // Focused but read-only: the plain outline.
    editor.setReadOnly(true);
    EXPECT_EQ(rgba(outline()), rgba(juce::Colours::white));
    window.removeFromDesktop();
}
