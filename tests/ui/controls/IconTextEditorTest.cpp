/*
 * Checks the icon text editor and the search bar: where icon, text and clear button sit, how
 * leading spaces push the placeholder clear of the icon, and when the clear button shows. The left
 * border drives the number of spaces, so a new layout also changes the placeholder. Text changes
 * reach listeners through the message loop, so after an edit the tests call deliverMessages before
 * they look at the clear button. Icons are passed as raw pointers; the tests own them and declare
 * them ahead of the bar, so they outlive it.
 */
#include "support/UiPainting.h"
#include "ui/controls/IconTextEditor.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Last: Xlib defines macros that clash with the names above.
#include "support/TestDisplay.h"

namespace juce
{
// An internal JUCE function, declared by hand so that the tests can pump the queue themselves. Its
// name and parameters must match the library's definition or linking fails.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
// A magnifier and a cross, as the selectors pass them.
std::unique_ptr<juce::Drawable> searchIcon()
{
    juce::Path path;
    path.addEllipse(0.0f, 0.0f, 14.0f, 14.0f);
    path.addEllipse(2.5f, 2.5f, 9.0f, 9.0f);
    // Even-odd filling turns the inner ellipse into a hole. It is inset by 2.5 on each side (14 -
    // 5 = 9), which leaves a ring 2.5 thick.
    path.setUsingNonZeroWinding(false);
    path.addLineSegment({ 11.0f, 11.0f, 19.0f, 19.0f }, 3.0f);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(path);
    return drawable;
}

std::unique_ptr<juce::Drawable> crossIcon()
{
    juce::Path path;
    path.addLineSegment({ 0.0f, 0.0f, 10.0f, 10.0f }, 2.0f);
    path.addLineSegment({ 10.0f, 0.0f, 0.0f, 10.0f }, 2.0f);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(path);
    return drawable;
}

// The text editor tells its listeners of changes through the message loop.
void deliverMessages()
{
    // Passing true makes the call return false on an empty queue instead of waiting, which ends
    // the loop. The limit of 1000 keeps messages that post new messages from running it forever.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

int leadingSpaces(const juce::String& text)
{
    int count = 0;
    // The length is tested first so that a text made up of spaces, or an empty one, ends the loop
    // at its end.
    while (count < text.length() && text[count] == ' ')
        ++count;
    return count;
}

class IconTextEditorTest : public testing::Test
{
protected:
    // The member order matters: JUCE has to be running before the look-and-feel is built. Members
    // are destroyed in reverse, so the default is dropped before the look-and-feel it refers to,
    // and JUCE shuts down last.
    juce::ScopedJuceInitialiser_GUI juce;
    PraxelLookAndFeelImpl lookAndFeel;
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
};
} // namespace

TEST_F(IconTextEditorTest, SearchBarLaysOutIconTextAndClearButton)
{
    const auto icon = searchIcon();
    const auto cross = crossIcon();
    SearchBar bar(icon.get(), cross.get());
    bar.setBounds(0, 0, 300, 40);
    // In a 40-pixel bar the 20-pixel icon is centred vertically at (40 - 20) / 2 = 10.
    EXPECT_EQ(bar.getIconBounds(), juce::Rectangle<float>(7.5f, 10.0f, 20.0f, 20.0f));
    EXPECT_EQ(bar.getLeftIndent(), 35);
    EXPECT_EQ(bar.getRightIndent(), 35);
    // BorderSize takes top, left, bottom, right. The left border is the indent of 35 plus 2, the
    // same 2 that a bar without icons keeps.
    EXPECT_EQ(bar.getBorder(), juce::BorderSize<int>(0, 37, 0, 35));
    ASSERT_NE(bar.getClearButton(), nullptr);
    EXPECT_EQ(bar.getClearButton()->getBounds(), juce::Rectangle<int>(272, 10, 20, 20));
    EXPECT_EQ(bar.getClearButton()->getName(), "buttonClear");
    EXPECT_FLOAT_EQ(bar.getFont().getHeight(), 18.0f);

    // A shorter bar scales its font with the height.
    bar.setBounds(0, 0, 300, 20);
    // The font does not shrink in proportion: a height of 40 gives 18, and half that height gives
    // 12 rather than 9.
    EXPECT_FLOAT_EQ(bar.getFont().getHeight(), 12.0f);
}

TEST_F(IconTextEditorTest, SearchBarWithoutIconsIsAPlainField)
{
    SearchBar bar(nullptr, nullptr);
    bar.setBounds(0, 0, 300, 40);
    EXPECT_EQ(bar.getBorder(), juce::BorderSize<int>(0, 2, 0, 0));
    EXPECT_EQ(bar.getClearButton(), nullptr);
    EXPECT_EQ(bar.getNumChildComponents(), 1); // only the text holder's viewport
    bar.setPlaceholderText("Find a model...", juce::Colours::grey);
    const float space = bar.getFont().getStringWidthFloat(" ");
    // The expected single space rests on this: a space at least 2 pixels wide covers the 2-pixel
    // border at once, while a narrower one would need a second.
    ASSERT_GE(space, 2.0f);
    EXPECT_EQ(bar.getTextToShowWhenEmpty(), " Find a model...");
}

// The count is the border divided by the width of a space, rounded up: 2 / 1.9 gives 2 and 37 / 5
// = 7.4 gives 8. It never exceeds one space per border pixel, so a width of 1e-30 gives 37 and not
// a huge string. A zero, negative, NaN or infinite width gives 0, and so does an infinite border.
TEST_F(IconTextEditorTest, PlaceholderSpacesStayWithinTheBorder)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float border, space;
        int spaces;
    } rows[] = {
        { 2.0f, 2.0f, 1 },   { 2.0f, 3.5f, 1 },  { 2.0f, 1.9f, 2 },  { 37.0f, 5.0f, 8 }, { 0.0f, 5.0f, 0 },
        { 37.0f, 0.0f, 0 },  { 37.0f, nan, 0 },  { 37.0f, -1.0f, 0 }, { 37.0f, 1e-30f, 37 },
        { 37.0f, inf, 0 },   { inf, 5.0f, 0 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(placeholderSpaceCount(row.border, row.space), row.spaces) << row.border << " / " << row.space;
}

TEST_F(IconTextEditorTest, EditorBuiltAtZeroSizeGetsNoSpaces)
{
    IconTextEditor editor;
    editor.setPlaceholderText("Name", juce::Colours::grey);
    EXPECT_EQ(editor.getTextToShowWhenEmpty(), "Name");
    const auto icon = searchIcon();
    SearchBar bar(icon.get(), nullptr);
    // The text is set before the bar has any bounds. The exact count is left open here; it just
    // may not exceed the border's width in pixels.
    bar.setPlaceholderText("Find a model...", juce::Colours::grey);
    EXPECT_LE(leadingSpaces(bar.getTextToShowWhenEmpty()), bar.getBorder().getLeft());
    EXPECT_TRUE(bar.getTextToShowWhenEmpty().endsWith("Find a model..."));
}

TEST_F(IconTextEditorTest, PlaceholderFollowsTheBorder)
{
    const auto icon = searchIcon();
    SearchBar bar(icon.get(), nullptr);
    // Text first, bounds second: the spaces have to be worked out again when the layout changes
    // the border, not just when the text is set.
    bar.setPlaceholderText("Find a model...", juce::Colours::grey);
    bar.setBounds(0, 0, 300, 40);
    const float space = bar.getFont().getStringWidthFloat(" ");
    const int spaces = leadingSpaces(bar.getTextToShowWhenEmpty());
    // With a space 5 pixels wide, for example, this is 37 / 5 = 7.4, rounded up to 8.
    EXPECT_EQ(spaces, static_cast<int>(std::ceil(37.0f / space)));
    // Rebuilding the padded text must not lose the colour given with it.
    EXPECT_EQ(bar.getPlaceholderColour(), juce::Colours::grey);
}

TEST_F(IconTextEditorTest, ClearButtonShowsOnlyWhileThereIsTextToClear)
{
    const auto cross = crossIcon();
    SearchBar bar(nullptr, cross.get());
    bar.setBounds(0, 0, 300, 40);
    auto* button = bar.getClearButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());

    // The button reacts to the change message, so its visibility means something only after the
    // queue has been pumped.
    bar.insertTextAtCaret("a");
    deliverMessages();
    EXPECT_TRUE(button->isVisible()) << "shown without focus";

    // Line breaks pasted into the single line and a very long text.
    const auto pasted = juce::String::repeatedString("distortion\n", 1000);
    // Each repeat is ten letters and a line break. With the breaks gone, 10000 letters remain, and
    // the "a" typed before makes 10001, just over the limit checked below.
    bar.insertTextAtCaret(pasted);
    deliverMessages();
    EXPECT_FALSE(bar.getText().containsAnyOf("\r\n"));
    EXPECT_GT(bar.getText().length(), 10000);
    EXPECT_TRUE(button->isVisible());

    juce::String textWhenClicked;
    // Keeps the text as it is when the callback runs. It still holds the old content, so a handler
    // can read what is about to be cleared.
    bar.onClearButtonClicked = [&] { textWhenClicked = bar.getText(); };
    button->onClick();
    deliverMessages();
    EXPECT_TRUE(textWhenClicked.startsWith("adistortion"));
    EXPECT_TRUE(bar.isEmpty());
    EXPECT_FALSE(button->isVisible());

    // Only while focused, when asked.
    bar.setAlwaysShowClearButton(false);
    // The bar has no focus here, so with the "always" setting off the button stays hidden although
    // there is text.
    bar.setText("fuzz", true);
    deliverMessages();
    EXPECT_FALSE(button->isVisible());
}

