/*
 * Checks how File turns text into an absolute path, resolves children and parents, splits names,
 * and maps folder codes and ${...} placeholders to locations. Results are compared as std::string
 * through pathOf and text, which write a null value as "<null>" so that it cannot be mistaken for
 * an empty one. Special folders depend on the environment, so the tests that expect fixed folders
 * set the variables through ScopedEnvironment and use a TempFolder as the base.
 */
#include "core/files/File.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using Corvane::File;
using Corvane::String;
using Corvane::test::ScopedEnvironment;
using Corvane::test::TempFolder;

namespace
{
std::string pathOf(const File& f)
{
    const char* utf8 = f.getFullPathName().toUTF8();
    return utf8 != nullptr ? utf8 : "<null>";
}

// Building a std::string from a null pointer is undefined, so null is replaced by the same marker
// that pathOf uses.
std::string text(const String& s) { return s.toUTF8() != nullptr ? s.toUTF8() : "<null>"; }

std::string cwd() { return pathOf(File::getCurrentWorkingDirectory()); }

// A slash at index 0 means the parent is the root, which substr(0, 0) would turn into an empty
// string. So "/tmp" gives "/" and "/home/me" gives "/home".
std::string parentOfCwd()
{
    const std::string c = cwd();
    const auto slash = c.find_last_of('/');
    return slash == 0 ? "/" : c.substr(0, slash);
}
} // namespace

