/*
 * Tests program banks and bank sets in memory, without files: JSON text is parsed into a value,
 * read into a bank or set, and then compared through getters or by writing it out again. The
 * fixture's descriptor and prototype both use the application name "Test Amp", which a document
 * must repeat to be accepted. Tables of cases cover read errors, the selected index and removal,
 * each case starting from a new bank. The later tests move up to sets, where one unusable bank is
 * left out and reported without failing the rest.
 */
#include "framework/programs/ProgramBank.h"

#include "core/values/JSON.h"
#include "framework/descriptors/ApplicationDescriptor.h"
#include "framework/programs/ProgramBackwardCompatibilityHandler.h"
#include "framework/programs/ProgramBankAggregator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane;

namespace
{
// A parse failure is recorded together with the text but does not stop the test; the caller goes
// on with whatever value the parser left.
Variant parse(const std::string& text)
{
    Variant json;
    EXPECT_TRUE(JSON::parse(text.c_str(), json).ok) << text;
    return json;
}

// Works for banks and bank sets alike, since both fill a given object through toJSON. Two of them
// can then be compared as plain text.
template <typename T>
std::string written(const T& convertible)
{
    Variant json(Variant::Type::Object);
    convertible.toJSON(json);
    return JSON::toString(json).toStdString();
}

std::vector<std::string> names(const ProgramBank& bank)
{
    std::vector<std::string> result;
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        result.push_back(bank.getProgram(i).getName().toStdString());
    return result;
}

// Each test runs on its own fixture, so changes to a descriptor or bank do not reach other tests.
class ProgramBankTest : public testing::Test
{
protected:
    ProgramBankTest()
    {
        descriptor.setName("Test Amp");
        descriptor.setCompany("Varrowen");
        descriptor.setVersion("1.0.0");
        descriptor.setNumParameters(1);
        prototype.declareParameter(0, "Drive", 0.5f, ParameterRange());
    }

    // Works on a copy, so the prototype keeps its drive of 0.5 for the programs made later.
    Program named(const char* name, float drive = 0.5f) const
    {
        Program p(prototype);
        p.setName(name);
        p.setParameterValue(0, drive);
        return p;
    }

    ProgramBank bankOf(std::initializer_list<const char*> programNames) const
    {
        ProgramBank bank("User", prototype, &descriptor);
        // The bank starts with a program copied from the prototype. Removing it leaves exactly the
        // names given, and an empty list gives an empty bank.
        bank.removeProgram(0);
        for (const char* n : programNames)
            bank.addProgram(named(n), false);
        return bank;
    }

    // A bank document with the given programs array and extra members.
    static std::string bankText(const std::string& programs, const std::string& extra = "")
    {
        // If programs is empty, the "Programs" member is left out altogether, which is a different
        // case from passing "[ ]". The extra text goes in before it and must bring its own leading
        // comma.
        return "{ \"Name\" : \"Read\", \"Application\" : { \"Name\" : \"Test Amp\" }" + extra
               + (programs.empty() ? "" : ", \"Programs\" : " + programs) + " }";
    }

    ApplicationDescriptor descriptor;
    Program prototype { "Default", 1, "Test Amp", String() };
};
} // namespace

TEST_F(ProgramBankTest, WritesTheBankFormat)
{
    const ProgramBank bank("Factory", prototype, &descriptor);
    // The whole text is compared, so member order, spacing and number format are part of the
    // contract. The null author comes from the prototype's null string. The program already
    // carries the bank's name, and with no metadata set that member is absent.
    EXPECT_EQ(written(bank),
              "{ \"Name\" : \"Factory\", "
              "\"Application\" : { \"Name\" : \"Test Amp\", \"Vendor\" : \"Varrowen\", \"Version\" : \"1.0.0\" }, "
              "\"Attributes\" : { \"Read Only\" : false, \"Version\" : 1000 }, "
              "\"Programs\" : [ { \"Model\" : \"Test Amp\", \"Name\" : \"Default\", \"Author\" : null, "
              "\"Attributes\" : { \"Read Only\" : false, \"Copyable\" : true, \"Bank\" : \"Factory\", \"Version\" : 1000 }, "
              "\"Parameters\" : [ { \"Drive\" : 0.500000 } ] } ], "
              "\"Default Program\" : 0 }");
}

