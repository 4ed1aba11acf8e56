/*
 * Checks the whole popup at two levels. The first group makes it without a window and works its
 * buttons, search field, list and idle tick by hand; the second puts it in a host window, skipped
 * where there is no display, to check focus, keys, modal state and closing. Button clicks and
 * change messages arrive through the message queue, so such a step is followed by dispatchPending,
 * or by pump on screen, before its result is read.
 */
#include "SelectorFixture.h"

#include "support/UiPainting.h"

namespace
{
using namespace selector_test;
using Slot = Praxel::Slot;

class ModelSelectorPopupTest : public SelectorTest
{
};

class ModelSelectorOnScreenTest : public OnScreenSelectorTest
{
protected:
    // Shown, modal, and nothing left waiting from the opening.
    void openAndSettle(HostView& view)
    {
        view.open();
        pump();
        // Zeroed after the pump, so that a late message from the opening or from the close before
        // it is not counted against the next way out.
        view.closes.changes = 0;
    }

    void expectClosedOnce(HostView& view)
    {
        EXPECT_TRUE(pumpUntil([&] { return view.closes.changes > 0; }));
        // The wait above ends at the first message; this further run gives a second one time to
        // arrive and fail the count of 1.
        pump();
        EXPECT_FALSE(view.selector.isVisible());
        EXPECT_FALSE(view.selector.isCurrentlyModal());
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ(view.closes.changes, 1);
    }
};

struct RowCase
{
    const char* filler;
    ModelSelectorLayout layout;
    std::vector<int> rowY;
};
} // namespace

TEST_F(ModelSelectorPopupTest, TheFillersOfferTheirCategoriesInNaturalOrder)
{
    EXPECT_EQ(amplifierLayout().categories,
              names({ "Bass", "Blues", "Class A", "Class AB", "Combo", "Head", "High-Watt", "Jazz", "Low-Watt",
                      "Metal", "Modern", "Poweramp", "Preamp", "Rock", "Vintage" }));
    EXPECT_EQ(stompboxLayout().categories, names({ "Ambience", "Bass", "Boost", "Distortion", "Dynamics",
                                                   "Expression", "Fuzz", "Modulation", "Overdrive", "Pitch" }));
    EXPECT_EQ(effectLayout().categories,
              names({ "Ambience", "Dynamics", "Equalizer", "Expression", "Modulation", "Pitch" }));
    // Empty parts from leading, doubled or trailing commas are dropped, and the rest is sorted.
    EXPECT_EQ(ModelSelectorLayout::makeCategories(",Rock,,Bass,"), names({ "Bass", "Rock" }));
    const ModelSelectorLayout layout = amplifierLayout();
    EXPECT_EQ(layout.getPopupHeight(), 820);
    EXPECT_EQ(layout.getGridWidth(), 1599);
    EXPECT_EQ(layout.getGridHeight(), 540);
}

TEST_F(ModelSelectorPopupTest, CategoryButtonsStandInOneRowOfEightOrTwoAtEveryScale)
{
    // Fifteen amplifier and ten stompbox categories need two rows, at 30 and 70; six effect
    // categories fit in one, which stands midway at 50.
    const std::vector<RowCase> cases {
        { "amplifier", amplifierLayout(), std::vector<int>(8, 30) },
        { "stompbox", stompboxLayout(), std::vector<int>(8, 30) },
        { "effects", effectLayout(), std::vector<int>(6, 50) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filler);
        ModelSelectorComponent popup(app(), Slot::Stompbox1, c.layout);
        const int count = popup.getNumCategoryButtons();
        ASSERT_EQ(count, c.layout.categories.size());
        std::vector<int> rows = c.rowY;
        for (int i = 8; i < count; ++i)
            rows.push_back(70);
        for (const double scale : { 1.0, 0.5 })
        {
            SCOPED_TRACE(scale);
            popup.setSize(static_cast<int>(1600 * scale), static_cast<int>(820 * scale));
            for (int i = 0; i < count; ++i)
            {
                const auto bounds = popup.getCategoryButton(i).getBounds();
                EXPECT_EQ(popup.getCategoryButton(i).getButtonText(), c.layout.categories[i]);
                // Columns are 110 apart from 444 and start again after eight: button 9 is in
                // column 1, so its centre is 444 + 110 = 554 and its y is 70, or 277 and 35 at
                // half scale.
                EXPECT_EQ(bounds.getCentre(), juce::Point<int>(juce::roundToInt((444 + 110 * (i % 8)) * scale),
                                                               juce::roundToInt(rows[(size_t) i] * scale)))
                    << "button " << i;
                EXPECT_EQ(bounds.getWidth(), juce::roundToInt(100 * scale));
            }
        }
    }
    // There is no third row: the seventeenth button would share the place of the ninth.
    EXPECT_EQ(ModelSelectorComponent::getCategoryButtonY(16, 17), 70);
    EXPECT_EQ(ModelSelectorComponent::getCategoryButtonX(16), ModelSelectorComponent::getCategoryButtonX(8));
}

