/*
 * Checks a popup menu row that carries a label, a delete button and a rename button. The first
 * three tests work on a bare row and compare its ideal size, its layout and its painted pixels
 * with worked-out values. The last one opens a real menu through ShownMenu, clicks with clickAt
 * and compares the callbacks that ran and the result the menu reported. Rows are reference counted
 * and shared with the menu, so the tests hold them in RowPtr.
 */
#include "ButtonsFixture.h"

#include "ui/controls/PopupMenuEditableAndRemovableItem.h"

#include <cmath>
#include <vector>

// Last: Xlib defines names (Bool) that other headers use.
#include "support/TestDisplay.h"

using namespace controls_test;
using namespace buttons_test;
using Row = PopupMenuEditableAndRemovableItem;
using RowPtr = juce::ReferenceCountedObjectPtr<Row>;

TEST_F(ControlsTest, EditableRowIdealSize)
{
    for (const char* text : { "", "Crunch Rhythm", "  spaced  ", "Ünïcödé preset" })
    {
        SCOPED_TRACE(text);
        RowPtr row(new Row(text));
        int width = 0, height = 0;
        row->getIdealSize(width, height);
        EXPECT_EQ(height, 28);
        const auto& label = row->getLabel();
        const auto borders = label.getBorderSize().getLeftAndRight();
        // The look-and-feel is asked for the font, and its getLabelFont takes a non-const Label,
        // hence the cast.
        const float textWidth = lookAndFeel.getLabelFont(const_cast<juce::Label&>(label)).getStringWidthFloat(text);
        // The text width is rounded up so that a fraction of a pixel does not cut the last letter.
        // The 76 covers the 68 pixels that the layout keeps from the label, as the next test
        // shows, plus 8 to spare.
        EXPECT_EQ(width, static_cast<int>(std::ceil(textWidth)) + borders + 76);
        if (juce::String(text).isEmpty())
            EXPECT_EQ(width, borders + 76);
        else
            EXPECT_GT(textWidth, 0.0f);
    }
}

TEST_F(ControlsTest, EditableRowLayout)
{
    const struct
    {
        // The cases include odd sizes, where the halved height rounds down (33 / 2 = 16), and a
        // row of 20 pixels, lower than its 24-pixel buttons, which keep their size.
        int width, height;
        bool buttonsShown;
    } rows[] = { { 200, 28, true }, { 200, 28, false }, { 317, 33, true }, { 90, 20, true } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.width << " x " << r.height << " buttons " << r.buttonsShown);
        RowPtr row(new Row("Clean"));
        row->setDeleteButtonVisible(r.buttonsShown);
        row->setRenameButtonVisible(r.buttonsShown);
        row->setSize(r.width, r.height);
        // At a width of 200 the label spans x 20 to 152, and the buttons are centred at 156 and
        // 184. The same numbers are expected with the buttons hidden, so hiding them does not
        // widen the label.
        EXPECT_EQ(row->getLabel().getBounds(), juce::Rectangle<int>(20, 0, r.width - 68, r.height));
        EXPECT_EQ(row->getDeleteButton().getBounds().getCentre(), juce::Point<int>(r.width - 16, r.height / 2));
        EXPECT_EQ(row->getRenameButton().getBounds().getCentre(), juce::Point<int>(r.width - 44, r.height / 2));
        EXPECT_EQ(row->getDeleteButton().getBounds().getWidth(), 24);
        EXPECT_EQ(row->getRenameButton().getBounds().getHeight(), 24);
        EXPECT_EQ(row->getDeleteButton().isVisible(), r.buttonsShown);
        EXPECT_EQ(row->getRenameButton().isVisible(), r.buttonsShown);
    }
}