TEST_F(ProgramBankTest, MetadataIsWrittenBeforeThePrograms)
{
    ProgramBank bank("Factory", prototype, &descriptor);
    bank.getMetadata().set("Tags", Variant("clean"));
    const std::string text = written(bank);
    // The searched piece runs from the end of the attributes to the start of the programs, so it
    // matches only if the metadata stands directly between them.
    EXPECT_NE(text.find("\"Version\" : 1000 }, \"Metadata\" : { \"Tags\" : \"clean\" }, \"Programs\""), std::string::npos);
}

TEST_F(ProgramBankTest, ReadErrors)
{
    // The cases follow the order of the read: root, bank name, application, metadata, programs.
    // "test amp" fails because the application name is compared with its case, unlike the lookup
    // of programs and banks by name.
    const struct
    {
        std::string json;
        const char* message;
    } cases[] = {
        { "[ ]", "JSON root is not an Object." },
        { "{ \"Application\" : { \"Name\" : \"Test Amp\" } }", "Program Bank Name not valid." },
        { "{ \"Name\" : null }", "Program Bank Name not valid." },
        { "{ \"Name\" : \"B\" }", "Application object not present." },
        { "{ \"Name\" : \"B\", \"Application\" : \"Test Amp\" }", "Application object not present." },
        { "{ \"Name\" : \"B\", \"Application\" : { \"Vendor\" : \"Varrowen\" } }", "Application name not valid." },
        { "{ \"Name\" : \"B\", \"Application\" : { \"Name\" : \"test amp\" } }", "Application name doesn't match." },
        { "{ \"Name\" : \"B\", \"Application\" : { \"Name\" : \"Other\" } }", "Application name doesn't match." },
        { bankText("", ", \"Metadata\" : [ ]"), "Metadata object not valid." },
        { bankText("{ }"), "Error parsing programs array." },
        { bankText("\"none\""), "Error parsing programs array." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        ProgramBank bank("Default", prototype, &descriptor);
        const Result r = bank.fromJSON(parse(c.json), nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(), c.message);
        // The bank keeps its old name and its single initial program, even when the failure comes
        // as late as the programs array.
        EXPECT_EQ(bank.getName(), String("Default"));
        EXPECT_EQ(bank.getNumPrograms(), 1);
    }
}

TEST_F(ProgramBankTest, FailureAfterAttributesKeepsTheReadOnlyFlag)
{
    ProgramBank bank("Default", prototype, &descriptor);
    // The programs member is a number, so the read fails at that point, after the attributes were
    // applied. The name and programs stay as they were, but the flag does not, so a bank is not
    // fully restored by a failed read.
    EXPECT_FALSE(bank.fromJSON(parse(bankText("5", ", \"Attributes\" : { \"Read Only\" : true }")), nullptr).ok);
    EXPECT_TRUE(bank.isReadOnly());
    // The document gives no version, so the bank keeps the one it started with.
    EXPECT_EQ(bank.getVersion(), 1000);
}

TEST_F(ProgramBankTest, CurrentIndexIsAlwaysUsable)
{
    // The index is -1 exactly when no program was read. Otherwise a valid number is kept, and
    // anything else falls back to 0: 3 with one program, -4 with two, or the string "1".
    const struct
    {
        std::string programs;
        std::string extra;
        int programsRead;
        int current;
    } cases[] = {
        { "[ ]", ", \"Default Program\" : 3", 0, -1 },
        { "", ", \"Default Program\" : 3", 0, -1 },
        { "[ { \"Name\" : \"A\", \"Parameters\" : [ ] } ]", ", \"Default Program\" : 3", 1, 0 },
        { "[ { \"Name\" : \"A\", \"Parameters\" : [ ] }, { \"Name\" : \"B\", \"Parameters\" : [ ] } ]",
          ", \"Default Program\" : 1", 2, 1 },
        { "[ { \"Name\" : \"A\", \"Parameters\" : [ ] }, { \"Name\" : \"B\", \"Parameters\" : [ ] } ]",
          ", \"Default Program\" : -4", 2, 0 },
        { "[ { \"Name\" : \"A\", \"Parameters\" : [ ] } ]", ", \"Default Program\" : \"1\"", 1, 0 },
        // Programs that cannot be read leave nothing to select.
        { "[ { \"Name\" : null }, { \"Parameters\" : [ ] }, 4 ]", ", \"Default Program\" : 0", 0, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.programs + c.extra);
        ProgramBank bank("Default", prototype, &descriptor);
        // Programs that cannot be read are skipped and do not fail the bank, so the read is
        // expected to succeed even when nothing is left.
        ASSERT_TRUE(bank.fromJSON(parse(bankText(c.programs, c.extra)), nullptr).ok);
        EXPECT_EQ(bank.getNumPrograms(), c.programsRead);
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.current);
        EXPECT_EQ(bank.hasCurrentProgram(), c.current >= 0);
    }
}

