#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "framework/descriptors/PluginProperties.h"
#include "support/TempFolder.h"
#include "views/cabinet/CabinetComponent.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace cabinet_view_test
{
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

using Knob = CabinetComponent::Knob;

constexpr Knob knobs[] = { CabinetComponent::distance, CabinetComponent::angle, CabinetComponent::highPass,
                           CabinetComponent::lowPass,  CabinetComponent::level, CabinetComponent::room };

// The build's generated cabinets in the product's cabinet folder, put there
// before the first application of the process scans it.
inline void installGeneratedCabinets()
{
    static const bool installed = [] {
        namespace fs = std::filesystem;
        const fs::path target(PluginProperties::getCabinetsFolder().getFullPathName().toStdString());
        std::error_code error;
        fs::create_directories(target, error);
        for (const auto& entry : fs::directory_iterator(fs::path(BRELANZA_RESOURCES) / "Cabinet", error))
            if (entry.path().extension() == ".vrwc")
                fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::skip_existing, error);
        return ! error;
    }();
    (void) installed;
}

// One product with its cabinet view at the design size.
class CabinetViewTest : public testing::Test
{
protected:
    CabinetViewTest()
        : application((installGeneratedCabinets(), std::make_unique<PraxelAudioApplication>())),
          view(std::make_unique<CabinetComponent>(*application, "CabinetView"))
    {
    }
    ~CabinetViewTest() override
    {
        view.reset();
        application.reset();
    }

    juce::AudioProcessorParameter& parameter(int index) { return *application->getParameters()[index]; }

    std::vector<juce::String> menuTexts(const juce::PopupMenu& menu)
    {
        std::vector<juce::String> texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            texts.push_back(it.getItem().isSeparator ? juce::String("-") : it.getItem().text);
        return texts;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<PraxelAudioApplication> application;
    std::unique_ptr<CabinetComponent> view;
};

// What a catalogue entry's file holds: a cabinet that loads, bytes that are not
// a cabinet (it fails as invalid), or a cabinet whose file goes after the scan
// (it fails as unreadable).
enum Kind
{
    loadable,
    notACabinet,
    removedAfterScan
};

// A catalogue of a folder of its own, with entries by name.
struct Catalogue
{
    Corvane::test::TempFolder folder;
    std::unique_ptr<PraxelCabinetManager> manager;

    explicit Catalogue(const std::vector<std::pair<std::string, Kind>>& entries) : kinds(entries)
    {
        namespace fs = std::filesystem;
        const fs::path generated = fs::path(BRELANZA_RESOURCES) / "Cabinet" / "4X12 TOLLAN 69V T12M - DYN 7.vrwc";
        for (const auto& [name, kind] : entries)
        {
            const fs::path target = fs::path(folder.path) / (name + ".vrwc");
            if (kind == notACabinet)
                std::ofstream(target) << "not a cabinet";
            else
                fs::copy_file(generated, target);
        }
        manager = std::make_unique<PraxelCabinetManager>(Corvane::File(Corvane::String(folder.path.c_str())),
                                                         Corvane::String("vrwc"));
        for (const auto& [name, kind] : entries)
            if (kind == removedAfterScan)
                fs::remove(fs::path(folder.path) / (name + ".vrwc"));
    }

    // Tries every entry that cannot load, so that the catalogue knows them as failed.
    void failTheBrokenOnes()
    {
        for (const auto& [name, kind] : kinds)
            if (kind != loadable)
                manager->loadCabinet(manager->indexOf(Corvane::String(name.c_str())));
    }

    std::vector<std::pair<std::string, Kind>> kinds;
};

inline Corvane::Variant text(const char* t)
{
    return Corvane::Variant(Corvane::String(t));
}

// Equal values, two nulls included.
inline bool same(const Corvane::Variant& a, const Corvane::Variant& b)
{
    return (a.isNull() && b.isNull()) || a == b;
}

// Counts the host notifications of parameters.
struct HostCounter : juce::AudioProcessorParameter::Listener
{
    std::map<int, int> changes;
    void parameterValueChanged(int index, float) override { ++changes[index]; }
    void parameterGestureChanged(int, bool) override {}
};

// The view over a catalogue of the test's choosing, with the program's keys at hand.
class CabinetRefreshTest : public CabinetViewTest
{
protected:
    void useCatalogue(PraxelCabinetManager& manager)
    {
        view.reset();
        view = std::make_unique<CabinetComponent>(*application, "CabinetView", manager);
    }
    void setKey(const char* key, const Corvane::Variant& value)
    {
        ASSERT_TRUE(application->setProgramMetadata(key, value).ok) << key;
    }
    // As a preset read from disk may hold it, past the application's checks.
    void storeKey(const char* key, const Corvane::Variant& value)
    {
        application->getProgramBankAggregator().getCurrentBank().getCurrentProgram().setMetadataValue(key, value);
    }
    Corvane::Variant key(const char* k) { return application->getProgramMetadata(k); }
    void refresh() { view->handleIdleTick(true); }
};

// A plain mouse event on a component at its centre.
inline juce::MouseEvent eventAtCentre(juce::Component& component, int rawFlags, int clicks)
{
    static juce::int64 stamp = juce::Time::currentTimeMillis();
    const juce::Time time(++stamp);
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(rawFlags),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, time, centre, time, clicks,
                            false);
}
} // namespace cabinet_view_test
