/*
 * Runs FileOutputStream and FileInputStream against real files, with the system's own failures
 * provoked on purpose. Output passes through a buffer into a temporary file beside the target, and
 * closing or destroying the stream renames it over the target. The tests therefore read the target
 * before and after closing and count the folder's entries to find leftovers. Where a test needs
 * another user or a fatal signal, it forks, so that the test process itself is unaffected. The
 * input tests cover seeking, line ends, validity checks and paths that cannot be read.
 */
#include "core/streams/FileInputStream.h"
#include "core/streams/FileOutputStream.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Corvane::File;
using Corvane::FileInputStream;
using Corvane::FileOutputStream;
using Corvane::String;
using Corvane::test::readBytes;
using Corvane::test::ScopedFileSizeLimit;
using Corvane::test::TempFolder;
using Corvane::test::writeBytes;

namespace
{
// Keeps a null String from reaching the std::string constructor as a null pointer.
std::string text(const String& s) { return s.toUTF8() != nullptr ? s.toUTF8() : "<null>"; }
File fileAt(const std::string& path) { return File(String(path.c_str())); }

// Counts direct children only; directory_iterator leaves out "." and "..", so a folder holding
// just the target gives 1.
int entriesIn(const std::string& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

std::string numbered(const char* prefix, long n, const char* suffix)
{
    std::string name(prefix);
    name.append(std::to_string(n));
    name.append(suffix);
    return name;
}

} // namespace

TEST(FileOutputStream, OpensAtTheEndAndClearsOnRequest)
{
    TempFolder temp;
    writeBytes(temp / "old.bank", std::string(100, 'x'));
    {
        // Opening keeps the 100 old bytes and stands behind them, so writing without
        // clearContents() appends.
        FileOutputStream out(fileAt(temp / "old.bank"), 16384);
        EXPECT_TRUE(out.status.ok);
        EXPECT_EQ(out.getPosition(), 100);
        const auto cleared = out.clearContents();
        EXPECT_TRUE(cleared.ok) << text(cleared.message);
        EXPECT_EQ(out.getPosition(), 0);
        EXPECT_TRUE(out.writeString("{}"));
        // The last buffered bytes are written here, so the status is final only after close().
        out.close();
        EXPECT_TRUE(out.status.ok) << text(out.status.message);
    }
    EXPECT_EQ(readBytes(temp / "old.bank"), "{}");

    {
        // No clearContents() and no close(): the text is appended to "{}", and the destructor
        // completes the save.
        FileOutputStream out(fileAt(temp / "old.bank"), 8);
        EXPECT_TRUE(out.writeString("+more"));
    }
    EXPECT_EQ(readBytes(temp / "old.bank"), "{}+more");
}

TEST(FileOutputStream, WritesSmallAndLargeBlocksInOrder)
{
    TempFolder temp;
    std::string large(20000, '\0');
    // The pattern repeats only every 256 bytes, so a piece that is lost or swapped shows up in the
    // comparison.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7);
    {
        FileOutputStream out(fileAt(temp / "f"), 16384);
        EXPECT_TRUE(out.write("0123456789", 10));
        EXPECT_EQ(out.getPosition(), 10);
        // 20000 bytes exceed the 16384-byte buffer, which still holds the first 10. Those must
        // reach the file first, giving position 10 + 20000 = 20010.
        EXPECT_TRUE(out.write(large.data(), static_cast<Corvane::int64>(large.size())));
        EXPECT_EQ(out.getPosition(), 20010);
        EXPECT_TRUE(out.write("tail", 4));
        // "tail" may still be in the buffer and has to land at 20010 before the position moves.
        // "AB" then replaces bytes 2 and 3, turning "0123" into "01AB".
        EXPECT_TRUE(out.setPosition(2));
        EXPECT_TRUE(out.write("AB", 2));
    }
    EXPECT_EQ(readBytes(temp / "f"), "01AB456789" + large + "tail");

    // Without a buffer every block goes straight to the file.
    {
        FileOutputStream out(fileAt(temp / "g"), 0);
        EXPECT_TRUE(out.write("ab", 2));
        EXPECT_TRUE(out.write(large.data(), 3));
    }
    EXPECT_EQ(readBytes(temp / "g"), "ab" + large.substr(0, 3));
}

TEST(FileOutputStream, ReplacesTheFileOnlyWhenClosed)
{
    TempFolder temp;
    writeBytes(temp / "p.bank", "old");
    {
        // The 12 characters overflow this 4-byte buffer, so data leaves it before close(), yet the
        // target must still read "old".
        FileOutputStream out(fileAt(temp / "p.bank"), 4);
        out.clearContents();
        EXPECT_TRUE(out.writeString("new contents"));
        EXPECT_EQ(readBytes(temp / "p.bank"), "old");
        out.close();
        EXPECT_TRUE(out.status.ok);
    }
    EXPECT_EQ(readBytes(temp / "p.bank"), "new contents");
    EXPECT_EQ(entriesIn(temp.path), 1) << "no temporary file is left behind";
}

TEST(FileOutputStream, FailedSaveKeepsTheOldFileAndSaysSo)
{
    TempFolder temp;
    const std::string old(500, 'o');
    writeBytes(temp / "p.bank", old);
    {
        // The old 500-byte file is written before the limit applies; the 5000 new bytes then run
        // into the 1000-byte limit.
        ScopedFileSizeLimit limit(1000);
        FileOutputStream out(fileAt(temp / "p.bank"), 16384);
        ASSERT_TRUE(out.clearContents().ok);
        // Fits the buffer, so only the final flush can find the failure.
        EXPECT_TRUE(out.writeString(String(std::string(5000, 'n').c_str())));
        out.close();
        EXPECT_FALSE(out.status.ok);
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        EXPECT_EQ(text(out.status.message).rfind("Error writing file", 0), 0u) << text(out.status.message);
        EXPECT_NE(text(out.status.message).find(std::strerror(EFBIG)), std::string::npos);
    }
    EXPECT_EQ(readBytes(temp / "p.bank"), old);
    EXPECT_EQ(entriesIn(temp.path), 1);
}

// Runs work in a child process as the unprivileged user "nobody"; work's
// return value is the child's exit code. False when this process cannot drop to it.
bool runAsNobody(const std::function<int()>& work, int& exitCode)
{
    // The child works on a copy of the memory, so only its exit code gets back to the caller;
    // failed expectations inside work would go unseen.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The group goes first, because after setuid the process may no longer change it. If the
        // caller is not root, work runs under the caller's own id. 77 is reserved for a failed
        // drop, so work must not return it. _exit skips the exit handlers inherited from the test
        // process.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
        ::_exit(work());
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    // A child ended by a signal has no exit code; 128 keeps it from looking like a success.
    exitCode = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128;
    return exitCode != 77;
}

// A save replaces the target by renaming over it, which the folder allows even
// when the file itself may not be written: such a file must be refused as a
// direct write would be, and kept.
TEST(FileOutputStream, TargetTheUserMayNotWriteIsRefusedAndKept)
{
    // The folder is opened to everyone, so that the refusal can come only from the file's own 0444
    // mode.
    TempFolder temp;
    ::chmod(temp.path.c_str(), 0777);
    const std::string target = temp / "locked.bank";
    writeBytes(target, "old");
    ::chmod(target.c_str(), 0444);
    int code = 0;
    const bool ran = runAsNobody([&] {
        FileOutputStream out(fileAt(target), 16);
        out.clearContents();
        out.writeString("new");
        out.close();
        // The refusal must show in all three places: the status flag, its message and
        // getFailureError().
        const bool refused = ! out.status.ok && text(out.status.message).find(std::strerror(EACCES)) != std::string::npos
                             && out.getFailureError() == EACCES;
        return refused ? 0 : 1;
    }, code);
    if (! ran)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(entriesIn(temp.path), 1);
}

// A save killed on the way (here by the file-size signal) leaves its temporary
// file; the next save into the folder removes it, and only such leftovers.
TEST(FileOutputStream, TemporariesOfKilledSavesGoWithTheNextSave)
{
    TempFolder temp;
    writeBytes(temp / "p.bank", std::string(500, 'o'));
    // The child's id is needed again below, because it is part of the temporary file's name.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Only the soft limit is lowered; the hard limit is passed back as it was read.
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // With the signal ignored, the write would return EFBIG and the child could clean up after
        // itself. The default action kills it in the middle of the save.
        std::signal(SIGXFSZ, SIG_DFL);
        FileOutputStream out(fileAt(temp / "p.bank"), 16);
        // The 16-byte buffer sends the text to disk, where it passes the 1000-byte limit, so a
        // normal exit is not expected.
        out.writeString(String(std::string(5000, 'n').c_str()));
        out.close();
        ::_exit(0);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    ASSERT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGXFSZ);
    std::string leftover;
    // The name ends in a further part that is not known here, so the search goes by everything up
    // to the process id.
    const std::string prefix = numbered(".p.bank.tmp-", child, "-");
    for (const auto& entry : std::filesystem::directory_iterator(temp.path))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            leftover = entry.path().string();
    ASSERT_FALSE(leftover.empty()) << "the killed save left no temporary";