TEST_F(ModelSelectorPopupTest, TheControlsTakeTheirDesignPlaces)
{
    ModelSelectorComponent popup(app(), Slot::Amplifier, amplifierLayout());
    // Half of the 1600 by 820 design, so the numbers below are design places halved and rounded:
    // the grid is 540 high and 1599 wide, which gives 270 and 799.5, rounded to 800.
    popup.setSize(800, 410);
    EXPECT_EQ(popup.getBounds().getWidth(), 800);
    EXPECT_EQ(popup.getCloseButton().getBounds(), juce::Rectangle<int>(781, 5, 14, 14));
    EXPECT_EQ(popup.getSearchBar().getBounds().getCentre(), juce::Point<int>(108, 25));
    EXPECT_EQ(popup.getSortButton().getBounds().getCentre(), juce::Point<int>(692, 25));
    EXPECT_EQ(popup.getGrid().getBounds(), juce::Rectangle<int>(0, 50, 800, 270));
    EXPECT_EQ(popup.getDisclaimerLabel().getY(), 328);
    EXPECT_FLOAT_EQ(popup.getDisclaimerLabel().getFont().getHeight(), 7.0f);
    EXPECT_FALSE(popup.getQuickPickList().isVisible());
}

TEST_F(ModelSelectorPopupTest, TheSortButtonTogglesBetweenLatestAndByName)
{
    ModelSelectorComponent popup(app(), Slot::Stompbox1, stompboxLayout());
    auto& grid = popup.getGrid();
    auto& sort = popup.getSortButton();
    EXPECT_EQ(sort.getButtonText(), "Latest");
    EXPECT_EQ(grid.getSortOrder().mode, 1);
    const juce::StringArray latest = grid.getVisibleNames();
    // triggerClick posts the click and returns, so nothing has changed until the dispatch.
    sort.triggerClick();
    dispatchPending();
    EXPECT_EQ(sort.getButtonText(), "A-Z");
    EXPECT_EQ(grid.getSortOrder().mode, 0);
    EXPECT_TRUE(grid.getSortOrder().ascending);
    EXPECT_EQ(grid.getVisibleNames(), names({ "Comp", "Rattus", "Scream", "Zuza" }));
    sort.triggerClick();
    dispatchPending();
    EXPECT_EQ(sort.getButtonText(), "Latest");
    EXPECT_EQ(grid.getSortOrder().mode, 1);
    EXPECT_FALSE(grid.getSortOrder().ascending);
    EXPECT_EQ(grid.getVisibleNames(), latest);
}

TEST_F(ModelSelectorPopupTest, ACategoryButtonAddsItsFilterAndTakesItOffOnTheSecondClick)
{
    ModelSelectorComponent popup(app(), Slot::Stompbox1, stompboxLayout());
    auto& grid = popup.getGrid();
    auto& dynamics = popup.getCategoryButton(4);
    ASSERT_EQ(dynamics.getButtonText(), "Dynamics");
    dynamics.triggerClick();
    dispatchPending();
    EXPECT_TRUE(dynamics.getToggleState());
    EXPECT_EQ(grid.getVisibleNames(), names({ "Comp" }));
    dynamics.triggerClick();
    dispatchPending();
    EXPECT_FALSE(dynamics.getToggleState());
    EXPECT_EQ(grid.getNumVisibleModels(), 4);
}

