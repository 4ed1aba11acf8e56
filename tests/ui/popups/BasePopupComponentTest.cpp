/*
 * Checks what BasePopupComponent does when its visibility changes: it becomes modal, takes the
 * focus, slips a BackgroundDimmer in behind itself and calls the popupShown hook. RecordingPopup
 * notes each hook call, and countDimmers searches a component tree for dimmers left behind. The
 * outcome depends on what is above the popup, so the tests place it in an editor, in a nested
 * view, in a hidden view and in a plain window. The last two tests check colours by painting into
 * images and asking the shared look and feel.
 */
#include "PopupsFixture.h"

#include "ui/lookandfeel/PopupLookAndFeel.h"
#include "ui/popups/BasePopupComponent.h"

#include <memory>
#include <vector>

using namespace popups_test;

namespace
{
// Records each call of the hook with the popup's own visibility at that time.
class RecordingPopup : public BasePopupComponent
{
public:
    explicit RecordingPopup(Corvane::juce_ext::AudioApplication& application)
        : BasePopupComponent(application, "Test Popup")
    {
        // A popup needs a size before it is shown; 300 by 200 also matches the image that the
        // background test paints into.
        setBaseSize(300, 200);
    }
    // Runs on hiding as well as on showing, despite its name, so the recorded value tells the two
    // apart: true for shown, false for hidden.
    void popupShown() override { calls.push_back(isVisible()); }
    std::vector<bool> calls;
};

// Counts the root itself and then its whole subtree by recursion, so a dimmer attached to a nested
// view is found too.
int countDimmers(const juce::Component& root)
{
    int count = dynamic_cast<const BackgroundDimmer*>(&root) != nullptr ? 1 : 0;
    for (auto* child : root.getChildren())
        count += countDimmers(*child);
    return count;
}

using PopupBaseTest = OnScreenTest;
} // namespace

TEST_F(PopupBaseTest, ShownItIsModalWithTheFocusAndItsDimmerCoversTheEditorFromItsParentsOrigin)
{
    for (const bool nested : { false, true })
    {
        SCOPED_TRACE(nested ? "inside a nested view" : "directly in the editor");
        StandInEditor view(application, 500, 400);
        view.setTopLeftPosition(100, 60);
        juce::Component* parent = &editor;
        if (nested)
        {
            editor.addAndMakeVisible(view);
            parent = &view;
        }
        // Siblings on both sides of the popup, so that the check of the child order below means
        // something.
        juce::Label behind("behind", "behind");
        parent->addAndMakeVisible(behind);
        RecordingPopup popup(application);
        popup.setTopLeftPosition(100, 100);
        parent->addChildComponent(popup);
        juce::Label inFront("in front", "in front");
        parent->addAndMakeVisible(inFront);

        popup.setVisible(true);
        EXPECT_TRUE(popup.isCurrentlyModal(false));
        EXPECT_TRUE(pumpUntil([&] { return popup.hasKeyboardFocus(true); }));
        const auto& dimmer = popup.getDimmer();
        ASSERT_EQ(dimmer.getParentComponent(), parent);
        EXPECT_TRUE(dimmer.isVisible());
        // Later children are drawn in front. The dimmer must come directly before the popup, with
        // no sibling between them that would stay undimmed.
        EXPECT_EQ(parent->getIndexOfChildComponent(&dimmer) + 1, parent->getIndexOfChildComponent(&popup));
        // The same numbers hold for both rows: the size is that of the outer 800 by 600 editor,
        // while the position is the origin of the direct parent. In the nested case the 500 by 400
        // view clips the surplus.
        EXPECT_EQ(dimmer.getBounds(), juce::Rectangle<int>(0, 0, 800, 600));
        EXPECT_EQ(popup.calls, std::vector<bool>({ true }));

        popup.setVisible(false);
        EXPECT_EQ(dimmer.getParentComponent(), nullptr);
        EXPECT_FALSE(popup.isCurrentlyModal(false));
        EXPECT_EQ(popup.calls, std::vector<bool>({ true, false }));
        // Lets messages still under way arrive before the popup and labels of this round are
        // destroyed.
        pumpMessages();
    }
}

TEST_F(PopupBaseTest, ShownWhileItsParentIsHiddenItTakesTheHideBranchYetTheHookRuns)
{
    StandInEditor view(application, 500, 400);
    // addChildComponent leaves the view invisible, so the popup can be visible by its own flag
    // without showing on screen.
    editor.addChildComponent(view);
    RecordingPopup popup(application);
    view.addChildComponent(popup);

    popup.setVisible(true);
    EXPECT_FALSE(popup.isCurrentlyModal(false));
    EXPECT_EQ(popup.getDimmer().getParentComponent(), nullptr);
    EXPECT_EQ(countDimmers(editor), 0);
    // The hook still reports true because isVisible asks only for the popup's own flag, not for
    // that of its parents.
    EXPECT_EQ(popup.calls, std::vector<bool>({ true }));
}

