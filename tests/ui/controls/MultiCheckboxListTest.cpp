/*
 * Exercises the checkbox list by calling its table callbacks directly with a row, a column and a
 * made-up mouse event, and then checks the reported changes, the marks and the drawn cells. The
 * fixture's look-and-feel records every tick box it draws, so tests can check its state without
 * reading pixels. Changes pile up in one vector that record() connects to a list, so later checks
 * in a test count earlier entries unless it is cleared. The last test covers the area that opens a
 * popup menu and needs a display.
 */
#include "support/UiPainting.h"
#include "ui/controls/MultiCheckboxList.h"
#include "ui/controls/PopupMenuTriggerArea.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"

#include <gtest/gtest.h>

#include <vector>

// Last: Xlib defines macros that clash with the names above.
#include "support/TestDisplay.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
struct TickBoxCall
{
    juce::Rectangle<float> area;
    bool ticked, enabled;
};

// The product's look, noting each tick box it is asked to draw.
class RecordingLookAndFeel : public PraxelLookAndFeelImpl
{
public:
    std::vector<TickBoxCall> tickBoxes;

    void drawTickBox(juce::Graphics& g, juce::Component& c, float x, float y, float w, float h, bool ticked,
                     bool enabled, bool highlighted, bool down) override
    {
        // Notes the call, then draws as usual, so the same paint serves tests that look at pixels
        // as well.
        tickBoxes.push_back({ { x, y, w, h }, ticked, enabled });
        PraxelLookAndFeelImpl::drawTickBox(g, c, x, y, w, h, ticked, enabled, highlighted, down);
    }
};

// Builds a single click without drag at the component's centre. The list tests pass row and column
// themselves, so in those calls the modifiers are the part that varies.
juce::MouseEvent mouseEventOn(juce::Component& component, juce::ModifierKeys mods)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             centre,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             juce::Time::getCurrentTime(),
             centre,
             juce::Time::getCurrentTime(),
             1,
             false };
}

struct Change
{
    juce::String text;
    bool checked;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of changes, order included.
    bool operator==(const Change&) const = default;
};

class MultiCheckboxListTest : public testing::Test
{
protected:
    std::unique_ptr<MultiCheckboxList> makeList(int columns, int items)
    {
        auto list = std::make_unique<MultiCheckboxList>(columns, "No items to show");
        juce::StringArray texts;
        // The texts count from 1 while indices count from 0, so index 2 is "Item 3".
        for (int i = 0; i < items; ++i)
            texts.add("Item " + juce::String(i + 1));
        list->setItems(texts);
        return list;
    }

    void record(MultiCheckboxList& list)
    {
        // The callback holds on to the fixture, whose changes vector outlives the lists made
        // inside a test.
        list.onItemCheckedChanged = [this](juce::String text, bool checked) { changes.push_back({ text, checked }); };
    }

    // Built top to bottom and destroyed bottom to top: JUCE comes first and goes last, and
    // asDefault lets go of the look-and-feel while it still exists.
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingLookAndFeel lookAndFeel;
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
    std::vector<Change> changes;
};
} // namespace

// Seven items in three columns need three rows. Rows count from 0 and columns from 1, so a cell
// shows item row * 3 + column - 1: (2, 1) is item 6, "Jazz", and (1, 2) is item 4, "Metal". Cell
// (2, 2) would be item 7, past the end, and clicking it must do nothing.
TEST_F(MultiCheckboxListTest, ItemsFillTheGridRowByRow)
{
    MultiCheckboxList list(3, "No items to show");
    list.setItems({ "Clean", "Crunch", "Lead", "Blues", "Metal", "Funk", "Jazz" });
    record(list);
    list.setBounds(0, 0, 300, 200);
    EXPECT_EQ(list.getNumRows(), 3);
    const auto click = mouseEventOn(list, juce::ModifierKeys::leftButtonModifier);
    // Row 2 holds "Jazz" in column 1 only.
    list.cellClicked(2, 2, click);
    list.cellClicked(2, 3, click);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(list.getNumCheckedItems(), 0);
    list.cellClicked(2, 1, click);
    list.cellClicked(1, 2, click);
    // A double click toggles as well, so two quick clicks are not swallowed. Cell (0, 3) is item
    // 2, "Lead".
    list.cellDoubleClicked(0, 3, click);
    EXPECT_EQ(changes, (std::vector<Change> { { "Jazz", true }, { "Metal", true }, { "Lead", true } }));
    // The second click on the same cell takes the mark off again, leaving "Jazz" and "Lead".
    list.cellClicked(1, 2, click);
    EXPECT_EQ(changes.back(), (Change { "Metal", false }));
    EXPECT_EQ(list.getNumCheckedItems(), 2);
    EXPECT_EQ(MultiCheckboxList(3, {}).getNumRows(), 0);
}