TEST_F(ModelSelectorPopupTest, ReturnPlacesTheOnlyMatchAndDoesNothingOtherwise)
{
    ModelSelectorComponent popup(app(), Slot::Stompbox3, stompboxLayout());
    auto& search = popup.getSearchBar();
    const juce::String before = modelIn(Slot::Stompbox3);
    for (const char* text : { "", "over", "theremin" }) // 4, 2 and 0 matches
    {
        SCOPED_TRACE(text);
        search.setText(text, true);
        dispatchPending();
        // The handler is called directly, since the field has no window and so no key focus here.
        // With no match or several it must leave the slot as it was.
        search.onReturnKey();
        dispatchPending();
        EXPECT_EQ(modelIn(Slot::Stompbox3), before);
    }
    search.setText("comp", true);
    dispatchPending();
    ASSERT_EQ(popup.getGrid().getVisibleNames(), names({ "Comp" }));
    search.onReturnKey();
    dispatchPending();
    EXPECT_EQ(modelIn(Slot::Stompbox3), "Comp");
}

TEST_F(ModelSelectorPopupTest, TheQuickPickListHoldsEveryModelOfTheSlotAToZWhateverTheFilters)
{
    ModelSelectorComponent popup(app(), Slot::Stompbox2, stompboxLayout());
    popup.getCategoryButton(4).triggerClick(); // Dynamics
    dispatchPending();
    ASSERT_EQ(popup.getGrid().getNumVisibleModels(), 1);
    auto& list = popup.getQuickPickList();
    list.onClick();
    ASSERT_EQ(list.getNumItems(), 4);
    // The ids stay with the model, not with the place in the list: they start at 1000 with Zuza,
    // while the items run A to Z. That is why 1003 still means Rattus below, once the search has
    // cut the list to two.
    const std::vector<std::pair<const char*, int>> expected {
        { "Comp", 1001 }, { "Rattus", 1003 }, { "Scream", 1002 }, { "Zuza", 1000 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list.getItemText(i), expected[(size_t) i].first);
        EXPECT_EQ(list.getItemId(i), expected[(size_t) i].second);
    }
    // The search narrows it, as it does the grid; a rebuild drops the old items.
    popup.getSearchBar().setText("  classic ", true);
    // No dispatch stands between the new text and this call, so the list has to follow the search
    // at once.
    list.onClick();
    EXPECT_EQ(list.getNumItems(), 2);
    EXPECT_EQ(list.getItemText(0), "Rattus");

    ChangeCounter closes;
    popup.addChangeListener(&closes);
    // Made visible by hand, as there is no owner here to open it; otherwise the check that the
    // pick hides it would hold from the start.
    popup.setVisible(true);
    list.setSelectedId(1003, juce::sendNotificationSync);
    dispatchPending();
    EXPECT_EQ(modelIn(Slot::Stompbox2), "Rattus");
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(closes.changes, 1);
    popup.removeChangeListener(&closes);
}

TEST_F(ModelSelectorPopupTest, TheNoResultsNoteFollowsTheGridAtTheIdleTick)
{
    ModelSelectorComponent popup(app(), Slot::Effect1, effectLayout());
    auto& note = popup.getNoResultsLabel();
    popup.handleIdleTick(true);
    EXPECT_FALSE(note.isVisible());
    popup.getSearchBar().setText("theremin", true);
    dispatchPending();
    EXPECT_FALSE(note.isVisible()) << "not before the tick";
    // The grid already has no cards; the note waits for the tick, and below it also stays until
    // the next tick after cards are back.
    popup.handleIdleTick(true);
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(note.getText(), ModelSelectorComponent::noResultsText);
    popup.getSearchBar().setText("verb", true);
    dispatchPending();
    EXPECT_TRUE(note.isVisible());
    popup.handleIdleTick(true);
    EXPECT_FALSE(note.isVisible());
}

TEST_F(ModelSelectorOnScreenTest, EveryWayOutLeavesTheModalStateHidesThePopupAndTellsTheOwnerOnce)
{
    auto& view = host(Slot::Stompbox1, stompboxLayout());
    auto& popup = view.selector;
    const std::vector<std::pair<const char*, std::function<void()>>> ways {
        { "the close button", [&] { clickThroughPeer(popup.getCloseButton(), { 14, 14 }); } },
        { "Escape in the search field",
          [&] { popup.getSearchBar().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); } },
        { "the Escape shortcut", [&] {
             // The field would take Escape itself; the shortcut is the button's.
             popup.getCloseButton().grabKeyboardFocus();
             strikeEscapeThroughDisplay(view);
         } },
        { "a click outside", [&] { clickThroughPeer(view, { 800, 20 }); } },
        { "the grid's background", [&] {
             const auto at = juce::Point<float>(5.0f, 530.0f);
             const auto now = juce::Time::getCurrentTime();
             popup.getGrid().backgroundClicked(juce::MouseEvent(
                 juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f,
                 0.0f, &popup.getGrid(), &popup.getGrid(), now, at, now, 1, false));
         } },
        { "a card", [&] { popup.getGrid().selectCell(0, 2); } },
        { "a quick pick", [&] {
             popup.getQuickPickList().onClick();
             popup.getQuickPickList().setSelectedId(1000, juce::sendNotificationSync);
         } },
    };
    for (const auto& [name, way] : ways)
    {
        SCOPED_TRACE(name);
        openAndSettle(view);
        ASSERT_TRUE(popup.isCurrentlyModal());
        way();
        expectClosedOnce(view);
    }
    EXPECT_EQ(modelIn(Slot::Stompbox1), "Zuza");
}

