/*
 * Checks the grid of saved programs and its cards without a popup around them, apart from the
 * screenshots. Most tests write preset files first and then construct the grid, which lists the
 * section's folder in name order, four programs to a row. Clicks are fed in as action messages of
 * the form name#row#column, with rows counted from 0 and columns from 1. A load is judged by the
 * models in the slots, and the request to close by the change messages a ChangeCounter receives.
 * Those can arrive late, so dispatchPending runs before they are counted.
 */
#include "PedalboardFixture.h"

#include "support/UiPainting.h"

namespace
{
using namespace pedalboard_test;
using Grid = PedalboardProgramSelectorTableListBox;
using Card = PedalboardProgramSelectorTableItem;

class PedalboardGridTest : public PedalboardTest
{
protected:
    // Each program holds one stompbox model, so that a load shows which.
    void writeNamed(std::initializer_list<const char*> programs)
    {
        // The files are written straight to disk, so the grid meets them the way it meets presets
        // from an earlier session.
        for (const char* name : programs)
            writeProgram(SlotType::Stompbox, name, { "Comp" });
    }

    // The grid as the popup shows it: visible, sized, its cards made.
    static void showAtScale(Grid& grid, double scale)
    {
        grid.setVisible(true);
        // The size the grid has inside a popup of 1600 by 820; with four columns each card is 400
        // wide at scale 1.
        grid.setSize(static_cast<int>(1600 * scale), static_cast<int>(540 * scale));
        // The table creates cell components only for rows in view, so cardAt needs this call after
        // the size is set.
        grid.updateContent();
    }

    // Gives null for a cell without a card, which the tests use to recognise the empty cells of a
    // last row.
    static Card* cardAt(Grid& grid, int row, int column)
    {
        return dynamic_cast<Card*>(grid.getCellComponent(column, row));
    }
};
} // namespace

// A plain case-sensitive sort would put "beta" and "charlie" after "ROCKET". The search finds its
// text anywhere in a name, and spaces around it are dropped, so "  rock " is kept as "rock".
TEST_F(PedalboardGridTest, NamesRunAToZIgnoringCaseAndTheSearchKeepsAnyCase)
{
    writeNamed({ "beta", "Alpha", "My rock board", "charlie", "ROCKET" });
    Grid grid(app(), SlotType::Stompbox, programLayout());
    EXPECT_EQ(grid.getVisibleNames(), names({ "Alpha", "beta", "charlie", "My rock board", "ROCKET" }));

    grid.setSearchText("ROCK");
    EXPECT_EQ(grid.getVisibleNames(), names({ "My rock board", "ROCKET" }));
    grid.setSearchText("  rock ");
    EXPECT_EQ(grid.getSearchText(), "rock");
    EXPECT_EQ(grid.getVisibleNames(), names({ "My rock board", "ROCKET" }));
    grid.setSearchText("");
    EXPECT_EQ(grid.getNumVisibleEntries(), 5);
}

// Only the Effect folder exists at first, so the stompbox grid meets a missing folder of its own.
// After the delete even the common parent is gone, and loadSingleMatch has to report false with
// nothing listed.
TEST_F(PedalboardGridTest, AMissingFolderOrOneOfTheOtherSectionGivesNoRows)
{
    writeProgram(SlotType::Effect, "Rack only", { "Reverb" });
    Grid stomps(app(), SlotType::Stompbox, programLayout());
    EXPECT_EQ(stomps.getNumRows(), 0);
    ASSERT_TRUE(blocksFolder().deleteRecursively());
    Grid racks(app(), SlotType::Effect, programLayout());
    EXPECT_EQ(racks.getNumRows(), 0);
    EXPECT_FALSE(racks.loadSingleMatch());
}

// A to D fill row 0 and E takes row 1, column 1, which leaves columns 2 to 4 of row 1 empty.
TEST_F(PedalboardGridTest, FiveProgramsFillTwoRowsAndTheEmptyCellsDoNothing)
{
    writeNamed({ "A", "B", "C", "D", "E" });
    Grid grid(app(), SlotType::Stompbox, programLayout());
    ChangeCounter changes;
    grid.addChangeListener(&changes);
    EXPECT_EQ(grid.getNumRows(), 2);
    showAtScale(grid, 1.0);
    ASSERT_NE(cardAt(grid, 1, 1), nullptr);
    EXPECT_EQ(cardAt(grid, 1, 1)->getProgramName(), "E");
    const juce::StringArray before = sectionModels(SlotType::Stompbox);
    CallCounter calls;
    for (int column = 2; column <= 4; ++column)
    {
        SCOPED_TRACE(column);
        EXPECT_EQ(cardAt(grid, 1, column), nullptr);
        // Each empty cell is tried by both routes, the message a card would send and the direct
        // call.
        grid.actionListenerCallback(Card::makeClickMessage(1, column));
        grid.loadCell(1, column);
    }
    // Stale or malformed messages name no program either.
    for (const char* message : { "PedalboardProgramSelectorTableItemClicked#0#5",
                                 "PedalboardProgramSelectorTableItemClicked#-1#1",
                                 "PedalboardProgramSelectorTableItemClicked#0", "PedalboardProgramSelectorTableItemClicked",
                                 "PedalboardProgramSelectorTableItemClicked#x#1", "Something#0#1" })
        grid.actionListenerCallback(message);
    // Runs whatever the calls above queued; without it a late change message would escape the zero
    // checks.
    dispatchPending();
    EXPECT_EQ(calls["load"], 0);
    EXPECT_EQ(changes.changes, 0);
    EXPECT_EQ(sectionModels(SlotType::Stompbox), before);
    grid.removeChangeListener(&changes);
}

