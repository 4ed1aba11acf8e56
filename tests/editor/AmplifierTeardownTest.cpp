/*
 * Destroys an amplifier view in five different ways and checks after each that the module's editor
 * is still there, detached and free for the next view. One editor, fetched before the loop, serves
 * every round, so a round starts from what the last one left. Each view is left with work pending
 * and then handed to the driver, which ends it; the tracker counts calls that come too late across
 * all rounds.
 */
#include "AmplifierViewFixture.h"

#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"

using namespace EditorTest;
using namespace AmplifierViewTest;

namespace
{
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Tracked;
using View = Tracked<AmplifierComponent>;

class AmplifierTeardown : public MainEditorTest
{
protected:
    // Runs after the test body, so a late call in any round fails the test even if that round's
    // own checks passed.
    void TearDown() override { EXPECT_EQ(tracker.lateCalls(), 0); }

    // Must stay above the driver, which is built from it: members are destroyed in reverse order,
    // so the tracker outlives the driver.
    LifetimeTracker tracker;
    TeardownDriver driver { tracker };
};
} // namespace

// The amplifier's editor belongs to its module instance: every way the view
// ends leaves it whole, unparented and heard by nothing, with the selector
// open and its closing message still queued.
TEST_F(AmplifierTeardown, TheHostedEditorOutlivesTheViewInEveryTeardown)
{
    auto* editor = amplifierOf(app())->getEditor();
    ASSERT_NE(editor, nullptr);
    // Turns null when the component is deleted, so a lost editor is noticed without touching a
    // dangling pointer.
    juce::Component::SafePointer<juce::Component> alive(editor);
    driver.watch(*editor);
    const std::vector<TeardownWay<View>> ways {
        TeardownWay<View>::direct(),
        TeardownWay<View>::through<Corvane::juce_ext::AudioApplicationEditor>("AudioApplicationEditor"),
        TeardownWay<View>::through<ModuleEditorContainer>("ModuleEditorContainer"),
        TeardownWay<View>::through<juce::ChangeListener>("juce::ChangeListener"),
        TeardownWay<View>::closingWindow(),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = "amplifier-view-" + std::to_string(++n);
        auto* view = new View(tracker, name, app(), "AmpView");
        view->refreshModuleEditors();
        ASSERT_EQ(view->getHostedEditor(), editor);
        EXPECT_EQ(view->getNumModuleEditorsListenedTo(), 1);
        TeardownUse use;
        // n has already been raised, so it is 1 in the first round and only that round asks for a
        // snapshot.
        use.snapshot = n == 1;
        use.beforeTeardown = [&] {
            view->getModelButton().onClick();
            // Change messages are asynchronous: this call only queues one, and the teardown begins
            // before it is delivered.
            view->getModelSelector().getGrid().sendChangeMessage();
        };
        driver.run(name, view, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        ASSERT_NE(alive.getComponent(), nullptr) << "the view deleted the module's editor";
        EXPECT_EQ(editor->getParentComponent(), nullptr);
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }

    // The next view hosts it again, and a re-hosting that finds the slot empty lets it go.
    AmplifierComponent next(app(), "AmpView");
    next.refreshModuleEditors();
    EXPECT_EQ(editor->getParentComponent(), &next);
    app().controller.removeSlotModule(Slot::Amplifier);
    next.refreshModuleEditors();
    EXPECT_EQ(next.getHostedEditor(), nullptr);
    EXPECT_EQ(next.getNumModuleEditorsListenedTo(), 0);
    EXPECT_EQ(editor->getParentComponent(), nullptr);
}
