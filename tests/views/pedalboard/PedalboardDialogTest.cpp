/*
 * Tests the rename, delete and load dialogs of the pedalboard's program grid on real files in the
 * Stompbox folder. A test opens a dialog from a card, reads the alert that is on top, presses one
 * of its buttons and then compares the message, the files on disk and the names the grid shows.
 * Several tests change the files, the grid or the editor while a dialog is open, so the order of
 * opening, changing and pressing is what they are about. An alert has to be closed before the next
 * one is looked at.
 */
#include "PedalboardFixture.h"

namespace
{
using namespace pedalboard_test;
using Grid = PedalboardProgramSelectorTableListBox;
using Card = PedalboardProgramSelectorTableItem;

class PedalboardDialogTest : public OnScreenPedalboardTest
{
protected:
    void SetUp() override
    {
        OnScreenPedalboardTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before the editor and the files are used.
        if (IsSkipped())
            return;
        openEditor();
        // The programs are written before the grid is built, so that its first listing already
        // holds both.
        writeProgram(SlotType::Stompbox, "Board", { "Comp", "Zuza" });
        writeProgram(SlotType::Stompbox, "Other", { "Scream" });
        grid = std::make_unique<Grid>(app(), SlotType::Stompbox, programLayout());
        grid->setVisible(true);
        // JUCE creates cell components only for rows in view, so without a size card() would find
        // nothing.
        grid->setSize(1600, 540);
        grid->updateContent();
    }
    void TearDown() override
    {
        // Alerts go before the grid whose cards opened them.
        dismissAlerts();
        grid.reset();
    }

    // Searches the cells of columns 1 to 4 row by row. If no card has the name, it records a
    // failure and falls back to the first cell, because a reference has to be returned. Look a
    // card up again after anything that refreshes the grid.
    Card& card(const juce::String& name)
    {
        for (int row = 0; row < grid->getNumRows(); ++row)
            for (int column = 1; column <= 4; ++column)
                if (auto* c = dynamic_cast<Card*>(grid->getCellComponent(column, row)))
                    if (c->getProgramName() == name)
                        return *c;
        ADD_FAILURE() << "no card " << name;
        return *dynamic_cast<Card*>(grid->getCellComponent(1, 0));
    }

    static juce::File file(const juce::String& name)
    {
        return sectionFolder(SlotType::Stompbox).getChildFile(name + ".block");
    }

    // Opens the rename form of a card, types the text and presses Rename.
    void renameTo(const juce::String& from, const juce::String& text)
    {
        // The form is left answered, and whatever alert the answer raises stays open for the
        // caller to read and close.
        card(from).showRenameDialog();
        const AlertSeen form = topAlert();
        ASSERT_TRUE(form.shown());
        ASSERT_NE(form.field, nullptr);
        form.field->setText(text, true);
        press(form, "Rename");
    }

    std::unique_ptr<Grid> grid;
};
} // namespace

