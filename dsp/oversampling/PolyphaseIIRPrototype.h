#pragma once

#include "core/containers/Array.h"
#include "core/misc/IntTypes.h"

namespace Corvane
{

/** Description of one 2x stage of the polyphase IIR oversampler: a half-band
    elliptic filter with its transition band centred on a quarter of the
    stage's high rate, made of two chains of first-order all-pass sections. */
template <typename T>
struct PolyphaseIIRPrototype
{
    T transition = T(0.01);       // fraction of the high rate, 0 < transition < 0.5
    T attenuation = T(0);         // stop band in dB, used only to derive the section count
    int32 coefficientsPerPath = 0; // sections per chain; 0 derives it from attenuation and transition

    bool operator==(const PolyphaseIIRPrototype&) const = default;
};

/** The oversampler's stages, outermost (base rate to 2x) first: the outermost
    separates the audio band from its image and is the sharpest. */
inline Array<PolyphaseIIRPrototype<double>> createOversamplerPrototypes()
{
    Array<PolyphaseIIRPrototype<double>> table;
    table.add({ 0.01, 0.0, 8 });
    table.add({ 0.025, 0.0, 4 });
    table.add({ 0.05, 0.0, 2 });
    return table;
}

} // namespace Corvane
