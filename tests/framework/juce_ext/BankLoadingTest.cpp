#include "BridgeFixture.h"

#include <fstream>

using namespace Corvane;

namespace
{
using BankLoading = BridgeFixture;

std::vector<std::string> bankNames(testapp::TestApplication& a)
{
    std::vector<std::string> names;
    for (int i = 0; i < a.getProgramBankAggregator().getNumBanks(); ++i)
        names.push_back(a.getProgramBankAggregator().getBank(i).getName().toStdString());
    return names;
}

TEST_F(BankLoading, BankFilesLoadInNameOrderSkippingOthers)
{
    writeBank("b.bank", "Bee", { { "One", 0.1f } });
    writeBank("A.bank", "Ay", { { "Two", 0.2f } });
    writeBank("P.BANK", "Upper", { { "Three", 0.3f } });
    writeBank("notes.txt", "Text", { { "Four", 0.4f } });
    folder.write("broken.bank", "{ \"Name\" : ");
    folder.write("empty.bank", "");
    folder.write("garbage.bank", std::string("\x00\xff\x10", 3));
    writeBank("nothing.bank", "Nothing", {});
    testapp::TestApplication& a = app();
    EXPECT_EQ(bankNames(a), std::vector<std::string>({ "Ay", "Bee" }));
    // The first bank loaded is current when the requested one is missing.
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBankIndex(), 0);
}

TEST_F(BankLoading, FirstFileKeepsABankNameAndTheOtherIsReported)
{
    writeBank("1.bank", "Same", { { "Old", 0.1f } });
    writeBank("2.bank", "same", { { "New", 0.2f } });
    folder.write("3.bank", "{ \"Name\" : ");
    testapp::TestApplication& a = app();
    ASSERT_EQ(a.getProgramBankAggregator().getNumBanks(), 1);
    EXPECT_EQ(a.current().getName().toStdString(), "Old");
    const Result& loaded = a.getProgramBanksLoadResult();
    EXPECT_TRUE(loaded.ok);
    EXPECT_NE(loaded.message.toStdString().find("2.bank"), std::string::npos) << loaded.message.toStdString();
    EXPECT_NE(loaded.message.toStdString().find("3.bank"), std::string::npos) << loaded.message.toStdString();
}

TEST_F(BankLoading, RequestedBankBecomesCurrentWhereverItIs)
{
    writeBank("a.bank", "Ay", { { "One", 0.1f } });
    writeBank("f.bank", "Factory", { { "Two", 0.2f } });
    testapp::TestApplication& a = app();
    EXPECT_EQ(a.getProgramBankAggregator().getCurrentBank().getName().toStdString(), "Factory");
    EXPECT_FLOAT_EQ(a.hostValue(0), 0.2f);
}

TEST_F(BankLoading, EmptyOrMissingFolderLeavesOneDefaultBank)
{
    for (const bool missing : { false, true })
    {
        testapp::TestApplication a(descriptor);
        const File where = missing ? File((folder / "absent").c_str()) : banksFolder();
        a.setUp(where, bindingsFile());
        ASSERT_EQ(a.getProgramBankAggregator().getNumBanks(), 1) << missing;
        const ProgramBank& bank = a.getProgramBankAggregator().getCurrentBank();
        EXPECT_EQ(bank.getName().toStdString(), "Factory");
        ASSERT_EQ(bank.getNumPrograms(), 1);
        EXPECT_FLOAT_EQ(bank.getProgram(0).getParameterValue(0), 0.5f);
    }
}

// Loads on a worker thread, then the bridge takes the program a state asked for.
class AsyncApplication : public testapp::TestApplication
{
public:
    using TestApplication::TestApplication;
    std::atomic<int> loaded { 0 };

protected:
    void programBanksLoaded() override { ++loaded; }
};

TEST_F(BankLoading, AsyncLoadingFillsTheBanksAndTellsTheApplication)
{
    writeBank("f.bank", "Factory", { { "Two", 0.2f } });
    writeBank("u.bank", "User", { { "Mine", 0.3f } });
    AsyncApplication a(descriptor);
    const Program prototype = testapp::makePrototype();
    a.registerParameters(prototype);
    a.loadProgramBanksAsync(banksFolder(), ".bank", "Factory", prototype, true);
    for (int i = 0; i < 500 && a.loaded.load() == 0; ++i)
        juce::Thread::sleep(10);
    ASSERT_EQ(a.loaded.load(), 1);
    EXPECT_EQ(a.getProgramBankAggregator().getNumBanks(), 2);
}
} // namespace