TEST_F(PedalboardDialogTest, TheDialogsSayExactlyWhatTheyDo)
{
    card("Board").showDeleteDialog();
    AlertSeen question = topAlert();
    ASSERT_TRUE(question.shown());
    EXPECT_EQ(question.title, "Delete preset");
    EXPECT_EQ(question.message, "Preset named 'Board' will be deleted.\nDo you wish to continue?");
    EXPECT_EQ(question.buttons, names({ "Delete", "Cancel" }));
    EXPECT_EQ(question.window->getParentComponent(), editor.get()) << "alerts stand over the main editor";
    press(question, "Cancel");
    EXPECT_TRUE(file("Board").existsAsFile());

    card("Board").showRenameDialog();
    const AlertSeen form = topAlert();
    EXPECT_EQ(form.title, "Rename Preset");
    EXPECT_EQ(form.buttons, names({ "Rename", "Cancel" }));
    ASSERT_NE(form.field, nullptr);
    EXPECT_EQ(form.field->getText(), "Board");
    press(form, "Cancel");

    struct Case
    {
        const char* typed;
        const char* title;
        const char* message;
    };
    // A name of blanks only counts as empty. A program's own name is refused as well: renaming
    // "Board" to "Board" finds the existing file like any other clash.
    const std::vector<Case> refusals {
        { "", "Error", "Preset name cannot be empty." },
        { "   ", "Error", "Preset name cannot be empty." },
        { "Other", "Preset already exists",
          "A preset named 'Other' already exists for the Stompbox section.\nPlease enter a different name." },
        { "Board", "Preset already exists",
          "A preset named 'Board' already exists for the Stompbox section.\nPlease enter a different name." },
    };
    // A refusal ends the rename altogether, so each case opens a new form, and both files must
    // still be there afterwards.
    for (const auto& c : refusals)
    {
        SCOPED_TRACE(c.typed);
        renameTo("Board", c.typed);
        const AlertSeen said = topAlert();
        ASSERT_TRUE(said.shown());
        EXPECT_EQ(said.title, c.title);
        EXPECT_EQ(said.message, c.message);
        EXPECT_EQ(said.buttons, names({ "Close" }));
        press(said, "Close");
        EXPECT_TRUE(file("Board").existsAsFile());
        EXPECT_TRUE(file("Other").existsAsFile());
    }

    // A leading blank and no other fault: the name passes as typed.
    renameTo("Board", " Board live");
    EXPECT_FALSE(topAlert().shown()) << topAlert().message;
    EXPECT_TRUE(file(" Board live").existsAsFile());
    EXPECT_FALSE(file("Board").exists());
    EXPECT_EQ(grid->getVisibleNames(), names({ " Board live", "Other" }));

    card("Other").showDeleteDialog();
    press(topAlert(), "Delete");
    EXPECT_FALSE(topAlert().shown());
    EXPECT_FALSE(file("Other").exists());
    EXPECT_EQ(grid->getVisibleNames(), names({ " Board live" }));
}

TEST_F(PedalboardDialogTest, NamesThatLeadOutOfTheFolderAreRefusedBeforeTheController)
{
    // Covers parent and absolute paths, both kinds of slash, the two dot names, a control
    // character and a name of 300 characters, longer than the 255 that common file systems allow.
    // This local hides the names() helper, so the expected buttons below are built as a
    // StringArray directly.
    const std::vector<juce::String> names {
        "../x", "a/b", "/abs/x", "..", ".", "a\\b", juce::String("x") + juce::String::charToString(0x01),
        juce::String::repeatedString("n", 300),
    };
    // The listing is taken once, before the first attempt, so a stray file left by any of the
    // names would show up.
    const juce::StringArray before = listingAround();
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        card("Board").showRenameDialog();
        const AlertSeen form = topAlert();
        ASSERT_NE(form.field, nullptr);
        form.field->setText(name, true);
        // If the field filtered or cut the text, the refusal below would be about a different name
        // and the case would prove nothing.
        ASSERT_EQ(form.field->getText(), name) << "the field changed what was typed";
        // Created after the form has opened, so it counts only the calls that pressing Rename
        // causes.
        CallCounter calls;
        press(form, "Rename");
        const AlertSeen said = topAlert();
        ASSERT_TRUE(said.shown());
        EXPECT_EQ(said.title, "Error");
        EXPECT_EQ(said.buttons, juce::StringArray("Close"));
        EXPECT_EQ(calls.total(), 0) << "the controller saw the name";
        press(said, "Close");
        EXPECT_EQ(listingAround(), before);
    }
}