    // Not leftovers: a temporary of a process still running, and names that only look alike.
    const std::string kept[] = { temp / numbered(".q.bank.tmp-", ::getppid() > 1 ? ::getppid() : 1, "-3"),
                                 temp / ".q.bank.tmp-x-1", temp / "p.bank.tmp-99999999-1", temp / ".q.bank.tmp-7-" };
    for (const auto& path : kept)
        writeBytes(path, "keep");
    {
        // A different target than the killed save had, so the cleanup must cover the whole folder.
        // waitpid has already collected the child, so its id no longer belongs to a process.
        FileOutputStream out(fileAt(temp / "other.bank"), 16);
        out.writeString("other");
        out.close();
        EXPECT_TRUE(out.status.ok);
    }
    EXPECT_FALSE(std::filesystem::exists(leftover));
    for (const auto& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    // The killed save never got as far as the rename.
    EXPECT_EQ(readBytes(temp / "p.bank"), std::string(500, 'o'));
}

TEST(FileOutputStream, OpenFailuresReachTheSaver)
{
    TempFolder temp;
    ::mkdir((temp / "folder").c_str(), 0777);
    // The first target has no parent folder, the second is itself a folder.
    const std::string targets[] = { temp / "missing/p.bank", temp / "folder" };
    for (const auto& target : targets)
    {
        FileOutputStream out(fileAt(target), 16384);
        EXPECT_FALSE(out.status.ok) << target;
        const auto cleared = out.clearContents();
        EXPECT_FALSE(cleared.ok);
        EXPECT_EQ(text(cleared.message).rfind("Error writing file", 0), 0u) << text(cleared.message);
        // Writes collect in the buffer and fail once it fills.
        EXPECT_TRUE(out.write("abc", 3));
        // With 3 bytes pending, 20000 more overflow the 16384-byte buffer and force a real write.
        // The earlier true meant only that the bytes were buffered, so a saver has to check the
        // status as well.
        EXPECT_FALSE(out.write(std::string(20000, 'x').data(), 20000));
    }
    // Unlike File::create(), the stream does not make missing parent folders.
    EXPECT_FALSE(std::filesystem::exists(temp / "missing"));
}

TEST(FileOutputStream, WritesThroughALinkToItsTarget)
{
    TempFolder temp;
    writeBytes(temp / "real", "old");
    // A rename onto the link's own path would turn it into a plain file, so the save has to follow
    // the link first.
    std::filesystem::create_symlink(temp / "real", temp / "link");
    {
        FileOutputStream out(fileAt(temp / "link"), 16);
        out.clearContents();
        out.writeString("new");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "link"));
    EXPECT_EQ(readBytes(temp / "real"), "new");
}

