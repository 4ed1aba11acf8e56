/*
 * Shows the preset manager's dialogs as real alert windows over an editor, saves pictures of them
 * and checks that an answer given to one takes effect. An alert is found among the editor's child
 * components and may appear or vanish only while messages are handled, so the helpers run the
 * message loop until that has happened. A test asks the manager for a dialog, takes a shot, which
 * also checks the picture and the alert's position, and closes it with a button number.
 */
#include "PresetsFixture.h"

#include "app/presets/PraxelPresetAlertDialogs.h"
#include "support/MessageLoop.h"
#include "support/UiPainting.h"

using namespace AppTest;
using namespace PresetsTest;

namespace
{
// Goes from the last child to the first; JUCE keeps the frontmost child last, so the topmost alert
// wins.
juce::AlertWindow* openAlert(juce::Component& editor)
{
    for (int i = editor.getNumChildComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(editor.getChildComponent(i)))
            return alert;
    return nullptr;
}

void pump()
{
    Corvane::test::runMessageLoop(50);
}

bool pumpUntil(const std::function<bool()>& condition)
{
    return Corvane::test::runMessageLoopUntil(condition);
}

// The preset manager's own dialogs, as the product shows them over its editor.
class PresetDialogsPictureTest : public PresetBanksTest
{
protected:
    void SetUp() override
    {
        PresetBanksTest::SetUp();
        addBank("Live", {"L1"}, false);
        storeBank(1);
        // The product's alert windows, not the scripted ones.
        makeManager(app.getProgramBankPersistenceManager());
        // Has to follow makeManager, since the dialogs belong to the manager just created.
        manager->setDialogs(std::make_unique<PraxelPresetAlertDialogs>(app));
        editor.reset(openStandInEditor(app));
    }
    void TearDown() override
    {
        // A test that stopped early may leave an alert open. It is ended and the loop is run while
        // the editor still exists.
        if (juce::AlertWindow* alert = openAlert(*editor))
            alert->exitModalState(0);
        pump();
        editor.reset();
        pump();
        PresetBanksTest::TearDown();
    }
    juce::AlertWindow& shot(const std::string& name)
    {
        pumpUntil([&] { return openAlert(*editor) != nullptr; });
        juce::AlertWindow* alert = openAlert(*editor);
        EXPECT_NE(alert, nullptr) << name;
        const Corvane::test::Snapshots shots = Corvane::test::saveSnapshots(*editor, "app", name);
        EXPECT_TRUE(shots.saved) << name;
        EXPECT_FALSE(Corvane::test::isOneColour(shots.oneX)) << name;
        EXPECT_TRUE(editor->getLocalBounds().contains(alert->getBounds())) << name;
        return *alert;
    }
    void close(juce::AlertWindow& alert, int answer)
    {
        // Becomes null once the alert is deleted, so the wait lasts until it is really gone and
        // the next shot cannot find it. The reference passed in is dead afterwards.
        juce::Component::SafePointer<juce::AlertWindow> closing(&alert);
        alert.exitModalState(answer);
        EXPECT_TRUE(pumpUntil([&] { return closing == nullptr; }));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F(PresetDialogsPictureTest, TheDialogsAsTheManagerBuildsThem)
{
    manager->addBank();
    close(shot("save-preset-in-new-bank"), 0);

    manager->addPresetIntoBank("", false);
    juce::AlertWindow& saveAs = shot("save-preset-existing-bank");
    juce::ComboBox* box = nullptr;
    // A std::function, because the lambda calls itself to search nested children.
    std::function<void(juce::Component&)> find = [&](juce::Component& c) {
        for (juce::Component* child : c.getChildren())
        {
            if (auto* found = dynamic_cast<juce::ComboBox*>(child))
                box = found;
            find(*child);
        }
    };
    find(saveAs);
    ASSERT_NE(box, nullptr);
    // Notifies synchronously, so the still open alert has reacted to the new choice before the
    // second shot.
    box->setSelectedItemIndex(0, juce::sendNotificationSync);
    close(shot("save-preset-create-new-bank"), 0);

    manager->renamePreset(1, 0);
    close(shot("rename-preset"), 0);

    manager->showPresetAlreadyStoredAlert("Lead", {});
    close(shot("error-alert"), 0);
}

TEST_F(PresetDialogsPictureTest, AnAnswerReachesTheManagerThroughTheRealAlert)
{
    // Index 2 is the "Live" bank added in SetUp; answering 1 confirms, and two banks remain.
    manager->removeBank(2);
    close(shot("delete-bank"), 1);
    EXPECT_EQ(banks.getNumBanks(), 2);
    EXPECT_EQ(log.count(PraxelPresetManager::bankRemovedMessage), 1);
}
} // namespace

// The protocol atoms a bare virtual display lacks, made before JUCE opens it.
#include "support/TestDisplay.h"
