/*
 * Runs the cabinet manager against real temporary folders and checks what it lists, what it loads
 * and how it steps between entries. A test writes its files first and then builds a manager,
 * because the manager reports what the folder held when it was scanned. Listing leaves an entry
 * notLoaded; a later load, or a step asked to load, moves it to loaded, invalid or unreadable, and
 * that outcome is kept. An entry that cannot be played yields the shared transparent cabinet, so
 * the tests compare pointers with that one object.
 */
#include "cabinet/manager/PraxelCabinetManager.h"

#include "cabinet/support/CabinetFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <latch>
#include <thread>

using namespace CabinetTest;
using Corvane::String;
using Manager = PraxelCabinetManager;

namespace
{
std::vector<unsigned char> validArchive()
{
    return Corvane::generator::ZipWriter::write(fixtureEntries());
}

std::unique_ptr<Manager> managerOf(const Corvane::test::TempFolder& folder)
{
    return std::make_unique<Manager>(Corvane::File(String(folder.path)), String("vrwc"));
}

// Collects the names in index order, so comparing the whole vector checks the count, the spelling
// and the sort order together.
std::vector<std::string> names(const Manager& m)
{
    std::vector<std::string> out;
    for (int i = 0; i < m.getNumCabinets(); ++i)
        out.push_back(m.getName(i).toStdString());
    return out;
}
} // namespace

TEST(PraxelCabinetManager, EmptyOrMissingFolderGivesAnEmptyCatalogue)
{
    Corvane::test::TempFolder empty;
    // The first path exists but holds nothing; the second is never created. Both must behave the
    // same, without an error from the constructor.
    for (const std::string& path : { empty.path, empty / "missing" })
    {
        Manager m(Corvane::File(String(path)), String("vrwc"));
        EXPECT_EQ(m.getNumCabinets(), 0);
        EXPECT_FALSE(m.contains("anything"));
        EXPECT_EQ(m.indexOf("anything"), -1);
        EXPECT_EQ(m.getCabinet(0), PraxelCabinet::getTransparentCabinet());
        EXPECT_EQ(m.getNextCabinetIndex(-1, true), -1);
        EXPECT_EQ(m.getPreviousCabinetIndex(-1, true), -1);
        // With no entries even index 0 is out of range, so the load fails with the plain message
        // and touches no file.
        const auto result = m.loadCabinet(0);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, String("KO"));
    }
}

TEST(PraxelCabinetManager, ScanListsMatchingFilesInByteOrderOfNames)
{
    Corvane::test::TempFolder folder;
    for (const char* name : { "alpha.vrwc", "Zulu.vrwc", "Omega.vrwc", "x.y.vrwc", "Cab.VRWC", "notes.txt", ".vrwc" })
        folder.write(name, "");
    std::filesystem::create_directory(folder / "sub.vrwc");

    auto m = managerOf(folder);
    // Upper case sorts before lower case because bytes are compared: '.' is 0x2E, 'O' 0x4F, 'Z'
    // 0x5A, 'a' 0x61. Cab.VRWC drops out since the extension match is case sensitive, and sub.vrwc
    // because it is a directory. A file called just .vrwc keeps its full name.
    EXPECT_EQ(names(*m), (std::vector<std::string> { ".vrwc", "Omega", "Zulu", "alpha", "x.y" }));
    for (int i = 0; i < m->getNumCabinets(); ++i)
        EXPECT_EQ(m->getState(i), Manager::notLoaded);
}

TEST(PraxelCabinetManager, LookupsAreExact)
{
    Corvane::test::TempFolder folder;
    folder.write("Alpha.vrwc", "");
    auto m = managerOf(folder);
    struct Case
    {
        const char* name;
        int index;
    };
    // Wrong case, a name with its extension, the empty name and a mere prefix must all miss; only
    // the listed spelling finds index 0.
    for (const Case& c : { Case { "Alpha", 0 }, Case { "alpha", -1 }, Case { "Alpha.vrwc", -1 }, Case { "", -1 }, Case { "Alph", -1 } })
    {
        EXPECT_EQ(m->indexOf(c.name), c.index) << c.name;
        EXPECT_EQ(m->contains(c.name), c.index >= 0) << c.name;
    }
    EXPECT_EQ(m->indexOf(String()), -1);
}