TEST_F(PedalboardDialogTest, FailuresSayWhatTheControllerSaidAndKeepWhatWasThere)
{
    // A corrupt file does not load: the slots stay, the popup is not told.
    writeRaw(SlotType::Stompbox, "Broken.block", "{ \"Stompbox 1\": ");
    grid->refreshEntries();
    putModels(SlotType::Stompbox, { "Rattus", "", "Comp", "" });
    const juce::StringArray slots = sectionModels(SlotType::Stompbox);
    ChangeCounter closes;
    grid->addChangeListener(&closes);
    // The cards stand in the order Board, Broken, Other, so row 0, column 2 is the broken one.
    grid->loadCell(0, 2);
    // JUCE delivers change messages asynchronously. Without this dispatch a count of 0 would hold
    // even if the grid had sent one.
    dispatchPending();
    AlertSeen said = topAlert();
    ASSERT_TRUE(said.shown());
    EXPECT_EQ(said.title, "Error");
    EXPECT_EQ(said.message, "Error parsing file, data may be corrupted");
    EXPECT_EQ(said.buttons, juce::StringArray("Close"));
    press(said, "Close");
    EXPECT_EQ(sectionModels(SlotType::Stompbox), slots);
    EXPECT_EQ(closes.changes, 0);

    // A file another instance deleted: the load says so and the card goes.
    ASSERT_TRUE(file("Broken").deleteFile());
    grid->loadCell(0, 2);
    said = topAlert();
    EXPECT_EQ(said.message, "File not found");
    press(said, "Close");
    EXPECT_EQ(grid->getVisibleNames(), names({ "Board", "Other" }));
    EXPECT_EQ(closes.changes, 0);
    grid->removeChangeListener(&closes);

    card("Other").showDeleteDialog();
    // The file goes while the question is already open, so the answer meets a state that differs
    // from the one in which it was asked.
    ASSERT_TRUE(file("Other").deleteFile());
    press(topAlert(), "Delete");
    said = topAlert();
    EXPECT_EQ(said.title, "Error");
    EXPECT_EQ(said.message, "The selected file does not exist, it may have been deleted by another instance.");
    press(said, "Close");
    EXPECT_EQ(grid->getVisibleNames(), names({ "Board" }));

    writeProgram(SlotType::Stompbox, "Gone", { "Comp" });
    // Passes the grid the event of an updated card, which makes it list the program just written.
    grid->actionListenerCallback(Card::updatedEvent);
    card("Gone").showRenameDialog();
    ASSERT_TRUE(file("Gone").deleteFile());
    topAlert().field->setText("Back", true);
    press(topAlert(), "Rename");
    said = topAlert();
    EXPECT_EQ(said.title, "Error");
    EXPECT_EQ(said.message, "File named Gone does not exist.");
    press(said, "Close");
    EXPECT_FALSE(file("Back").exists());

    // A folder where the new file would go: the original stays whole.
    const juce::String original = file("Board").loadFileAsString();
    // The directory is named "Target.block", exactly where the renamed file would go. The content
    // of "Board" was read beforehand, so a half-done move would be noticed.
    ASSERT_TRUE(file("Target").createDirectory());
    renameTo("Board", "Target");
    said = topAlert();
    EXPECT_EQ(said.title, "Error");
    press(said, "Close");
    EXPECT_EQ(file("Board").loadFileAsString(), original);
    EXPECT_TRUE(file("Target").isDirectory());
}

TEST_F(PedalboardDialogTest, AnswersAfterTheEditorOrTheGridWentDoNothing)
{
    struct Case
    {
        const char* name;
        bool rename;
        bool closeEditor;
    };
    // Crosses both dialogs with both kinds of loss. When the editor closes the grid lives on, and
    // when the grid goes the editor stays open.
    const std::vector<Case> cases {
        { "delete, editor closed", false, true },
        { "rename, editor closed", true, true },
        { "delete, grid gone", false, false },
        { "rename, grid gone", true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Restores whatever the previous case took away, the editor first and then the grid, so
        // that each case starts with both.
        if (editor == nullptr)
            openEditor();
        if (grid == nullptr)
        {
            grid = std::make_unique<Grid>(app(), SlotType::Stompbox, programLayout());
            grid->setVisible(true);
            grid->setSize(1600, 540);
            grid->updateContent();
        }
        if (c.rename)
            card("Board").showRenameDialog();
        else
            card("Board").showDeleteDialog();
        const AlertSeen open = topAlert();
        ASSERT_TRUE(open.shown());
        // Only the rename form has a text field; the delete question has none.
        if (open.field != nullptr)
            open.field->setText("Renamed", true);
        if (c.closeEditor)
            closeEditor();
        else
            grid.reset();
        // Starts counting after the editor or the grid has gone, so calls made while closing are
        // left out and only the late answer is measured.
        CallCounter calls;
        press(open, c.rename ? "Rename" : "Delete");
        pump();
        EXPECT_EQ(calls.total(), 0);
        EXPECT_FALSE(topAlert().shown());
        // The next case needs "Board" too, since each one opens its dialog from that card.
        EXPECT_TRUE(file("Board").existsAsFile());
        EXPECT_FALSE(file("Renamed").exists());
    }
}