// The presets come from the controller here, so the test covers saving and loading together. The
// gap in "Second" shows that models return to their own slots instead of closing up.
TEST_F(PedalboardGridTest, AClickMessageLoadsItsProgramIntoTheSlotsAndTellsThePopup)
{
    putModels(SlotType::Stompbox, { "Zuza", "Comp", "", "" });
    ASSERT_TRUE(controller().saveBlockPreset(SlotType::Stompbox, "First").ok);
    putModels(SlotType::Stompbox, { "Rattus", "", "Scream", "Comp" });
    ASSERT_TRUE(controller().saveBlockPreset(SlotType::Stompbox, "Second").ok);
    // Clears the slots, which still hold the models of "Second"; otherwise the check after the
    // click would pass without a load.
    putModels(SlotType::Stompbox, {});

    Grid grid(app(), SlotType::Stompbox, programLayout());
    ChangeCounter changes;
    grid.addChangeListener(&changes);
    // Row 0, column 2 is "Second", because "First" sorts before it.
    grid.actionListenerCallback("PedalboardProgramSelectorTableItemClicked#0#2");
    dispatchPending();
    EXPECT_EQ(sectionModels(SlotType::Stompbox), names({ "Rattus", "(empty)", "Scream", "Comp" }));
    EXPECT_EQ(changes.changes, 1);

    // The card's own click goes the same way.
    showAtScale(grid, 1.0);
    Card* first = cardAt(grid, 0, 1);
    ASSERT_NE(first, nullptr);
    // The event carries one click and no drag, and goes to the card directly, so no window is
    // needed.
    first->mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, first, first, juce::Time(), {}, juce::Time(), 1, false));
    dispatchPending();
    // "First" has nothing in its last two slots, so the Scream and Comp left there by "Second"
    // must be gone: a load replaces the whole section.
    EXPECT_EQ(sectionModels(SlotType::Stompbox), names({ "Zuza", "Comp", "(empty)", "(empty)" }));
    EXPECT_EQ(changes.changes, 2);
    grid.removeChangeListener(&changes);
}

TEST_F(PedalboardGridTest, AClickBelowTheRowsClosesWithoutLoading)
{
    writeNamed({ "Only" });
    Grid grid(app(), SlotType::Stompbox, programLayout());
    ChangeCounter changes;
    grid.addChangeListener(&changes);
    CallCounter calls;
    // With one program there is a single row, and the position lies well below it. The handler is
    // called directly because the grid is not on screen.
    const juce::MouseEvent below(juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 500.0f }, {}, 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, juce::Time(), { 100.0f, 500.0f }, juce::Time(),
                                 1, false);
    grid.backgroundClicked(below);
    dispatchPending();
    EXPECT_EQ(changes.changes, 1);
    EXPECT_EQ(calls["load"], 0);
    grid.removeChangeListener(&changes);
}

// The single match is counted after the search, not over the whole folder: "crunch" leaves two
// programs and an empty search all three, so neither loads, while "two" leaves just "Crunch two".
TEST_F(PedalboardGridTest, ASingleMatchLoadsOnlyWhenItIsTheOnlyOne)
{
    writeProgram(SlotType::Stompbox, "Clean", { "Comp" });
    writeProgram(SlotType::Stompbox, "Crunch one", { "Scream" });
    writeProgram(SlotType::Stompbox, "Crunch two", { "Rattus" });
    struct Case
    {
        const char* search;
        bool loads;
        // The model expected in Stompbox 1 after the attempt; "(empty)" stands for an untouched
        // slot.
        const char* firstSlot;
    };
    const std::vector<Case> cases {
        { "nothing like it", false, "(empty)" },
        { "crunch", false, "(empty)" },
        { "", false, "(empty)" },
        { "CLEAN", true, "Comp" },
        { "two", true, "Rattus" },
    };
    Grid grid(app(), SlotType::Stompbox, programLayout());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.search);
        // Emptied on every round, so that the model loaded by one case cannot satisfy the next.
        putModels(SlotType::Stompbox, {});
        ChangeCounter changes;
        grid.addChangeListener(&changes);
        grid.setSearchText(c.search);
        EXPECT_EQ(grid.loadSingleMatch(), c.loads);
        dispatchPending();
        EXPECT_EQ(modelIn(Slot::Stompbox1), c.firstSlot);
        EXPECT_EQ(changes.changes, c.loads ? 1 : 0);
        grid.removeChangeListener(&changes);
    }
}

