/*
 * Runs the transpose popup against an application whose session metadata is the state they share.
 * A pick in a combo box travels by an asynchronous notification into the session, while onIdle and
 * handleIdleTick carry the session back into the boxes. The application's change log tells the two
 * directions apart: a pick adds an entry, a refresh must add none. Tests therefore store a value,
 * clear the log, refresh, pump the message loop and then look. Later tests cover the layout,
 * closing by key or button, and the picture over a dimmed editor.
 */
#include "PopupsFixture.h"

#include "dsp/transposer/Transposer.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/popups/TransposeSettingsComponent.h"

#include <set>

using namespace popups_test;

namespace
{
// As the box's own list does when the user picks an item.
void choose(juce::ComboBox& box, int id)
{
    // The asynchronous kind leaves the change pending until the message loop runs, a gap that one
    // test below uses on purpose.
    box.setSelectedId(id, juce::sendNotificationAsync);
}

class TransposePopupTest : public PopupsTest
{
protected:
    // Waits for both boxes, whichever was changed. Running into the deadline fails nothing here;
    // the assertions after the call have to notice it.
    void deliverChoices()
    {
        pumpUntil([&] {
            return ! popup.getAlgorithmComboBox().isChangePending() && ! popup.getShiftModeComboBox().isChangePending();
        });
    }

    // The application is a member of the base fixture, so it is built before the popup that refers
    // to it and destroyed after it.
    TransposeSettingsComponent popup { application };
};
} // namespace

