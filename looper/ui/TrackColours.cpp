/*
 * Builds the two fixed colour tables, one for track regions and one for waveforms, by parsing hex
 * strings, and reads entries from them with a range check. Each call builds a new table, so a
 * caller that paints often should keep the result.
 */
#include "looper/ui/TrackColours.h"

namespace VorloTrackColours
{
namespace
{
juce::Array<juce::Colour> parse(std::initializer_list<const char*> texts)
{
    juce::Array<juce::Colour> table;
    for (auto* text : texts)
        table.add(juce::Colour::fromString(juce::String(text)));
    return table;
}
} // namespace

juce::Array<juce::Colour> makeTrackColours()
{
    // Dark shades, but for track 2, whose light purple carries a dark waveform.
    return parse({ "#FF2F4226", "#FF9361C2", "#FF482824", "#FF234233", "#FF453F25", "#FF2B2445", "#FF42243E",
                   "#FF263344" });
}

juce::Array<juce::Colour> makeWaveColours()
{
    return parse({ "#FF6FA94A", "#FF301848", "#FFB65C51", "#FF4AA978", "#FFB9A85A", "#FF5840AE", "#FFA54A99",
                   "#FF3E74B5" });
}

juce::Colour lookUp(const juce::Array<juce::Colour>& table, int index)
{
    // Negative indexes fail the check too; with eight entries, 0 to 7 pass and -1 or 8 does not.
    return juce::isPositiveAndBelow(index, table.size()) ? table.getUnchecked(index) : juce::Colour();
}
} // namespace VorloTrackColours