TEST(FilePath, NormalisesTexts)
{
    TempFolder root;
    ScopedEnvironment folders("CORVANE_FOLDER_ROOT", root.path);
    // With "/" as the working directory, cwd() + "/x" would be "//x", and File reduces doubled
    // slashes to one.
    ASSERT_NE(cwd(), "/") << "the relative cases below need a working directory below the root";

    struct Case
    {
        const char* input;
        std::string expected;
    };
    // Repeated and trailing slashes go, but a lone "/" stays. Empty text stays empty instead of
    // becoming the working directory, which other relative texts are put below. "${home" has no
    // closing brace, so it counts as an ordinary name.
    const Case cases[] = {
        { "/a/b/", "/a/b" },
        { "/a/b///", "/a/b" },
        { "//a//b", "/a/b" },
        { "/", "/" },
        { "", "" },
        { "a/b.txt", cwd() + "/a/b.txt" },
        { "./x", cwd() + "/x" },
        { "../x", parentOfCwd() + "/x" },
        { "${home", cwd() + "/${home" },
        { "${documents}/Varrowen", root.path + "/documents/Varrowen" },
        { "${documents}", root.path + "/documents" },
        { "${temp}/x/", root.path + "/temp/x" },
        { "${user_application_data}/p", root.path + "/config/p" },
        { "${common_application_data}/p", root.path + "/data/p" },
        // Placeholders match with case; an unknown one names nothing.
        { "${Documents}/x", "<null>" },
        { "${nowhere}/x", "<null>" },
        // Dots in the middle stay as written.
        { "/a/./b/../c", "/a/./b/../c" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOf(File(c.input)), c.expected) << "input " << c.input;
}

TEST(FilePath, EmptyAndNullFilesDiffer)
{
    const File empty("");
    const File null;
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    // A File built from a default String has an empty path and is not null; only the default File
    // is null.
    EXPECT_TRUE(File(String()).getFullPathName().isEmpty());
    EXPECT_FALSE(File(String()).isNull());
    for (const File* f : { &empty, &null })
    {
        EXPECT_FALSE(f->exists());
        EXPECT_FALSE(f->isFile());
        EXPECT_FALSE(f->isDirectory());
        EXPECT_EQ(f->getSize(), 0);
    }
    // The two kinds answer alike about existence and size, but the name tells them apart: null
    // stays null and empty stays empty. A null file also passes its null on to children and
    // parents.
    EXPECT_EQ(text(null.getFileName()), "<null>");
    EXPECT_EQ(text(empty.getFileName()), "");
    EXPECT_TRUE(null.getChildFile("x").isNull());
    EXPECT_TRUE(null.getParentDirectory().isNull());
}

TEST(FilePath, ResolvesChildPaths)
{
    const File folder("/a/b");
    struct Case
    {
        const char* argument;
        const char* expected;
    };
    // Only leading "." and ".." steps are resolved, so "x/../y" is kept as written. The dots must
    // be followed by a slash or the end, which makes ".hidden" and "..x" plain names. Climbing
    // stops at the root: "../../../x" from /a/b gives /x. An absolute argument replaces the
    // folder, and an empty one returns it unchanged.
    const Case cases[] = {
        { "../x", "/a/x" },
        { "./x", "/a/b/x" },
        { "..", "/a" },
        { "../", "/a" },
        { ".", "/a/b" },
        { "../..", "/" },
        { "../../../x", "/x" },
        { "/y", "/y" },
        { "x/y/", "/a/b/x/y" },
        { ".hidden", "/a/b/.hidden" },
        { "..x", "/a/b/..x" },
        { "x/../y", "/a/b/x/../y" },
        { "", "/a/b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOf(folder.getChildFile(c.argument)), c.expected) << "argument " << c.argument;

    // The root is its own parent, and joining a child to it must not double the slash.
    EXPECT_EQ(pathOf(File("/").getChildFile("..")), "/");
    EXPECT_EQ(pathOf(File("/").getChildFile("x")), "/x");
    EXPECT_EQ(pathOf(File("/a").getChildFile("..")), "/");
}

TEST(FilePath, SplitsNamesAndExtensions)
{
    struct Case
    {
        const char* path;
        const char* nameWithout;
        const char* nameWith;
        const char* extensionWithDot;
        const char* extensionWithoutDot;
    };
    // The extension starts at the last dot of the name, so "take.01.wav" splits into "take.01" and
    // ".wav", and a dot in a folder name does not count. For ".profile" the whole name is reported
    // as the extension, yet the name without extension keeps it.
    const Case cases[] = {
        { "/a/.profile", ".profile", ".profile", ".profile", "profile" },
        { "/a.b/c", "c", "c", "", "" },
        { "/x/take.01.wav", "take.01", "take.01.wav", ".wav", "wav" },
        { "/Presets/Rock.bank", "Rock", "Rock.bank", ".bank", "bank" },
        { "/noext", "noext", "noext", "", "" },
        { "/", "", "", "", "" },
    };
    for (const auto& c : cases)
    {
        const File f(c.path);
        EXPECT_EQ(text(f.getFileName(false)), c.nameWithout) << c.path;
        EXPECT_EQ(text(f.getFileName(true)), c.nameWith) << c.path;
        EXPECT_EQ(text(f.getFileExtension(true)), c.extensionWithDot) << c.path;
        EXPECT_EQ(text(f.getFileExtension(false)), c.extensionWithoutDot) << c.path;
    }
}

TEST(FilePath, ParentsSeparatorsAndEquality)
{
    EXPECT_EQ(pathOf(File("/a/b").getParentDirectory()), "/a");
    EXPECT_EQ(pathOf(File("/a").getParentDirectory()), "/");
    EXPECT_EQ(pathOf(File("/").getParentDirectory()), "/");
    EXPECT_EQ(text(File("/a").withTrailingSeparator()), "/a/");
    EXPECT_EQ(text(File("/").withTrailingSeparator()), "/");

    EXPECT_TRUE(File("/a/b") == File("/a/b/"));
    EXPECT_FALSE(File("/A") == File("/a"));
    // A null file equals nothing, not even another null file, so use isNull to test for one.
    EXPECT_FALSE(File() == File());
    EXPECT_FALSE(File() == File(""));
    EXPECT_TRUE(File("/a").isAbsolutePath());
    EXPECT_FALSE(File().isAbsolutePath());
}

TEST(FilePath, SpecialFoldersBelowTheRoot)
{
    TempFolder root;
    ScopedEnvironment folders("CORVANE_FOLDER_ROOT", root.path);
    // The position in the array is the folder code. Codes 1 and 8 both lead to documents, so that
    // name appears twice, and the loop bound must match the last index.
    const char* const expected[] = { "home",     "documents", "desktop",   "music",    "videos", "pictures",
                                     "config",   "data",      "documents", "programs", "temp" };
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(pathOf(File::getSpecialLocation(code)), root.path + "/" + expected[code]) << "code " << code;

    EXPECT_TRUE(File::getSpecialLocation(-1).isNull());
    EXPECT_TRUE(File::getSpecialLocation(16).isNull());

    // The executable and the working directory stay those of the process.
    for (int code : { 11, 12, 14, 15 })
    {
        const File exe = File::getSpecialLocation(code);
        EXPECT_TRUE(exe.existsAsFile()) << "code " << code;
        EXPECT_EQ(pathOf(exe), pathOf(File("${current_executable_file}")));
    }
    EXPECT_EQ(pathOf(File::getSpecialLocation(13)), cwd());
    EXPECT_EQ(pathOf(File("${current_working_directory}/x")), cwd() + "/x");
}

TEST(FilePath, SpecialFoldersFollowTheUserSetup)
{
    TempFolder home;
    // XDG_CONFIG_HOME is set to the same folder below, which is where this file is looked up. It
    // supplies the music folder, with $HOME expanded, and an absolute desktop folder.
    Corvane::test::writeBytes(home / "user-dirs.dirs",
                            "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\nXDG_DESKTOP_DIR=\"/elsewhere/Desk\"\n");
    // A set root would redirect the folder codes, as in the test above, and hide the lookup
    // checked here.
    ScopedEnvironment noRoot("CORVANE_FOLDER_ROOT", std::nullopt);
    ScopedEnvironment homeVar("HOME", home.path);
    ScopedEnvironment config("XDG_CONFIG_HOME", home.path);
    ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", home.path + "/Docs");
    ScopedEnvironment pictures("XDG_PICTURES_DIR", "relative/ignored");
    ScopedEnvironment videos("XDG_VIDEOS_DIR", std::nullopt);
    ScopedEnvironment music("XDG_MUSIC_DIR", std::nullopt);
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", std::nullopt);
    ScopedEnvironment temp("TMPDIR", std::nullopt);

    struct Case
    {
        int code;
        std::string expected;
    };
    // Documents come from their variable, and code 8 follows them. Music and desktop come from the
    // file. The relative pictures value is ignored and videos appear in neither place, so both
    // fall back to a folder below HOME.
    const Case cases[] = {
        { 0, home.path },
        { 1, home.path + "/Docs" },
        { 2, "/elsewhere/Desk" },
        { 3, home.path + "/Tunes" },
        { 4, home.path + "/Videos" },
        { 5, home.path + "/Pictures" },
        { 6, home.path },
        { 7, home.path + "/.local/share" },
        { 8, home.path + "/Docs" },
        { 10, "/tmp" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOf(File::getSpecialLocation(c.code)), c.expected) << "code " << c.code;

    // Code 9 depends on where the executable lies, not on the variables: it is the folder above
    // the one holding it. /usr/bin/app gives /usr, while /bin/app leaves an empty prefix, which
    // stands for "/".
    const std::string exe = pathOf(File::getSpecialLocation(11));
    const std::string bin = exe.substr(0, exe.find_last_of('/'));
    const std::string prefix = bin.substr(0, bin.find_last_of('/'));
    EXPECT_EQ(pathOf(File::getSpecialLocation(9)), prefix.empty() ? "/" : prefix);
}