TEST_F(TransposePopupTest, ChoicesWriteTheSessionAndTheNextRefreshKeepsThemQuietly)
{
    popup.onIdle();
    EXPECT_EQ(popup.getAlgorithmComboBox().getText(), "Shredline LQ / LL");
    EXPECT_EQ(popup.getShiftModeComboBox().getText(), "Semitones");

    // In the box column 0 is the algorithm and 1 the shift mode. Row order matters: the shift box
    // starts on "Semitones", id 2, and choosing the selected item again would send no change, so
    // "continuous" has to come first.
    const struct
    {
        const char* name;
        int box;
        int id;
        const char* key;
        const char* expected;
    } rows[] = {
        { "algorithm", 0, 2, "TransposerAlgorithm", "Holdtone MQ / ML" },
        { "continuous", 1, 1, "TransposerSemitoneMode", "false" },
        { "semitones", 1, 2, "TransposerSemitoneMode", "true" },
        { "algorithm again", 0, 3, "TransposerAlgorithm", "Holdtone HQ / HL" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        application.changes.clear();
        auto& box = row.box == 0 ? popup.getAlgorithmComboBox() : popup.getShiftModeComboBox();
        choose(box, row.id);
        deliverChoices();
        // Comparing the whole log catches a second write as well as a missing one: after
        // "continuous" it must hold just "TransposerSemitoneMode".
        ASSERT_EQ(application.changes, std::vector<std::string>({ row.key }));
        if (row.box == 0)
            EXPECT_EQ(application.text(row.key), row.expected);
        else
            EXPECT_EQ(application.flag(row.key) ? "true" : "false", std::string(row.expected));

        popup.onIdle();
        // Gives a notification wrongly posted by the refresh time to arrive before the log is
        // counted.
        pumpMessages();
        EXPECT_EQ(box.getSelectedId(), row.id);
        EXPECT_EQ(application.changes.size(), 1u) << "the refresh selects without a change action";
    }
}

TEST_F(TransposePopupTest, AStoredAlgorithmTheBoxDoesNotOfferSelectsAndWritesNothing)
{
    // Two texts the box has no item for, a number and an empty value. A fresh popup per value
    // starts with no selection, so id 0 afterwards means that the refresh selected nothing.
    for (const Corvane::Variant& stored : { Corvane::Variant("Holdtone LQ / LL"), Corvane::Variant("Warp Drive"),
                                            Corvane::Variant(3), Corvane::Variant() })
    {
        TransposeSettingsComponent fresh(application);
        application.setSessionMetadata("TransposerAlgorithm", stored);
        // Storing the value is itself a logged change, so the log is emptied between the store and
        // the refresh.
        application.changes.clear();
        fresh.onIdle();
        pumpMessages();
        EXPECT_EQ(fresh.getAlgorithmComboBox().getText(), "");
        EXPECT_EQ(fresh.getAlgorithmComboBox().getSelectedId(), 0);
        EXPECT_TRUE(application.changes.empty());
    }

    // A box that showed a choice keeps it.
    application.setSessionMetadata("TransposerAlgorithm", Corvane::Variant("Holdtone MQ / ML"));
    popup.onIdle();
    // The box now shows an offered name while the session holds one it does not offer; the refresh
    // must neither blank the box nor write the old name back.
    application.setSessionMetadata("TransposerAlgorithm", Corvane::Variant("Holdtone LQ / LL"));
    application.changes.clear();
    popup.onIdle();
    pumpMessages();
    EXPECT_EQ(popup.getAlgorithmComboBox().getText(), "Holdtone MQ / ML");
    EXPECT_TRUE(application.changes.empty());
}

TEST_F(TransposePopupTest, ARestoredStateShowsInBothBoxesAtTheNextTick)
{
    popup.onIdle();
    application.setSessionMetadata("TransposerAlgorithm", Corvane::Variant("Holdtone HQ / HL"));
    application.setSessionMetadata("TransposerSemitoneMode", Corvane::Variant(false));
    application.changes.clear();
    popup.handleIdleTick(true);
    pumpMessages();
    EXPECT_EQ(popup.getAlgorithmComboBox().getText(), "Holdtone HQ / HL");
    EXPECT_EQ(popup.getShiftModeComboBox().getText(), "Continuous");
    EXPECT_TRUE(application.changes.empty());

    // A damaged flag leaves the box as it was.
    application.setSessionMetadata("TransposerSemitoneMode", Corvane::Variant("yes"));
    popup.onIdle();
    EXPECT_EQ(popup.getShiftModeComboBox().getText(), "Continuous");
}

TEST_F(TransposePopupTest, AChoiceWaitingForItsNotificationIsNotOverwrittenByTheRefresh)
{
    popup.onIdle();
    choose(popup.getShiftModeComboBox(), 1);
    choose(popup.getAlgorithmComboBox(), 2);
    // Nothing has pumped the message loop since the two picks, so the session still holds the old
    // values. A refresh that copied them would undo the picks before they were written.
    popup.onIdle();
    EXPECT_EQ(popup.getShiftModeComboBox().getText(), "Continuous");
    EXPECT_EQ(popup.getAlgorithmComboBox().getText(), "Holdtone MQ / ML");
    deliverChoices();
    EXPECT_FALSE(application.flag("TransposerSemitoneMode"));
    EXPECT_EQ(application.text("TransposerAlgorithm"), "Holdtone MQ / ML");
}

TEST_F(TransposePopupTest, ThePositionBoxIsNeverShown)
{
    for (const bool output : { false, true })
    {
        application.setSessionMetadata("TransposerPosition", Corvane::Variant(output));
        popup.onIdle();
        // The box still follows the session, false giving id 1 and true id 2, although it has no
        // parent and so cannot be seen.
        EXPECT_EQ(popup.getPositionComboBox().getSelectedId(), output ? 2 : 1);
        EXPECT_EQ(popup.getPositionComboBox().getParentComponent(), nullptr);
    }
    for (auto* child : popup.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child))
        {
            EXPECT_NE(label->getText(), "POSITION");
        }
    }
}

