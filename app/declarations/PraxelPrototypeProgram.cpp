/*
 * Builds the program that presets are read against: host parameters and metadata are declared with
 * their defaults, then a JSON text is read over them. The metadata keys form one index range, the
 * slot names first and the table below after them, and both lookups split an index at the same
 * point. Declaration comes first, so a text that fails to parse still leaves a complete program.
 */
#include "app/declarations/PraxelPrototypeProgram.h"

#include "app/declarations/PraxelDefaultValue.h"
#include "app/declarations/PraxelFactoryProgramText.h"
#include "app/declarations/PraxelHostParameters.h"
#include "app/declarations/PraxelText.h"
#include "core/values/JSON.h"
#include "framework/descriptors/PluginProperties.h"
#include "ui/catalogue/PraxelSlot.h"

using Corvane::Program;
using Corvane::String;
using Corvane::Variant;

namespace
{
// After the 18 slot keys.
constexpr PraxelKeyDefault furtherKeys[] = {
    {Praxel::Text::cab1Model, PraxelDefaultValue::null()},
    {Praxel::Text::cab2Model, PraxelDefaultValue::null()},
    {Praxel::Text::cab1IRPath, PraxelDefaultValue::null()},
    {Praxel::Text::cab2IRPath, PraxelDefaultValue::null()},
    {Praxel::Text::cab1Type, PraxelDefaultValue::string(Praxel::Text::cabTypeInternal)},
    {Praxel::Text::cab2Type, PraxelDefaultValue::string(Praxel::Text::cabTypeInternal)},
    {Praxel::Text::cabsLinkDistance, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::cabsLinkAngle, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::cabsLinkHPF, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::cabsLinkLPF, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::cabsLinkLevel, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::cabsLinkRoom, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::routing, PraxelDefaultValue::string(Praxel::Text::routingMonoStereo)},
    {Praxel::Text::presetBpm, PraxelDefaultValue::real(120.0)},
    {Praxel::Text::midiBindings, PraxelDefaultValue::null()},
    {Praxel::Text::metafields, PraxelDefaultValue::null()},
    {Praxel::Text::exchangeSourceData, PraxelDefaultValue::null()},
};

constexpr int numFurtherKeys = sizeof(furtherKeys) / sizeof(furtherKeys[0]);
// The 18 slots and the 17 rows above must make up the 35 keys, so a row added without raising
// numMetadataKeys stops the build.
static_assert(Praxel::Slot::numSlots + numFurtherKeys == PraxelPrototypeProgram::numMetadataKeys);
} // namespace

const char* PraxelPrototypeProgram::getMetadataKey(int index) noexcept
{
    if (Praxel::Slot::isValid(index))
        return Praxel::Slot::getName(index);
    // Shifts the index into the table: with 18 slots, 31 becomes row 13, the "Preset BPM" key,
    // while 35 becomes 17 and gives null.
    const int further = index - Praxel::Slot::numSlots;
    return further >= 0 && further < numFurtherKeys ? furtherKeys[further].key : nullptr;
}

Variant PraxelPrototypeProgram::getMetadataDefault(int index)
{
    // Slot indices come out negative here, so a slot key defaults to null just as an index out of
    // range does; getMetadataKey tells the two apart.
    const int further = index - Praxel::Slot::numSlots;
    if (further < 0 || further >= numFurtherKeys)
        return Variant();
    return furtherKeys[further].value.toVariant();
}

Program PraxelPrototypeProgram::declare()
{
    Program program("DEFAULT", PraxelHostParameters::numParameters, String(), String());
    PraxelHostParameters::declare(program);
    for (int i = 0; i < numMetadataKeys; ++i)
        program.declareMetadata(String(getMetadataKey(i)), getMetadataDefault(i));
    return program;
}

Program PraxelPrototypeProgram::create()
{
    return create(getFactoryProgramText());
}

Program PraxelPrototypeProgram::create(const String& factoryProgramText)
{
    Program program = declare();
    // A damaged text leaves the declared defaults, which are a working setting too.
    Variant document(Variant::Type::Object);
    if (Corvane::JSON::parse(factoryProgramText, document).ok)
        program.fromJSON(document, nullptr);
    // Set after the text is read, so these win over a name or bank it may carry, and they also
    // replace "DEFAULT" when parsing fails.
    program.setName(getFactoryProgramName());
    program.setBank(getFactoryProgramName(), PluginProperties::getInstance().getVersionNumber());
    return program;
}

String PraxelPrototypeProgram::getFactoryProgramText()
{
    return String(PraxelFactoryProgramText::data, 0, PraxelFactoryProgramText::size);
}
