/*
 * Checks the colours the look-and-feel answers with, first by asking for them by id and then by
 * painting a button and making a caret. One table pins the ids the product sets, and a second test
 * pins some it leaves to JUCE together with a grey that exists only in the colour scheme. The last
 * test leaves the fixture and asks the process-wide instance, which has to give the same button
 * colour as the fixture's own object.
 */
#include "LookAndFeelFixture.h"

using lookandfeel_test::LookAndFeelTest;
using lookandfeel_test::rgba;

// Looks up each id in the look-and-feel itself, with no component in between that could carry a
// colour of its own. JUCE answers an id that was never set with opaque black, which no row
// expects.
TEST_F(LookAndFeelTest, ColourTableHoldsThePaletteDerivedColours)
{
    struct Row
    {
        // A plain int, because the ids are enumerators of many different JUCE classes and share no
        // other type.
        int id;
        const char* name;
        juce::Colour expected;
    };
    // Stands for an outline or background that is not to be seen. A test that needs a visible
    // outline has to set the colour on its own component, as the button tests do.
    const juce::Colour transparent = juce::Colours::transparentBlack;
    // Several ids share one palette colour, so a change to the palette shows up in a group of
    // rows. The red (219, 39, 39) appears solid for thumbs and progress, and at alpha 128, about
    // half, for the menu highlight and the button that is on. The editor highlight is the grey 149
    // at alpha 102, which is 0.4 of 255.
    const Row rows[] = {
        { juce::ResizableWindow::backgroundColourId, "window", juce::Colour(30, 30, 30) },
        { juce::Label::backgroundColourId, "label background", transparent },
        { juce::Label::textColourId, "label text", juce::Colour(224, 224, 224) },
        { juce::Label::textWhenEditingColourId, "label editing text", juce::Colour(224, 224, 224) },
        { juce::Label::outlineWhenEditingColourId, "label editing outline", juce::Colour(219, 39, 39) },
        { juce::ListBox::backgroundColourId, "list background", juce::Colour(20, 20, 20) },
        { juce::ListBox::outlineColourId, "list outline", juce::Colour(25, 25, 25) },
        { juce::ListBox::textColourId, "list text", juce::Colour(224, 224, 224) },
        { juce::TableHeaderComponent::textColourId, "header text", juce::Colour(224, 224, 224) },
        { juce::TableHeaderComponent::backgroundColourId, "header background", juce::Colour(53, 53, 53) },
        { juce::TableHeaderComponent::outlineColourId, "header outline", juce::Colour(25, 25, 25) },
        { juce::ComboBox::backgroundColourId, "combo background", juce::Colour(25, 25, 25) },
        { juce::ComboBox::outlineColourId, "combo outline", transparent },
        { juce::ComboBox::buttonColourId, "combo button", juce::Colour(111, 21, 21) },
        { juce::ComboBox::textColourId, "combo text", juce::Colour(224, 224, 224) },
        { juce::PopupMenu::backgroundColourId, "menu background", juce::Colour(22, 22, 22) },
        { juce::PopupMenu::highlightedBackgroundColourId, "menu highlight", juce::Colour(219, 39, 39).withAlpha((juce::uint8) 128) },
        { juce::PopupMenu::textColourId, "menu text", juce::Colour(224, 224, 224) },
        { juce::CaretComponent::caretColourId, "caret", juce::Colour(179, 179, 179) },
        { juce::TextButton::buttonColourId, "button", juce::Colour(25, 25, 25) },
        { juce::TextButton::buttonOnColourId, "button on", juce::Colour(219, 39, 39).withAlpha((juce::uint8) 128) },
        { juce::TextButton::textColourOffId, "button text off", juce::Colour(179, 179, 179) },
        { juce::TextButton::textColourOnId, "button text on", juce::Colour(224, 224, 224) },
        { juce::Slider::backgroundColourId, "slider background", juce::Colour(149, 149, 149) },
        { juce::Slider::thumbColourId, "slider thumb", juce::Colour(219, 39, 39) },
        { juce::Slider::trackColourId, "slider track", juce::Colour(149, 149, 149) },
        { juce::Slider::textBoxTextColourId, "slider box text", juce::Colour(224, 224, 224) },
        { juce::Slider::textBoxBackgroundColourId, "slider box background", juce::Colour(25, 25, 25) },
        { juce::Slider::textBoxHighlightColourId, "slider box highlight", juce::Colour(219, 39, 39) },
        { juce::Slider::textBoxOutlineColourId, "slider box outline", transparent },
        { juce::TooltipWindow::backgroundColourId, "tooltip background", juce::Colour(26, 26, 26) },
        { juce::TooltipWindow::textColourId, "tooltip text", juce::Colour(224, 224, 224) },
        { juce::TooltipWindow::outlineColourId, "tooltip outline", juce::Colour(51, 51, 51) },
        { juce::AlertWindow::backgroundColourId, "alert background", juce::Colour(30, 30, 30) },
        { juce::AlertWindow::textColourId, "alert text", juce::Colour(224, 224, 224) },
        { juce::AlertWindow::outlineColourId, "alert outline", transparent },
        { juce::TextEditor::backgroundColourId, "editor background", juce::Colour(25, 25, 25) },
        { juce::TextEditor::textColourId, "editor text", juce::Colour(224, 224, 224) },
        { juce::TextEditor::highlightColourId, "editor highlight", juce::Colour(149, 149, 149).withAlpha((juce::uint8) 102) },
        { juce::TextEditor::outlineColourId, "editor outline", transparent },
        { juce::TextEditor::focusedOutlineColourId, "editor focused outline", transparent },
        { juce::ScrollBar::thumbColourId, "scroll thumb", juce::Colour(149, 149, 149) },
        { juce::ProgressBar::backgroundColourId, "progress background", juce::Colour(149, 149, 149) },
        { juce::ProgressBar::foregroundColourId, "progress foreground", juce::Colour(219, 39, 39) },
        { juce::HyperlinkButton::textColourId, "hyperlink", juce::Colour(149, 149, 149) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rgba(lookAndFeel.findColour(row.id)), rgba(row.expected));
    }
}

