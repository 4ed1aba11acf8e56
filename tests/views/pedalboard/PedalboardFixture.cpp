/*
 * Prepares and inspects what the pedalboard selector tests work on: preset files on disk, models
 * in the slots, modal alerts and an active editor. Files go out through writeProgram, which builds
 * JSON and hands it to writeRaw, in a folder named after the section. The fixture deletes the
 * whole blocks folder before and after each test, so a test starts without presets. Alerts are
 * read as a snapshot by topAlert, which press and dismissAlerts take again to learn whether a
 * window has gone.
 */
#include "PedalboardFixture.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/lookandfeel/PraxelLookAndFeelImpl.h"
#include "support/TeardownDriver.h"
#include "ui/popups/AlertHelper.h"

namespace pedalboard_test
{
namespace
{
class StandInEditor : public juce::AudioProcessorEditor
{
public:
    explicit StandInEditor(juce::AudioProcessor& processor) : juce::AudioProcessorEditor(processor)
    {
        setSize(1600, 900);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202020)); }
};

// Callers add 0 to slotCount - 1 to this value and cast back, so a section's slots must stay
// consecutive in Slot.
int firstSlot(SlotType::Value section)
{
    return section == SlotType::Effect ? Slot::Effect1 : Slot::Stompbox1;
}

int slotCount(SlotType::Value section)
{
    return section == SlotType::Effect ? 3 : 4;
}
} // namespace

juce::File blocksFolder()
{
    return Corvane::juce_ext::toJuce(PluginProperties::getBlockPresetsFolder());
}

juce::File sectionFolder(SlotType::Value section)
{
    return blocksFolder().getChildFile(SlotType::getName(section));
}

juce::StringArray listingAround()
{
    // Starts one level above the blocks folder, so that a file written beside it shows up too.
    const juce::File top = blocksFolder().getParentDirectory();
    juce::StringArray list;
    for (const auto& entry : juce::RangedDirectoryIterator(top, true, "*", juce::File::findFilesAndDirectories))
        list.add(entry.getFile().getRelativePathFrom(top));
    // Directory iteration promises no order; the case-sensitive sort makes two listings
    // comparable.
    list.sort(false);
    return list;
}

void writeRaw(SlotType::Value section, const juce::String& fileName, const juce::String& text)
{
    const juce::File folder = sectionFolder(section);
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile(fileName).replaceWithText(text));
}

// The number of models is not held to slotCount: a fifth stompbox model is written under the key
// "Stompbox 5". The juce::var objects take over the reference-counted DynamicObjects, so nothing
// is deleted here.
void writeProgram(SlotType::Value section, const juce::String& name, const juce::StringArray& models)
{
    auto* root = new juce::DynamicObject();
    for (int i = 0; i < models.size(); ++i)
    {
        auto* slot = new juce::DynamicObject();
        slot->setProperty("Model", models[i]);
        const juce::String key = section == SlotType::Effect ? "Effect " + juce::String(i + 1)
                                                             : "Stompbox " + juce::String(i + 1);
        root->setProperty(key, juce::var(slot));
    }
    writeRaw(section, name + ".block", juce::JSON::toString(juce::var(root)));
}

CallCounter::CallCounter()
{
    // The observer captures this, so the destructor has to unset it before the map goes away.
    BlockPresetCalls::setObserver([this](const char* operation) { ++calls[operation]; });
}

CallCounter::~CallCounter()
{
    BlockPresetCalls::setObserver(nullptr);
}

int CallCounter::total() const
{
    int sum = 0;
    for (const auto& [name, count] : calls)
        sum += count;
    return sum;
}

int CallCounter::operator[](const std::string& operation) const
{
    // Looks up with find because the method is const; an operation that was never called counts as
    // 0.
    const auto found = calls.find(operation);
    return found != calls.end() ? found->second : 0;
}