TEST_F(IconTextEditorTest, ReadOnlyOrDisabledEditorNeverShowsTheClearButton)
{
    for (bool disable : { false, true })
    {
        SCOPED_TRACE(disable);
        const auto cross = crossIcon();
        SearchBar bar(nullptr, cross.get());
        bar.setBounds(0, 0, 300, 40);
        if (disable)
            bar.setEnabled(false);
        else
            bar.setReadOnly(true);
        // Text set from code still arrives in a read-only or disabled field. There is something to
        // clear, so the button's absence comes from the field's state.
        bar.setText("reverb", true);
        deliverMessages();
        EXPECT_FALSE(bar.getClearButton()->isVisible());
    }
}

TEST_F(IconTextEditorTest, NullClearIconRemovesTheButtonOrDoesNothing)
{
    SearchBar plain(nullptr, nullptr);
    plain.setBounds(0, 0, 300, 40);
    // The child count of a bar without icons is the baseline; a clear button adds exactly one to
    // it.
    const int children = plain.getNumChildComponents();
    plain.setClearIcon(nullptr);
    EXPECT_EQ(plain.getNumChildComponents(), children);
    EXPECT_EQ(plain.getBorder(), juce::BorderSize<int>(0, 2, 0, 0));

    const auto cross = crossIcon();
    SearchBar bar(nullptr, cross.get());
    bar.setBounds(0, 0, 300, 40);
    EXPECT_EQ(bar.getNumChildComponents(), children + 1);
    bar.setClearIcon(nullptr);
    EXPECT_EQ(bar.getClearButton(), nullptr);
    EXPECT_EQ(bar.getNumChildComponents(), children);
    // Until the next layout the right border keeps its width.
    EXPECT_EQ(bar.getBorder().getRight(), 35);
    // JUCE lays a component out again when its size really changes, so the height goes up by one
    // pixel to force that.
    bar.setBounds(0, 0, 300, 41);
    EXPECT_EQ(bar.getBorder().getRight(), 0);
}