TEST_F(ProgramBankTest, ReadProgramsStartFromThePrototypeAndCarryTheBank)
{
    ProgramBank bank("Default", prototype, &descriptor);
    // The second program lists no parameters and names another bank. It must keep the prototype's
    // 0.5 and still end up in the bank that was read.
    const std::string programs = "[ { \"Name\" : \"Lead\", \"Parameters\" : [ { \"Drive\" : 0.9 } ] }, "
                                 "{ \"Name\" : \"Clean\", \"Parameters\" : [ ], \"Attributes\" : { \"Bank\" : \"Elsewhere\" } } ]";
    ASSERT_TRUE(bank.fromJSON(parse(bankText(programs, ", \"Attributes\" : { \"Version\" : 990 }, "
                                                       "\"Metadata\" : { \"Tags\" : 3 }")),
                              nullptr)
                    .ok);
    EXPECT_EQ(bank.getName(), String("Read"));
    EXPECT_EQ(bank.getVersion(), 990);
    EXPECT_EQ(bank.getMetadata().get("Tags").getInt(), 3);
    ASSERT_EQ(names(bank), (std::vector<std::string> { "Lead", "Clean" }));
    EXPECT_FLOAT_EQ(bank.getProgram(0).getParameterValue(0), 0.9f);
    EXPECT_FLOAT_EQ(bank.getProgram(1).getParameterValue(0), 0.5f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(bank.getProgram(i).getBank(), String("Read"));
        // Neither program states a version; 990 comes from the bank's own attributes.
        EXPECT_EQ(bank.getProgram(i).getVersion(), 990);
    }
}

TEST_F(ProgramBankTest, RoundTripThroughTheBankFormat)
{
    ProgramBank bank = bankOf({ "Lead", "Clean", "Crunch" });
    // 0.125 has an exact binary form and fits in six decimals, so the written number reads back to
    // the same value and the two texts can be equal.
    bank.getProgram(1).setParameterValue(0, 0.125f);
    bank.setCurrentProgramIndex(2);
    ProgramBank copy("Default", prototype, &descriptor);
    ASSERT_TRUE(copy.fromJSON(parse(written(bank)), nullptr).ok);
    EXPECT_EQ(names(copy), names(bank));
    EXPECT_EQ(copy.getName(), String("User"));
    EXPECT_EQ(copy.getCurrentProgramIndex(), 2);
    EXPECT_FLOAT_EQ(copy.getProgram(1).getParameterValue(0), 0.125f);
    // Comparing the texts covers the written members that are not checked one by one above.
    EXPECT_EQ(written(copy), written(bank));
}

TEST_F(ProgramBankTest, NullBankNameCannotBeReadBack)
{
    const ProgramBank nameless(String(), prototype, &descriptor);
    // Writing accepts a null name and puts null into the document, while reading refuses it. Such
    // a bank can be saved but not restored.
    EXPECT_NE(written(nameless).find("{ \"Name\" : null,"), std::string::npos);
    ProgramBank reader("Default", prototype, &descriptor);
    EXPECT_EQ(reader.fromJSON(parse(written(nameless)), nullptr).message, String("Program Bank Name not valid."));
}