TEST(PraxelCabinetManager, LoadsOnceAndRemembersTheOutcome)
{
    Corvane::test::TempFolder folder;
    folder.write("Good.vrwc", validArchive());
    folder.write("Broken.vrwc", "this is not a zip archive");
    folder.write("Gone.vrwc", validArchive());
    folder.write("x.y.vrwc", validArchive());
    auto m = managerOf(folder);
    ASSERT_EQ(names(*m), (std::vector<std::string> { "Broken", "Gone", "Good", "x.y" }));
    // Deleted after the listing was taken, so the entry remains in the catalogue with no file
    // behind it.
    std::filesystem::remove(folder / "Gone.vrwc");

    const int good = m->indexOf("Good");
    const auto first = m->loadCabinet(good);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.message, String("Not initialized"));
    EXPECT_EQ(m->getState(good), Manager::loaded);
    PraxelCabinet* cabinet = m->getCabinet(good);
    EXPECT_NE(cabinet, PraxelCabinet::getTransparentCabinet());
    // Loaded cabinets are not read again.
    std::filesystem::remove(folder / "Good.vrwc");
    const auto again = m->loadCabinet(good);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.message, String("OK"));
    // The same pointer must come back, so one handed out earlier stays usable after a repeated
    // load.
    EXPECT_EQ(m->getCabinet(good), cabinet);

    const int broken = m->indexOf("Broken");
    const auto failed = m->loadCabinet(broken);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, String("Error retrieving Cabinet config file, content may be corrupted"));
    EXPECT_EQ(m->getState(broken), Manager::invalid);
    // The detailed message belongs to the attempt that read the file. Later attempts find the
    // remembered invalid state and answer with the short one.
    EXPECT_EQ(m->loadCabinet(broken).message, String("KO"));
    EXPECT_EQ(m->getCabinet(broken), PraxelCabinet::getTransparentCabinet());

    const int gone = m->indexOf("Gone");
    EXPECT_EQ(m->loadCabinet(gone).message, String("KO"));
    // Unreadable means the bytes could not be fetched at all, whereas invalid means they were read
    // but made no cabinet.
    EXPECT_EQ(m->getState(gone), Manager::unreadable);
    EXPECT_EQ(m->getCabinet(gone), PraxelCabinet::getTransparentCabinet());

    // The name keeps its inner dot; the file read is x.y.vrwc.
    EXPECT_TRUE(m->loadCabinet(m->indexOf("x.y")).ok);

    // Four entries are listed, so 4 is the first index past the end, next to one below the range
    // and one far above it.
    for (int index : { -1, 4, 1000 })
    {
        EXPECT_EQ(m->loadCabinet(index).message, String("KO")) << index;
        EXPECT_EQ(m->getCabinet(index), PraxelCabinet::getTransparentCabinet()) << index;
    }
}

// A named pipe named like a cabinet must neither block the read nor play.
TEST(PraxelCabinetManager, NamedPipeIsUnreadableAndDoesNotBlock)
{
    Corvane::test::TempFolder folder;
    folder.write("Good.vrwc", validArchive());
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo((folder / "Pipe.vrwc").c_str(), 0600), 0);
    auto m = managerOf(folder);
    const int pipe = m->indexOf("Pipe");
    // Unlike a directory, the pipe does get listed; it is turned down only when loaded.
    ASSERT_GE(pipe, 0);
    EXPECT_EQ(m->loadCabinet(pipe).message, String("KO"));
    EXPECT_EQ(m->getState(pipe), Manager::unreadable);
    EXPECT_EQ(m->getCabinet(pipe), PraxelCabinet::getTransparentCabinet());
    EXPECT_TRUE(m->loadCabinet(m->indexOf("Good")).ok);
}

