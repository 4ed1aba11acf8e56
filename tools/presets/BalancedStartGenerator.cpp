/*
 * Assembles a factory program from its declaration and a table of settings, and turns it into JSON
 * text. generateBalancedStart applies the host values, then has writeSlot build a real module for
 * each listed slot, set it up and copy its state into the program, and finally adds the cabinet
 * models. The first rejected setting ends the run with a message that names it.
 */
#include "tools/presets/BalancedStartGenerator.h"

#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelPrototypeProgram.h"
#include "app/declarations/PraxelText.h"
#include "app/factories/PraxelModelProcessors.h"
#include "core/values/JSON.h"
#include "tools/presets/BalancedStartValues.h"
#include "ui/catalogue/PraxelSlot.h"

using Corvane::Program;
using Corvane::Result;
using Corvane::String;
using Corvane::Variant;

namespace
{
Result failure(const std::string& what)
{
    return Result(false, String(what.c_str()));
}

// The module program that the controller keeps for a slot: processor 0's program
// as the controller writes it, plus the module's values for the slot's host parameters.
Result writeSlot(Program& program, const BalancedStartValues::SlotSetting& setting)
{
    const String modelName = PraxelModelProcessors::getModelName(setting.model);
    PraxelModuleProcessors processors = PraxelModelProcessors::create(setting.model, modelName);
    if (processors.first == nullptr)
        return failure("no factory for a model of slot " + std::to_string(setting.slot));
    PraxelModuleProcessors::Processor& module = *processors.first;

    // Values go through the module itself, found by name, so an unknown name or a value it refuses
    // is caught here. The table's order matters only if a name occurs twice, when the later value
    // is applied last.
    for (const BalancedStartValues::Value& v : setting.values)
    {
        const int index = module.getProgram().indexOfParameter(String(v.name));
        if (index < 0 || ! module.setParameterValue(index, v.value))
            return failure(modelName.toStdString() + " does not take \"" + v.name + "\"");
    }
    if (setting.modelVariant != nullptr)
    {
        const Result r = module.setMetadataValue("Model", Variant(setting.modelVariant));
        if (! r.ok)
            return failure(modelName.toStdString() + ": " + r.message.toStdString());
    }

    Program moduleProgram(module.getProgram());
    moduleProgram.setName("Default");
    moduleProgram.setBank(String(), 0);
    // Converted after the name and bank are set, so that the JSON carries them. It is stored in
    // the host program's metadata under the slot's name.
    Variant json(Variant::Type::Object);
    moduleProgram.toJSON(json);
    program.setMetadataValue(String(Praxel::Slot::getName(setting.slot)), json);

    // Walks all of the module's parameters, not just those in the table, and reads them back from
    // the module. The slot's host parameters thus agree with the module for unlisted defaults too.
    // Parameter i goes to the host index that belongs to this slot and i.
    for (int i = 0; i < module.getNumParameters(); ++i)
    {
        const int host = PraxelHostParameters::getSlotParameterIndex(setting.slot, i);
        if (host < 0)
            return failure(modelName.toStdString() + " has more parameters than its slot");
        program.setParameterValue(host, module.getParameterValue(i));
    }
    return Result(true, "OK");
}
} // namespace

Result generateBalancedStart(String& text)
{
    // Starting from the declaration means that a host parameter named neither in the table nor by
    // a slot keeps its declared value.
    Program program = PraxelPrototypeProgram::declare();
    program.setName(PraxelPrototypeProgram::getFactoryProgramName());
    program.setBank(BalancedStartValues::bank, BalancedStartValues::version);

    for (const BalancedStartValues::Value& v : BalancedStartValues::getHostValues())
    {
        const int index = program.indexOfParameter(String(v.name));
        // Both ends of the range are accepted. An unknown name and a value out of range give the
        // same message.
        if (index < 0 || v.value < 0.0f || v.value > 1.0f)
            return failure(std::string("no host parameter takes \"") + v.name + "\"");
        program.setParameterValue(index, v.value);
    }
    // Each slot writes into the same program, so a failure midway leaves it half filled; it is
    // local and is simply dropped.
    for (const BalancedStartValues::SlotSetting& setting : BalancedStartValues::getSlots())
        if (const Result r = writeSlot(program, setting); ! r.ok)
            return r;

    program.setMetadataValue(Praxel::Text::cab1Model, Variant(BalancedStartValues::cabinet1Model));
    program.setMetadataValue(Praxel::Text::cab2Model, Variant(BalancedStartValues::cabinet2Model));

    Variant json(Variant::Type::Object);
    program.toJSON(json);
    // The caller's string is assigned only here, after every check has passed, so a failed run
    // leaves it as it was.
    text = Corvane::JSON::toString(json);
    return Result(true, "OK");
}
