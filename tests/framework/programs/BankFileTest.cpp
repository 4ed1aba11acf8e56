/*
 * Checks that program banks survive the trip to disk and back, and that a folder of bank files
 * loads within its limits. The fixture supplies a temporary folder, a prototype program and a
 * persistence manager; tests either save a bank built in memory or write raw JSON text, then load
 * it and compare. Failure cases look at the result's message as well as at what was left
 * untouched, in the file and in the bank. Folder tests pass the manager to a loader that fills a
 * bank set, where a skipped file is reported in the message while the result stays ok.
 */
#include "framework/programs/JSONProgramBankPersistenceManager.h"
#include "framework/programs/ProgramBankFolderLoader.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "framework/descriptors/ApplicationDescriptor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Corvane;

namespace
{
// prefix, n and suffix joined; one append at a time.
std::string numbered(const char* prefix, long n, const char* suffix = "")
{
    // With n = 2, the prefix "s" and the suffix ".bank" this gives "s2.bank".
    std::string text(prefix);
    text.append(std::to_string(n));
    text.append(suffix);
    return text;
}

// The test framework builds a new fixture for each test, so files, descriptor and prototype are
// not shared between tests.
class BankFileTest : public testing::Test
{
protected:
    // The parameter count must cover the indices declared on the prototype, 0 and 1. The name
    // "Test Amp" has to agree with the one in bankText, since a load compares application names.
    // "Green" is the declared default that later tests expect when a metadata value is refused.
    BankFileTest()
    {
        descriptor.setName("Test Amp");
        descriptor.setCompany("Varrowen");
        descriptor.setVersion("1.0.0");
        descriptor.setNumParameters(2);
        prototype.declareParameter(0, "Drive", 0.5f, ParameterRange());
        prototype.declareParameter(1, "Level", 0.5f, ParameterRange());
        prototype.declareMetadata("Cabinet", Variant("Green"));
    }

    ProgramBank makeBank(const char* name, std::initializer_list<const char*> programNames, float drive = 0.5f) const
    {
        ProgramBank bank(name, prototype, &descriptor);
        // A new bank already holds one program made from the prototype. It is removed so that the
        // bank contains just the named ones and index 0 is the first name given.
        bank.removeProgram(0);
        for (const char* programName : programNames)
        {
            Program p(prototype);
            p.setName(programName);
            p.setParameterValue(0, drive);
            bank.addProgram(p, false);
        }
        return bank;
    }

    // Both arguments are pasted in without escaping, and programs goes in as raw JSON. Callers can
    // therefore pass an array, or something that is not an array, but a bank name must not contain
    // quotes or backslashes.
    std::string bankText(const char* bankName, const char* programs) const
    {
        return std::string("{ \"Name\" : \"") + bankName + "\", \"Application\" : { \"Name\" : \"Test Amp\" }, \"Programs\" : "
               + programs + " }";
    }

    std::vector<std::string> bankNames(const ProgramBankAggregator& set) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < set.getNumBanks(); ++i)
            names.push_back(set.getBank(i).getName().toStdString());
        return names;
    }

    Corvane::test::TempFolder folder;
    ApplicationDescriptor descriptor;
    // The 2 is the number of parameter slots and must match the two declarations in the
    // constructor.
    Program prototype { "Default", 2, "Test Amp", String() };
    JSONProgramBankPersistenceManager manager;
};
} // namespace

TEST_F(BankFileTest, BanksRoundTripThroughFiles)
{
    // The values differ from what a new bank has: drive 0.125 against 0.5, "Blue" against "Green",
    // index 1 against 0. A load that left the defaults in place would fail the checks below.
    ProgramBank bank = makeBank("Live", { "Lead", "Clean" }, 0.125f);
    bank.getProgram(1).setMetadataValue("Cabinet", Variant("Blue"));
    bank.setCurrentProgramIndex(1);
    const File file((folder / "Live.bank").c_str());
    ASSERT_TRUE(manager.save(file, bank).ok);

    ProgramBank loaded("Default", prototype, &descriptor);
    const Result r = manager.load(file, loaded, nullptr);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(loaded.getName(), String("Live"));
    ASSERT_EQ(loaded.getNumPrograms(), 2);
    EXPECT_EQ(loaded.getProgram(0).getName(), String("Lead"));
    EXPECT_FLOAT_EQ(loaded.getProgram(0).getParameterValue(0), 0.125f);
    EXPECT_EQ(loaded.getProgram(1).getMetadataValue("Cabinet").getString(), String("Blue"));
    EXPECT_EQ(loaded.getCurrentProgramIndex(), 1);
}

