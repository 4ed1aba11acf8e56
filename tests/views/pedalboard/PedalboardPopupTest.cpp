#include "PedalboardFixture.h"

namespace
{
using namespace pedalboard_test;
using Popup = PedalboardProgramSelectorComponent;

class PedalboardPopupTest : public PedalboardTest
{
};

// The popup over a stand-in main editor, as a container holds it.
class PedalboardPopupOnScreenTest : public OnScreenPedalboardTest
{
protected:
    void SetUp() override
    {
        OnScreenPedalboardTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        writeProgram(SlotType::Stompbox, "Clean", { "Comp" });
        writeProgram(SlotType::Stompbox, "Crunch", { "Scream" });
        writeProgram(SlotType::Stompbox, "Lead", { "Rattus", "Zuza" });
        putModels(SlotType::Stompbox, {});
        openEditor();
        popup = std::make_unique<Popup>(app(), SlotType::Stompbox, programLayout());
        // Added without being shown; open makes it visible later.
        editor->addChildComponent(*popup);
        // Leaves the top 80 pixels of the 1600 by 900 editor uncovered, which gives the tests a
        // place to click outside the popup.
        popup->setBounds(0, 80, 1600, 820);
        popup->addChangeListener(&closes);
        pump();
    }
    // Runs after a skipped SetUp too, when there is no popup. The listener is removed while both
    // objects live, and the popup goes before the editor that holds it, which the base destructor
    // closes.
    void TearDown() override
    {
        if (popup != nullptr)
        {
            if (popup->isCurrentlyModal())
                popup->exitModalState(0);
            popup->removeChangeListener(&closes);
            popup.reset();
        }
    }

    void open()
    {
        popup->setAlwaysOnTop(true);
        popup->setVisible(true);
        // Takes the keyboard focus, and the false keeps JUCE from deleting the popup on dismissal:
        // the unique_ptr owns it and it is opened again.
        popup->enterModalState(true, nullptr, false);
        pump();
        // Reset after the pump, so that changes sent while opening do not count as a close.
        closes.changes = 0;
    }

    void expectClosedOnce()
    {
        EXPECT_TRUE(pumpUntil([&] { return closes.changes > 0; }));
        // Keeps pumping after the first message, so that a second one would be counted and fail
        // the check below.
        pump();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(popup->isCurrentlyModal());
        EXPECT_EQ(closes.changes, 1);
    }

    std::unique_ptr<Popup> popup;
    ChangeCounter closes;
};
} // namespace

// The popup has half its 1600 by 820 size here, so the positions are halves as well: the grid's
// 270 is half of 540. The close button ends at 781 + 14 = 795, 5 from the right edge and 5 from
// the top.
TEST_F(PedalboardPopupTest, TheControlsTakeTheirDesignPlaces)
{
    Popup popup(app(), SlotType::Stompbox, programLayout());
    EXPECT_EQ(popup.getName(), "PedalboardProgramSelectorView");
    popup.setSize(800, 410);
    EXPECT_EQ(popup.getCloseButton().getBounds(), juce::Rectangle<int>(781, 5, 14, 14));
    EXPECT_EQ(popup.getCloseButton().getTitle(), "Close model selector");
    EXPECT_EQ(popup.getSearchBar().getBounds().getCentre(), juce::Point<int>(108, 25));
    EXPECT_EQ(popup.getSearchBar().getPlaceholderText(), "Find a pedalboard...");
    EXPECT_EQ(popup.getGrid().getBounds(), juce::Rectangle<int>(0, 50, 800, 270));
    EXPECT_EQ(popup.getNoResultsLabel().getBounds().getCentre(), juce::Point<int>(400, 70));
    // Saved programs offer no sort and no category filters: the close button is its only button.
    for (auto* child : popup.getChildren())
        EXPECT_TRUE(dynamic_cast<juce::Button*>(child) == nullptr || child == &popup.getCloseButton())
            << child->getTitle();
}

TEST_F(PedalboardPopupTest, TheNoResultsNoteShowsExactlyWhenNothingMatches)
{
    writeProgram(SlotType::Stompbox, "Clean", { "Comp" });
    Popup popup(app(), SlotType::Stompbox, programLayout());
    popup.setSize(1600, 820);
    popup.setVisible(true);
    popup.handleIdleTick(true);
    EXPECT_FALSE(popup.getNoResultsLabel().isVisible());
    popup.getSearchBar().setText("metal", true);
    dispatchPending();
    // The label is read only after the queued search change and one idle tick have run.
    popup.handleIdleTick(true);
    EXPECT_TRUE(popup.getNoResultsLabel().isVisible());
    EXPECT_EQ(popup.getNoResultsLabel().getText(), "No results found for the specified criteria");
}

TEST_F(PedalboardPopupOnScreenTest, ReturnLoadsTheOnlyMatchAndCloses)
{
    open();
    SearchBar& search = popup->getSearchBar();
    // "c" is in Clean and Crunch, and "l" further down is in Clean and Lead, so two different
    // pairs are tried before "LEAD" leaves one.
    search.setText("c", true);
    pump();
    search.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ(closes.changes, 0) << "two matches: Return does nothing";
    search.setText("l", true);
    pump();
    search.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ(closes.changes, 0) << "two matches: Return does nothing";
    EXPECT_TRUE(popup->isCurrentlyModal());
    EXPECT_EQ(modelIn(Slot::Stompbox1), "(empty)");

    search.setText("LEAD", true);
    pump();
    search.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    expectClosedOnce();
    EXPECT_EQ(sectionModels(SlotType::Stompbox), names({ "Rattus", "Zuza", "(empty)", "(empty)" }));
}

// Closing only hides the popup, so the text and the filter survive. The whole of "Cle" is
// selected, range 0 to 3, so that typing replaces it.
TEST_F(PedalboardPopupOnScreenTest, AReopenedPopupKeepsTheSearchSelectedWithTheFocus)
{
    open();
    popup->getSearchBar().setText("Cle", true);
    popup->close();
    pump();
    open();
    SearchBar& search = popup->getSearchBar();
    EXPECT_TRUE(pumpUntil([&] { return search.hasKeyboardFocus(true); }));
    EXPECT_EQ(search.getText(), "Cle");
    EXPECT_EQ(search.getHighlightedRegion(), juce::Range<int>(0, 3));
    EXPECT_EQ(popup->getGrid().getVisibleNames(), names({ "Clean" }));
}

TEST_F(PedalboardPopupOnScreenTest, AClickOutsideClosesWithoutLoading)
{
    open();
    CallCounter calls;
    // y 20 lies in the strip above the popup, which begins at 80.
    clickThroughPeer(*editor, { 800, 20 });
    expectClosedOnce();
    EXPECT_EQ(calls["load"], 0);
    EXPECT_EQ(modelIn(Slot::Stompbox1), "(empty)");

    // Below the last row of cards, inside the grid: closed, nothing loaded.
    open();
    auto& grid = popup->getGrid();
    // The three programs fill one row, so a point 20 above the grid's bottom edge has no card
    // under it.
    clickThroughPeer(grid, { 200, grid.getHeight() - 20 });
    expectClosedOnce();
    EXPECT_EQ(calls["load"], 0);
}

TEST_F(PedalboardPopupOnScreenTest, EscapeAndTheCloseButtonClose)
{
    open();
    popup->getSearchBar().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    expectClosedOnce();
    open();
    // The click is asynchronous; expectClosedOnce does the waiting.
    popup->getCloseButton().triggerClick();
    expectClosedOnce();
}
