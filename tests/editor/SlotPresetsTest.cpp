/*
 * Works the save and load dialogs of a pedalboard and a rack container by calling their button
 * callbacks and answering the modal alerts that appear. A test opens a form, reads it with
 * topAlert and answers it with press, which pumps messages until a different alert, or none, is on
 * top. Saved presets are checked as files in a folder per section; the fixture wipes the parent
 * folder before and after a test, so names never collide with earlier runs.
 */
#include "SlotViewsFixture.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"
#include "views/slots/BasePedalboardComponent.h"
#include "views/slots/BaseRackmountComponent.h"

// Last: Xlib defines names that other headers use.
#include "support/DisplayInput.h"

namespace
{
using namespace SlotViewsTest;
using namespace EditorTest;

// A snapshot of one alert. The strings are copies and stay readable after it closes; the pointers
// are borrowed and hold only while the window exists. A null window means no alert was open.
struct Alert
{
    juce::AlertWindow* window = nullptr;
    juce::String title, message;
    juce::TextEditor* field = nullptr;
};

Alert topAlert()
{
    Alert seen;
    auto* manager = juce::ModalComponentManager::getInstance();
    // Index 0 is the frontmost modal component, so the first match is the topmost alert. Modal
    // components of other kinds, such as an open program selector, are passed over.
    for (int i = 0; i < manager->getNumModalComponents() && seen.window == nullptr; ++i)
        seen.window = dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(i));
    if (seen.window == nullptr)
        return seen;
    seen.title = seen.window->getName();
    seen.message = PraxelLookAndFeelImpl::getAlertMessage(*seen.window);
    // A std::function, because the lambda has to call itself. The search goes depth first and
    // keeps the first text editor it meets, however deeply it is nested.
    std::function<void(juce::Component&)> find = [&](juce::Component& c) {
        if (auto* f = dynamic_cast<juce::TextEditor*>(&c); f != nullptr && seen.field == nullptr)
            seen.field = f;
        for (auto* child : c.getChildren())
            find(*child);
    };
    find(*seen.window);
    return seen;
}

void press(const Alert& alert, const juce::String& text)
{
    ASSERT_NE(alert.window, nullptr);
    juce::TextButton* found = nullptr;
    for (auto* child : alert.window->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(child); b != nullptr && b->getButtonText() == text)
            found = b;
    ASSERT_NE(found, nullptr) << text;
    found->triggerClick();
    // triggerClick only posts the click, so messages must run before anything happens. The wait
    // ends both when the alert closes with nothing after it and when a follow-up alert takes its
    // place. The old pointer is only compared, as its window may be gone by then.
    pumpUntil([&] { return topAlert().window != alert.window; });
    dispatchPendingMessages();
}

juce::File sectionFolder(const char* section)
{
    return Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder()).getChildFile(section);
}

// A container of either family with slot editing unlocked, over a shown
// main editor, which the dialogs stand over.
class SlotPresetsTest : public SlotViewTest
{
protected:
    void SetUp() override
    {
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "modal alerts need a display";
        // A leftover "Live" preset would turn the first save into an overwrite question, and any
        // leftover would show up in the selector's list.
        Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder()).deleteRecursively();
        Editor& e = openEditor();
        e.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        e.setVisible(true);
        fillEverySlot(app());
        pedalboard = std::make_unique<BasePedalboardComponent>(app(), Slot::Type::Stompbox, 4,
                                                               ModelSelectorLayout::make(4, {}), "UnlockedBoard");
        rack = std::make_unique<BaseRackmountComponent>(app(), Slot::Type::Effect, 3,
                                                        ModelSelectorLayout::make(4, {}), "UnlockedRack");
        pedalboard->setContentBaseSize(1440, 900);
        pedalboard->setBaseSize(1440, 900);
        rack->setContentBaseSize(1240, 700);
        rack->setBaseSize(1240, 700);
        // addChildComponent leaves the containers hidden and takes no ownership. The load test
        // shows the pedalboard itself.
        for (juce::Component* v : { (juce::Component*) pedalboard.get(), (juce::Component*) rack.get() })
            e.addChildComponent(v);
        pedalboard->setSlotEditingLocked(false);
        rack->setSlotEditingLocked(false);
    }
    void TearDown() override
    {
        // Closes alerts that a failed test left open. The limit of ten keeps one that won't close
        // from hanging the run.
        for (int i = 0; i < 10 && topAlert().window != nullptr; ++i)
        {
            topAlert().window->exitModalState(0);
            dispatchPendingMessages();
        }
        pedalboard.reset();
        rack.reset();
        Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder()).deleteRecursively();
    }

    // Owned here although they are children of the editor; a component detaches itself from its
    // parent when destroyed.
    std::unique_ptr<BasePedalboardComponent> pedalboard;
    std::unique_ptr<BaseRackmountComponent> rack;
};
} // namespace