TEST_F(ControlsTest, EditableRowPaintsItsBandAndDot)
{
    const auto background = lookAndFeel.findColour(juce::PopupMenu::backgroundColourId);
    const auto highlighted = lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId);
    const auto text = lookAndFeel.findColour(juce::PopupMenu::textColourId);
    const auto highlightedText = lookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId);
    // Band is the colour expected around the dot and dot the one at its centre. In the unticked
    // rows both are equal, as nothing is drawn there. The second fill of a ticked, highlighted row
    // shows only if the highlight colour is translucent.
    const struct
    {
        bool ticked, highlight, enabled;
        juce::Colour band, dot;
    } rows[] = {
        { false, false, true, background, background },
        { false, true, true, highlighted, highlighted },
        { true, false, true, background, text },
        // Ticked and highlighted, the inner rectangle is filled once more.
        { true, true, true, highlighted.overlaidWith(highlighted), highlightedText },
        { true, false, false, background, background.overlaidWith(text.withMultipliedAlpha(0.5f)) },
        // Disabled rows keep the half-alpha text colour while highlighted.
        { true, true, false, highlighted, highlighted.overlaidWith(text.withMultipliedAlpha(0.5f)) },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "ticked " << r.ticked << " highlighted " << r.highlight << " enabled "
                                        << r.enabled);
        // The text is empty because the label starts at x 20 while the dot is searched for up to x
        // 40; letters there would count as part of the dot.
        RowPtr row(new Row(""));
        row->setDeleteButtonVisible(false);
        row->setRenameButtonVisible(false);
        row->isTicked = r.ticked;
        row->setEnabled(r.enabled);
        row->setHighlighted(r.highlight);
        row->setSize(200, 28);
        const auto image = Corvane::test::paintComponent(*row);
        // The band fills y 1 to 27, leaving a pixel above and below.
        EXPECT_EQ(pixel(image, 100, 0).getAlpha(), 0);
        EXPECT_EQ(pixel(image, 100, 27).getAlpha(), 0);
        for (const auto& [x, y] : { std::pair { 100, 1 }, { 100, 26 }, { 3, 14 }, { 198, 14 } })
            EXPECT_TRUE(Corvane::test::coloursMatch(pixel(image, x, y), r.band, 3))
                << x << ", " << y << ": " << pixel(image, x, y).toDisplayString(true);
        // The icon area is 20 wide (26 / 1.3) from x 6; the dot, 0.3 of it,
        // is 6 across inside it.
        // Searched inside the band, left of the label's text.
        const juce::Rectangle<int> iconSearch(2, 2, 38, 24);
        // Whatever differs from the band is taken for the dot. The bounds come back relative to
        // the clipped image, so they are moved back into the row's coordinates.
        const auto dotBounds = Corvane::test::boundsOfPixels(image.getClippedImage(iconSearch), [&](juce::Colour c) {
                                   return ! Corvane::test::coloursMatch(c, r.band, 3);
                               }).translated(iconSearch.getX(), iconSearch.getY());
        if (! r.ticked)
        {
            EXPECT_TRUE(dotBounds.getWidth() == 0) << dotBounds.toString();
            continue;
        }
        // One pixel of tolerance allows for the softened edge of the dot.
        EXPECT_NEAR(dotBounds.getWidth(), 6, 1);
        EXPECT_NEAR(dotBounds.getHeight(), 6, 1);
        EXPECT_GE(dotBounds.getX(), 6);
        EXPECT_LE(dotBounds.getRight(), 26);
        // The middle is clear of the blended edge, so it carries the full dot colour.
        const auto centre = dotBounds.getCentre();
        EXPECT_TRUE(Corvane::test::coloursMatch(pixel(image, centre.x, centre.y), r.dot, 3))
            << pixel(image, centre.x, centre.y).toDisplayString(true) << " wanted " << r.dot.toDisplayString(true);
    }
}

