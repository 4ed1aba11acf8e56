#pragma once

#include "core/misc/IntTypes.h"
#include "core/misc/Uncopyable.h"
#include "dsp/transposer/BandPassSection.h"

namespace Corvane
{
/** Band edges, centres and band-pass cascades of the filter-bank pitch
    shifter: bands share the logarithmic range out one by one, none narrower
    than the minimum bandwidth, grouped four to a set of four-lane sections. */
class FilterBank : private Uncopyable
{
public:
    FilterBank(float lowest, float highest, int32 numBands, int32 numSections, float minimumBandwidth,
               float sampleRate);
    ~FilterBank();

    void setSampleRate(float fs) noexcept;
    void reset() noexcept;

    int32 getNumBands() const noexcept { return bands; }
    int32 getNumSections() const noexcept { return sections; }
    int32 getNumGroups() const noexcept { return groups; }
    float getCentre(int32 band) const noexcept { return centres[band]; }
    float getLowEdge(int32 band) const noexcept { return lowEdges[band]; }
    float getHighEdge(int32 band) const noexcept { return highEdges[band]; }
    /** The sections of group g, in cascade order. */
    BandPassSection* getSections(int32 group) const noexcept { return groupSections + group * sections; }

private:
    int32 bands;
    int32 sections;
    int32 groups;
    float* centres = nullptr;
    float* lowEdges = nullptr;
    float* highEdges = nullptr;
    BandPassSection* groupSections = nullptr;
};
} // namespace Corvane