TEST_F(BankFileTest, SavedTextIsOneLineOfUtf8WithoutMark)
{
    const File file((folder / "A.bank").c_str());
    ASSERT_TRUE(manager.save(file, makeBank("Ä", { "Lead" })).ok);
    const std::string text = folder.read("A.bank");
    // Searching backwards from position 0 can match at the very start only, so the result 0 means
    // "begins with". A byte order mark would push the text along and fail this. The bytes C3 84
    // are the UTF-8 form of the name's letter.
    EXPECT_EQ(text.rfind("{ \"Name\" : \"\xC3\x84\", ", 0), 0u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.back(), '}');
}

TEST_F(BankFileTest, SavingOverALongerFileLeavesNoTrailingBytes)
{
    // The old content is far longer than the new bank and made of a letter that the saved bank
    // does not contain, so an x found afterwards can only be left over from it.
    folder.write("A.bank", std::string(100000, 'x'));
    const File file((folder / "A.bank").c_str());
    ASSERT_TRUE(manager.save(file, makeBank("A", { "Lead" })).ok);
    const std::string text = folder.read("A.bank");
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find('x'), std::string::npos);
}

TEST_F(BankFileTest, FailedSaveReportsItAndKeepsTheOldFile)
{
    const std::string old = bankText("A", "[ ]");
    folder.write("A.bank", old);
    const File file((folder / "A.bank").c_str());

    // The file-size limit makes the write itself fail, as a full disk would.
    Result r(true, "OK");
    {
        // 200 bytes is more than the old text needs but less than three programs with their
        // attributes, parameters and metadata. The limit object lives in its own block, so it is
        // destroyed before the checks run; r is declared outside to outlive it.
        const Corvane::test::ScopedFileSizeLimit limit(200);
        r = manager.save(file, makeBank("A", { "Lead", "Clean", "Crunch" }));
    }

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString().rfind("Error writing file", 0), 0u) << r.message.toStdString();
    EXPECT_EQ(folder.read("A.bank"), old);
}

TEST_F(BankFileTest, SaveIntoAMissingFolderFails)
{
    // The parent folder is never created, so the save has to report failure instead of making the
    // folder.
    const File file((folder / "missing/A.bank").c_str());
    EXPECT_FALSE(manager.save(file, makeBank("A", { "Lead" })).ok);
}

TEST_F(BankFileTest, LoadErrorsNameTheFileAndChangeNothing)
{
    // Each case pairs the raw file content with the problem text expected after the file's path.
    // None of the contents holds a zero byte, so plain C strings carry them whole.
    const struct
    {
        const char* content;
        const char* problem;
    } cases[] = {
        { "", "JSON root is not an Object." },
        { "not json", "Not a valid JSON root." },
        { "{ \"Name\" : \"A\", ", "Unexpected end-of-input in object declaration" },
        { "{ \"Name\" : \"A\", \"Application\" : { \"Name\" : \"Other\" } }", "Application name doesn't match." },
        { "{ \"Name\" : \"A\", \"Application\" : { \"Name\" : \"Test Amp\" }, \"Programs\" : 3 }", "Error parsing programs array." },
        { "\xFF\xFE{ \x01\x02", "JSON root is not an Object." }, // a byte 0xFF ends the text
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        folder.write("Bad.bank", c.content);
        // A new bank for each case keeps a partial change made by one failed load from hiding in
        // the next.
        ProgramBank bank("Default", prototype, &descriptor);
        const Result r = manager.load(File((folder / "Bad.bank").c_str()), bank, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(), (folder / "Bad.bank") + ": " + c.problem);
        // A failed load must not rewrite or truncate the file it could not read.
        EXPECT_EQ(folder.read("Bad.bank"), c.content);
        EXPECT_EQ(bank.getName(), String("Default"));
    }

    ProgramBank bank("Default", prototype, &descriptor);
    const Result missing = manager.load(File((folder / "None.bank").c_str()), bank, nullptr);
    EXPECT_FALSE(missing.ok);
    // For a file that does not exist, just its name is looked for, not the exact wording of the
    // message.
    EXPECT_NE(missing.message.toStdString().find("None.bank"), std::string::npos);
}

