/*
 * Supplies the cabinet sub-editor tests with an application whose host parameters have known names
 * and defaults. One function describes a parameter by its index; the prototype program is built
 * from it, and tests ask it for the values they expect, so both sides agree. The fixture creates
 * the application on first use and installs the look-and-feel for the length of a test.
 */
#pragma once

#include "../controls/ControlsFixture.h"
#include "framework/juce_ext/editors/EditorFixture.h"
#include "ui/catalogue/PraxelNumbers.h"
#include "ui/lookandfeel/PraxelLookAndFeel.h"

#include <gtest/gtest.h>

#include <string>

namespace cabinet_test
{
using namespace Corvane;
using editortest::HostRecorder;

using HostIndices = Praxel::HostParameterIndices;
// Sizes both the prototype program and the descriptor, which have to agree.
constexpr int numHostParameters = HostIndices::numParameters;

// The product's host parameters that the cabinet sub-editors read and write,
// named and defaulted as the application declares them at the indices of the
// shared table; the others are fillers.
inline void describe(int index, std::string& name, float& value)
{
    // Both outputs are filled before any range is checked, so an index outside the cabinet ranges
    // still gets a name and a value. nameOf and defaultOf rely on this when they pass an
    // uninitialised float.
    value = 0.0f;
    name = "Parameter " + std::to_string(index);
    const char* const mic[] = { "Mic X Position", "Mic Y Position", "Mic Z Position", "Mic Angle" };
    const float micDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int cab = 0; cab < HostIndices::numCabinets; ++cab)
    {
        const HostIndices::CabinetParameters& indices = HostIndices::cabinets[cab];
        const std::string prefix = "Cab" + std::to_string(cab + 1) + " ";
        // Relies on the four microphone indices being consecutive, in the order of the name table.
        if (index >= indices.micX && index <= indices.micAngle)
        {
            name = prefix + mic[index - indices.micX];
            value = micDefaults[index - indices.micX];
        }
        const char* const kinds[] = { "Peak Freq ", "Peak Gain ", "Peak BW " };
        const int bands = HostIndices::numCabinetPeakBands;
        if (index >= indices.firstPeakBand && index < indices.firstPeakBand + 3 * bands)
        {
            // Splits the offset back into kind and band. With three bands, k = 4 gives kind 1 and
            // band 1, so the first cabinet's name is "Cab1 Peak Gain 2" and the default 0.2 + 0.05
            // * 4 = 0.4.
            const int k = index - indices.firstPeakBand;
            name = prefix + kinds[k / bands] + std::to_string(k % bands + 1);
            // Distinct defaults, so a reset shows which one it took.
            value = 0.2f + 0.05f * static_cast<float>(k);
        }
        if (index >= indices.firstPeakStatus && index < indices.firstPeakStatus + bands)
        {
            name = prefix + "Peak Status " + std::to_string(index - indices.firstPeakStatus + 1);
            // Bands start switched on, so a test that needs one off has to set it.
            value = 1.0f;
        }
    }
}

inline std::string nameOf(int index)
{
    std::string name;
    float value;
    describe(index, name, value);
    return name;
}

inline float defaultOf(int index)
{
    std::string name;
    float value;
    describe(index, name, value);
    return value;
}

inline Program cabinetPrototype()
{
    Program p("Default", numHostParameters, "Test Amp", "Tester");
    // Declares the indices from 0 upwards without gaps, so an index from the shared table
    // addresses the same parameter in the program and in the host.
    for (int i = 0; i < numHostParameters; ++i)
    {
        std::string name;
        float value;
        describe(i, name, value);
        p.declareParameter(i, String(name.c_str()), value, ParameterRange());
    }
    p.declareMetadata("MIDI Bindings", Variant());
    return p;
}

// The bridge's test application with the product's host parameter list.
class CabinetApplication : public testapp::TestApplication
{
public:
    using TestApplication::TestApplication;

    void setUpCabinet(const File& banks, const File& bindings)
    {
        const Program prototype = cabinetPrototype();
        registerParameters(prototype);
        loadProgramBanks(banks, ".bank", "Factory", prototype, true);
        // The key has to be the metadata name that the prototype declares.
        setMidiLearnHandler(new MidiLearnHandler(prototype, bindings, "MIDI Bindings"));
        updateBanksToLatestVersion();
        reloadCurrentProgram();
        // Comes last so that a test's log starts empty, without the entries made by loading and
        // updating.
        log.clear();
    }

    juce::AudioProcessorParameter& parameter(int index) { return *getParameters()[index]; }
    // As host automation does it: no gesture.
    void automate(int index, float value) { parameter(index).setValueNotifyingHost(value); }
};

// JUCE, the product's look-and-feel and an application with 992 host parameters.
class CabinetTest : public BridgeFixture
{
protected:
    // Runs before application() can build anything from the descriptor, so the parameter count is
    // already right by then.
    CabinetTest() { descriptor.setNumParameters(numHostParameters); }

    CabinetApplication& application()
    {
        // Stored only once setup has finished, so a setup that throws leaves no half-prepared
        // application behind. Later calls in the same test return the same object, with its
        // parameter values kept.
        if (made == nullptr)
        {
            auto fresh = std::make_unique<CabinetApplication>(descriptor);
            fresh->setUpCabinet(banksFolder(), bindingsFile());
            made = std::move(fresh);
        }
        // The cast holds only as long as whatever is in made was created here; another kind of
        // application stored there would make it invalid.
        return static_cast<CabinetApplication&>(*made);
    }

    // Must stay declared before asDefault, which refers to it: members are destroyed in reverse
    // order, so the default is released first.
    PraxelLookAndFeelImpl lookAndFeel;
    Corvane::test::ScopedDefaultLookAndFeel asDefault { lookAndFeel };
};

// A checkerboard, so that what is drawn over it shows whether it is translucent.
class PatternedBackground : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        constexpr int tile = 20;
        for (int y = 0; y < getHeight(); y += tile)
            for (int x = 0; x < getWidth(); x += tile)
            {
                // Tile corners are multiples of 20, so the parity of (x + y) / 20 alternates along
                // rows and columns: (0, 0) is yellow, (20, 0) blue and (20, 20) yellow again.
                g.setColour(((x + y) / tile) % 2 == 0 ? juce::Colour(200, 170, 60) : juce::Colour(60, 110, 190));
                g.fillRect(x, y, tile, tile);
            }
    }
};
} // namespace cabinet_test
