#include "app/factories/PraxelModelFactories.h"

#include "amp/model/BrelanzaTollanOverdrive.h"
#include "app/factories/PraxelModelProcessors.h"
#include "effects/pedals/rattus/RattusDistortion.h"
#include "effects/pedals/zuza/ZuzaOverdriveDual.h"
#include "effects/reverb/BrelanzaReverb.h"
#include "framework/juce_ext/JuceConversions.h"
#include "ui/editors/BasicCompressorComponent.h"
#include "ui/editors/BrelanzaReverbComponent.h"
#include "ui/editors/BrelanzaTollanOverdriveComponent.h"
#include "ui/editors/DualDelayComponent.h"
#include "ui/editors/MultiChorusComponent.h"
#include "ui/editors/PraxelModuleEditor.h"
#include "ui/editors/RattusDistortionComponent.h"
#include "ui/editors/ScreamComponent.h"
#include "ui/editors/ZuzaOverdriveComponent.h"

#include <iterator>
#include <new>

using Corvane::String;

namespace
{
using Instance = PraxelModule::Instance;
using Praxel::Model;

template <typename Editor>
std::unique_ptr<PraxelModuleEditor> makeEditor()
{
    return std::make_unique<Editor>(nullptr);
}

// What each row of the model table is made of here: its processors and its
// editor, in value order. The one place that names a model's classes.
struct Binding
{
    Model::Value model;
    PraxelModuleProcessors (*processors)(const String& name);
    std::unique_ptr<PraxelModuleEditor> (*editor)();
};

constexpr Binding bindings[] = {
    {Model::Zuza, PraxelModelProcessors::createPair<Corvane::ZuzaOverdriveDual>, makeEditor<ZuzaOverdriveComponent>},
    {Model::Comp, PraxelModelProcessors::createComp, makeEditor<BasicCompressorComponent>},
    {Model::Scream, PraxelModelProcessors::createScream, makeEditor<ScreamComponent>},
    {Model::Rattus, PraxelModelProcessors::createPair<Corvane::RattusDistortion>,
     makeEditor<RattusDistortionComponent>},
    // The class's own allocation gives the amplifier aligned, zero-filled storage.
    {Model::BrelanzaTollanOverdrive, PraxelModelProcessors::createPair<Corvane::BrelanzaTollanOverdrive>,
     makeEditor<BrelanzaTollanOverdriveComponent>},
    {Model::DualDelay, PraxelModelProcessors::createDualDelay, makeEditor<DualDelayComponent>},
    {Model::Reverb, PraxelModelProcessors::createPair<Corvane::BrelanzaReverb>, makeEditor<BrelanzaReverbComponent>},
    {Model::Chorus, PraxelModelProcessors::createChorus, makeEditor<MultiChorusComponent>},
};

constexpr bool everyModelBound()
{
    if (std::size(bindings) != static_cast<std::size_t>(Model::numModels))
        return false;
    for (int i = 0; i < Model::numModels; ++i)
        if (bindings[i].model != i)
            return false;
    return true;
}
static_assert(everyModelBound(), "each row of the model table has its binding, at its value");

const Binding* findBinding(Model::Value model)
{
    return Praxel::ModelTable::find(model) != nullptr ? &bindings[model] : nullptr;
}

// The editor step: each model's own editor, made without an application
// editor; a value outside the catalogue gets the bare base.
std::unique_ptr<PraxelModuleEditor> createEditor(Model::Value model, const String& name)
{
    PraxelModelProcessors::callConstructionHook();
    const Binding* binding = findBinding(model);
    std::unique_ptr<PraxelModuleEditor> editor =
        binding != nullptr ? binding->editor() : std::make_unique<PraxelModuleEditor>();
    editor->setName(Corvane::juce_ext::toJuce(name));
    return editor;
}

Instance* createInstance(Model::Value model, const String& name)
{
    std::unique_ptr<PraxelModuleEditor> editor = createEditor(model, name);
    PraxelModuleProcessors processors = PraxelModelProcessors::create(model, name);
    // The instance takes the parts over even when its constructor throws; only
    // the storage itself may fail while they are still ours.
    void* storage = ::operator new(sizeof(Instance));
    try
    {
        return new (storage) Instance(model, editor.release(), processors.first.release(), processors.second.release());
    }
    catch (...)
    {
        ::operator delete(storage);
        throw;
    }
}
} // namespace

PraxelModuleProcessors PraxelModelProcessors::create(Praxel::Model::Value model, const String& name)
{
    const Binding* binding = findBinding(model);
    return binding != nullptr ? binding->processors(name) : PraxelModuleProcessors();
}

namespace PraxelModelFactories
{
PraxelModule::Factory getFactory(Praxel::Model::Value model)
{
    if (findBinding(model) == nullptr)
        return {};
    return [model](const String& name) { return createInstance(model, name); };
}
} // namespace PraxelModelFactories
