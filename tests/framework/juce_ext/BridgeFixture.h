/*
 * Holds what the bridge tests share: a descriptor, a temporary presets folder and one application,
 * made at the first call of app(). A test that needs bank files writes them before that call,
 * which hands the folder to setUp.
 */
#pragma once

#include "TestApplication.h"
#include "framework/programs/JSONProgramBankPersistenceManager.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

// A bridge over a temporary presets folder, on a test thread that is JUCE's message thread.
class BridgeFixture : public testing::Test
{
protected:
    BridgeFixture()
    {
        descriptor.setName("Test Amp");
        descriptor.setCompany("Varrowen");
        descriptor.setVersion("1.0.0");
        descriptor.setNumParameters(5);
    }

    // The session keys count at the first call only; later calls return the same application
    // whatever they pass.
    testapp::TestApplication& app(std::initializer_list<const char*> sessionKeys = {})
    {
        if (made == nullptr)
        {
            made = std::make_unique<testapp::TestApplication>(descriptor);
            made->setUp(banksFolder(), bindingsFile(), sessionKeys);
        }
        return *made;
    }

    Corvane::File banksFolder() const { return Corvane::File(folder.path.c_str()); }
    Corvane::File bindingsFile() const { return Corvane::File((folder / "GlobalMidiBindings.vrwmb").c_str()); }

    // Writes a bank file with programs whose Gain values are given.
    void writeBank(const char* file, const char* bankName, std::initializer_list<std::pair<const char*, float>> programs)
    {
        const Corvane::Program prototype = testapp::makePrototype();
        Corvane::ProgramBank bank(bankName, prototype, &descriptor);
        // The bank starts out with a program of its own, which would otherwise stand before the
        // listed ones.
        bank.removeProgram(0);
        for (const auto& [name, gain] : programs)
        {
            Corvane::Program p(prototype);
            p.setName(name);
            p.setParameterValue(0, gain);
            p.markAsSaved();
            bank.addProgram(p, false);
        }
        // A failure here ends writeBank, not the test that called it.
        ASSERT_TRUE(Corvane::JSONProgramBankPersistenceManager().save(Corvane::File((folder / file).c_str()), bank).ok);
    }

    // Members go in reverse order, so the application is destroyed before the descriptor, the
    // folder and JUCE itself.
    juce::ScopedJuceInitialiser_GUI juce;
    Corvane::test::TempFolder folder;
    Corvane::AudioApplicationDescriptor descriptor;
    std::unique_ptr<testapp::TestApplication> made;
};
