/*
 * Checks what happens when the current preset is about to change or a preset name is already
 * taken: which question is asked, and what follows each answer. Scripted dialogs record a question
 * instead of showing it, so a test calls the manager, inspects the recorded dialog and answers
 * with a button number, where 1 is Yes and 0 is No. The outcome is read from callback counters or
 * from the bank's preset names, the current preset and a host parameter whose value differs from
 * preset to preset.
 */
#include "PresetsFixture.h"

#include "framework/juce_ext/JuceConversions.h"

using namespace AppTest;
using namespace PresetsTest;
using Corvane::juce_ext::toJuce;

namespace
{
class PresetChangeTest : public PresetBanksTest
{
protected:
    void SetUp() override
    {
        PresetBanksTest::SetUp();
        editor.reset(openStandInEditor(app));
    }
    // Undoes SetUp in reverse: open questions are dropped first, then the editor goes, and the
    // base fixture it was opened on comes last.
    void TearDown() override
    {
        dialogs->dismissAll();
        editor.reset();
        PresetBanksTest::TearDown();
    }
    std::string current()
    {
        return toJuce(banks.getCurrentBank().getCurrentProgram().getName()).toStdString();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F(PresetChangeTest, FromATableOfOutgoingPresetsChosenPresetsAndAnswers)
{
    struct Case
    {
        const char* what;
        const char* temporary; // the preset made temporary, or null
        int outgoing;          // current preset of "User" before
        bool modified;
        int chosen;
        int answer; // -1: no question expected
        // After: current preset, presets left in "User", host value.
        const char* current;
        std::vector<std::string> left;
        float host;
    };
    // Presets A, B and C carry the host values 0.1, 0.2 and 0.3, while 0.77 is the unsaved edit.
    // In the row that chooses index 2 with A temporary, removing A moves C from index 2 to 1, so
    // the manager has to end on C although its index has shifted. The last row keeps 0.77, which
    // shows that a temporary preset is not reloaded.
    const Case cases[] = {
        {"stored with unsaved changes: reverted, no question", nullptr, 0, true, 1, -1, "B", {"A", "B", "C"}, 0.2f},
        {"temporary, Yes: changed, removed", "A", 0, false, 1, 1, "B", {"B", "C"}, 0.2f},
        {"temporary, No: everything stays", "A", 0, false, 1, 0, "A", {"A", "B", "C"}, 0.1f},
        {"temporary before the chosen one", "A", 0, false, 2, 1, "C", {"B", "C"}, 0.3f},
        {"the current stored preset again: reloaded", nullptr, 1, true, 1, -1, "B", {"A", "B", "C"}, 0.2f},
        {"the current temporary preset again: nothing", "B", 1, true, 1, -1, "B", {"A", "B", "C"}, 0.77f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // googletest has already run SetUp once, so each row tears down first and then builds
        // afresh; the last SetUp is matched by googletest's own TearDown.
        TearDown();
        SetUp();
        select(1, c.outgoing);
        if (c.temporary != nullptr)
            preset(1, banks.getBank(1).indexOfProgram(c.temporary)).setTemporary(true);
        // An edit from the host is what makes the preset modified; 0.77 belongs to no stored
        // preset.
        if (c.modified)
            AppTest::hostParameter(app, probe).setValueNotifyingHost(0.77f);

        manager->changeCurrentPreset(1, c.chosen);
        if (c.answer < 0)
            EXPECT_TRUE(dialogs->isEmpty());
        else
        {
            // Fatal on purpose: front() below needs a recorded dialog.
            ASSERT_EQ(dialogs->size(), 1u);
            const ScriptedDialogs::Dialog& asked = dialogs->front();
            EXPECT_EQ(asked.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ(asked.title, "Warning");
            EXPECT_EQ(asked.text, "Current Preset is not saved and will be discarded, do you want to continue?");
            EXPECT_EQ(asked.buttons, juce::StringArray("Yes", "No"));
            dialogs->answer(c.answer);
        }
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(presetNames(banks.getBank(1)), c.left);
        EXPECT_FLOAT_EQ(hostValue(), c.host);
    }
}

TEST_F(PresetChangeTest, GoingBackShowsTheStoredValues)
{
    // A is edited, left for C and chosen again. Finding 0.1 and no modified mark shows that the
    // edit was dropped, not kept in A.
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.77f);
    manager->changeCurrentPreset(1, 2);
    manager->changeCurrentPreset(1, 0);
    EXPECT_FLOAT_EQ(hostValue(), 0.1f);
    EXPECT_FALSE(preset(1, 0).isModified());
}

TEST_F(PresetChangeTest, CancelIsCalledOnlyWhenSet)
{
    preset(1, 0).setTemporary(true);
    int continued = 0;
    int cancelled = 0;
    manager->evaluatePresetChange(1, 1, [&] { ++continued; }, [&] { ++cancelled; });
    dialogs->answer(0);
    // No cancel callback is given here, so answering No must simply do nothing.
    manager->evaluatePresetChange(1, 1, [&] { ++continued; }, {});
    dialogs->answer(0);
    manager->evaluatePresetChange(1, 1, [&] { ++continued; }, {});
    dialogs->answer(1);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(cancelled, 1);
    // A question answered after its manager went does nothing.
    manager->evaluatePresetChange(1, 1, [&] { ++continued; }, {});
    // Moved out before the dialogs are dismissed, so the answer can still be called once both its
    // dialog and its manager are gone.
    auto pending = std::move(dialogs->front().answer);
    dialogs->dismissAll();
    manager->removeListener(&log);
    manager.reset();
    pending(1);
    EXPECT_EQ(continued, 1);
    // The fixture gets a manager back before its TearDown runs.
    makeManager(app.getProgramBankPersistenceManager());
}

TEST_F(PresetChangeTest, UnsavedChangesAreQuestionedOnlyWhenTheWarningIsOn)
{
    AppTest::hostParameter(app, probe).setValueNotifyingHost(0.77f);
    int continued = 0;
    // With the warning off, the unsaved edit does not hold up the change and the callback runs
    // inside the call. The same call with the flag set has to wait for the answer.
    manager->evaluatePresetChange(1, 1, [&] { ++continued; }, {});
    EXPECT_EQ(continued, 1);
    manager->warnOnUnsavedChanges = true;
    manager->evaluatePresetChange(1, 1, [&] { ++continued; }, {});
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().text, "Currently unsaved settings will be discarded, do you want to continue?");
    dialogs->answer(1);
    EXPECT_EQ(continued, 2);
}

TEST_F(PresetChangeTest, TheOverwriteQuestionNamesTheBankAndIgnoresCase)
{
    struct Case
    {
        const char* name;
        bool inCurrentBank;
        const char* text; // null: no question
    };
    // "b" collides with the stored "B", and the question quotes the name as it was passed in. A
    // free name and an empty one raise no question.
    const Case cases[] = {
        {"b", false, "A Preset named 'b' already exists in the selected Bank 'User'.\n\nDo you want to overwrite it?"},
        {"B", true, "A Preset named 'B' already exists in the current Bank 'User'.\n\nDo you want to overwrite it?"},
        {"Z", true, nullptr},
        {"", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int continued = 0;
        int cancelled = 0;
        // Where no question is needed, the continue callback has already run when this call
        // returns.
        manager->evaluateProgramOverwrite(c.name, 1, c.inCurrentBank, [&] { ++continued; }, [&] { ++cancelled; });
        if (c.text == nullptr)
        {
            EXPECT_TRUE(dialogs->isEmpty());
            EXPECT_EQ(continued, 1);
            continue;
        }
        ASSERT_EQ(dialogs->size(), 1u);
        EXPECT_EQ(dialogs->front().title, "Warning");
        EXPECT_EQ(dialogs->front().text, c.text);
        EXPECT_EQ(dialogs->front().buttons, juce::StringArray("Yes", "No"));
        dialogs->answer(0);
        EXPECT_EQ(cancelled, 1);
        // Asked again because No has used up the first dialog; one continue after both rounds
        // proves that No did not continue.
        manager->evaluateProgramOverwrite(c.name, 1, c.inCurrentBank, [&] { ++continued; }, {});
        dialogs->answer(1);
        EXPECT_EQ(continued, 1);
    }
}

TEST_F(PresetChangeTest, TheAlreadyStoredErrorRunsItsCallbackWhenClosed)
{
    int closed = 0;
    manager->showPresetAlreadyStoredAlert("Lead", [&] { ++closed; });
    ASSERT_EQ(dialogs->size(), 1u);
    EXPECT_EQ(dialogs->front().title, "Error");
    EXPECT_EQ(dialogs->front().text,
              "A Preset named 'Lead' has already been stored by another instance, please choose another name.");
    EXPECT_EQ(dialogs->front().buttons, juce::StringArray("Close"));
    // The only button has number 0, and closing still has to run the callback.
    dialogs->answer(0);
    EXPECT_EQ(closed, 1);
}
} // namespace
