#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "views/cabinet/CabinetComponent.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace cabinet_view_test
{
using Knob = CabinetComponent::Knob;

constexpr Knob knobs[] = { CabinetComponent::distance, CabinetComponent::angle, CabinetComponent::highPass,
                           CabinetComponent::lowPass,  CabinetComponent::level, CabinetComponent::room };

// One product with its cabinet view at the design size.
class CabinetViewTest : public testing::Test
{
protected:
    CabinetViewTest()
        : application(std::make_unique<PraxelAudioApplication>()),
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