TEST_F(ProgramBankTest, AddingReplacesTheProgramOfTheSameNameIgnoringCase)
{
    ProgramBank bank = bankOf({ "Clean", "Lead" });
    // "lead" matches "Lead", so the count stays at two and the new spelling is taken over. The
    // true argument selects the added program, moving the selection to index 1.
    bank.addProgram(named("lead", 0.9f), true);
    EXPECT_EQ(names(bank), (std::vector<std::string> { "Clean", "lead" }));
    EXPECT_EQ(bank.getCurrentProgramIndex(), 1);
    EXPECT_EQ(bank.getProgram(1).getBank(), String("User"));
    EXPECT_EQ(bank.indexOfProgram("LEAD"), 1);
    // A null name matches no program.
    EXPECT_FALSE(bank.containsProgram(String()));
    bank.addProgram(named("Crunch"), false);
    // Added without selecting, so the selection stays on "lead".
    EXPECT_EQ(bank.getCurrentProgramIndex(), 1);
}

TEST_F(ProgramBankTest, RemovingAdjustsTheCurrentIndex)
{
    const struct
    {
        // Removing a program before the current one moves the index down with it (2, remove 1,
        // gives 1). Removing the current one keeps the index, which now names its successor,
        // unless it was the last (2, remove 2, gives 1). Removing a later one changes nothing.
        int current, removed, after;
    } cases[] = { { 0, 0, 0 }, { 2, 1, 1 }, { 2, 2, 1 }, { 1, 2, 1 }, { 0, 2, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " remove " << c.removed);
        ProgramBank bank = bankOf({ "A", "B", "C" });
        bank.setCurrentProgramIndex(c.current);
        EXPECT_EQ(bank.removeProgram(c.removed), c.after);
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.after);
        EXPECT_EQ(bank.getNumPrograms(), 2);
    }
    ProgramBank bank = bankOf({ "A", "B", "C" });
    bank.setCurrentProgramIndex(2);
    bank.removeCurrentProgram();
    EXPECT_EQ(names(bank), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(bank.getCurrentProgramIndex(), 1);
}

TEST_F(ProgramBankTest, SortingOrdersByBytesAndKeepsTheSelection)
{
    // Names that differ only in case can stand side by side when read from a file.
    ProgramBank bank("Default", prototype, &descriptor);
    ASSERT_TRUE(bank.fromJSON(parse(bankText("[ { \"Name\" : \"b\", \"Parameters\" : [ ] }, "
                                             "{ \"Name\" : \"A\", \"Parameters\" : [ ] }, "
                                             "{ \"Name\" : \"a\", \"Parameters\" : [ ] } ]")),
                              nullptr)
                    .ok);
    // Selects "b", which stands first in the unsorted list.
    bank.setCurrentProgramIndex(0);
    bank.sortPrograms();
    EXPECT_EQ(names(bank), (std::vector<std::string> { "A", "a", "b" }));
    // By bytes the order is "A" (65), "a" (97), "b" (98), so the selected program has moved to the
    // end and the index follows it.
    EXPECT_EQ(bank.getCurrentProgramIndex(), 2);

    // No program has index 7, so there is no selection for the sort to carry along and the index
    // ends at -1.
    bank.setCurrentProgramIndex(7);
    bank.sortPrograms();
    EXPECT_EQ(bank.getCurrentProgramIndex(), -1);
}

TEST_F(ProgramBankTest, ReadOnlyBankRefusesRenamingAndStamping)
{
    ProgramBank bank = bankOf({ "A" });
    bank.setReadOnly(true);
    // The setters return quietly without effect while the flag is set, so a caller that needs to
    // know must check the flag or the value.
    bank.setName("Other");
    bank.setVersion(2000);
    EXPECT_EQ(bank.getName(), String("User"));
    EXPECT_EQ(bank.getVersion(), 1000);

    bank.setReadOnly(false);
    bank.setName("Other");
    // Renaming also restamps the programs, which keeps their bank name in step with the bank.
    EXPECT_EQ(bank.getProgram(0).getBank(), String("Other"));
}

