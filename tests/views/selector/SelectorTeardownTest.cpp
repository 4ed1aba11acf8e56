/*
 * Destroys the model selector's grid and popup while messages for them are still queued, and
 * checks that none arrives afterwards. Each round allocates a tracked object, hands its raw
 * pointer to the driver with one way of destruction and a hook that queues the messages, then
 * reads the teardown count under the object's name. The late calls are counted by the shared
 * tracker and checked once per test, in TearDown. The last test has an editor window own the
 * popup, so that closing the one must destroy both.
 */
#include "SelectorFixture.h"

#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"
#include "views/selector/ModelSelectorTableItem.h"

namespace
{
using namespace selector_test;
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownHostEditor;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Tracked;
using Slot = Praxel::Slot;

class SelectorTeardownTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs and finds a
        // tracker without late calls.
        if (! displayReady())
            GTEST_SKIP() << "teardown runs need a display";
    }
    void TearDown() override { EXPECT_EQ(tracker.lateCalls(), 0); }

    // A card's click and the grid's change message, both still queued.
    static void leaveMessagesPending(ModelSelectorTableListBox& grid)
    {
        // The walk goes on after the first card, so this flag is what limits the click to one.
        bool clicked = false;
        Corvane::test::forEachComponent(grid, [&](juce::Component& c) {
            if (auto* card = dynamic_cast<ModelSelectorTableItem*>(&c); card != nullptr && ! clicked)
            {
                card->sendActionMessage(ModelSelectorTableItem::makeClickMessage(0, 1));
                clicked = true;
            }
        });
        EXPECT_TRUE(clicked) << "the grid shows no card";
        // sendChangeMessage only marks the change as pending; listeners would hear of it from a
        // later turn of the message loop.
        grid.sendChangeMessage();
    }

    // Must stay declared before the driver, which is built from it: members are constructed in
    // this order and destroyed in reverse.
    LifetimeTracker tracker;
    TeardownDriver driver { tracker };
};
} // namespace

TEST_F(SelectorTeardownTest, TheGridGoesInEveryWayWithAClickAndAChangeMessageQueued)
{
    using Grid = Tracked<ModelSelectorTableListBox>;
    const std::vector<TeardownWay<Grid>> ways {
        TeardownWay<Grid>::direct(),
        TeardownWay<Grid>::through<juce::TableListBox>("juce::TableListBox"),
        TeardownWay<Grid>::through<juce::TableListBoxModel>("juce::TableListBoxModel"),
        TeardownWay<Grid>::through<juce::ChangeBroadcaster>("juce::ChangeBroadcaster"),
        TeardownWay<Grid>::through<juce::ActionListener>("juce::ActionListener"),
        TeardownWay<Grid>::closingWindow(),
    };
    // Read once, ahead of the loop, so the comparison at the end covers a late click from any of
    // the ways.
    const juce::String before = modelIn(Slot::Stompbox1);
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // The tracker counts by name. A fresh name for each round keeps the expected count at 1.
        const std::string name = "selector-grid-" + std::to_string(++n);
        auto* grid = new Grid(tracker, name, app(), Slot::Stompbox1,
                              ModelSelectorLayout::make(4, ModelSelectorLayout::stompboxCategories));
        // Outlives the grid within the round, so it needs no removal, and starts from zero for
        // every way.
        ChangeCounter closes;
        grid->addChangeListener(&closes);
        TeardownUse use;
        // n was already raised while the name was built, so the first round sees 1 and is the only
        // one to ask for a snapshot.
        use.snapshot = n == 1;
        use.beforeTeardown = [&] { leaveMessagesPending(*grid); };
        driver.run(name, grid, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        EXPECT_EQ(closes.changes, 0);
    }
    EXPECT_EQ(modelIn(Slot::Stompbox1), before) << "a click queued for a grid that went placed a model";
}

TEST_F(SelectorTeardownTest, ThePopupGoesWhileShownAndModalInEveryWay)
{
    using Popup = Tracked<ModelSelectorComponent>;
    const std::vector<TeardownWay<Popup>> ways {
        TeardownWay<Popup>::direct(),
        TeardownWay<Popup>::through<Corvane::juce_ext::AudioApplicationEditor>("AudioApplicationEditor"),
        TeardownWay<Popup>::through<juce::ChangeListener>("juce::ChangeListener"),
        TeardownWay<Popup>::through<juce::ChangeBroadcaster>("juce::ChangeBroadcaster"),
        TeardownWay<Popup>::through<juce::KeyListener>("juce::KeyListener"),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = "model-selector-" + std::to_string(++n);
        auto* popup = new Popup(tracker, name, app(), Slot::Effect1,
                                ModelSelectorLayout::make(4, ModelSelectorLayout::effectCategories));
        ChangeCounter closes;
        popup->addChangeListener(&closes);
        TeardownUse use;
        use.snapshot = n == 1;
        use.beforeTeardown = [&] {
            // The last argument tells JUCE not to delete the popup when its modal state ends; the
            // way under test must be the only thing that destroys it.
            popup->enterModalState(true, nullptr, false);
            popup->getSearchBar().setText("e", true);
            // Calling the handler directly runs it at once, where a triggered click would wait in
            // the queue.
            popup->getQuickPickList().onClick();
            leaveMessagesPending(popup->getGrid());
            popup->sendChangeMessage();
        };
        driver.run(name, popup, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        EXPECT_EQ(closes.changes, 0);
        // The modal manager is shared by the whole process, so an entry left behind would carry
        // over into the next round.
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST_F(SelectorTeardownTest, AnEditorWindowClosedWithThePopupOpenTakesItAlong)
{
    auto* editor = new Tracked<TeardownHostEditor>(tracker, "selector-host", app(), 1600, 900);
    auto popup = std::make_unique<Tracked<ModelSelectorComponent>>(
        tracker, "hosted-selector", app(), Slot::Amplifier,
        ModelSelectorLayout::make(3, ModelSelectorLayout::amplifierCategories));
    // From here the editor owns the popup and the unique_ptr is empty. The reference may be used
    // in the hook, but not once the driver has closed the window.
    auto& hosted = editor->own(std::move(popup), { 0, 80, 1600, 820 }, false);
    TeardownUse use;
    use.beforeTeardown = [&] {
        hosted.setAlwaysOnTop(true);
        hosted.setVisible(true);
        hosted.enterModalState(true, nullptr, false);
        leaveMessagesPending(hosted.getGrid());
    };
    driver.run("selector-in-editor-window", editor, TeardownWay<Tracked<TeardownHostEditor>>::closingWindow(), use);
    // Looked up by name because both objects are gone by now.
    EXPECT_EQ(tracker["hosted-selector"].teardowns, 1);
    EXPECT_EQ(tracker["selector-host"].teardowns, 1);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
