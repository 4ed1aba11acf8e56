#pragma once

#include <juce_core/juce_core.h>

// The geometry and category list of a model selector popup, filled by the
// view that owns the popup; every receiver keeps its own copy.
struct ModelSelectorLayout
{
    // The filter buttons each slot view offers, before splitting.
    static constexpr const char* amplifierCategories =
        "Bass,Vintage,Modern,Low-Watt,High-Watt,Head,Combo,Preamp,Poweramp,Class A,Class AB,Jazz,Blues,Rock,Metal";
    static constexpr const char* stompboxCategories =
        "Boost,Overdrive,Distortion,Modulation,Dynamics,Expression,Pitch,Ambience,Bass,Fuzz";
    static constexpr const char* effectCategories = "Ambience,Dynamics,Equalizer,Expression,Modulation,Pitch";

    int columns = 3;
    // Design width of the popup; the grid drops width mod columns.
    int width = 1600;
    int rowHeight = 240;
    int headerHeight = 100;
    int footerHeight = 240;
    juce::StringArray categories;

    int getColumnWidth() const noexcept { return columns > 0 ? width / columns : width; }
    int getGridWidth() const noexcept { return columns > 0 ? width - width % columns : width; }
    // Two and a quarter rows show.
    int getGridHeight() const noexcept { return static_cast<int>(2.25 * rowHeight); }
    int getPopupHeight() const noexcept { return headerHeight + 2 * rowHeight + footerHeight; }

    // The text split at commas (double quotes protect a part), empty parts
    // dropped, in natural order ignoring case.
    static juce::StringArray makeCategories(const juce::String& text)
    {
        juce::StringArray list;
        list.addTokens(text, ",", "\"");
        list.removeEmptyStrings();
        list.sortNatural();
        return list;
    }

    static ModelSelectorLayout make(int columns, const juce::String& categoryText)
    {
        ModelSelectorLayout layout;
        layout.columns = columns;
        layout.categories = makeCategories(categoryText);
        return layout;
    }
};