TEST(PraxelCabinetManager, SteppingSkipsFailedCabinetsAndWraps)
{
    struct Case
    {
        const char* what;
        std::vector<bool> valid;
        bool next;
        int current;
        // -1 means that no entry could be used.
        int expected;
    };
    // In the first case the step from 0 tries 1, which fails to load, and settles on 2. With only
    // entry 1 usable the search goes all the way round and returns to its start, so the current
    // entry is the last candidate and not excluded.
    const std::vector<Case> cases = {
        { "next over a failed one", { true, false, true }, true, 0, 2 },
        { "previous over a failed one", { true, false, true }, false, 2, 0 },
        { "next wraps", { true, false, true }, true, 2, 0 },
        { "next from none starts at 0", { true, true, true }, true, -1, 0 },
        { "previous from none starts at the end", { true, true, true }, false, -1, 2 },
        { "previous from 0 wraps", { true, true, true }, false, 0, 2 },
        { "only the current one is usable", { false, true, false }, true, 1, 1 },
        { "only the current one is usable, backwards", { false, true, false }, false, 1, 1 },
        { "every cabinet failed", { false, false, false }, true, -1, -1 },
        { "every cabinet failed, backwards", { false, false, false }, false, 0, -1 },
    };
    for (const Case& c : cases)
    {
        Corvane::test::TempFolder folder;
        for (std::size_t i = 0; i < c.valid.size(); ++i)
        {
            // Gives a.vrwc, b.vrwc, c.vrwc, so the sorted order matches the positions in the valid
            // vector.
            const std::string name = std::string(1, static_cast<char>('a' + i)) + ".vrwc";
            // A single byte is no archive, so the file is listed but its load fails.
            folder.write(name, c.valid[i] ? validArchive() : std::vector<unsigned char> { 'x' });
        }
        auto m = managerOf(folder);
        const int result = c.next ? m->getNextCabinetIndex(c.current, true) : m->getPreviousCabinetIndex(c.current, true);
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

TEST(PraxelCabinetManager, SteppingWithoutLoadingCountsUnreadCabinetsAsUsable)
{
    Corvane::test::TempFolder folder;
    folder.write("a.vrwc", "broken");
    folder.write("b.vrwc", "broken");
    auto m = managerOf(folder);
    // Entry 1 has not been read, so it counts as usable and is returned without being opened.
    EXPECT_EQ(m->getNextCabinetIndex(0, false), 1);
    EXPECT_EQ(m->getState(1), Manager::notLoaded);
    // Now candidates are loaded: 1 fails, the search wraps to 0, that fails too, and nothing is
    // left.
    EXPECT_EQ(m->getNextCabinetIndex(0, true), -1);
}

TEST(PraxelCabinetManager, TwoThreadsAskingAtOnceShareOneLoad)
{
    Corvane::test::TempFolder folder;
    folder.write("Cab.vrwc", validArchive());
    // A fresh manager each round means the cabinet is unread again, which gives the race twenty
    // chances to show.
    for (int round = 0; round < 20; ++round)
    {
        auto m = managerOf(folder);
        PraxelCabinet* seen[2] = {};
        // Holds both threads until each has arrived, so their calls overlap as closely as
        // possible.
        std::latch start(2);
        auto ask = [&](int who) {
            start.arrive_and_wait();
            // No explicit load comes first: getCabinet must load on demand. Each thread writes its
            // own slot, and the slots are read only after both joins, so the array needs no lock.
            seen[who] = m->getCabinet(0);
        };
        std::thread a(ask, 0), b(ask, 1);
        a.join();
        b.join();
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_NE(seen[0], PraxelCabinet::getTransparentCabinet());
        EXPECT_EQ(m->getState(0), Manager::loaded);
        EXPECT_EQ(m->getCabinet(0), seen[0]);
    }
}