// Every preset costs a full copy of the prototype, so a small file of tiny
// presets could otherwise cost gigabytes.
TEST_F(BankFileTest, PresetCountIsBoundedAndTheLimitItselfLoads)
{
    // Builds an array of n minimal presets with distinct names. For n = 2 it is
    // [{"Name":"p0","Parameters":[]},{"Name":"p1","Parameters":[]}]; the comma goes before each
    // entry but the first.
    const auto presets = [](int n) {
        std::string list = "[";
        for (int i = 0; i < n; ++i)
        {
            list.append(i > 0 ? ",{\"Name\":\"p" : "{\"Name\":\"p");
            list.append(std::to_string(i));
            list.append("\",\"Parameters\":[]}");
        }
        return list + "]";
    };
    // Running at the limit and one above it catches a bound that is off by one in either
    // direction.
    for (const int n : { ProgramBank::maximumPrograms, ProgramBank::maximumPrograms + 1 })
    {
        SCOPED_TRACE(n);
        const std::string text = bankText("Many", presets(n).c_str());
        folder.write("Many.bank", text);
        ProgramBank bank("Default", prototype, &descriptor);
        const Result r = manager.load(File((folder / "Many.bank").c_str()), bank, nullptr);
        if (n <= ProgramBank::maximumPrograms)
        {
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(bank.getNumPrograms(), n);
            // Names count from zero, so the last of n presets is "p" followed by n - 1. Checking
            // it shows that the tail of the list was read too.
            EXPECT_EQ(bank.getProgram(n - 1).getName(), String("p") + String(n - 1, "%d"));
        }
        else
        {
            EXPECT_FALSE(r.ok);
            // The limit is spelled out in the expected text, so changing maximumPrograms means
            // changing this line as well.
            EXPECT_EQ(r.message.toStdString(), (folder / "Many.bank") + ": The bank holds more than 10000 presets.");
            EXPECT_EQ(bank.getName(), String("Default"));
            // The one program is the bank's initial one: the load is refused before the bank's own
            // content is replaced.
            EXPECT_EQ(bank.getNumPrograms(), 1);
        }
        EXPECT_EQ(folder.read("Many.bank"), text);
    }
}

// What a program takes in, a bank holding it must read back: a metadata value
// at the nesting limit survives the round trip; one level more never gets in.
TEST_F(BankFileTest, MetadataNestingThatAProgramTakesReadsBackFromItsBank)
{
    // Wraps the string in one more array per pass: 0 levels give "core", 2 levels give [["core"]].
    // The inner value is added to the outer array before the variable is overwritten.
    const auto nested = [](int levels) {
        Variant value("core");
        for (int i = 0; i < levels; ++i)
        {
            Variant outer(Variant::Type::Array);
            outer.getArrayElements().add(value);
            value = outer;
        }
        return value;
    };
    const Variant atLimit = nested(Program::maximumMetadataNesting);
    const Variant beyond = nested(Program::maximumMetadataNesting + 1);

    Program p(prototype);
    p.setName("Deep");
    p.setMetadataValue("Cabinet", beyond);
    // The refusal is silent: the setter leaves the declared default in place.
    EXPECT_TRUE(p.getMetadataValue("Cabinet") == Variant("Green")) << "refused when set";
    p.setMetadataValue("Cabinet", atLimit);
    ASSERT_TRUE(p.getMetadataValue("Cabinet") == atLimit);

    ProgramBank bank("Deep", prototype, &descriptor);
    bank.addProgram(p, false);
    const File file((folder / "Deep.bank").c_str());
    ASSERT_TRUE(manager.save(file, bank).ok);
    ProgramBank back("Default", prototype, &descriptor);
    const Result r = manager.load(file, back, nullptr);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The bank still holds its initial "Default" program beside this one, so the program is found
    // by name and not by a fixed index.
    const int index = back.indexOfProgram("Deep");
    ASSERT_GE(index, 0);
    EXPECT_TRUE(back.getProgram(index).getMetadataValue("Cabinet") == atLimit);

    // A program document (a plug-in state) may hold more than a bank could: the value is kept out.
    Variant document(Variant::Type::Object);
    p.toJSON(document);
    // The value is put straight into the document, since the program's own setter would refuse it.
    // The other members stay valid, so just this one value can cause trouble.
    for (NamedVariant& member : document.getObjectMembers())
        if (member.name == String("Metadata"))
            setMember(member.value.getObjectMembers(), "Cabinet", beyond);
    Program read(prototype);
    ASSERT_TRUE(read.fromJSON(document, nullptr).ok);
    EXPECT_EQ(read.getName(), String("Deep"));
    // Dropping the value does not fail the read: the name was taken over and the metadata keeps
    // the prototype's default.
    EXPECT_TRUE(read.getMetadataValue("Cabinet") == Variant("Green"));
}

