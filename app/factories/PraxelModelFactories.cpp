#include "app/factories/PraxelModelFactories.h"

#include "app/factories/PraxelModelProcessors.h"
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

#include <new>

using Corvane::String;

namespace
{
using Instance = PraxelModule::Instance;

// The editor step: each model's own editor, made without an application
// editor; a value outside the catalogue gets the bare base.
std::unique_ptr<PraxelModuleEditor> createEditor(Praxel::Model::Value model, const String& name)
{
    PraxelModelProcessors::callConstructionHook();
    std::unique_ptr<PraxelModuleEditor> editor;
    switch (model)
    {
        case Praxel::Model::Zuza: editor = std::make_unique<ZuzaOverdriveComponent>(nullptr); break;
        case Praxel::Model::Comp: editor = std::make_unique<BasicCompressorComponent>(nullptr); break;
        case Praxel::Model::Scream: editor = std::make_unique<ScreamComponent>(nullptr); break;
        case Praxel::Model::Rattus: editor = std::make_unique<RattusDistortionComponent>(nullptr); break;
        case Praxel::Model::BrelanzaTollanOverdrive:
            editor = std::make_unique<BrelanzaTollanOverdriveComponent>(nullptr);
            break;
        case Praxel::Model::DualDelay: editor = std::make_unique<DualDelayComponent>(nullptr); break;
        case Praxel::Model::Reverb: editor = std::make_unique<BrelanzaReverbComponent>(nullptr); break;
        case Praxel::Model::Chorus: editor = std::make_unique<MultiChorusComponent>(nullptr); break;
        default: editor = std::make_unique<PraxelModuleEditor>(); break;
    }
    editor->setName(Corvane::juce_ext::toJuce(name));
    return editor;
}

Instance* createInstance(Praxel::Model::Value model, const String& name,
                         PraxelModuleProcessors (*processorSteps)(const String&))
{
    std::unique_ptr<PraxelModuleEditor> editor = createEditor(model, name);
    PraxelModuleProcessors processors = processorSteps(name);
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

namespace PraxelModelFactories
{
Instance* createZuzaInstance(const String& name)
{
    return createInstance(Praxel::Model::Zuza, name, PraxelModelProcessors::createZuza);
}

Instance* createCompInstance(const String& name)
{
    return createInstance(Praxel::Model::Comp, name, PraxelModelProcessors::createComp);
}

Instance* createScreamInstance(const String& name)
{
    return createInstance(Praxel::Model::Scream, name, PraxelModelProcessors::createScream);
}

Instance* createRattusInstance(const String& name)
{
    return createInstance(Praxel::Model::Rattus, name, PraxelModelProcessors::createRattus);
}

Instance* createAmplifierInstance(const String& name)
{
    return createInstance(Praxel::Model::BrelanzaTollanOverdrive, name, PraxelModelProcessors::createAmplifier);
}

Instance* createDualDelayInstance(const String& name)
{
    return createInstance(Praxel::Model::DualDelay, name, PraxelModelProcessors::createDualDelay);
}

Instance* createReverbInstance(const String& name)
{
    return createInstance(Praxel::Model::Reverb, name, PraxelModelProcessors::createReverb);
}

Instance* createChorusInstance(const String& name)
{
    return createInstance(Praxel::Model::Chorus, name, PraxelModelProcessors::createChorus);
}

PraxelModule::Factory getFactory(Praxel::Model::Value model)
{
    switch (model)
    {
        case Praxel::Model::Zuza: return createZuzaInstance;
        case Praxel::Model::Comp: return createCompInstance;
        case Praxel::Model::Scream: return createScreamInstance;
        case Praxel::Model::Rattus: return createRattusInstance;
        case Praxel::Model::BrelanzaTollanOverdrive: return createAmplifierInstance;
        case Praxel::Model::DualDelay: return createDualDelayInstance;
        case Praxel::Model::Reverb: return createReverbInstance;
        case Praxel::Model::Chorus: return createChorusInstance;
    }
    return {};
}
} // namespace PraxelModelFactories
