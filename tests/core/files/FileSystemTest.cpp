/*
 * Checks how File creates, deletes, lists and compares real entries on disk. Each test builds its
 * own TempFolder, prepares entries in it with writeBytes or mkdir where needed, and then looks at
 * the result through File or by reading the bytes back. The calls that change the disk return an
 * ok flag and a message; both matter, because several calls count as a success when there was
 * nothing to do and only the message tells the difference.
 */
#include "core/containers/Array.h"
#include "core/files/File.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using Corvane::File;
using Corvane::String;
using Corvane::test::TempFolder;

namespace
{
// A null String has a null toUTF8 pointer, from which a std::string must not be built, so it
// becomes a visible placeholder.
std::string text(const String& s) { return s.toUTF8() != nullptr ? s.toUTF8() : "<null>"; }
} // namespace

TEST(FileSystem, CreatesFilesAndMissingParents)
{
    TempFolder temp;
    // None of x, y and z exists yet, so create() has to make three folder levels before the file
    // itself.
    const File file(String((temp / "x/y/z/new.bank").c_str()));
    const auto made = file.create();
    EXPECT_TRUE(made.ok) << text(made.message);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.getParentDirectory().isDirectory());
    EXPECT_EQ(file.getSize(), 0);

    // The 7 bytes written here show that a second create() neither truncates nor replaces an
    // existing file.
    Corvane::test::writeBytes(temp / "x/y/z/new.bank", "keep me");
    const auto again = file.create();
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(text(again.message), "File already exists");
    EXPECT_EQ(Corvane::test::readBytes(temp / "x/y/z/new.bank"), "keep me");
    EXPECT_EQ(file.getSize(), 7);

    // A folder at the path also gives success with the same message, so ok alone does not prove
    // that a regular file is there.
    const auto onFolder = File(String((temp / "x").c_str())).create();
    EXPECT_TRUE(onFolder.ok);
    EXPECT_EQ(text(onFolder.message), "File already exists");
}

TEST(FileSystem, CreatesFoldersAndReportsSystemErrors)
{
    TempFolder temp;
    const File folder(String((temp / "a/b/c").c_str()));
    EXPECT_TRUE(folder.createDirectory().ok);
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_FALSE(folder.isFile());
    EXPECT_EQ(folder.getSize(), 0);
    EXPECT_EQ(text(folder.createDirectory().message), "Directory already exists");

    // A file in the way: the system's own reason comes back.
    Corvane::test::writeBytes(temp / "plain", "x");
    // A plain mkdir below a file would give ENOTDIR. The expected EEXIST is the reason for "plain"
    // itself, which stands where a parent folder is needed.
    const auto blocked = File(String((temp / "plain/sub").c_str())).createDirectory();
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(text(blocked.message), std::strerror(EEXIST));
    const auto sameName = File(String((temp / "plain").c_str())).createDirectory();
    EXPECT_FALSE(sameName.ok);
    EXPECT_EQ(text(sameName.message), std::strerror(EEXIST));

    // A null File has no path to work on, and both calls must fail instead of passing as nothing
    // to do.
    EXPECT_FALSE(File().createDirectory().ok);
    EXPECT_FALSE(File().create().ok);
}

TEST(FileSystem, DeletesFilesAndEmptyFolders)
{
    TempFolder temp;
    Corvane::test::writeBytes(temp / "f.txt", "x");
    ::mkdir((temp / "full").c_str(), 0777);
    Corvane::test::writeBytes(temp / "full/inside", "x");
    ::mkdir((temp / "empty").c_str(), 0777);

    // Deleting what is not there succeeds, so callers need no existence check first.
    const auto missing = File(String((temp / "missing").c_str())).deleteFile();
    EXPECT_TRUE(missing.ok);
    EXPECT_EQ(text(missing.message), "OK");

    const File file(String((temp / "f.txt").c_str()));
    EXPECT_TRUE(file.deleteFile().ok);
    EXPECT_FALSE(file.exists());

    const File empty(String((temp / "empty").c_str()));
    EXPECT_TRUE(empty.deleteFile().ok);
    EXPECT_FALSE(empty.exists());

    const File full(String((temp / "full").c_str()));
    // Deletion is not recursive: the file inside makes it fail with ENOTEMPTY, and the folder
    // stays.
    const auto refused = full.deleteFile();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(text(refused.message), std::strerror(ENOTEMPTY));
    EXPECT_TRUE(full.isDirectory());
}

TEST(FileSystem, ListsAndSortsFolderEntries)
{
    TempFolder temp;
    ::mkdir((temp / "b").c_str(), 0777);
    ::mkdir((temp / "A").c_str(), 0777);
    Corvane::test::writeBytes(temp / "c.txt", "");
    Corvane::test::writeBytes(temp / "B.txt", "");

    const File folder(String(temp.path.c_str()));
    Corvane::Array<File> entries;
    std::vector<std::string> dots;
    // The iterator also yields "." and "..", and the system promises no order, so dot entries are
    // set aside and the rest sorted before comparing.
    for (auto it = folder.getChildIterator(); it.hasNext();)
    {
        const File entry = it.next();
        if (entry.isDotEntry())
            dots.push_back(text(entry.getFileName()));
        else
            entries.add(entry);
    }
    EXPECT_EQ(dots.size(), 2u);
    entries.sort(File::CaseInsensitiveTypeAndNameComparator::getInstance());
    std::vector<std::string> names;
    for (int i = 0; i < entries.size(); ++i)
        names.push_back(text(entries[i].getFileName()));
    // Folders come first, then names without regard to case. Plain byte order would have put
    // "B.txt" before "b".
    EXPECT_EQ(names, (std::vector<std::string> { "A", "b", "B.txt", "c.txt" }));

    // A file lists its folder; an exhausted iterator gives the null File.
    int count = 0;
    auto it = File(String((temp / "c.txt").c_str())).getChildIterator();
    while (it.hasNext())
    {
        // This holds for the ".." entry too, so the parent is found by dropping the last name and
        // not by resolving the path.
        EXPECT_EQ(text(it.next().getParentDirectory().getFullPathName()), temp.path);
        ++count;
    }
    // Six are the four entries made above plus the two dot entries.
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(it.next().isNull());

    auto none = File(String((temp / "missing/deeper").c_str())).getChildIterator();
    EXPECT_FALSE(none.hasNext());
}

TEST(FileSystem, ComparatorPutsFoldersFirstAndIgnoresCase)
{
    TempFolder temp;
    ::mkdir((temp / "Zeta").c_str(), 0777);
    ::mkdir((temp / "other").c_str(), 0777);
    Corvane::test::writeBytes(temp / "alpha", "");
    Corvane::test::writeBytes(temp / "other/ALPHA", "");
    const auto& cmp = File::CaseInsensitiveTypeAndNameComparator::getInstance();
    // By name "Zeta" would follow "alpha", so the -1 below can only come from its being a folder.
    const File folder(String((temp / "Zeta").c_str()));
    const File file(String((temp / "alpha").c_str()));
    const File sameNameElsewhere(String((temp / "other/ALPHA").c_str()));

    EXPECT_EQ(cmp.compare(folder, file), -1);
    EXPECT_EQ(cmp.compare(file, folder), 1);
    EXPECT_FALSE(cmp.equals(folder, file));
    // Zero means the same last name, whatever the folder or case; it does not mean the same file.
    EXPECT_EQ(cmp.compare(file, sameNameElsewhere), 0);
    EXPECT_TRUE(cmp.equals(file, sameNameElsewhere));
}