// Reading a bank and saving it again gives the same bytes, however its
// metadata maps happen to be laid out: keys are written in byte order.
TEST_F(BankFileTest, UnchangedBankSavesTheSameBytes)
{
    Program wide("Default", 1, "Test Amp", String());
    wide.declareParameter(0, "Drive", 0.5f, ParameterRange());
    std::vector<std::string> keys;
    // 17 and 40 have no common factor, so i * 17 modulo 40 hits each number from 0 to 39 once, in
    // scattered order: 0, 17, 34, 11 and so on. The keys are thus declared out of order, and a
    // writer that kept insertion order would fail the order checks below.
    for (int i = 0; i < 40; ++i)
        keys.push_back(numbered("Key ", (i * 17) % 40));
    for (const auto& key : keys)
        wide.declareMetadata(String(key.c_str()), Variant(0));
    ProgramBank bank("Stable", wide, &descriptor);
    bank.removeProgram(0);
    for (int p = 0; p < 5; ++p)
    {
        Program program(wide);
        program.setName(String("Preset ") + String(p, "%d"));
        // The value depends on the key's position in the list, not on the number in its name: "Key
        // 17" stands at position 1 and gets 1 * 2 = 2 in preset 2. Values swapped between keys or
        // presets would change the saved text.
        for (std::size_t k = 0; k < keys.size(); ++k)
            program.setMetadataValue(String(keys[k].c_str()), Variant(int(k) * p));
        bank.addProgram(program, false);
    }
    for (const auto& key : { "Zeta", "alpha", "Mid", "Beta" })
        bank.getMetadata().set(String(key), Variant(String(key)));

    std::vector<std::string> saved;
    ASSERT_TRUE(manager.save(File((folder / "s0.bank").c_str()), bank).ok);
    saved.push_back(folder.read("s0.bank"));
    // Each round loads the file of the round before and saves it under a new name, so s0 leads to
    // s1 and s1 to s2. The second round shows that a bank that was itself read from a file is
    // stable as well.
    for (int round = 1; round < 3; ++round)
    {
        ProgramBank read("Default", wide, &descriptor);
        ASSERT_TRUE(manager.load(File((folder / numbered("s", round - 1, ".bank")).c_str()), read, nullptr).ok);
        const std::string name = numbered("s", round, ".bank");
        ASSERT_TRUE(manager.save(File((folder / name).c_str()), read).ok);
        saved.push_back(folder.read(name));
    }
    EXPECT_EQ(saved[1], saved[0]);
    EXPECT_EQ(saved[2], saved[0]);
    // The quotes are part of the search text, so "Key 1" does not match inside "Key 10". Byte
    // order compares digits as characters, which puts 10 before 2 and 39 before 4, and it puts
    // capitals before small letters, hence "Zeta" before "alpha".
    EXPECT_LT(saved[0].find("\"Key 0\""), saved[0].find("\"Key 1\""));
    EXPECT_LT(saved[0].find("\"Key 1\""), saved[0].find("\"Key 10\""));
    EXPECT_LT(saved[0].find("\"Key 39\""), saved[0].find("\"Key 4\""));
    EXPECT_LT(saved[0].find("\"Beta\""), saved[0].find("\"Zeta\""));
    EXPECT_LT(saved[0].find("\"Zeta\""), saved[0].find("\"alpha\""));
}

