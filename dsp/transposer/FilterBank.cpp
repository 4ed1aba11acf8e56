/*
 * Lays out adjoining bands upwards from the lowest frequency and designs a cascade of band-pass
 * sections for each. The constructor computes the edges first, then gives each group of four
 * neighbouring bands the lanes of one run of sections; rate changes and resets go to those
 * sections.
 */
#include "dsp/transposer/FilterBank.h"

#include <cmath>

namespace Corvane
{
// The band count is rounded down to a multiple of four: 10 requested bands give 8 bands in 2
// groups.
FilterBank::FilterBank(float lowest, float highest, int32 numBands, int32 numSections, float minimumBandwidth,
                       float sampleRate)
    : bands(numBands - numBands % 4), sections(numSections), groups(numBands / 4)
{
    centres = new float[static_cast<std::size_t>(bands)] {};
    lowEdges = new float[static_cast<std::size_t>(bands)] {};
    highEdges = new float[static_cast<std::size_t>(bands)] {};
    groupSections = new BandPassSection[static_cast<std::size_t>(groups * sections)];

    double l = std::log(static_cast<double>(lowest));
    const double top = std::log(static_cast<double>(highest));
    for (int32 j = 0; j < bands; ++j)
    {
        const double lo = std::exp(l);
        // Shares the remaining log range among the remaining bands, so a band widened to the
        // minimum narrows the later shares. From 100 to 1600 Hz, 4 bands end at 200, 400, 800 and
        // 1600; with a minimum of 150 Hz the first ends at 250 and the other three share 250 to
        // 1600.
        double next = l + (top - l) / (numBands - j);
        double hi = std::exp(next);
        if (hi - lo < minimumBandwidth)
        {
            hi = lo + minimumBandwidth;
            next = std::log(hi);
        }
        centres[j] = static_cast<float>(std::exp((l + next) / 2.0));
        lowEdges[j] = static_cast<float>(lo);
        highEdges[j] = static_cast<float>(hi);
        l = next;
    }

    for (int32 g = 0; g < groups; ++g)
        for (int32 s = 0; s < sections; ++s)
            for (int32 lane = 0; lane < 4; ++lane)
            {
                const int32 band = 4 * g + lane;
                getSections(g)[s].design(lane, lowEdges[band], highEdges[band], sampleRate);
            }
}

FilterBank::~FilterBank()
{
    delete[] centres;
    delete[] lowEdges;
    delete[] highEdges;
    delete[] groupSections;
}

void FilterBank::setSampleRate(float fs) noexcept
{
    for (int32 i = 0; i < groups * sections; ++i)
        groupSections[i].setSampleRate(fs);
}

void FilterBank::reset() noexcept
{
    for (int32 i = 0; i < groups * sections; ++i)
        groupSections[i].reset();
}
} // namespace Corvane
