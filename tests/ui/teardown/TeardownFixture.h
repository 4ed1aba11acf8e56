#pragma once

#include "../controls/ControlsFixture.h"
#include "framework/juce_ext/TestApplication.h"
#include "support/TempFolder.h"
#include "ui/meters/VectorMetronomePulse.h"
#include "support/LifetimeTracker.h"
#include "support/TeardownDriver.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros that clash with JUCE's names; include this header
// after the others.
#include "support/TestDisplay.h"

namespace teardown_test
{
using Corvane::test::LifetimeTracker;
using Corvane::test::TeardownDriver;
using Corvane::test::TeardownUse;
using Corvane::test::TeardownWay;
using Corvane::test::Token;
using Corvane::test::Tracked;

// A film strip of a round knob whose pointer turns from 7 to 5 o'clock, one
// frame a step, so a picture shows a knob and where it stands.
inline juce::Image knobStrip(int frames = 16, int size = 48)
{
    juce::Image strip(juce::Image::ARGB, size, size * frames, true, juce::SoftwareImageType());
    juce::Graphics g(strip);
    for (int i = 0; i < frames; ++i)
    {
        const auto area = juce::Rectangle<float>(0.0f, static_cast<float>(i * size), static_cast<float>(size),
                                                 static_cast<float>(size))
                              .reduced(static_cast<float>(size) * 0.08f);
        g.setColour(juce::Colour(0xff2b2b2b));
        g.fillEllipse(area);
        g.setColour(juce::Colour(0xff8a8a8a));
        g.drawEllipse(area, 2.0f);
        // Clockwise from twelve o'clock: -150 degrees is seven o'clock.
        const float t = static_cast<float>(i) / static_cast<float>(juce::jmax(1, frames - 1));
        const float angle = juce::degreesToRadians(-150.0f + 300.0f * t);
        const auto centre = area.getCentre();
        const float r = area.getWidth() * 0.4f;
        g.setColour(juce::Colours::white);
        g.drawLine(centre.x, centre.y, centre.x + r * std::sin(angle), centre.y - r * std::cos(angle), 3.0f);
    }
    return strip;
}

// A metronome pulse that counts its vertical blanks where the test can read
// them after the pulse is gone.
class CountingPulse : public VectorMetronomePulse
{
public:
    explicit CountingPulse(int& blanksIn)
        : VectorMetronomePulse(juce::Colour(0xff40c0ff), juce::Colours::grey, "pulse"), blanks(blanksIn)
    {
    }

protected:
    void verticalBlank() override
    {
        ++blanks;
        VectorMetronomePulse::verticalBlank();
    }

private:
    int& blanks;
};

// JUCE and the product's look-and-feel, a tracker that outlives everything the
// test makes, and a driver over it.
class TeardownTest : public controls_test::ControlsTest
{
protected:
    // The owners are shown, and survivors get real mouse events, on a display.
    void SetUp() override
    {
        if (! Corvane::test::displayReadyForWindows)
            GTEST_SKIP() << "teardown runs need a display";
    }
    void TearDown() override
    {
        if (! lateCallsForgiven)
        {
            EXPECT_EQ(tracker.lateCalls(), 0) << lateCallList();
        }
    }

    // For the harness's own checks, which make late calls on purpose.
    void forgiveLateCalls() { lateCallsForgiven = true; }

    std::string lateCallList() const
    {
        std::string list;
        for (const auto& e : tracker.namesOf("late"))
            list += e + "; ";
        return list;
    }

    // Teardown ran once and the memory went back once.
    void expectEndedOnce(const std::string& name) const
    {
        const auto& r = tracker[name];
        EXPECT_EQ(r.constructions, 1) << name;
        EXPECT_EQ(r.teardowns, 1) << name;
        EXPECT_EQ(r.frees, 1) << name;
    }

    LifetimeTracker tracker;
    TeardownDriver driver { tracker };
    bool lateCallsForgiven = false;
};

// The bridge's test application, for editors, popups and views to stand on.
class TeardownAppTest : public TeardownTest
{
protected:
    TeardownAppTest()
    {
        descriptor.setName("Test Amp");
        descriptor.setCompany("Varrowen");
        descriptor.setVersion("1.0.0");
        descriptor.setNumParameters(5);
    }

    testapp::TestApplication& app()
    {
        if (made == nullptr)
        {
            made = std::make_unique<testapp::TestApplication>(descriptor);
            made->setUp(Corvane::File(folder.path.c_str()), Corvane::File((folder / "Bindings.vrwmb").c_str()));
        }
        return *made;
    }

    Corvane::test::TempFolder folder;
    Corvane::AudioApplicationDescriptor descriptor;
    std::unique_ptr<testapp::TestApplication> made;
};
} // namespace teardown_test
