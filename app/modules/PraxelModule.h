#pragma once

#include "core/containers/AbstractComparator.h"
#include "core/containers/OwnedPointersArray.h"
#include "core/text/String.h"
#include "framework/processors/ProgrammableSpecializedAudioProcessor.h"
#include "ui/catalogue/PraxelModel.h"
#include "ui/catalogue/PraxelSlot.h"

#include <functional>
#include <memory>

class PraxelModuleEditor;

// One made model: its editor and its two processors. Processor 0 runs the left
// (or only) chain, processor 1 the right chain and the stereo effect graphs;
// both always receive the same settings. Owns all three.
class PraxelModuleInstance
{
public:
    using Processor = Corvane::ProgrammableSpecializedAudioProcessor<double>;

    // Takes ownership of the editor and both processors, even when it throws.
    PraxelModuleInstance(Praxel::Model::Value model, PraxelModuleEditor* editor, Processor* processor0,
                         Processor* processor1);
    virtual ~PraxelModuleInstance();

    PraxelModuleInstance(const PraxelModuleInstance&) = delete;
    PraxelModuleInstance& operator=(const PraxelModuleInstance&) = delete;

    // Processor 0 or 1; null for any other index.
    Processor* getProcessor(int index) const noexcept;
    PraxelModuleEditor* getEditor() const noexcept { return editor.get(); }
    Praxel::Model::Value getModel() const noexcept { return model; }
    // From the catalogue; false for a value the catalogue does not know.
    bool requiresOversampling() const;

    // Stores the slot (-1: in none) and tells the editor, even when unchanged.
    void setSlot(int slot);
    int getSlot() const noexcept { return slot; }

private:
    // Declared first so that it goes last: the processors are deleted before it.
    std::unique_ptr<PraxelModuleEditor> editor;
    Corvane::OwnedPointersArray<Processor> processors { 16 };
    const Praxel::Model::Value model;
    int slot = -1;
};

// One entry of a model registry: which model goes into which kind of slot,
// under which name, and how to make it.
class PraxelModule
{
public:
    using Instance = PraxelModuleInstance;
    using Factory = std::function<Instance*(const Corvane::String& name)>;

    // Orders registry entries by name, ignoring case; two entries are equal
    // when they make the same model.
    class ModelNameCaseInsensitiveComparator : public Corvane::AbstractComparator<PraxelModule>
    {
    public:
        static const ModelNameCaseInsensitiveComparator& getInstance();
        int compare(const PraxelModule& a, const PraxelModule& b) const override;
        bool equals(const PraxelModule& a, const PraxelModule& b) const override;
    };

    PraxelModule(Praxel::Model::Value model, Praxel::Slot::Type::Value slotType, const Corvane::String& name,
                 Factory factory);

    // A new instance from the factory, named after the entry; null without a factory.
    Instance* createInstance() const;

    Praxel::Model::Value getModel() const noexcept { return model; }
    Praxel::Slot::Type::Value getSlotType() const noexcept { return slotType; }
    const Corvane::String& getName() const noexcept { return name; }

private:
    Praxel::Model::Value model;
    Praxel::Slot::Type::Value slotType;
    Corvane::String name;
    Factory factory;
};
