/*
 * Forwards preset operations to the controller, converting between juce and Corvane strings on the
 * way. The observer is one static function shared by all instances, and it is told before the
 * controller is called, so it hears failed operations as well. Names are passed on as given: a
 * caller holding a typed name runs checkName first, as the save dialog does.
 */
#include "views/pedalboard/BlockPresetCalls.h"

#include "app/controller/PraxelController.h"
#include "app/presets/PresetFileName.h"
#include "framework/juce_ext/JuceConversions.h"

namespace
{
// A static inside the function is built on first use, so it is ready however early a caller comes.
// The reference lets setObserver assign to it.
BlockPresetCalls::Observer& observer()
{
    static BlockPresetCalls::Observer function;
    return function;
}

void tell(const char* operation)
{
    // Calling an empty std::function would throw, so the test is needed whenever nobody listens.
    if (observer())
        observer()(operation);
}

Corvane::String corvane(const juce::String& text)
{
    return Corvane::juce_ext::fromJuce(text);
}
} // namespace

void BlockPresetCalls::setObserver(Observer function)
{
    // Replaces the previous observer; there is one at a time.
    observer() = std::move(function);
}

juce::StringArray BlockPresetCalls::getNames(Praxel::Slot::Type::Value section) const
{
    juce::StringArray names;
    const Corvane::Array<Corvane::String> found = controller.getBlockPresetNames(section);
    for (int i = 0; i < found.size(); ++i)
        names.add(Corvane::juce_ext::toJuce(found[i]));
    return names;
}

Corvane::Array<Praxel::Model::Value> BlockPresetCalls::getModels(Praxel::Slot::Type::Value section,
                                                                  const juce::String& name) const
{
    return controller.getBlockPresetModels(section, corvane(name));
}

bool BlockPresetCalls::exists(Praxel::Slot::Type::Value section, const juce::String& name) const
{
    tell("exists");
    return controller.blockPresetExists(section, corvane(name));
}

Corvane::Result BlockPresetCalls::load(Praxel::Slot::Type::Value section, const juce::String& name)
{
    tell("load");
    return controller.loadBlockPreset(section, corvane(name));
}

Corvane::Result BlockPresetCalls::save(Praxel::Slot::Type::Value section, const juce::String& name)
{
    tell("save");
    return controller.saveBlockPreset(section, corvane(name));
}

Corvane::Result BlockPresetCalls::remove(Praxel::Slot::Type::Value section, const juce::String& name)
{
    // The observer hears "delete" here, not the method's name.
    tell("delete");
    return controller.deleteBlockPreset(section, corvane(name));
}

Corvane::Result BlockPresetCalls::rename(Praxel::Slot::Type::Value section, const juce::String& oldName,
                                        const juce::String& newName, bool overwrite)
{
    tell("rename");
    return controller.renameBlockPreset(section, corvane(oldName), corvane(newName), overwrite);
}

Corvane::Result BlockPresetCalls::checkName(const juce::String& name)
{
    return PresetFileName::check(corvane(name));
}

juce::String BlockPresetCalls::getSectionName(int section)
{
    const char* name = Praxel::Slot::Type::getName(section);
    // The parameter is a plain int, so values outside the enum can arrive; their null name becomes
    // an empty string.
    return name != nullptr ? juce::String(name) : juce::String();
}