TEST_F(ModelSelectorOnScreenTest, TheSearchFieldTakesTheFocusAndKeepsItsTextSelectedOnReopening)
{
    auto& view = host(Slot::Effect1, effectLayout());
    auto& popup = view.selector;
    auto& search = popup.getSearchBar();
    openAndSettle(view);
    // The window system gives the focus in its own time, so the test waits for it. The true also
    // accepts focus in a child of the field.
    EXPECT_TRUE(pumpUntil([&] { return search.hasKeyboardFocus(true); }));
    search.insertTextAtCaret("delay");
    dispatchPending();
    EXPECT_EQ(popup.getGrid().getVisibleNames(), names({ "Dual Delay" }));
    popup.close();
    pump();
    openAndSettle(view);
    EXPECT_TRUE(pumpUntil([&] { return search.hasKeyboardFocus(true); }));
    EXPECT_EQ(search.getText(), "delay");
    // All five letters of delay are selected, so typing replaces the old search.
    EXPECT_EQ(search.getHighlightedRegion(), juce::Range<int>(0, 5));
    EXPECT_EQ(popup.getGrid().getVisibleNames(), names({ "Dual Delay" }));
    EXPECT_TRUE(popup.getGrid().isVisible());

    // Return places the only match through the grid and closes.
    ASSERT_TRUE(view.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey)));
    expectClosedOnce(view);
    EXPECT_EQ(modelIn(Slot::Effect1), "Dual Delay");
    // isVisible tells a component's own flag, not its parent's, so this shows that the grid itself
    // is hidden when the popup closes.
    EXPECT_FALSE(popup.getGrid().isVisible());
}

TEST_F(ModelSelectorOnScreenTest, DownInTheSearchFieldOpensTheQuickPickList)
{
    auto& view = host(Slot::Effect2, effectLayout());
    auto& popup = view.selector;
    openAndSettle(view);
    ASSERT_TRUE(pumpUntil([&] { return popup.getSearchBar().hasKeyboardFocus(true); }));
    // These three must be left unhandled: Down with Shift, Up, and a plain Down that did not come
    // from the search field.
    EXPECT_FALSE(popup.keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
                                  &popup.getSearchBar()));
    EXPECT_FALSE(popup.keyPressed(juce::KeyPress(juce::KeyPress::upKey), &popup.getSearchBar()));
    EXPECT_FALSE(popup.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &popup));
    // Sent through the window, so it reaches the field that has the focus, as a real key press
    // does.
    ASSERT_TRUE(view.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(popup.getQuickPickList().getNumItems(), 3);
    EXPECT_EQ(popup.getQuickPickList().getItemText(0), "Chorus");
    EXPECT_TRUE(pumpUntil([&] { return popup.getQuickPickList().isPopupActive(); }));
    // The open menu is modal in its own right and is dismissed before the popup closes.
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    popup.close();
    pump();
}

TEST_F(ModelSelectorOnScreenTest, ScreenshotsOfThePopupOverItsView)
{
    for (const auto& [name, slot, layout] :
         std::vector<std::tuple<const char*, Slot::Value, ModelSelectorLayout>> {
             { "selector-amplifier", Slot::Amplifier, amplifierLayout() },
             { "selector-stompbox", Slot::Stompbox1, stompboxLayout() },
             { "selector-effects", Slot::Effect1, effectLayout() } })
    {
        // Each call replaces the fixture's view, so the reference from the round before is no
        // longer valid.
        auto& view = host(slot, layout);
        openAndSettle(view);
        view.selector.handleIdleTick(true);
        pump();
        const auto shots = Corvane::test::saveSnapshots(view, "views", name);
        EXPECT_TRUE(shots.saved);
        // Catches a picture that was saved but is blank.
        EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
        view.selector.close();
        pump();
    }
}