// Clicking the clear button must leave the caret in the field so the user can type on. That takes
// a real window, so the test is skipped without a display.
TEST_F(IconTextEditorTest, ClickOnClearButtonFocusesTheField)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "keyboard focus needs a display";
    const auto icon = searchIcon();
    const auto cross = crossIcon();
    SearchBar bar(icon.get(), cross.get());
    bar.setBounds(100, 100, 300, 40);
    bar.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    bar.setVisible(true);
    bar.setText("chorus", true);
    deliverMessages();
    ASSERT_TRUE(bar.getClearButton()->isVisible());
    // Counts focus callbacks. At least one is required, not exactly one, because the window may
    // also gain focus by itself.
    int gains = 0;
    bar.onFocusGained = [&](juce::Component::FocusChangeType) { ++gains; };
    bar.getClearButton()->onClick();
    deliverMessages();
    EXPECT_TRUE(bar.isEmpty());
    EXPECT_FALSE(bar.getClearButton()->isVisible());
    // Passing true also accepts focus held by a child of the bar.
    EXPECT_TRUE(bar.hasKeyboardFocus(true));
    EXPECT_GE(gains, 1);
}

TEST_F(IconTextEditorTest, Screenshots)
{
    const auto icon = searchIcon();
    const auto cross = crossIcon();
    SearchBar bar(icon.get(), cross.get());
    bar.setBounds(0, 0, 300, 40);
    // Handing back the bar's own placeholder colour changes the text and keeps the default look in
    // the picture.
    bar.setPlaceholderText("Find a model...", bar.getPlaceholderColour());
    auto empty = Corvane::test::saveSnapshots(bar, "ui", "controls-search-bar-empty");
    EXPECT_TRUE(empty.saved);
    bar.setText("Overdrive", true);
    deliverMessages();
    auto filled = Corvane::test::saveSnapshots(bar, "ui", "controls-search-bar-filled");
    EXPECT_TRUE(filled.saved);
    // A saved file could still be blank, so the picture must hold more than one colour.
    EXPECT_FALSE(Corvane::test::isOneColour(filled.oneX));

    IconTextEditor editor;
    editor.setBounds(0, 0, 220, 30);
    editor.setPlaceholderText("Preset name", editor.getPlaceholderColour());
    editor.setText("Crunch rhythm", false);
    EXPECT_TRUE(Corvane::test::saveSnapshots(editor, "ui", "controls-icon-text-editor").saved);
}
