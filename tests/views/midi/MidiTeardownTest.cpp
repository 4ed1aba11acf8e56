/*
 * Destroys the MIDI tables and the settings popup in several ways, directly, through base class
 * pointers and by closing the window, while clicks are queued or file choosers are unanswered.
 * Each object is created under a name of its own and handed to the driver with a hook that leaves
 * work pending; the tracker must then report one teardown for it and, at the end of the test, no
 * late calls. The bindings made in SetUp act as witnesses, since a click or an answer that still
 * took effect could change them.
 */
#include "MidiPopupFixture.h"

#include "framework/midi/MidiSpecialFunction.h"
#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"

namespace
{
using namespace midi_popup_test;
using Corvane::MidiMessageType;
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Tracked;

class MidiTeardownTest : public MidiPopupTest
{
protected:
    void SetUp() override
    {
        if (! displayReady())
            GTEST_SKIP() << "teardown runs need a display";
        // One binding for each kind of table, so that row 0 has buttons to click in all three: a
        // special function, a global parameter and a preset parameter.
        bind(1, Corvane::MidiSpecialFunction::PresetNext, MidiMessageType::CC, 80);
        bind(1, 10, MidiMessageType::CC, 7);
        bind(0, 11, MidiMessageType::PC, 4);
    }
    void TearDown() override { EXPECT_EQ(tracker.lateCalls(), 0); }

    // A click of every button of the table's first row, still queued.
    static void leaveClicksPending(juce::TableListBox& table)
    {
        // Column ids start at 1, and passing false counts hidden columns too. Cells that are not
        // buttons fail the cast and are passed over.
        for (int column = 1; column <= table.getHeader().getNumColumns(false); ++column)
            if (auto* button = dynamic_cast<juce::Button*>(table.getCellComponent(column, 0)))
                button->triggerClick();
    }

    template <typename Table>
    void tearDownTablesInEveryWay(const char* prefix, bool global, int height)
    {
        using T = Tracked<Table>;
        // Each way is tried on a new table. Going through a base class checks that deletion by a
        // pointer of that type still runs the whole destructor.
        const std::vector<TeardownWay<T>> ways {
            TeardownWay<T>::direct(),
            TeardownWay<T>::template through<juce::TableListBox>("juce::TableListBox"),
            TeardownWay<T>::template through<juce::TableListBoxModel>("juce::TableListBoxModel"),
            TeardownWay<T>::template through<juce::Button::Listener>("juce::Button::Listener"),
            TeardownWay<T>::template through<juce::Slider::Listener>("juce::Slider::Listener"),
            TeardownWay<T>::closingWindow(),
        };
        int n = 0;
        for (const auto& way : ways)
        {
            SCOPED_TRACE(way.name);
            const std::string name = std::string(prefix) + "-" + std::to_string(++n);
            // Nothing here deletes the table: its life ends inside driver.run, so the pointer must
            // not be used after that call.
            auto* table = new T(tracker, name, *application, global, 860, height);
            TeardownUse use;
            // Only the first way asks for a snapshot, as the table is set up alike in all of them.
            use.snapshot = n == 1;
            use.beforeTeardown = [table] { leaveClicksPending(*table); };
            driver.run(name, table, way, use);
            EXPECT_EQ(tracker[name].teardowns, 1);
        }
        EXPECT_FALSE(handler().isLearning()) << "a click queued for a table that went started a learn";
        // The queued clicks include the remove button of row 0, so a click that outlived its table
        // could have deleted this binding.
        EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, Corvane::MidiSpecialFunction::PresetNext, 80)
                         .isEmpty());
    }

    // Has to be declared before driver, which is constructed from it and is destroyed first.
    LifetimeTracker tracker;
    TeardownDriver driver { tracker };
};
} // namespace

TEST_F(MidiTeardownTest, EachTableGoesInEveryWayWithItsClicksQueued)
{
    tearDownTablesInEveryWay<MidiSettingsSpecialBindingsTableListBox>("midi-special-table", true, 280);
    tearDownTablesInEveryWay<MidiSettingsTableListBox>("midi-global-table", true, 320);
    tearDownTablesInEveryWay<MidiSettingsTableListBox>("midi-preset-table", false, 620);
    EXPECT_FALSE(handler().findBinding(0, MidiMessageType::PC, 11, 4).isEmpty());
}

TEST_F(MidiTeardownTest, ThePopupGoesShownAndModalWithAChooserStillOpen)
{
    using Popup = Tracked<MidiSettingsComponent>;
    const std::vector<TeardownWay<Popup>> ways {
        TeardownWay<Popup>::direct(),
        TeardownWay<Popup>::through<Corvane::juce_ext::AudioApplicationEditor>("AudioApplicationEditor"),
        TeardownWay<Popup>::through<Corvane::MessageBroadcaster>("Corvane::MessageBroadcaster"),
        TeardownWay<Popup>::through<juce::Button::Listener>("juce::Button::Listener"),
        TeardownWay<Popup>::closingWindow(),
    };
    // The chooser answers only after the popup has gone.
    std::vector<FileChooserService::Completion> open;
    FileChooserService::setFunction(
        [&open](const FileChooserService::Request&, FileChooserService::Completion done) { open.push_back(done); });
    // The file is well-formed but its CC list is empty. It lacks the CC 7 binding, which the last
    // check of the test looks for.
    const juce::File import = globalFile().getSiblingFile("teardown.vrwmb");
    ASSERT_TRUE(import.replaceWithText("{ \"CC\" : [ ] }"));
    int n = 0;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string name = "midi-popup-" + std::to_string(++n);
        auto* popup = new Popup(tracker, name, *application);
        TeardownUse use;
        use.snapshot = n == 1;
        // Leaves as much unfinished as possible: the popup is visible, an import and an export
        // each wait for a chooser, and clicks are queued in the table and on the preset tab.
        use.beforeTeardown = [&] {
            popup->setVisible(true);
            popup->importGlobalBindings();
            popup->exportGlobalBindings();
            leaveClicksPending(popup->getSpecialTable());
            popup->getPresetTab().triggerClick();
        };
        driver.run(name, popup, way, use);
        EXPECT_EQ(tracker[name].teardowns, 1);
        // The popup is gone by now, and only then do the held choosers answer, each with a file
        // that exists. The list is cleared afterwards so that the next way answers for its own
        // popup alone.
        for (auto& done : open)
            done(import);
        open.clear();
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    EXPECT_FALSE(handler().findBinding(1, MidiMessageType::CC, 10, 7).isEmpty())
        << "an answer for a popup that went imported nothing";
    import.deleteFile();
}