TEST_F(PopupBaseTest, WithoutAnEditorAboveItIsModalButGetsNoDimmerNorHook)
{
    // A plain component on the desktop: searching upward from the popup meets no editor that a
    // dimmer could cover.
    juce::Component plain;
    plain.setSize(400, 300);
    plain.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    plain.setVisible(true);
    RecordingPopup popup(application);
    plain.addChildComponent(popup);

    popup.setVisible(true);
    EXPECT_TRUE(popup.isCurrentlyModal(false));
    EXPECT_EQ(countDimmers(plain), 0);
    EXPECT_TRUE(popup.calls.empty());

    popup.setVisible(false);
    EXPECT_FALSE(popup.isCurrentlyModal(false));
    pumpMessages();
}

TEST_F(PopupBaseTest, ShowHideShowReusesOneDimmerAndLeavesNoneAfterHiding)
{
    RecordingPopup popup(application);
    editor.addChildComponent(popup);
    // The address is compared in each cycle, to show that the popup keeps one dimmer and attaches
    // and detaches it.
    const BackgroundDimmer* const dimmer = &popup.getDimmer();
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        popup.setVisible(true);
        EXPECT_EQ(countDimmers(editor), 1);
        EXPECT_EQ(dimmer->getParentComponent(), &editor);
        popup.setVisible(false);
        EXPECT_EQ(countDimmers(editor), 0);
    }
    EXPECT_EQ(popup.calls, std::vector<bool>({ true, false, true, false }));
    pumpMessages();
}

TEST_F(PopupBaseTest, APressOnTheDimmerReachesNothingBehindIt)
{
    juce::TextButton behind("Behind");
    int clicks = 0;
    behind.onClick = [&] { ++clicks; };
    // Its centre is (20 + 50, 20 + 20) = (70, 40), the point clicked below. The popup starts at
    // (250, 200), clear of the button, so only the dimmer and the modal state can stop the press.
    behind.setBounds(20, 20, 100, 40);
    editor.addAndMakeVisible(behind);
    RecordingPopup popup(application);
    popup.setTopLeftPosition(250, 200);
    editor.addChildComponent(popup);

    clickThroughPeer(editor, { 70, 40 });
    pumpMessages();
    // Without this first click the test could pass merely because the clicks miss the button.
    ASSERT_EQ(clicks, 1) << "the button takes clicks while no popup is shown";

    popup.setVisible(true);
    pumpMessages();
    clickThroughPeer(editor, { 70, 40 });
    pumpMessages();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.isCurrentlyModal(false));
    popup.setVisible(false);
    pumpMessages();
}

TEST_F(PopupsTest, PopupBackgroundIsARoundedDarkPanelAndTheDimmerHalfBlack)
{
    // paint is called directly on an image, so neither a window nor a parent is needed.
    RecordingPopup popup(application);
    const auto panel = Corvane::test::paintInto(300, 200, [&](juce::Graphics& g) { popup.paint(g); });
    EXPECT_EQ(panel.getPixelAt(150, 100), juce::Colour(30, 30, 30));
    EXPECT_EQ(panel.getPixelAt(8, 100), juce::Colour(30, 30, 30));
    // Corner 8: the very corner stays clear, a pixel 8 in along the diagonal is full.
    EXPECT_EQ(panel.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(panel.getPixelAt(299, 199).getAlpha(), 0);
    EXPECT_EQ(panel.getPixelAt(6, 6).getAlpha(), 255);

    BackgroundDimmer dimmer;
    dimmer.setSize(50, 40);
    const auto shade = Corvane::test::paintInto(50, 40, [&](juce::Graphics& g) { dimmer.paint(g); });
    // Half of 255, rounded, is 128. The corner is as dark as the middle, so the dimmer has no
    // rounding or fade.
    EXPECT_EQ(shade.getPixelAt(25, 20).getAlpha(), 128);
    EXPECT_EQ(shade.getPixelAt(0, 0).getAlpha(), 128);
    EXPECT_EQ(shade.getPixelAt(25, 20).getRed(), 0);
}

TEST_F(PopupsTest, ThePopupLookAndFeelIsOneSharedObjectInThePopupStyle)
{
    auto& lookAndFeel = PopupLookAndFeel::getInstance();
    // Compares addresses: two calls must return the same object, not two equal ones.
    EXPECT_EQ(&lookAndFeel, &PopupLookAndFeel::getInstance());
    EXPECT_NE(dynamic_cast<PopupLookAndFeelImpl*>(&lookAndFeel), nullptr);
    EXPECT_EQ(lookAndFeel.findColour(juce::Label::textColourId), juce::Colour(219, 39, 39));
    EXPECT_EQ(lookAndFeel.findColour(juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
}