TEST_F(ProgramBankTest, UpgradeRestampsEvenReadOnlyBanks)
{
    ProgramBank bank = bankOf({ "A", "B" });
    bank.setReadOnly(true);
    ProgramBackwardCompatibilityHandler handler(1100);
    // A plain setVersion is refused on a read-only bank, but the upgrade must get through, and it
    // must leave the flag set afterwards.
    EXPECT_TRUE(handler.updateBankToLatestVersion(bank).ok);
    EXPECT_EQ(bank.getVersion(), 1100);
    EXPECT_TRUE(bank.isReadOnly());
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        EXPECT_EQ(bank.getProgram(i).getVersion(), 1100);

    // With no programs to update, the bank itself must still get the new version.
    ProgramBank empty = bankOf({});
    handler.updateBankToLatestVersion(empty);
    EXPECT_EQ(empty.getVersion(), 1100);
}

TEST_F(ProgramBankTest, CopiesCarryTheirOwnPrograms)
{
    ProgramBank bank = bankOf({ "A" });
    ProgramBank copy(bank);
    // If the copy shared its programs with the original, this change would show up in both.
    copy.getProgram(0).setParameterValue(0, 0.9f);
    EXPECT_FLOAT_EQ(bank.getProgram(0).getParameterValue(0), 0.5f);
    // Assignment has to take over the parameter values too, so the original goes from 0.5 to 0.9.
    bank = copy;
    EXPECT_FLOAT_EQ(bank.getProgram(0).getParameterValue(0), 0.9f);
}

TEST_F(ProgramBankTest, BankSetKeepsOneBankPerNameAndSkipsEmptyBanks)
{
    ProgramBankAggregator set(&descriptor);
    const std::string one = "{ \"Name\" : \"X\", \"Parameters\" : [ ] }";
    // Five banks, of which one is usable. "factory" repeats the first name in another case,
    // "Empty" has no programs, "Alien" belongs to another application, and the last has no name.
    // The default index 9 is out of range on purpose.
    const std::string text = "{ \"Program Banks\" : [ "
                             "{ \"Name\" : \"Factory\", \"Application\" : { \"Name\" : \"Test Amp\" }, \"Programs\" : [ " + one + " ] }, "
                             "{ \"Name\" : \"factory\", \"Application\" : { \"Name\" : \"Test Amp\" }, \"Programs\" : [ " + one + ", " + one + " ] }, "
                             "{ \"Name\" : \"Empty\", \"Application\" : { \"Name\" : \"Test Amp\" }, \"Programs\" : [ ] }, "
                             "{ \"Name\" : \"Alien\", \"Application\" : { \"Name\" : \"Other\" }, \"Programs\" : [ " + one + " ] }, "
                             "{ \"Vendor\" : 1 } ], \"Default Program Bank\" : 9 }";
    const Result r = set.fromJSON(parse(text));
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(set.getNumBanks(), 1);
    EXPECT_EQ(set.getBank(0).getName(), String("Factory"));
    // One program means the first "Factory" stayed; the later "factory" has two. Reading a set
    // keeps the earlier bank, whereas addBank replaces it.
    EXPECT_EQ(set.getBank(0).getNumPrograms(), 1);
    EXPECT_EQ(set.getCurrentBankIndex(), 0);
    EXPECT_NE(r.message.toStdString().find("\"Empty\""), std::string::npos);
    EXPECT_NE(r.message.toStdString().find("\"factory\""), std::string::npos);
}