AlertSeen topAlert()
{
    AlertSeen seen;
    auto* manager = juce::ModalComponentManager::getInstance();
    // Index 0 is the frontmost modal component. Modal components that are not alert windows, such
    // as an open popup, are passed over.
    for (int i = 0; i < manager->getNumModalComponents() && seen.window == nullptr; ++i)
        seen.window = dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(i));
    if (seen.window == nullptr)
        return seen;
    seen.title = seen.window->getName();
    seen.message = PraxelLookAndFeelImpl::getAlertMessage(*seen.window);
    Corvane::test::forEachComponent(*seen.window, [&](juce::Component& c) {
        if (auto* button = dynamic_cast<juce::TextButton*>(&c))
            seen.buttons.add(button->getButtonText());
        if (auto* field = dynamic_cast<juce::TextEditor*>(&c); field != nullptr && seen.field == nullptr)
            seen.field = field;
    });
    return seen;
}

void press(const AlertSeen& alert, const juce::String& button)
{
    ASSERT_TRUE(alert.shown());
    juce::TextButton* found = nullptr;
    Corvane::test::forEachComponent(*alert.window, [&](juce::Component& c) {
        if (auto* b = dynamic_cast<juce::TextButton*>(&c); b != nullptr && b->getButtonText() == button)
            found = b;
    });
    ASSERT_NE(found, nullptr) << "no button " << button;
    found->triggerClick();
    // The click is delivered asynchronously, so wait until another alert or none is on top. The
    // old window may be deleted by then, hence only its address is compared.
    pumpUntil([&] { return topAlert().window != alert.window; });
    dispatchPending();
}

void dismissAlerts()
{
    // The bound ends the loop even if each closed alert brings up another one.
    for (int guard = 0; guard < 20; ++guard)
    {
        const AlertSeen alert = topAlert();
        if (! alert.shown())
            return;
        alert.window->exitModalState(0);
        dispatchPending();
        pump(10);
    }
}

PedalboardTest::PedalboardTest()
{
    blocksFolder().deleteRecursively();
}

PedalboardTest::~PedalboardTest()
{
    // Alerts go before the editor, and queued messages run before the folder is deleted, so that
    // late callbacks do not meet the next test.
    dismissAlerts();
    closeEditor();
    dispatchPending();
    blocksFolder().deleteRecursively();
}

juce::AudioProcessorEditor& PedalboardTest::openEditor()
{
    // The processor hands out its one active editor again.
    if (editor != nullptr)
        return *editor;
    // The factory is replaced only around the creation, so that later editors do not come from
    // this lambda.
    PraxelAudioApplication::setEditorFactory(
        [](PraxelAudioApplication& owner, PraxelMainEditorPeer*&) { return new StandInEditor(owner); });
    editor.reset(app().createEditorIfNeeded());
    PraxelAudioApplication::setEditorFactory(nullptr);
    if (displayReady())
    {
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor->setVisible(true);
    }
    return *editor;
}

void PedalboardTest::closeEditor()
{
    editor.reset();
}

juce::StringArray PedalboardTest::sectionModels(SlotType::Value section)
{
    juce::StringArray list;
    for (int i = 0; i < slotCount(section); ++i)
        list.add(modelIn(static_cast<Slot::Value>(firstSlot(section) + i)));
    return list;
}

// Sets every slot of the section: positions past the end of the list and names findByName does not
// know are emptied, so an empty list clears the section. Names beyond slotCount are ignored.
void PedalboardTest::putModels(SlotType::Value section, const juce::StringArray& models)
{
    for (int i = 0; i < slotCount(section); ++i)
    {
        const auto slot = static_cast<Slot::Value>(firstSlot(section) + i);
        const auto model = i < models.size() ? Praxel::Model::findByName(models[i]) : std::nullopt;
        if (model.has_value())
            controller().setSlotModel(*model, slot, nullptr);
        else
            controller().removeSlotModule(slot);
    }
}
} // namespace pedalboard_test