TEST(FileInputStream, ClampsSeeksAndReadsLazily)
{
    TempFolder temp;
    writeBytes(temp / "f", "0123456789");
    FileInputStream in(fileAt(temp / "f"));
    ASSERT_TRUE(in.status.ok);
    EXPECT_EQ(in.getTotalLength(), 10);
    // Seeks outside the file are clamped and still return true: -5 becomes 0 and 14 becomes 10.
    // Only getPosition() tells where the stream really stands.
    EXPECT_TRUE(in.setPosition(-5));
    EXPECT_EQ(in.getPosition(), 0);
    EXPECT_TRUE(in.setPosition(14));
    EXPECT_EQ(in.getPosition(), 10);
    EXPECT_TRUE(in.isExhausted());
    char buffer[4] = {};
    EXPECT_EQ(in.read(buffer, 4), 0);

    // Having reached the end is not final; seeking back makes the stream readable again.
    EXPECT_TRUE(in.setPosition(6));
    EXPECT_EQ(in.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_TRUE(in.setPosition(2));
    // Reading 3 bytes from position 2 leaves the stream at 5, where the next read starts.
    EXPECT_EQ(text(in.readString(3)), "234");
    EXPECT_EQ(text(in.readEntireStreamAsString()), "56789");
    EXPECT_TRUE(in.close());
}

TEST(FileInputStream, ReadsLinesWithEveryLineEnd)
{
    TempFolder temp;
    // "\r\n" must count as one line end, or an empty line would appear between "c" and "d". The
    // fifth call is past the end and also gives empty text, so only isExhausted() tells the end
    // from an empty line.
    writeBytes(temp / "lines", "a\rb\nc\r\nd");
    FileInputStream in(fileAt(temp / "lines"));
    for (const char* expected : { "a", "b", "c", "d", "" })
        EXPECT_EQ(text(in.readNextLine()), expected);

    // The explicit length keeps the NUL in the data. It ends a line just as a line break does.
    writeBytes(temp / "nul", std::string("ab\0cd\r", 6));
    FileInputStream nul(fileAt(temp / "nul"));
    EXPECT_EQ(text(nul.readNextLine()), "ab");
    EXPECT_EQ(text(nul.readNextLine()), "cd");
    EXPECT_TRUE(nul.isExhausted());

    // A long line grows the line buffer past its first size.
    writeBytes(temp / "long", std::string(5000, 'q') + "\n");
    FileInputStream longLine(fileAt(temp / "long"));
    EXPECT_EQ(longLine.readNextLine().getSizeInBytes(false), 5000);
}

TEST(FileInputStream, BlocksAndValidity)
{
    TempFolder temp;
    writeBytes(temp / "f", "abcdefgh");
    FileInputStream in(fileAt(temp / "f"));
    Corvane::HeapBlock<char> block;
    // The 3 does not limit the result: all 8 bytes of the file arrive in the block.
    EXPECT_TRUE(in.readIntoMemoryBlock(block, 3));
    EXPECT_EQ(block.getSize(), 8);
    EXPECT_EQ(std::string(block.getData(), 8), "abcdefgh");

    struct Case
    {
        std::string bytes;
        bool valid;
    };
    // Texts with a NUL need an explicit length, because a plain literal would be cut off there.
    const Case cases[] = {
        { "plain", true },
        { "\xC3\xA9", true },
        { "\xC3\x28", false },
        { std::string("ends with nul\0", 14), true },
        { std::string("nul\0inside", 10), false },
        { "", true },
    };
    for (const auto& c : cases)
    {
        // The "#" in front puts the start at position 1, which shows that the check returns to
        // where it began and not to 0.
        writeBytes(temp / "u", "#" + c.bytes);
        FileInputStream u(fileAt(temp / "u"));
        u.setPosition(1);
        EXPECT_EQ(u.isValidUTF8(), c.valid) << c.bytes;
        EXPECT_EQ(u.getPosition(), 1);
    }
}

TEST(FileInputStream, MissingFilesAndFoldersReadNothing)
{
    TempFolder temp;
    // A named pipe with no writer would block the open forever; a device may never end.
    ASSERT_EQ(::mkfifo((temp / "pipe.bank").c_str(), 0600), 0);
    struct Case
    {
        std::string path;
        std::string message;
    };
    const Case cases[] = { { temp / "missing", std::strerror(ENOENT) },
                           { temp.path, std::strerror(EISDIR) },
                           { temp / "pipe.bank", "Not a regular file" },
                           { "/dev/zero", "Not a regular file" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A stream that failed to open gives empty text, length 0 and an exhausted state, so a
        // loop running until isExhausted() ends at once.
        FileInputStream in(fileAt(c.path));
        EXPECT_EQ(text(in.readEntireStreamAsString()), "");
        EXPECT_FALSE(in.status.ok);
        EXPECT_EQ(text(in.status.message), c.message);
        EXPECT_EQ(in.getTotalLength(), 0);
        EXPECT_TRUE(in.isExhausted());
        EXPECT_EQ(text(in.readNextLine()), "");
    }
    // Braces are needed: with parentheses this line would declare a function.
    FileInputStream none { File() };
    EXPECT_FALSE(none.status.ok);
}