// A bank set read whole stays within the memory its presets may take: a bank
// of empty presets over a heavy prototype is refused before they are made, and
// says so; a small one beside it still reads.
TEST_F(ProgramBankTest, BankSetIsBoundedByTheMemoryOfItsPresets)
{
    ApplicationDescriptor heavy;
    heavy.setName("Test Amp");
    // The large parameter count makes a single preset costly, so a short document is enough to
    // pass the memory bound.
    heavy.setNumParameters(100000);
    // Built from the same descriptor as the set below, so its prototype shows what one preset will
    // cost there.
    const ProgramBank probe("Probe", &heavy);
    const std::size_t preset = sizeof(Program) + probe.getPrototype().memoryFootprint();
    // The smallest count that is sure to pass the bound. With a bound of 100 and presets of 30,
    // 100 / 30 + 1 = 4, and 4 * 30 = 120.
    const std::size_t tooMany = ProgramBank::maximumBankSetBytes / preset + 1;
    // Must stay below the preset limit, or the bank could be refused for its count instead of its
    // memory.
    ASSERT_LT(tooMany, std::size_t(ProgramBank::maximumPrograms));

    std::string presets = "[";
    for (std::size_t i = 0; i < tooMany; ++i)
        presets += i > 0 ? ",{\"Name\":\"p\",\"Parameters\":[]}" : "{\"Name\":\"p\",\"Parameters\":[]}";
    presets += "]";
    const std::string text = "{ \"Program Banks\" : [ "
                             "{ \"Name\" : \"Many\", \"Application\" : { \"Name\" : \"Test Amp\" }, \"Programs\" : " + presets + " }, "
                             "{ \"Name\" : \"Small\", \"Application\" : { \"Name\" : \"Test Amp\" }, \"Programs\" : [ { \"Name\" : \"X\", \"Parameters\" : [ ] } ] } ] }";
    ProgramBankAggregator set(&heavy);
    const Result r = set.fromJSON(parse(text));
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(set.getNumBanks(), 1);
    // The refused bank does not use up the bound, so the small one after it still fits.
    EXPECT_EQ(set.getBank(0).getName(), String("Small"));
    EXPECT_NE(r.message.toStdString().find("The bank's presets need "), std::string::npos) << r.message.toStdString();
}

TEST_F(ProgramBankTest, BankSetReadErrorsAndRoundTrip)
{
    ProgramBankAggregator set(&descriptor);
    EXPECT_EQ(set.fromJSON(parse("[ ]")).message, String("JSON root is not an Object."));
    EXPECT_EQ(set.fromJSON(parse("{ \"Program Banks\" : { } }")).message, String("Program Banks not found."));

    set.addBank(bankOf({ "A", "B" }), false);
    ProgramBank other = bankOf({ "C" });
    // Both banks come out of bankOf with the name "User". Without the new name, the second would
    // replace the first instead of joining it.
    other.setName("Live");
    set.addBank(other, true);
    ProgramBankAggregator copy(&descriptor);
    ASSERT_TRUE(copy.fromJSON(parse(written(set))).ok);
    ASSERT_EQ(copy.getNumBanks(), 2);
    EXPECT_EQ(names(copy.getBank(0)), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(copy.getBank(1).getName(), String("Live"));
    EXPECT_EQ(names(copy.getBank(1)), (std::vector<std::string> { "C" }));
    // The second bank was added as the current one, and that choice has to survive the round trip.
    EXPECT_EQ(copy.getCurrentBankIndex(), 1);
}

TEST_F(ProgramBankTest, BankSetSelection)
{
    ProgramBankAggregator set(&descriptor);
    ProgramBank a = bankOf({ "A" });
    ProgramBank b = bankOf({ "B" });
    b.setName("Second");
    set.addBank(a, false);
    EXPECT_EQ(set.getCurrentBankIndex(), 0); // the first bank added becomes current
    set.addBank(b, false);
    EXPECT_EQ(set.getCurrentBankIndex(), 0);
    EXPECT_TRUE(set.isCurrentProgram(0, 0));
    EXPECT_FALSE(set.isCurrentProgram(1, 0));

    ProgramBank replacement = bankOf({ "A", "Z" });
    // Matches "Second" ignoring case, so the set still has two banks and the one at index 1 now
    // has two programs. The true argument selects it.
    replacement.setName("SECOND");
    set.addBank(replacement, true);
    ASSERT_EQ(set.getNumBanks(), 2);
    EXPECT_EQ(set.getBank(1).getNumPrograms(), 2);
    EXPECT_EQ(set.getCurrentBankIndex(), 1);

    set.removeBank(1); // the current, last bank: the selection stays on a bank
    EXPECT_EQ(set.getCurrentBankIndex(), 0);
    EXPECT_TRUE(set.hasCurrentBank());
    EXPECT_EQ(set.indexOfBank("user"), 0);
    // A null name is not found, even though banks exist.
    EXPECT_EQ(set.indexOfBank(String()), -1);
}