TEST_F(BankFileTest, FolderLoadsInNameOrderAndReportsWhatItLeftOut)
{
    // The contents are chosen so that each file tests one rule: unsorted programs, a name that
    // repeats another in different case, an empty bank, broken JSON, and a valid bank whose
    // extension is in capitals.
    folder.write("b.bank", bankText("Second", "[ { \"Name\" : \"Z\", \"Parameters\" : [ ] }, { \"Name\" : \"Y\", \"Parameters\" : [ ] } ]"));
    folder.write("A.bank", bankText("First", "[ { \"Name\" : \"X\", \"Parameters\" : [ ] } ]"));
    folder.write("c.bank", bankText("first", "[ { \"Name\" : \"Hidden\", \"Parameters\" : [ ] } ]"));
    folder.write("d.bank", bankText("Empty", "[ ]"));
    folder.write("e.bank", "{ broken");
    folder.write("P.BANK", bankText("Shouting", "[ { \"Name\" : \"X\", \"Parameters\" : [ ] } ]"));
    folder.write("notes.txt", "hello");
    // A directory whose name ends in the extension must not count as a bank.
    std::filesystem::create_directory((folder / "sub.bank"));
    // Nothing ever writes into this pipe: opening it for reading must not wait.
    ASSERT_EQ(::mkfifo((folder / "pipe.bank").c_str(), 0600), 0);

    ProgramBankAggregator set(&descriptor);
    ProgramBankFolderLoader loader(manager, nullptr);
    const Result r = loader.loadFolder(File(folder.path.c_str()), ".bank", prototype, set);
    EXPECT_TRUE(r.ok);
    // The three are A, b and c. The empty bank, the broken file, the pipe, the directory and the
    // files with other extensions add nothing.
    EXPECT_EQ(loader.getNumBanksAdded(), 3);
    // A second bank of a name loaded already is shown by its file's name, and
    // each bank knows the file it came from.
    EXPECT_EQ(bankNames(set), (std::vector<std::string> { "First", "Second", "c" }));
    EXPECT_EQ(set.getBank(0).getFile(), File((folder / "A.bank").c_str()));
    EXPECT_EQ(set.getBank(2).getFile(), File((folder / "c.bank").c_str()));
    // The replacement name reaches the programs too, so they carry "c" and not the "first" of
    // their file.
    EXPECT_EQ(set.getBank(2).getProgram(0).getBank(), String("c"));
    EXPECT_EQ(set.getCurrentBankIndex(), 0);
    // Programs are sorted, and the first stays selected.
    EXPECT_EQ(set.getBank(1).getProgram(0).getName(), String("Y"));
    // The file lists Z before Y, so Z is selected at index 0. Sorting puts Y first, and the
    // selection follows Z to index 1.
    EXPECT_EQ(set.getBank(1).getCurrentProgramIndex(), 1);

    const std::string report = r.message.toStdString();
    EXPECT_NE(report.find((folder / "c.bank") + ": shown as \"c\", since another bank is named \"first\" too."),
              std::string::npos)
        << report;
    EXPECT_NE(report.find((folder / "d.bank") + ": skipped, the bank holds no presets."), std::string::npos);
    EXPECT_NE(report.find((folder / "e.bank") + ": "), std::string::npos);
    EXPECT_NE(report.find((folder / "pipe.bank") + ": Not a regular file"), std::string::npos) << report;
    // The extension is matched with its case, so this file is not a candidate at all and is not
    // reported either.
    EXPECT_EQ(report.find("P.BANK"), std::string::npos);
}

TEST_F(BankFileTest, FolderExtensionMayBeGivenWithoutTheDot)
{
    folder.write("A.bank", bankText("First", "[ { \"Name\" : \"X\", \"Parameters\" : [ ] } ]"));
    ProgramBankAggregator set(&descriptor);
    ProgramBankFolderLoader loader(manager, nullptr);
    // The plain "OK" shows that nothing was left out; a skipped file would have put its path into
    // the message.
    EXPECT_EQ(loader.loadFolder(File(folder.path.c_str()), "bank", prototype, set).message, String("OK"));
    EXPECT_EQ(set.getNumBanks(), 1);

    ProgramBankAggregator none(&descriptor);
    // A folder that does not exist is treated like an empty one and is not an error.
    EXPECT_TRUE(loader.loadFolder(File((folder / "absent").c_str()), "bank", prototype, none).ok);
    EXPECT_EQ(none.getNumBanks(), 0);
}

TEST_F(BankFileTest, FolderLoadStopsWhenAsked)
{
    folder.write("A.bank", bankText("First", "[ { \"Name\" : \"X\", \"Parameters\" : [ ] } ]"));
    // Asks to stop from the first query on. The set stays empty although the folder holds a
    // loadable bank, so the loader must ask before it adds one.
    struct StoppedLoader : ProgramBankFolderLoader
    {
        using ProgramBankFolderLoader::ProgramBankFolderLoader;
        bool shouldStop() const override { return true; }
    } loader(manager, nullptr);
    ProgramBankAggregator set(&descriptor);
    loader.loadFolder(File(folder.path.c_str()), ".bank", prototype, set);
    EXPECT_EQ(set.getNumBanks(), 0);
}