TEST_F(PedalboardGridTest, TheUpdateMessageRebuildsTheList)
{
    writeNamed({ "Old" });
    Grid grid(app(), SlotType::Stompbox, programLayout());
    writeNamed({ "New" });
    ASSERT_TRUE(sectionFolder(SlotType::Stompbox).getChildFile("Old.block").deleteFile());
    // The list is a snapshot from the last read: files changed on disk do not show until the grid
    // is told.
    EXPECT_EQ(grid.getVisibleNames(), names({ "Old" }));
    grid.actionListenerCallback(Card::updatedEvent);
    EXPECT_EQ(grid.getVisibleNames(), names({ "New" }));
    // Becoming visible reads the folder afresh too.
    writeNamed({ "Newer" });
    // JUCE ignores a setVisible that changes nothing, so the grid is hidden first to make the
    // second call a real change.
    grid.setVisible(false);
    grid.setVisible(true);
    EXPECT_EQ(grid.getVisibleNames(), names({ "New", "Newer" }));
}

// Pictures are 80 wide with centres 90 apart, starting at 65, so four of them span 65 to 335,
// evenly about the middle of a 400 wide card. Up to four sit in one row at y 120, half the card's
// height. A fifth moves that row up to 70 and starts a second one at 154. A single picture stays
// at the left instead of being centred.
TEST_F(PedalboardGridTest, CardsPlaceTheirPicturesLabelAndButtons)
{
    struct Case
    {
        juce::StringArray models;
        std::vector<juce::Point<int>> centres;
    };
    const std::vector<Case> cases {
        { names({ "Zuza", "Comp", "Scream", "Rattus" }), { { 65, 120 }, { 155, 120 }, { 245, 120 }, { 335, 120 } } },
        { names({ "Zuza", "Comp", "Scream", "Rattus", "Chorus" }),
          { { 65, 70 }, { 155, 70 }, { 245, 70 }, { 335, 70 }, { 65, 154 } } },
        { names({ "Comp" }), { { 65, 120 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.models.joinIntoString(","));
        Corvane::Array<Praxel::Model::Value> models;
        // The optional is dereferenced unchecked, so the cases may use only names findByName
        // knows.
        for (const auto& name : c.models)
            models.add(*Praxel::Model::findByName(name));
        Card card(0, 1, app(), SlotType::Stompbox, models, "Board", 400, 240);
        card.resized();
        ASSERT_EQ(card.getNumImages(), static_cast<int>(c.centres.size()));
        for (int i = 0; i < card.getNumImages(); ++i)
        {
            EXPECT_EQ(card.getImage(i).getBounds().getCentre(), c.centres[(size_t) i]) << "image " << i;
            EXPECT_EQ(card.getImage(i).getWidth(), 80);
            EXPECT_TRUE(card.getImage(i).getImage().isValid()) << "image " << i;
        }
        EXPECT_EQ(card.getNameLabel().getBounds().getCentre(), juce::Point<int>(200, 208));
        // Both buttons are 28 square and 4 apart (312 + 28 + 4 = 344), and their centre at 194 +
        // 14 = 208 lines up with the label's.
        EXPECT_EQ(card.getRenameButton().getBounds(), juce::Rectangle<int>(312, 194, 28, 28));
        EXPECT_EQ(card.getDeleteButton().getBounds(), juce::Rectangle<int>(344, 194, 28, 28));
    }
}

// The section has four slots, yet a file can name more. The card shows every model the file names,
// including the repeated "Zuza", rather than stopping at the slot count.
TEST_F(PedalboardGridTest, AFileNamingFiveModelsShowsFourAboveAndOneBelow)
{
    writeProgram(SlotType::Stompbox, "Five", { "Zuza", "Comp", "Scream", "Rattus", "Zuza" });
    Grid grid(app(), SlotType::Stompbox, programLayout());
    showAtScale(grid, 1.0);
    Card* card = cardAt(grid, 0, 1);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->getNumImages(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(card->getImage(i).getBounds().getCentreY(), 70);
    EXPECT_EQ(card->getImage(4).getBounds().getCentreY(), 154);
}

TEST_F(PedalboardGridTest, DamagedAndStrangeFilesListWhatTheyCan)
{
    writeRaw(SlotType::Stompbox, "Corrupt.block", "{ \"Stompbox 1\": { \"Model\": ");
    writeRaw(SlotType::Stompbox, "Array.block", "[1, 2, 3]");
    // Only the last slot has the expected shape, an object whose "Model" is a string, so the file
    // counts one model in spite of the three bad entries before it.
    writeRaw(SlotType::Stompbox, "Wrong types.block",
             "{ \"Stompbox 1\": 5, \"Stompbox 2\": { \"Model\": 7 }, \"Stompbox 3\": [\"Zuza\"], "
             "\"Stompbox 4\": { \"Model\": \"Comp\" } }");
    writeRaw(SlotType::Stompbox, "Unknown.block",
             "{ \"Stompbox 1\": { \"Model\": \"No such pedal\" }, \"Stompbox 2\": { \"Model\": \"Scream\" } }");
    writeRaw(SlotType::Stompbox, "Empty.block", "");
    writeRaw(SlotType::Stompbox, "not a preset.txt", "{}");
    // A directory whose name ends like a preset; it must not be listed.
    ASSERT_TRUE(sectionFolder(SlotType::Stompbox).getChildFile("Folder.block").createDirectory());
    juce::String huge = "{ \"Stompbox 1\": { \"Model\": \"Rattus\", \"Pad\": \"";
    huge << juce::String::repeatedString("x", 4 * 1024 * 1024) << "\" } }";
    writeRaw(SlotType::Stompbox, "Huge.block", huge);
    for (int i = 0; i < 300; ++i)
        writeProgram(SlotType::Stompbox, "Many " + juce::String(i).paddedLeft('0', 3), { "Comp", "Zuza" });

    Grid grid(app(), SlotType::Stompbox, programLayout());
    const juce::StringArray listed = grid.getVisibleNames();
    // The six are Corrupt, Array, Wrong types, Unknown, Empty and Huge: a file that cannot be
    // parsed still gets a card, only without pictures.
    EXPECT_EQ(listed.size(), 300 + 6);
    EXPECT_FALSE(listed.contains("Folder"));
    EXPECT_FALSE(listed.contains("not a preset"));
    std::map<juce::String, int> images;
    for (int i = 0; i < grid.getNumVisibleEntries(); ++i)
        images[grid.getVisibleEntry(i).name] = grid.getVisibleEntry(i).models.size();
    // The map would give 0 for an unlisted name as well; that these files are listed follows from
    // the count above.
    EXPECT_EQ(images["Corrupt"], 0);
    EXPECT_EQ(images["Array"], 0);
    EXPECT_EQ(images["Wrong types"], 1);
    EXPECT_EQ(images["Huge"], 1);
    EXPECT_EQ(images["Many 299"], 2);
    showAtScale(grid, 1.0);
    // The scroll bar limits this to its range, so it lands at the end. 306 programs make 77 rows,
    // the last with two cards and two empty cells, and that is what gets painted.
    grid.getVerticalScrollBar().setCurrentRangeStart(1.0e9);
    grid.updateContent();
    const auto image = Corvane::test::paintComponent(grid);
    EXPECT_TRUE(image.isValid());
}

// Writes pedalboard-selector-1x.png and pedalboard-selector-2x.png for viewing by eye; the checks
// only make sure that cards exist and grow with the popup.
TEST_F(PedalboardGridTest, Screenshots)
{
    writeProgram(SlotType::Stompbox, "Five in a row", { "Zuza", "Comp", "Scream", "Rattus", "Zuza" });
    writeProgram(SlotType::Stompbox, "Clean boost", { "Comp" });
    writeProgram(SlotType::Stompbox, "My rock board", { "Scream", "Rattus" });
    writeProgram(SlotType::Stompbox, "Lead", { "Zuza", "Scream", "Comp", "Rattus" });
    writeProgram(SlotType::Stompbox, "Unknown pedals", { "Nothing" });
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE(scale);
        PedalboardProgramSelectorComponent popup(app(), SlotType::Stompbox, programLayout());
        popup.setSize(static_cast<int>(1600 * scale), static_cast<int>(820 * scale));
        popup.setVisible(true);
        popup.handleIdleTick(true);
        Card* card = cardAt(popup.getGrid(), 0, 2);
        ASSERT_NE(card, nullptr);
        // Four pixels of tolerance leave room for rounding when the width is divided into columns.
        EXPECT_NEAR(card->getWidth(), 400 * scale, 4);
        const auto shot = Corvane::test::paintComponent(popup);
        const juce::File folder = Corvane::test::testArtefactsFolder().getChildFile("views");
        EXPECT_TRUE(Corvane::test::writePng(
            shot, folder.getChildFile("pedalboard-selector-" + juce::String(static_cast<int>(scale)) + "x.png")));
    }
}
