/*
 * Asks for a name and saves the section's current preset under it. show opens the alert;
 * NameAnswer trims and checks the name, then either saves at once or, if the name is taken, opens
 * a second alert whose OverwriteAnswer saves. A SaveTarget is copied from step to step, and each
 * answer checks that it is still alive before acting, because the views may close while an alert
 * is open.
 */
#include "views/pedalboard/PedalboardProgramSaveDialog.h"

#include "app/application/PraxelAudioApplication.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/popups/AlertHelper.h"
#include "views/pedalboard/BlockPresetCalls.h"
#include "views/pedalboard/PedalboardProgramAlerts.h"

namespace PedalboardProgramSaveDialog
{
namespace
{
// What an answer needs; the weak references tell whether it still may act.
struct SaveTarget
{
    // A plain reference, unlike the two components below: the application must outlive any open
    // alert.
    PraxelAudioApplication& application;
    Praxel::Slot::Type::Value section;
    bool rack;
    juce::Component::SafePointer<juce::Component> container;
    juce::Component::SafePointer<juce::Component> parent;

    // A SafePointer turns null when its component is deleted. With no active editor at show,
    // parent is null from the start and no answer saves.
    bool alive() const { return container != nullptr && parent != nullptr; }

    void save(const juce::String& name) const
    {
        // Success is silent; a failure is shown with the controller's message.
        const Corvane::Result saved = BlockPresetCalls(application.controller).save(section, name);
        if (! saved.ok)
            PedalboardProgramAlerts::showError(parent, Corvane::juce_ext::toJuce(saved.message));
    }
};

class OverwriteAnswer : public juce::ModalComponentManager::Callback
{
public:
    OverwriteAnswer(SaveTarget target, juce::String name) : target(std::move(target)), name(std::move(name)) {}

    void modalStateFinished(int result) override
    {
        if (result == 1 && target.alive())
            target.save(name);
    }

private:
    const SaveTarget target;
    // A copy, since the text field belongs to the first alert and may be gone by now.
    const juce::String name;
};

class NameAnswer : public juce::ModalComponentManager::Callback
{
public:
    NameAnswer(SaveTarget target, juce::TextEditor& field) : target(std::move(target)), field(&field) {}

    void modalStateFinished(int result) override
    {
        if (result != 1 || ! target.alive() || field == nullptr)
            return;
        // Trimming comes first: "  Lead " is saved as "Lead", and a name of spaces gets the
        // empty-name message instead of checkName's.
        const juce::String name = field->getText().trim();
        juce::Component* parent = target.parent;
        if (name.isEmpty())
        {
            PedalboardProgramAlerts::showError(parent, getTexts(target.rack).emptyName);
            return;
        }
        // Checked before exists, so a refused name does not reach the controller.
        const Corvane::Result checked = BlockPresetCalls::checkName(name);
        if (! checked.ok)
        {
            PedalboardProgramAlerts::showError(parent, Corvane::juce_ext::toJuce(checked.message));
            return;
        }
        // The save is left to OverwriteAnswer, so this answer ends after asking.
        if (BlockPresetCalls(target.application.controller).exists(target.section, name))
        {
            AlertHelper::showOkCancelAlert(juce::MessageBoxIconType::QuestionIcon, getTexts(target.rack).existsTitle,
                                           makeOverwriteMessage(target.rack, name, target.section), "Overwrite",
                                           "Cancel", parent, new OverwriteAnswer(target, name),
                                           PedalboardProgramAlerts::lookAndFeelOf(parent));
            return;
        }
        target.save(name);
    }

private:
    const SaveTarget target;
    // The alert owns the field and deletes it only after this answer.
    juce::Component::SafePointer<juce::TextEditor> field;
};
} // namespace

Texts getTexts(bool rack)
{
    const juce::String kind = rack ? "Rack" : "Pedalboard";
    // The values are positional and must follow the member order of Texts. With rack false the
    // title is "Save Pedalboard as".
    return { "Save " + kind + " as", "My new " + kind, kind + " name", kind + " name cannot be empty.",
             kind + " already exists", kind };
}

juce::String makeOverwriteMessage(bool rack, const juce::String& name, Praxel::Slot::Type::Value section)
{
    // For example: A Rack named 'Lead' already exists for the Effect section, do you want to
    // overwrite it?
    return "A " + getTexts(rack).kind + " named '" + name + "' already exists for the "
         + BlockPresetCalls::getSectionName(section) + " section, do you want to overwrite it?";
}

void show(PraxelAudioApplication& application, Praxel::Slot::Type::Value section, bool rack,
          juce::Component& container)
{
    const Texts texts = getTexts(rack);
    juce::Component* parent = application.getActiveEditor();
    auto field = PedalboardProgramAlerts::makeNameField(texts.initialName);
    // Taken before release() empties the pointer; NameAnswer needs it to read the text later.
    juce::TextEditor& fieldRef = *field;
    auto* fields = new AlertHelper::CustomComponentsContainer();
    fields->addCustomComponent(field.release(), texts.caption, false);
    SaveTarget target { application, section, rack, &container, parent };
    AlertHelper::showOkCancelAlertWithComponents(juce::MessageBoxIconType::QuestionIcon, texts.title, {}, "Save",
                                                 "Cancel", fields, parent, new NameAnswer(std::move(target), fieldRef),
                                                 PedalboardProgramAlerts::lookAndFeelOf(parent));
}
} // namespace PedalboardProgramSaveDialog
