/*
 * Ties an editor and two processors into one owned module, and holds the registry entries that
 * make such modules through a factory. The constructor takes ownership, binds the editor to the
 * processors and then hands it the instance; the destructor undoes these links before it deletes
 * the processors. An entry calls its factory with its own name and passes the raw pointer on to
 * the caller.
 */
#include "app/modules/PraxelModule.h"

#include "ui/editors/PraxelModuleEditor.h"

PraxelModuleInstance::PraxelModuleInstance(Praxel::Model::Value modelValue, PraxelModuleEditor* moduleEditor,
                                           Processor* processor0, Processor* processor1)
    : editor(moduleEditor), model(modelValue)
{
    // Owned from here on: a failure below deletes all three with the members.
    std::unique_ptr<Processor> first(processor0);
    // Both pointers are wrapped before the first add, and each is released only after its own add
    // succeeds, so an add that throws cannot leak either.
    std::unique_ptr<Processor> second(processor1);
    processors.add(first.get());
    first.release();
    processors.add(second.get());
    second.release();

    if (editor != nullptr)
    {
        editor->setBindingMode(Corvane::juce_ext::AudioProcessorEditor::BindingMode::Components);
        editor->unbindAllComponents();
        for (int i = 0; i < 2; ++i)
            if (processors[i] != nullptr)
                editor->bindComponent(processors[i]);
        editor->setModuleInstance(this);
    }
}

PraxelModuleInstance::~PraxelModuleInstance()
{
    // The editor must not hold on to processors that are going.
    if (editor != nullptr)
    {
        editor->unbindAllComponents();
        editor->setModuleInstance(nullptr);
    }
    processors.clear();
}

PraxelModuleInstance::Processor* PraxelModuleInstance::getProcessor(int index) const noexcept
{
    return index == 0 || index == 1 ? processors[index] : nullptr;
}

bool PraxelModuleInstance::requiresOversampling() const
{
    const Praxel::Model::Descriptor* descriptor = Praxel::Model::getDescriptor(model);
    return descriptor != nullptr && descriptor->requiresOversampling();
}

void PraxelModuleInstance::setSlot(int newSlot)
{
    // Stored before the call, so an editor that reads getSlot() in onSlotChanged sees the new
    // value.
    slot = newSlot;
    if (editor != nullptr)
        editor->onSlotChanged(newSlot);
}

PraxelModule::PraxelModule(Praxel::Model::Value modelValue, Praxel::Slot::Type::Value type,
                           const Corvane::String& moduleName, Factory moduleFactory)
    : model(modelValue), slotType(type), name(moduleName), factory(std::move(moduleFactory))
{
}

PraxelModule::Instance* PraxelModule::createInstance() const
{
    // An empty factory would throw std::bad_function_call if called, hence the test.
    return factory ? factory(name) : nullptr;
}

const PraxelModule::ModelNameCaseInsensitiveComparator& PraxelModule::ModelNameCaseInsensitiveComparator::getInstance()
{
    static const ModelNameCaseInsensitiveComparator instance;
    return instance;
}

int PraxelModule::ModelNameCaseInsensitiveComparator::compare(const PraxelModule& a, const PraxelModule& b) const
{
    const int order = a.getName().compareIgnoreCase(b.getName());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Goes by model and not by name, so it can differ from compare: entries named "Amp" and "amp" for
// two models compare as 0 yet are not equal.
bool PraxelModule::ModelNameCaseInsensitiveComparator::equals(const PraxelModule& a, const PraxelModule& b) const
{
    return a.getModel() == b.getModel();
}
