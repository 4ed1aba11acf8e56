/*
 * Tears down the program selector's grid and popup by several routes while messages for them are
 * still queued, and checks that each goes exactly once and that nothing reaches it afterwards.
 * Each object is made under its own name in the tracker and handed to driver.run() with a way to
 * end it; beforeTeardown fills the queue while the object is still alive. Afterwards the tests ask
 * the tracker by name, as the pointers are dangling by then, and TearDown() checks for late calls.
 */
#include "PedalboardFixture.h"

#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"

namespace
{
using namespace pedalboard_test;
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownHostEditor;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Tracked;
using Card = PedalboardProgramSelectorTableItem;

class PedalboardTeardownTest : public PedalboardTest
{
protected:
    void SetUp() override
    {
        if (! displayReady())
            GTEST_SKIP() << "teardown runs need a display";
        writeProgram(SlotType::Stompbox, "Board", { "Comp", "Zuza" });
        writeProgram(SlotType::Stompbox, "Other", { "Scream" });
        // Empty slots are the baseline: both programs have a model in their first slot, so a late
        // click that loads either one shows in Stompbox1.
        putModels(SlotType::Stompbox, {});
    }
    void TearDown() override { EXPECT_EQ(tracker.lateCalls(), 0); }

    // A card's click, an update and the grid's change message, all still queued.
    static void leaveMessagesPending(PedalboardProgramSelectorTableListBox& grid)
    {
        bool clicked = false;
        Corvane::test::forEachComponent(grid, [&](juce::Component& c) {
            if (auto* card = dynamic_cast<Card*>(&c); card != nullptr && ! clicked)
            {
                card->sendActionMessage(Card::makeClickMessage(0, 1));
                card->sendActionMessage(Card::updatedEvent);
                clicked = true;
            }
        });
        EXPECT_TRUE(clicked) << "the grid shows no card";
        grid.sendChangeMessage();
    }

    LifetimeTracker tracker;
    TeardownDriver driver { tracker };
};
} // namespace

TEST_F(PedalboardTeardownTest, TheGridGoesInEveryWayWithMessagesQueued)
{
    using Grid = Tracked<PedalboardProgramSelectorTableListBox>;
    const std::vector<TeardownWay<Grid>> ways {
        TeardownWay<Grid>::direct(),
        TeardownWay<Grid>::through<juce::TableListBox>("juce::TableListBox"),
        TeardownWay<Grid>::through<juce::TableListBoxModel>("juce::TableListBoxModel"),
        TeardownWay<Grid>::through<juce::ChangeBroadcaster>("juce::ChangeBroadcaster"),
        TeardownWay<Grid>::through<juce::ActionListener>("juce::ActionListener"),
        TeardownWay<Grid>::closingWindow(),
    };
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // A fresh name for each round, such as pedalboard-grid-1, so that the teardown count read
        // below belongs to this round alone.
        const std::string name = "pedalboard-grid-" + std::to_string(++n);
        auto* grid = new Grid(tracker, name, app(), SlotType::Stompbox, programLayout());
        // The grid keeps a pointer to this listener, so the counter has to outlive driver.run(). A
        // count of 0 means that the queued change message was dropped with the grid.
        ChangeCounter closes;
        grid->addChangeListener(&closes);
        TeardownUse use;
        use.snapshot = n == 1;
        use.beforeTeardown = [&] { leaveMessagesPending(*grid); };
        driver.run(name, grid, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        EXPECT_EQ(closes.changes, 0);
    }
    // The slots are not reset between rounds, so one check at the end covers them all.
    EXPECT_EQ(modelIn(Slot::Stompbox1), "(empty)") << "a click queued for a grid that went loaded a program";
}

TEST_F(PedalboardTeardownTest, ThePopupGoesWhileShownAndModalInEveryWay)
{
    using Popup = Tracked<PedalboardProgramSelectorComponent>;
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
        const std::string name = "pedalboard-selector-" + std::to_string(++n);
        auto* popup = new Popup(tracker, name, app(), SlotType::Stompbox, programLayout());
        ChangeCounter closes;
        popup->addChangeListener(&closes);
        TeardownUse use;
        use.snapshot = n == 1;
        use.beforeTeardown = [&] {
            // The last argument keeps the modal manager from deleting the popup when it is
            // dismissed; its end is left to the way being tried.
            popup->enterModalState(true, nullptr, false);
            // Both program names contain an o, so this search still leaves cards for
            // leaveMessagesPending() to use.
            popup->getSearchBar().setText("o", true);
            leaveMessagesPending(popup->getGrid());
            popup->sendChangeMessage();
        };
        driver.run(name, popup, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        EXPECT_EQ(closes.changes, 0);
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST_F(PedalboardTeardownTest, AnEditorWindowClosedWithThePopupOpenTakesItAlong)
{
    auto* host = new Tracked<TeardownHostEditor>(tracker, "pedalboard-host", app(), 1600, 900);
    auto popup = std::make_unique<Tracked<PedalboardProgramSelectorComponent>>(tracker, "hosted-pedalboard-selector",
                                                                               app(), SlotType::Stompbox,
                                                                               programLayout());
    // The host owns the popup from here on, and the reference is good only as long as the host
    // lives; it is used in beforeTeardown alone.
    auto& hosted = host->own(std::move(popup), { 0, 80, 1600, 820 }, false);
    TeardownUse use;
    use.beforeTeardown = [&] {
        hosted.setAlwaysOnTop(true);
        hosted.setVisible(true);
        hosted.enterModalState(true, nullptr, false);
        leaveMessagesPending(hosted.getGrid());
    };
    // Only the host is handed over, so the popup's single teardown has to come from the host that
    // owns it.
    driver.run("pedalboard-selector-in-editor-window", host,
               TeardownWay<Tracked<TeardownHostEditor>>::closingWindow(), use);
    EXPECT_EQ(tracker["hosted-pedalboard-selector"].teardowns, 1);
    EXPECT_EQ(tracker["pedalboard-host"].teardowns, 1);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(sectionFolder(SlotType::Stompbox).getChildFile("Board.block").existsAsFile());
}
