/*
 * Checks how programs and banks saved under an older product version are brought up to the current
 * one, 1000. An older bank is raised together with its programs and its loaded values become the
 * saved state, while a program already at 1000 keeps its unsaved edits.
 */
#include "framework/programs/PraxelBackwardCompatibilityHandler.h"

#include "framework/descriptors/PluginProperties.h"
#include "framework/programs/ProgramBank.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{
ProgramBank olderBank()
{
    Program prototype("Default", 1, "Brelanza Tollan OD", String());
    ProgramBank bank("Factory", prototype, &PluginProperties::getInstance());
    Program lead(prototype);
    lead.setName("Lead");
    // The bank already holds a program made from the prototype, so "Lead" lands at index 1.
    bank.addProgram(lead, false);
    bank.setVersion(900);
    bank.getProgram(1).setParameterValue(0, 0.8f); // loaded, not yet saved
    bank.getProgram(1).setReadOnly(true);
    bank.setReadOnly(true);
    return bank;
}
} // namespace

TEST(PraxelBackwardCompatibilityHandler, BringsOlderBanksToTheProductVersion)
{
    PraxelBackwardCompatibilityHandler handler;
    EXPECT_EQ(handler.getLatestVersion(), 1000);
    ProgramBank bank = olderBank();
    EXPECT_TRUE(handler.updateBankToLatestVersion(bank).ok);
    EXPECT_EQ(bank.getVersion(), 1000);
    EXPECT_TRUE(bank.isReadOnly());
    const Program& lead = bank.getProgram(1);
    EXPECT_EQ(lead.getVersion(), 1000);
    EXPECT_EQ(lead.getBank(), String("Factory"));
    EXPECT_TRUE(lead.isReadOnly());
    // The value 0.8 differed from its saved value before the update; a cleared flag shows that
    // updating does not count as a user's edit.
    EXPECT_FALSE(lead.isModified());
    EXPECT_FLOAT_EQ(lead.getParameter(0).savedValue, 0.8f); // the loaded values became the saved state
}

TEST(PraxelBackwardCompatibilityHandler, LeavesCurrentProgramsAlone)
{
    PraxelBackwardCompatibilityHandler handler;
    Program program("P", 1, "Brelanza Tollan OD", String());
    // The version passed with the bank name equals the latest one, so the update has nothing to
    // do: 0.9 stays an edit over the saved 0.5.
    program.setBank("User", 1000);
    program.setParameterValue(0, 0.9f);
    EXPECT_TRUE(handler.updateProgramToLatestVersion(program).ok);
    EXPECT_TRUE(program.isModified());
    EXPECT_FLOAT_EQ(program.getParameter(0).savedValue, 0.5f);
}
