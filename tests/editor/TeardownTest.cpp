#include "MainEditorFixture.h"

#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"
#include "ui/editors/PraxelModuleEditor.h"

using namespace EditorTest;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownUse;
using Way = Corvane::test::TeardownWay<Editor>;

// The window goes every way a host or the standalone window ends it, shown
// and ticked first; the controller forgets it, and its module editors, which
// the controller owns, survive and still take the mouse.
TEST_F(MainEditorTest, TheWindowTearsDownEveryWayAndLeavesTheModuleEditors)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "showing needs a display";
    const Way ways[] = {
        Way::direct(),
        Way::through<juce::AudioProcessorEditor>("juce::AudioProcessorEditor"),
        Way::through<juce::Component>("juce::Component"),
        Way::through<Corvane::MessageListener>("Corvane::MessageListener"),
        Way::closingWindow(),
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        Corvane::test::LifetimeTracker tracker;
        TeardownDriver driver(tracker);
        for (int slot = 0; slot < Praxel::Slot::numSlots; ++slot)
            if (auto* instance = app().controller.getSlotInstance(slot))
                if (PraxelModuleEditor* moduleEditor = instance->getEditor())
                    driver.watch(*moduleEditor);
        auto* made = dynamic_cast<Editor*>(app().createEditorIfNeeded());
        ASSERT_NE(made, nullptr);
        TeardownUse use;
        use.snapshot = way.name == "directly";
        driver.run("main-editor", made, way, use);
        EXPECT_EQ(app().controller.getEditor(), nullptr);
        EXPECT_EQ(app().controller.getPresetManager(), nullptr);
        EXPECT_EQ(app().getActiveEditor(), nullptr);
    }
}