// Guards the border between the product's table and what JUCE fills in: an id missing from the
// table keeps JUCE's value, and the table wins where both have one.
TEST_F(LookAndFeelTest, UnlistedColoursKeepJuceDarkSchemeAndTheSchemeKnowsItsOwnWidgetGrey)
{
    // A default LookAndFeel_V4 uses the dark scheme. Reading the expected colours from it, not
    // from numbers, keeps the test right when JUCE changes them.
    const juce::LookAndFeel_V4 juceDark;
    // The casts give the list one element type; enumerators of different classes would not deduce
    // to one.
    for (const int id : { (int) juce::PopupMenu::highlightedTextColourId, (int) juce::PopupMenu::headerTextColourId,
                          (int) juce::ToggleButton::tickColourId, (int) juce::Label::outlineColourId })
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(rgba(lookAndFeel.findColour(id)), rgba(juceDark.findColour(id)));
    }
    // JUCE derives the button colour from the scheme's widget background, so the scheme alone
    // would make buttons 31. The table's 25 has to be set after it. Setting a scheme again later
    // makes JUCE refill its colours and would bring the 31 back.
    EXPECT_EQ(rgba(lookAndFeel.getCurrentColourScheme().getUIColour(
                  juce::LookAndFeel_V4::ColourScheme::widgetBackground)),
              rgba(juce::Colour(31, 31, 31)));
    EXPECT_EQ(rgba(lookAndFeel.findColour(juce::TextButton::buttonColourId)), rgba(juce::Colour(25, 25, 25)));
}

// Goes through a real paint of the component, which finds the look-and-feel as the default that
// the fixture installed.
TEST_F(LookAndFeelTest, PlainTextButtonDrawsWidgetBodyAndBrightTextAndEditorsADimmedCaret)
{
    juce::TextButton button("OK");
    button.setSize(100, 30);
    const auto image = Corvane::test::paintComponent(button);
    // Eight pixels from the left edge, halfway down: past the rounded corner and well left of the
    // short, centred text.
    EXPECT_EQ(rgba(Corvane::test::colourAt(image, 8, 15)), rgba(juce::Colour(25, 25, 25)));
    // Only pixels that a glyph covers completely have exactly this colour; the smoothed edges mix
    // with the body.
    EXPECT_GT(Corvane::test::countPixels(image, [](juce::Colour c) { return c == juce::Colour(224, 224, 224); }), 0);

    juce::TextEditor editor;
    // The caller owns the caret. Declared after the editor it was made for, it is destroyed first.
    std::unique_ptr<juce::CaretComponent> caret(lookAndFeel.createCaretComponent(&editor));
    EXPECT_EQ(rgba(caret->findColour(juce::CaretComponent::caretColourId)), rgba(juce::Colour(179, 179, 179)));
}

// Not a fixture test, since the fixture builds a look-and-feel of its own and this one is about
// the shared instance.
TEST(PraxelLookAndFeel, IsOneInstanceForTheWholeProcess)
{
    // JUCE has to be up before the instance is asked for. The variable may share the namespace's
    // name, because a name in front of :: is looked up among namespaces and types only.
    juce::ScopedJuceInitialiser_GUI juce;
    auto& instance = PraxelLookAndFeel::getInstance();
    EXPECT_EQ(&instance, &PraxelLookAndFeel::getInstance());
    EXPECT_EQ(rgba(instance.findColour(juce::TextButton::buttonColourId)), rgba(juce::Colour(25, 25, 25)));
}
