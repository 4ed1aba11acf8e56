/*
 * Holds the names, ranges and defaults of the cabinet model's parameters in one table and declares
 * them on a component, using the table position as the parameter index.
 */
#include "cabinet/model/Azimut4Parameters.h"

#include "framework/components/ParameterRange.h"

namespace Corvane
{
namespace
{
struct Declaration
{
    const char* name;
    float minimum;
    float maximum;
    // Normalised, not in the units of the range: HPF has 0 here although its range starts at 10.
    float defaultValue;
    int curve = 0;
    // Set for Delay only, where 9 shapes the curve: half travel gives 20 * 0.5 / (9 - 4) = 2 ms.
    float curveA = 0.0f;
};

// The order must match Azimut4Parameters::Index. A missing row would still compile, leaving a null
// name at the end and shifting the later parameters.
const Declaration declarations[Azimut4Parameters::count] = {
    { "Status", 0.0f, 1.0f, 1.0f },
    { "X", -1.0f, 1.0f, 0.5f },
    { "Y", -1.0f, 1.0f, 0.5f },
    { "Z", 0.0f, 1.0f, 0.0f },
    { "W", 0.0f, 1.0f, 0.0f },
    { "Resonance", 0.0f, 1.0f, 0.0f },
    { "HPF", 10.0f, 400.0f, 0.0f },
    { "Peak 1 Status", 0.0f, 1.0f, 1.0f },
    { "Peak 1 Freq", 40.0f, 4000.0f, 0.5f },
    { "Peak 1 Gain", -18.0f, 18.0f, 0.5f },
    { "Peak 1 Q", 0.1f, 20.0f, 0.045f },
    { "Peak 2 Status", 0.0f, 1.0f, 1.0f },
    { "Peak 2 Freq", 1000.0f, 10000.0f, 0.5f },
    { "Peak 2 Gain", -18.0f, 18.0f, 0.5f },
    { "Peak 2 Q", 0.1f, 20.0f, 0.045f },
    { "Peak 3 Status", 0.0f, 1.0f, 1.0f },
    { "Peak 3 Freq", 4000.0f, 22000.0f, 0.5f },
    { "Peak 3 Gain", -18.0f, 18.0f, 0.5f },
    { "Peak 3 Q", 0.1f, 20.0f, 0.045f },
    { "LPF", 6000.0f, 22050.0f, 1.0f },
    // 20 v / (9 - 8 v) ms: fine steps at short delays.
    { "Delay", 0.0f, 20.0f, 0.0f, 1, 9.0f },
    { "Phase", 0.0f, 1.0f, 0.0f },
    { "Level", -18.0f, 18.0f, 0.5f },
    { "Panning", 0.0f, 1.0f, 0.5f },
    { "Late Reflections", 0.0f, 1.0f, 0.0f },
};
} // namespace

void Azimut4Parameters::declare(ProgrammableComponent& component)
{
    for (int i = 0; i < count; ++i)
    {
        const Declaration& d = declarations[i];
        component.declareParameter(i, d.name, d.defaultValue, ParameterRange(d.minimum, d.maximum, d.curve, d.curveA, 0.0f, true, true));
    }
}
} // namespace Corvane