TEST_F(SlotPresetsTest, SaveAsksForANameAndWritesTheSectionUnderItTrimmed)
{
    // The kind is the word used in buttons and messages, while the section names the folder and
    // appears in the overwrite question: "Rack" goes with "Effect".
    struct Case
    {
        const char* family;
        juce::TextButton* save;
        const char* kind;
        const char* section;
    };
    const std::vector<Case> cases {
        { "pedalboard", &pedalboard->getSaveButton(), "Pedalboard", "Stompbox" },
        { "rack", &rack->getSaveButton(), "Rack", "Effect" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.family);
        const juce::String kind = c.kind;
        // isVisible reports the button's own flag, so this holds even though the container is
        // still hidden.
        EXPECT_TRUE(c.save->isVisible());
        EXPECT_EQ(c.save->getButtonText(), "Save " + kind);
        // Called directly instead of through a posted click, so the form is already open when
        // topAlert runs on the next line.
        c.save->onClick();
        Alert form = topAlert();
        ASSERT_NE(form.field, nullptr);
        EXPECT_EQ(form.title, "Save " + kind + " as");
        EXPECT_EQ(form.field->getText(), "My new " + kind);
        form.field->setText("  Live  ", true);
        press(form, "Save");
        // A save that worked raises no further alert; if one is up, its message is printed.
        EXPECT_EQ(topAlert().window, nullptr) << topAlert().message;
        EXPECT_TRUE(sectionFolder(c.section).getChildFile("Live.block").existsAsFile());

        c.save->onClick();
        form = topAlert();
        // A single space is trimmed to nothing and must be refused like an empty name.
        form.field->setText(" ", true);
        press(form, "Save");
        Alert said = topAlert();
        EXPECT_EQ(said.title, "Error");
        EXPECT_EQ(said.message, kind + " name cannot be empty.");
        press(said, "Close");

        c.save->onClick();
        form = topAlert();
        // The file from the first round still exists, and the name matches it only because that
        // one was trimmed on saving.
        form.field->setText("Live", true);
        press(form, "Save");
        said = topAlert();
        EXPECT_EQ(said.title, kind + " already exists");
        EXPECT_EQ(said.message, "A " + kind + " named 'Live' already exists for the " + juce::String(c.section)
                                    + " section, do you want to overwrite it?");
        press(said, "Cancel");
    }
}

TEST_F(SlotPresetsTest, LoadOpensTheSelectorOnceAndItLoadsIntoTheSlots)
{
    // Saved while every slot is full. Emptying Stompbox1 afterwards gives the load something to
    // restore, which the last check looks for.
    ASSERT_TRUE(app().controller.saveBlockPreset(Slot::Type::Stompbox, "Full board").ok);
    setSlot(app(), Slot::Stompbox1, std::nullopt);
    pedalboard->setVisible(true);
    auto& selector = pedalboard->getProgramSelector();
    EXPECT_EQ(pedalboard->getLoadButton().getButtonText(), "Load Pedalboard");
    EXPECT_EQ(rack->getLoadButton().getButtonText(), "Load Rack");
    pedalboard->getLoadButton().onClick();
    EXPECT_TRUE(selector.isVisible());
    EXPECT_TRUE(selector.isCurrentlyModal());
    // Counted after the first click, so that a second click which made the selector modal again
    // would show as a higher number.
    const int modal = juce::ModalComponentManager::getInstance()->getNumModalComponents();
    pedalboard->getLoadButton().onClick();
    EXPECT_TRUE(selector.isCurrentlyModal());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), modal);
    EXPECT_EQ(selector.getGrid().getVisibleNames(), juce::StringArray("Full board"));
    // Relies on exactly one preset being listed, which the check before it confirms.
    EXPECT_TRUE(selector.getGrid().loadSingleMatch());
    dispatchPendingMessages();
    EXPECT_FALSE(selector.isVisible());
    EXPECT_FALSE(selector.isCurrentlyModal());
    EXPECT_NE(app().controller.getSlotInstance(Slot::Stompbox1), nullptr);
}

TEST_F(SlotPresetsTest, ClosingTheEditorWithTheNameDialogOpenMakesItsAnswerDoNothing)
{
    pedalboard->getSaveButton().onClick();
    const Alert form = topAlert();
    ASSERT_NE(form.field, nullptr);
    form.field->setText("Late", true);
    // Turns null when the alert is deleted, unlike the plain pointer in form, so it can tell
    // whether there is still a window to answer.
    juce::Component::SafePointer<juce::AlertWindow> window(form.window);
    // The containers go first, while the dialog is still open, so a late answer finds the one that
    // asked already destroyed.
    pedalboard.reset();
    rack.reset();
    closeEditor();
    // The main editor may take its alerts along; one left behind is answered.
    if (window != nullptr)
        press(form, "Save");
    dispatchPendingMessages();
    EXPECT_EQ(topAlert().window, nullptr);
    // Holds whichever way the alert went: closed along with the editor, or answered with "Save"
    // after its container was gone.
    EXPECT_FALSE(sectionFolder("Stompbox").getChildFile("Late.block").exists());
}