// A preset costs what its prototype does, whatever little its file says: the
// banks of a folder together stay within the set's memory bound, a bank that
// would pass it is refused by name before its presets are made, and metadata a
// preset brings counts as well.
TEST_F(BankFileTest, BankSetIsBoundedByTheMemoryItsPresetsTake)
{
    // The metadata value defaults to the prototype's own "Green", so a preset read from this text
    // takes the same memory as a plain copy of the prototype. A longer string makes it cost more.
    const auto presets = [](int n, const std::string& cabinet = "Green") {
        std::string list = "[";
        for (int i = 0; i < n; ++i)
            list += numbered(i > 0 ? ",{\"Name\":\"p" : "{\"Name\":\"p", i,
                             ("\",\"Parameters\":[],\"Metadata\":{\"Cabinet\":\"" + cabinet + "\"}}").c_str());
        return list + "]";
    };
    folder.write("A.bank", bankText("First", presets(3).c_str()));
    folder.write("B.bank", bankText("Second", presets(5).c_str()));
    // One preset's cost is the object itself plus the memory its prototype holds outside it. The
    // bounds below are multiples of this, with 3 presets in the first file and 5 in the second.
    const std::size_t preset = sizeof(Program) + prototype.memoryFootprint();
    const std::size_t bigCabinet = 100000;
    // The last loop relies on this: a bound of ten presets must be too small for the large string.
    ASSERT_GT(bigCabinet, 10 * preset);

    struct Case
    {
        const char* name;
        std::size_t bound;
        std::vector<std::string> banks;
        const char* refused; // the file the notes name, if any
    };
    // At 8 presets' worth, 3 + 5 just fits. One byte less still admits the first 3, but the next 5
    // would pass the bound. One byte under 3 already refuses the first file, whose name must then
    // appear in the message.
    const std::vector<Case> cases {
        { "both banks exactly at the bound", 8 * preset, { "First", "Second" }, nullptr },
        { "one byte short: the second is refused", 8 * preset - 1, { "First" }, "B.bank" },
        { "not even the first fits", 3 * preset - 1, {}, "A.bank" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProgramBankAggregator set(&descriptor);
        ProgramBankFolderLoader loader(manager, nullptr, c.bound);
        const Result r = loader.loadFolder(File(folder.path.c_str()), ".bank", prototype, set);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(bankNames(set), c.banks);
        // The sum uses the footprint of the banks as they were loaded, so it also checks that the
        // estimate made beforehand was not too low.
        std::size_t taken = 0;
        for (int i = 0; i < set.getNumBanks(); ++i)
            taken += set.getBank(i).memoryFootprint();
        EXPECT_LE(taken, c.bound);
        if (c.refused == nullptr)
        {
            EXPECT_EQ(r.message, String("OK"));
        }
        else
        {
            EXPECT_NE(r.message.toStdString().find((folder / c.refused) + ": The bank's presets need "),
                      std::string::npos)
                << r.message.toStdString();
        }
    }

    // Counted as read: one preset whose metadata is far larger than its prototype's.
    folder.write("A.bank", bankText("First", presets(1, std::string(bigCabinet, 'x')).c_str()));
    // Only the rewritten first file may be left, or the second bank would be counted as well.
    ASSERT_TRUE(std::filesystem::remove(folder / "B.bank"));
    struct Read
    {
        std::size_t bound;
        int banks;
    };
    // The first bound admits one plain preset but not 100000 bytes of metadata. The second has
    // 200000 bytes, and a plain preset takes less than 10000 by the assertion above, so the string
    // and its preset fit.
    for (const Read c : { Read { 10 * preset, 0 }, Read { 2 * bigCabinet, 1 } })
    {
        SCOPED_TRACE(c.bound);
        ProgramBankAggregator set(&descriptor);
        ProgramBankFolderLoader loader(manager, nullptr, c.bound);
        const Result r = loader.loadFolder(File(folder.path.c_str()), ".bank", prototype, set);
        EXPECT_EQ(set.getNumBanks(), c.banks) << r.message.toStdString();
    }
}