namespace
{
// A left click on the component that the window would hand the click to. The
// events go to it directly: other test programs share the virtual display and
// its pointer, so the window's own hit test against the screen is not reliable.
void clickAt(juce::Component& row, juce::Point<int> local)
{
    // Finds the innermost child at the point that accepts clicks, or the row itself. It is null
    // outside the row, and the assertion then leaves only this function, not the calling test.
    auto* target = row.getComponentAt(local);
    ASSERT_NE(target, nullptr);
    const auto position = target->getLocalPoint(&row, local).toFloat();
    target->mouseDown(mouseEvent(*target, position, flags::left, position));
    target->mouseUp(mouseEvent(*target, position, flags::left, position));
}

// Keeps a menu open for its own lifetime and collects the results it reports. The callback writes
// into this object, so the destructor dismisses the menu and pumps messages while the results
// vector still exists.
struct ShownMenu
{
    explicit ShownMenu(RowPtr rowToShow) : row(rowToShow)
    {
        juce::PopupMenu menu;
        menu.addItem(1, "Plain");
        menu.addCustomItem(7, std::unique_ptr<juce::PopupMenu::CustomComponent>(row.get()), nullptr, "Crunch");
        // The menu takes a reference; this one keeps the row alive for the checks.
        row->incReferenceCount();
        // Returns at once; the result reaches the callback later, through the message loop.
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({ 300, 300, 1, 1 }),
                           [this](int result) { results.push_back(result); });
    }
    ~ShownMenu()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages(50);
        // Gives back the extra reference taken in the constructor. The row member still holds its
        // own, so the row lives on until the members are destroyed.
        row->decReferenceCountWithoutDeleting();
    }
    RowPtr row;
    std::vector<int> results;
};
} // namespace

TEST_F(ControlsTest, EditableRowInAShownMenu)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "showing a menu needs a display";
    enum class Target
    {
        text,
        deleteButton,
        renameButton
    };
    // Calls lists the callbacks expected to run, and chosen says whether the menu must report the
    // row's id, 7. A click on a button must not choose the row, even when the button has no
    // action.
    const struct
    {
        const char* name;
        Target target;
        bool actionsSet;
        std::vector<std::string> calls;
        bool chosen;
    } rows[] = {
        { "text", Target::text, true, { "click" }, true },
        { "text without actions", Target::text, false, {}, true },
        { "delete", Target::deleteButton, true, { "delete" }, false },
        { "rename", Target::renameButton, true, { "rename" }, false },
        { "delete without action", Target::deleteButton, false, {}, false },
        { "rename without action", Target::renameButton, false, {}, false },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        // Declared before the row, so it outlives the callbacks that refer to it.
        std::vector<std::string> calls;
        RowPtr row(new Row("Crunch"));
        if (r.actionsSet)
        {
            row->onClick = [&] { calls.push_back("click"); };
            row->onDelete = [&] { calls.push_back("delete"); };
            row->onRename = [&] { calls.push_back("rename"); };
        }
        {
            // The inner scope closes the menu before the row and the call list go away.
            ShownMenu shown(row);
            ASSERT_TRUE(row->isShowing());
            juce::Component* target = row.get();
            juce::Point<int> where(40, row->getHeight() / 2); // on the label's text
            if (r.target == Target::deleteButton)
                target = &row->getDeleteButton();
            else if (r.target == Target::renameButton)
                target = &row->getRenameButton();
            // A child's bounds are in its parent's coordinates, so the centre is already the point
            // within the row that clickAt expects.
            if (target != row.get())
                where = target->getBounds().getCentre();
            // The label lets the click through to the row; a button takes its own.
            EXPECT_EQ(row->getComponentAt(where), target);
            clickAt(*row, where);
            pumpMessages(50);
            EXPECT_EQ(calls, r.calls);
            // A dismissed menu may report 0, so for the buttons other results are allowed and just
            // 7 is ruled out.
            if (r.chosen)
                EXPECT_EQ(shown.results, std::vector<int> { 7 });
            else
                for (int result : shown.results)
                    EXPECT_NE(result, 7);
        }
    }
}