TEST_F(TransposePopupTest, TheAlgorithmBoxOffersTheTransposersOwnNames)
{
    auto& box = popup.getAlgorithmComboBox();
    ASSERT_EQ(box.getNumItems(), 3);
    std::set<std::string> names;
    for (int i = 0; i < Corvane::Transposer::numAlgorithms; ++i)
        names.insert(Corvane::Transposer::getAlgorithmName(i).toStdString());
    // Ids are not positions: the list runs 3, 2, 4. Code that selects by id must not use the row
    // index. The set above ties each item's text to a name the transposer itself gives.
    const struct
    {
        const char* text;
        int id;
    } expected[] = { { "Holdtone HQ / HL", 3 }, { "Holdtone MQ / ML", 2 }, { "Shredline LQ / LL", 4 } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(box.getItemText(i), expected[i].text);
        EXPECT_EQ(box.getItemId(i), expected[i].id);
        EXPECT_EQ(names.count(box.getItemText(i).toStdString()), 1u);
    }
}

TEST_F(TransposePopupTest, LaidOutInDesignUnitsAtAnyScale)
{
    EXPECT_EQ(popup.getBounds(), juce::Rectangle<int>(0, 0, 798, 360));
    EXPECT_EQ(popup.getAlgorithmComboBox().getBounds(), juce::Rectangle<int>(69, 80, 260, 32));
    EXPECT_EQ(popup.getCloseButton().getBounds(), juce::Rectangle<int>(764, 6, 28, 28));
    // Twice the design size of 798 x 360, so each coordinate doubles: the algorithm box goes from
    // 69, 80, 260, 32 to 138, 160, 520, 64.
    popup.setSize(1596, 720);
    EXPECT_EQ(popup.getAlgorithmComboBox().getBounds(), juce::Rectangle<int>(138, 160, 520, 64));
    EXPECT_EQ(popup.getShiftModeComboBox().getBounds(), juce::Rectangle<int>(138, 340, 520, 64));
}

TEST_F(TransposePopupTest, EscapeClosesItLikeTheCloseButton)
{
    if (! displayReady())
        GTEST_SKIP() << "needs a display";
    StandInEditor editor(application, 1000, 600);
    putOnScreen(editor, &popup);
    // The second pass shows the same popup again, so closing by Escape must leave it fit for
    // reuse.
    for (const bool escape : { true, false })
    {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        popup.setVisible(true);
        // Focus arrives through the message loop, and the key must not be struck before the popup
        // or one of its children has it.
        ASSERT_TRUE(pumpUntil([&] { return popup.hasKeyboardFocus(true); }));
        if (escape)
            strikeEscapeThroughDisplay(popup);
        else
            clickThroughPeer(popup.getCloseButton(), popup.getCloseButton().getLocalBounds().getCentre());
        EXPECT_TRUE(pumpUntil([&] { return ! popup.isVisible(); }));
        EXPECT_FALSE(popup.isCurrentlyModal(false));
        // Closing has to take the dimmer out of the editor too, or the editor would stay darkened.
        EXPECT_EQ(popup.getDimmer().getParentComponent(), nullptr);
    }
}

TEST_F(TransposePopupTest, PictureOverADimmedEditor)
{
    if (! displayReady())
        GTEST_SKIP() << "needs a display";
    StandInEditor editor(application, 1000, 600);
    putOnScreen(editor, &popup);
    application.setSessionMetadata("TransposerAlgorithm", Corvane::Variant("Holdtone MQ / ML"));
    popup.setVisible(true);
    popup.handleIdleTick(true);
    pumpMessages(100);
    // The popup is 798 wide and centred in 1000, so it starts near x = 101; the pixel at 20, 300
    // is in the strip to its left.
    const auto shots = Corvane::test::saveSnapshots(editor, "ui", "transpose-settings-popup");
    EXPECT_TRUE(shots.saved);
    // Dimmed around the popup, its own dark panel inside.
    EXPECT_LT(shots.oneX.getPixelAt(20, 300).getBrightness(), juce::Colour(70, 74, 82).getBrightness());
    EXPECT_EQ(shots.oneX.getPixelAt(popup.getX() + 60, popup.getBottom() - 20), juce::Colour(30, 30, 30));
    // Hidden and pumped while the local editor still exists, so that what the hiding posts is
    // handled before the editor is destroyed.
    popup.setVisible(false);
    pumpMessages();
}
