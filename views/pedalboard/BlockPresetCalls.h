#pragma once

#include "core/Result.h"
#include "core/containers/Array.h"
#include "ui/catalogue/PraxelModel.h"
#include "ui/catalogue/PraxelSlot.h"

#include <juce_core/juce_core.h>

#include <functional>

class PraxelController;

// The controller's saved pedalboards and racks as the views use them: one
// place where every call goes, so that a test can tell which ones a dialog
// made, and where a name typed by the user is refused before it reaches the
// controller.
class BlockPresetCalls
{
public:
    explicit BlockPresetCalls(PraxelController& controller) : controller(controller) {}

    juce::StringArray getNames(Praxel::Slot::Type::Value section) const;
    Corvane::Array<Praxel::Model::Value> getModels(Praxel::Slot::Type::Value section, const juce::String& name) const;
    bool exists(Praxel::Slot::Type::Value section, const juce::String& name) const;
    Corvane::Result load(Praxel::Slot::Type::Value section, const juce::String& name);
    Corvane::Result save(Praxel::Slot::Type::Value section, const juce::String& name);
    Corvane::Result remove(Praxel::Slot::Type::Value section, const juce::String& name);
    Corvane::Result rename(Praxel::Slot::Type::Value section, const juce::String& oldName,
                           const juce::String& newName, bool overwrite);

    // "OK", or why a typed name cannot name a file of its section's folder:
    // a separator, a control character, "." or "..", blank, over 200 bytes.
    static Corvane::Result checkName(const juce::String& name);
    // "Stompbox", "Amplifier", "Cabinet", "Effect"; empty for any other value.
    static juce::String getSectionName(int section);

    // Hears the name of each controller operation called from here ("exists",
    // "load", "save", "delete", "rename"; listings are not told); null stops.
    using Observer = std::function<void(const char* operation)>;
    static void setObserver(Observer observer);

private:
    PraxelController& controller;
};