TEST_F(MultiCheckboxListTest, CellsPlaceTickBoxAndTextByTheRowHeight)
{
    const auto owner = makeList(3, 7);
    auto& list = *owner;
    list.setBounds(0, 0, 300, 200);
    EXPECT_EQ(list.getRowHeight(), 50);
    EXPECT_EQ(list.getHeader().getColumnWidth(1), 99);
    const auto layout = list.getCellLayout(99, 50);
    // With a row height of 50 the box is three quarters of it, 37.5, with an eighth, 6.25, above
    // and below. It ends at 12.5 + 37.5 = 50, and the text starts 5 pixels further on. The font
    // height is 0.6 of the row, 30.
    EXPECT_EQ(layout.tickBox, juce::Rectangle<float>(12.5f, 6.25f, 37.5f, 37.5f));
    EXPECT_EQ(layout.textArea.getX(), 55);
    EXPECT_FLOAT_EQ(layout.fontHeight, 30.0f);

    juce::Image image(juce::Image::ARGB, 99, 50, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // Paints the first cell at the size used for getCellLayout above; the box that is drawn must
    // be the box that was computed.
    list.paintCell(g, 0, 1, 99, 50, false);
    ASSERT_EQ(lookAndFeel.tickBoxes.size(), 1u);
    EXPECT_EQ(lookAndFeel.tickBoxes[0].area, layout.tickBox);
    // Text starts right of the tick box.
    const auto ink = Corvane::test::boundsOfPixels(image, [](juce::Colour c) { return c.getAlpha() > 64; });
    // The tick box ends at 50, so ink that reaches 60 has to come from the text.
    EXPECT_GE(ink.getRight(), 60);
}

TEST_F(MultiCheckboxListTest, EmptyListShowsItsTextInTheUpperHalf)
{
    MultiCheckboxList list(3, "No items to show");
    // Black and white are set so that brightness alone separates the text from its background.
    list.setColour(juce::ListBox::backgroundColourId, juce::Colours::black);
    list.setColour(juce::ListBox::textColourId, juce::Colours::white);
    list.setBounds(0, 0, 300, 200);
    const auto image = Corvane::test::paintComponent(list);
    const auto text = Corvane::test::boundsOfPixels(image, [](juce::Colour c) { return c.getBrightness() > 0.5f; });
    // Without any ink the bounds would be empty and the position checks below would mean nothing,
    // so the test stops here.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(text.getBottom(), 100);
    // The upper half of the 200-pixel list runs from 0 to 100, which puts the middle of the text
    // at 50.
    EXPECT_NEAR(text.getCentreY(), 50, 4);
    EXPECT_NEAR(text.getCentreX(), 150, 4);
    // Half a row tall: capitals of a 25-pixel font.
    EXPECT_GT(text.getHeight(), 12);
    EXPECT_LT(text.getHeight(), 26);
}

// Access by index reaches each item, but access by text stops at the first match. Painting goes by
// text too, so two cells with the same text show the first one's mark whatever the second one
// holds.
TEST_F(MultiCheckboxListTest, SameTextsShareTheFirstOnesMark)
{
    MultiCheckboxList list(2, {});
    list.setItems({ "Drive", "Drive" });
    list.setBounds(0, 0, 200, 100);
    // Marks the second "Drive" alone. The lookup by text still answers false, because it sees the
    // first.
    list.setItemChecked(1, true, false);
    EXPECT_FALSE(list.isItemChecked("Drive"));
    list.setItemChecked("Drive", true, false);
    EXPECT_TRUE(list.getItems()[0].checked);
    // The second item is unmarked now, yet both cells below are drawn ticked.
    list.setItemChecked(1, false, false);
    juce::Image image(juce::Image::ARGB, 99, 25, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    list.paintCell(g, 0, 1, 99, 25, false);
    list.paintCell(g, 0, 2, 99, 25, false);
    ASSERT_EQ(lookAndFeel.tickBoxes.size(), 2u);
    EXPECT_TRUE(lookAndFeel.tickBoxes[0].ticked);
    EXPECT_TRUE(lookAndFeel.tickBoxes[1].ticked);
}

// The last argument of the setters decides whether the callback runs. An index out of range or an
// unknown text is ignored without a report, even when a report is asked for.
TEST_F(MultiCheckboxListTest, SettersNotifyOnlyWhenAskedAndOnlyForItemsThatExist)
{
    const auto owner = makeList(3, 5);
    auto& list = *owner;
    record(list);
    list.setItemChecked(2, true, false);
    EXPECT_TRUE(changes.empty());
    list.uncheckAll(true);
    // All five items are reported, although just one of them, index 2, was checked before.
    EXPECT_EQ(changes.size(), 5u);
    for (const auto& change : changes)
        EXPECT_FALSE(change.checked) << change.text;
    changes.clear();

    list.setItemChecked(7, true, true);
    list.setItemChecked(-1, true, true);
    list.setItemChecked("Missing", true, true);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(list.getNumCheckedItems(), 0);

    // Told also when nothing changed.
    list.setItemChecked("Item 4", false, true);
    EXPECT_EQ(changes, (std::vector<Change> { { "Item 4", false } }));
    list.setItemChecked(0, true, true);
    // New items start unchecked, and dropping the old marks is not reported: the two changes are
    // those of "Item 4" and of index 0.
    list.setItems({ "A", "B" });
    EXPECT_EQ(list.getNumCheckedItems(), 0);
    EXPECT_EQ(changes.size(), 2u);
}

// isItemEnabled affects how an item is drawn, not whether it can be clicked. Code that needs a
// locked item cannot rely on it.
TEST_F(MultiCheckboxListTest, DisabledItemsDrawDimmedYetToggle)
{
    const auto owner = makeList(1, 2);
    auto& list = *owner;
    list.isItemEnabled = [](const juce::String& text) { return text != "Item 2"; };
    record(list);
    list.setBounds(0, 0, 200, 100);
    // Row 1 of a one-column list is "Item 2", the one the callback above calls disabled.
    list.cellClicked(1, 1, mouseEventOn(list, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(changes, (std::vector<Change> { { "Item 2", true } }));
    juce::Image image(juce::Image::ARGB, 199, 25, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    list.paintCell(g, 0, 1, 199, 25, false);
    list.paintCell(g, 1, 1, 199, 25, false);
    ASSERT_EQ(lookAndFeel.tickBoxes.size(), 2u);
    EXPECT_TRUE(lookAndFeel.tickBoxes[0].enabled);
    EXPECT_FALSE(lookAndFeel.tickBoxes[1].enabled);
    EXPECT_TRUE(lookAndFeel.tickBoxes[1].ticked);
}

TEST_F(MultiCheckboxListTest, Screenshot)
{
    MultiCheckboxList list(3, "No items to show");
    list.setItems({ "Clean", "Crunch", "Lead", "Blues", "Metal", "Funk", "Jazz" });
    // Marks are set by text without a report; they have to come after setItems, which clears them.
    list.setItemChecked("Crunch", true, false);
    list.setItemChecked("Jazz", true, false);
    list.setCornerSize(6.0f);
    list.setBounds(0, 0, 360, 120);
    const auto shots = Corvane::test::saveSnapshots(list, "ui", "controls-check-box-list");
    EXPECT_TRUE(shots.saved);
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
    MultiCheckboxList empty(3, "No items to show");
    empty.setBounds(0, 0, 360, 120);
    EXPECT_TRUE(Corvane::test::saveSnapshots(empty, "ui", "controls-check-box-list-empty").saved);
}

// A release opens the menu when it is the right button without Ctrl or Shift and a menu is set.
// Each row varies one of these conditions, and an opened menu is recognised by the extra desktop
// window it brings.
TEST_F(MultiCheckboxListTest, TriggerAreaOpensItsMenuOnAPlainRightRelease)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "menus need a display";
    // Declared ahead of the area, which gets a plain pointer to it, so the menu outlives its user.
    juce::PopupMenu menu;
    menu.addItem("Copy settings", [] {});
    PopupMenuTriggerArea area(&menu, "amplifier menu");
    area.setBounds(100, 100, 200, 100);
    area.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    area.setVisible(true);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    const struct
    {
        const char* name;
        bool withMenu;
        juce::ModifierKeys mods;
        bool opens;
    } rows[] = {
        { "plain right release", true, right, true },
        { "no menu", false, right, false },
        { "ctrl held", true, right.withFlags(juce::ModifierKeys::ctrlModifier), false },
        { "shift held", true, right.withFlags(juce::ModifierKeys::shiftModifier), false },
        { "left button", true, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        area.setMenu(row.withMenu ? &menu : nullptr);
        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        area.mouseUp(mouseEventOn(area, row.mods));
        // The menu may need some messages before its window is up. The loop ends at an empty queue
        // and after 100 messages at the latest.
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
        const int windowsAfter = juce::Desktop::getInstance().getNumComponents();
        EXPECT_EQ(windowsAfter > windowsBefore, row.opens);
        if (windowsAfter > windowsBefore)
        {
            // The newest window is last in the desktop's list. It has to be near the mouse, with
            // 30 pixels of slack because a menu opens beside the pointer or is moved to fit the
            // screen.
            auto* window = juce::Desktop::getInstance().getComponent(windowsAfter - 1);
            const auto mouse = juce::Desktop::getMousePosition();
            EXPECT_TRUE(window->getScreenBounds().expanded(30).contains(mouse));
        }
        // The menu must be gone before the next row, or its window would be counted in
        // windowsBefore and could hide a new one. The loop below lets the dismissal take effect.
        juce::PopupMenu::dismissAllActiveMenus();
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
    }
}
