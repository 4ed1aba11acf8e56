/*
 * Holds one table of session metadata keys with their defaults, serves it by index and enters it
 * whole into an application. The lookups check their index first and answer null outside the
 * table, so callers may probe with any integer. Table order is both the index order and the order
 * of declaration.
 */
#include "app/declarations/PraxelSessionMetadata.h"

#include "app/declarations/PraxelDefaultValue.h"
#include "app/declarations/PraxelText.h"
#include "framework/juce_ext/AudioApplication.h"

using Corvane::String;
using Corvane::Variant;

namespace
{
constexpr PraxelKeyDefault entries[] = {
    {Praxel::Text::inputLevel, PraxelDefaultValue::real(0.5)},
    {Praxel::Text::tunerSensitivity, PraxelDefaultValue::real(0.5)},
    {Praxel::Text::tunerMiniVisibility, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::metronomeStatus, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::metronomeSignature, PraxelDefaultValue::string("4/4")},
    {Praxel::Text::metronomeLevel, PraxelDefaultValue::real(1.0)},
    {Praxel::Text::metronomeMeterVisibility, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::guiScalingFactor, PraxelDefaultValue::real(0.75)},
    {Praxel::Text::routingLocked, PraxelDefaultValue::null()},
    {Praxel::Text::transposerAlgorithm, PraxelDefaultValue::string("Shredline LQ / LL")},
    {Praxel::Text::transposerShift, PraxelDefaultValue::real(0.5)},
    {Praxel::Text::transposerSemitoneMode, PraxelDefaultValue::boolean(true)},
    {Praxel::Text::transposerPosition, PraxelDefaultValue::boolean(false)},
    {Praxel::Text::looperProjectFilePath, PraxelDefaultValue::null()},
    {Praxel::Text::tempoLocked, PraxelDefaultValue::null()},
    {Praxel::Text::activeView, PraxelDefaultValue::string(Praxel::Text::viewAmp)},
};

// Keeps the bound that isValid checks equal to the real number of rows; a row added alone fails to
// compile.
static_assert(sizeof(entries) / sizeof(entries[0]) == PraxelSessionMetadata::numKeys);

bool isValid(int index) noexcept
{
    return index >= 0 && index < PraxelSessionMetadata::numKeys;
}
} // namespace

const char* PraxelSessionMetadata::getKey(int index) noexcept
{
    return isValid(index) ? entries[index].key : nullptr;
}

// A null result has two meanings: index 8, "RoutingLocked", has null as its default, while index
// 16 has no row. Only getKey shows which case it is.
Variant PraxelSessionMetadata::getDefault(int index)
{
    return isValid(index) ? entries[index].value.toVariant() : Variant();
}

void PraxelSessionMetadata::declare(Corvane::juce_ext::AudioApplication& application)
{
    for (int i = 0; i < numKeys; ++i)
        application.declareSessionMetadata(String(entries[i].key), getDefault(i));
}
