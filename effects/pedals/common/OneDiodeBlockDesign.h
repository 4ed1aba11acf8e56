#pragma once

#include "effects/pedals/common/OneDiodeDesign.h"

namespace Corvane
{
/** A stage's block-solver design, kept with the circuit it was made for. The audio thread
    asks for it once per block: a parameter handler writes single component values, so
    the design follows them there instead of tearing a set written field by field. */
class OneDiodeBlockDesign
{
public:
    OneDiodeBlockDesign() noexcept;

    /** The design of circuit, made again when any of its values differs (bit for bit)
        from the ones the present design was made for. */
    const OneDiodeDesign& of(const OneDiodeCircuit& circuit) noexcept;

private:
    OneDiodeCircuit designedFor;
    OneDiodeDesign design;
    bool made = false;
};
} // namespace Corvane
