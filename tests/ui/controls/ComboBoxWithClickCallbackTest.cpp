/*
 * Tests when the combo box calls a choice pending, and that a left click runs its callback before
 * the list is built. A plain selection is delivered through JUCE's message queue, so the tests
 * look at the box both before and after draining that queue by hand. The click test needs a
 * display and learns what a menu held from a look-and-feel that notes each item it measures. The
 * last test only saves a picture and checks that it is not blank.
 */
#include "ControlsFixture.h"
#include "ui/controls/ComboBoxWithClickCallback.h"

#include <vector>

// Last: Xlib defines macros that clash with the names above.
#include "support/TestDisplay.h"

namespace juce
{
// JUCE defines this function but no public header declares it. The parameter list must match
// JUCE's own or the tests will not link.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
using controls_test::ControlsTest;
using namespace controls_test::flags;

// The product's look, noting the items of every menu it lays out.
class MenuRecordingLookAndFeel : public PraxelLookAndFeelImpl
{
public:
    juce::StringArray itemsLaidOut;

    // JUCE asks for the size of each item while it builds a menu window, so the noted texts are
    // the items that window really held. The base class still gives the sizes, which keeps the
    // layout as it is in use.
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                   int& idealHeight) override
    {
        if (! isSeparator)
            itemsLaidOut.add(text);
        PraxelLookAndFeelImpl::getIdealPopupMenuItemSize(text, isSeparator, standardHeight, idealWidth, idealHeight);
    }
};

// Passing true makes the call return false on an empty queue instead of waiting, which ends the
// loop. The limit of 1000 keeps a message that posts itself again from hanging the test.
void deliverMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

void click(juce::Component& component, int rawFlags)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown(controls_test::mouseEvent(component, centre, rawFlags, centre));
    component.mouseUp(controls_test::mouseEvent(component, centre, rawFlags, centre));
}

using ComboBoxWithClickCallbackTest = ControlsTest;
} // namespace

TEST_F(ComboBoxWithClickCallbackTest, ChoiceIsPendingUntilItsChangeIsDelivered)
{
    ComboBoxWithClickCallback box("preset");
    box.addItemList({ "Clean", "Crunch", "Lead" }, 1);
    std::vector<bool> pendingInOnChange;
    // Notes the flag from inside the callback, which shows that the choice already counts as
    // delivered by the time onChange runs.
    box.onChange = [&] { pendingInOnChange.push_back(box.isChangePending()); };
    EXPECT_FALSE(box.isChangePending());

    // As the list selects a user's choice.
    box.setSelectedId(2);
    // The default notification is asynchronous, so the choice is made but its message still waits
    // in the queue.
    EXPECT_TRUE(box.isChangePending());
    deliverMessages();
    EXPECT_FALSE(box.isChangePending());
    EXPECT_EQ(pendingInOnChange, std::vector<bool> { false });

    box.setSelectedIdQuietly(3);
    EXPECT_FALSE(box.isChangePending());
    deliverMessages();
    // Still one call: the quiet selection neither left the choice pending nor queued a change for
    // later.
    EXPECT_EQ(pendingInOnChange.size(), 1u);

    // A synchronous notification runs onChange inside the call, so the second entry is there
    // without draining the queue.
    box.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_FALSE(box.isChangePending());
    EXPECT_EQ(pendingInOnChange.size(), 2u);

    // A plain selection without notification is never delivered.
    box.setSelectedId(2, juce::dontSendNotification);
    EXPECT_TRUE(box.isChangePending());
}

namespace
{
// What the box tells a listener about its choice while the listener hears it.
struct PendingRecorder : juce::ComboBox::Listener
{
    explicit PendingRecorder(ComboBoxWithClickCallback& boxToWatch) : box(boxToWatch) {}
    void comboBoxChanged(juce::ComboBox* changed) override
    {
        if (changed == &box)
            pending.push_back(box.isChangePending());
    }
    // A reference, so the box must outlive the recorder.
    ComboBoxWithClickCallback& box;
    std::vector<bool> pending;
};
} // namespace

TEST_F(ComboBoxWithClickCallbackTest, ListenersSeeTheChoiceDeliveredWhicheverOrderTheyWereAddedIn)
{
    // JUCE calls its listeners newest first; both must find nothing pending.
    ComboBoxWithClickCallback box("routing");
    box.addItemList({ "MONO", "MONO/STEREO", "STEREO" }, 1);
    PendingRecorder first(box), second(box);
    box.addListener(&first);
    box.addListener(&second);

    box.setSelectedId(2);
    ASSERT_TRUE(box.isChangePending());
    deliverMessages();
    // Adds the second false each recorder is expected to hold; the first came from the queued
    // change delivered above.
    box.setSelectedId(3, juce::sendNotificationSync);
    for (const auto* recorder : { &first, &second })
        EXPECT_EQ(recorder->pending, (std::vector<bool> { false, false }))
            << (recorder == &first ? "added first" : "added second");
    // The recorders are destroyed before the box, so they leave its listener list first.
    box.removeListener(&second);
    box.removeListener(&first);
}

TEST_F(ComboBoxWithClickCallbackTest, LeftClickRebuildsTheItemsBeforeTheListOpens)
{
    if (! Corvane::test::displayReadyForWindows)
        GTEST_SKIP() << "the list needs a display";
    MenuRecordingLookAndFeel recording;
    ComboBoxWithClickCallback box("model");
    box.setLookAndFeel(&recording);
    box.addItem("Stale", 1);
    box.setBounds(100, 100, 200, 30);
    box.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    box.setVisible(true);
    int clicks = 0;
    // Swaps the items while the click is being handled. Clearing without notification keeps the
    // swap from counting as a change of choice.
    box.onClick = [&]
    {
        ++clicks;
        box.clear(juce::dontSendNotification);
        box.addItemList({ "Overdrive", "Fuzz" }, 10);
    };
    click(box, left);
    deliverMessages();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.isPopupActive());
    // The exact list proves the order: had the menu been built before the callback ran, it would
    // hold "Stale".
    EXPECT_EQ(recording.itemsLaidOut, juce::StringArray({ "Overdrive", "Fuzz" }));
    box.hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();
    deliverMessages();

    // A right click opens neither the list nor runs the callback, with a
    // configuration menu or without one.
    for (bool withMenu : { false, true })
    {
        SCOPED_TRACE(withMenu);
        if (withMenu)
            box.addConfigurationMenuItem("Reset", [] {});
        // The left click above noted "Overdrive", so the list is emptied first. The check below
        // looks for that text alone because the configuration menu may add items of its own.
        recording.itemsLaidOut.clear();
        click(box, right);
        deliverMessages();
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(box.isPopupActive());
        EXPECT_FALSE(recording.itemsLaidOut.contains("Overdrive"));
        juce::PopupMenu::dismissAllActiveMenus();
        deliverMessages();
    }
    // JUCE expects a component to let go of a custom look before that look is destroyed.
    box.setLookAndFeel(nullptr);
}

TEST_F(ComboBoxWithClickCallbackTest, Screenshot)
{
    ComboBoxWithClickCallback box("amplifier channel");
    box.addItemList({ "Clean", "Crunch", "Lead" }, 1);
    box.setSelectedIdQuietly(2);
    box.setBounds(0, 0, 180, 28);
    const auto shots = Corvane::test::saveSnapshots(box, "ui", "controls-combo-box");
    EXPECT_TRUE(shots.saved);
    EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX));
}
