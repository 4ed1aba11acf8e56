/*
 * Turns path texts into absolute, normalised paths and runs the POSIX calls that query, create and
 * delete what they name. The constructor is the main entry: it expands a leading placeholder,
 * hands relative text to getChildFile on the current directory, which calls the constructor again
 * with an absolute text, and stores the cleaned result. Queries ask the file system anew on each
 * call, so two answers in a row may differ. The creating methods walk up the parents first and
 * report through Result.
 */
#include "core/files/File.h"

#include "core/files/SpecialFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
struct Placeholder
{
    const char* text;
    int code;
};

// Each text includes its closing brace, because the constructor passes the prefix up to and
// including that brace.
const Placeholder placeholders[] = {
    { "${home}", 0 },
    { "${documents}", 1 },
    { "${desktop}", 2 },
    { "${music}", 3 },
    { "${videos}", 4 },
    { "${pictures}", 5 },
    { "${user_application_data}", 6 },
    { "${common_application_data}", 7 },
    { "${programs}", 9 },
    { "${temp}", 10 },
    { "${current_executable_file}", 11 },
    { "${current_application_file}", 12 },
    { "${current_working_directory}", 13 },
    { "${invoked_executable_file}", 14 },
    { "${host_application_path}", 15 },
};

int placeholderCode(const std::string& prefix)
{
    for (const auto& p : placeholders)
        if (prefix == p.text)
            return p.code;
    // -1 lies outside the range lookup accepts, so an unknown placeholder ends as the null File.
    return -1;
}

// Null and empty both come out as an empty string here, so callers that must tell them apart test
// path first.
std::string bytesOf(const String& s)
{
    const char* utf8 = s.toUTF8();
    return utf8 != nullptr ? std::string(utf8, static_cast<std::size_t>(s.getSizeInBytes(false))) : std::string();
}

String stringOf(const std::string& bytes)
{
    return String(bytes.data(), 0, static_cast<int64>(bytes.size()));
}

// Collapses repeated separators and drops trailing ones; "/" itself stays.
std::string withCleanSeparators(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // A slash is skipped when the last byte kept is one too: "//a///b//" leaves this loop as
    // "/a/b/" and the trimming below makes it "/a/b".
    for (char c : text)
        if (c != '/' || out.empty() || out.back() != '/')
            out.push_back(c);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Follows links, so a dangling link counts as missing. Use info only after a true answer;
// otherwise it may be unset.
bool statPath(const std::string& path, struct stat& info)
{
    return ! path.empty() && ::stat(path.c_str(), &info) == 0;
}

Result ok() { return Result(true, "OK", 0); }
} // namespace

// Bypasses the constructor's placeholder and separator handling, so the text passed in must
// already be clean.
File File::fromNormalisedText(const std::string& text)
{
    File f;
    f.path = stringOf(text);
    return f;
}

std::string File::text() const { return bytesOf(path); }

File::File(const String& pathText)
{
    if (pathText.isNull())
    {
        path = String("");
        return;
    }

    std::string text = bytesOf(pathText);
    if (text.compare(0, 2, "${") == 0)
    {
        // Without a closing brace the text is treated as an ordinary relative name.
        const auto brace = text.find('}');
        if (brace != std::string::npos)
        {
            // An unknown placeholder or a folder that cannot be found names
            // nothing, rather than some file below the current directory.
            const File folder = getSpecialLocation(placeholderCode(text.substr(0, brace + 1)));
            if (folder.isNull())
                return;
            // The rest brings its own slash: with documents at "/home/u/Documents",
            // "${documents}/Varrowen" becomes "/home/u/Documents/Varrowen".
            text = folder.text() + text.substr(brace + 1);
        }
    }

    if (text.empty())
    {
        path = String("");
        return;
    }
    if (text[0] != '/')
    {
        const File cwd = getCurrentWorkingDirectory();
        // The joined text starts with "/", so the nested constructor call cannot come back to this
        // branch. If the current directory is unknown, path keeps its default and the File is
        // null.
        if (! cwd.isNull() && ! cwd.path.isEmpty())
            *this = cwd.getChildFile(stringOf(text));
        return;
    }
    path = stringOf(withCleanSeparators(text));
}

File File::getSpecialLocation(int code)
{
    const std::string folder = SpecialFolders::lookup(code);
    if (folder.empty())
        return File();
    // Going through the constructor lets a relative CORVANE_FOLDER_ROOT resolve against the
    // current directory.
    const File f(stringOf(folder));
    return f.path.isEmpty() ? File() : f;
}

File File::getCurrentWorkingDirectory()
{
    const std::string cwd = SpecialFolders::currentWorkingDirectory();
    // Linux can report a directory outside the process root with a text that does not begin with
    // "/"; such a text is not usable as a path.
    if (cwd.empty() || cwd[0] != '/')
        return File(String(""));
    return fromNormalisedText(withCleanSeparators(cwd));
}

bool File::exists() const
{
    struct stat info;
    return statPath(text(), info);
}

bool File::isFile() const
{
    struct stat info;
    // Everything that is not a folder counts, including devices, pipes and sockets; getSize is
    // stricter and gives 0 for those.
    return statPath(text(), info) && ! S_ISDIR(info.st_mode);
}

bool File::isDirectory() const
{
    struct stat info;
    return statPath(text(), info) && S_ISDIR(info.st_mode);
}

int64 File::getSize() const
{
    struct stat info;
    if (! statPath(text(), info) || ! S_ISREG(info.st_mode))
        return 0;
    return static_cast<int64>(info.st_size);
}

bool File::isAbsolutePath() const
{
    const char* utf8 = path.toUTF8();
    return utf8 != nullptr && utf8[0] == '/';
}

String File::getFileName(bool withExtension) const
{
    if (path.isNull())
        return String("<null>");
    const std::string t = text();
    const auto slash = t.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = t.substr(nameStart);
    // Dot entries are whole names. Otherwise the last dot of ".." would be taken for the start of
    // an extension and leave ".".
    if (withExtension || name == "." || name == "..")
        return stringOf(name);
    const auto dot = t.find_last_of('.');
    // The dot must come after the name's first byte: "/a/b.tar.gz" gives "b.tar", while
    // "/a/.profile" and "/a.b/c" keep their full names.
    if (dot != std::string::npos && dot > nameStart)
        name = t.substr(nameStart, dot - nameStart);
    return stringOf(name);
}

String File::getFileExtension(bool includeDot) const
{
    const std::string t = text();
    const auto slash = t.find_last_of('/');
    const auto dot = t.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "/a.b/c" has no extension. A leading dot
    // does count here: "/a/.profile" gives ".profile".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return String("");
    return stringOf(t.substr(includeDot ? dot : dot + 1));
}

bool File::isDotEntry() const
{
    if (path.isNull())
        return false;
    const std::string name = bytesOf(getFileName(true));
    return name == "." || name == "..";
}

// Works on the text alone, without resolving links or dot segments. "/" and the empty File are
// their own parents, which the creating methods use as their stop condition.
File File::getParentDirectory() const
{
    if (path.isNull())
        return File();
    const std::string t = text();
    const auto slash = t.find_last_of('/');
    if (slash == std::string::npos)
        return fromNormalisedText(t);
    if (slash == 0)
        return fromNormalisedText("/");
    return fromNormalisedText(t.substr(0, slash));
}

String File::withTrailingSeparator() const
{
    std::string t = text();
    if (t.empty() || t.back() != '/')
        t.push_back('/');
    return stringOf(t);
}

File File::getChildFile(const String& relativePath) const
{
    if (path.isNull())
        return File();
    const std::string arg = bytesOf(relativePath);
    if (! arg.empty() && arg[0] == '/')
        return File(relativePath);

    std::string folder = text();
    std::size_t at = 0;
    // Consumes only leading dot segments; later ones stay in the text. From "/a/b", "../../c" cuts
    // the folder to "/a", then to nothing, and the slash added below gives "/c". Further ".."
    // segments stay at the root, and a name such as ".hidden" ends the loop.
    while (at < arg.size() && arg[at] == '.')
    {
        const std::size_t left = arg.size() - at;
        if (left >= 2 && arg[at + 1] == '/')
            at += 2;
        else if (left == 1)
            at += 1;
        else if (arg[at + 1] == '.' && (left == 2 || arg[at + 2] == '/'))
        {
            const auto slash = folder.find_last_of('/');
            if (slash != std::string::npos)
                folder.erase(slash);
            // A final ".." has no slash to skip; adding 3 would move past the end and make substr
            // throw.
            at += left == 2 ? 2 : 3;
        }
        else
            break;
    }

    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return File(stringOf(folder + arg.substr(at)));
}

Result File::create() const
{
    if (path.isNullOrEmpty())
        return Result(false, "Invalid file path", 0);
    // A folder of this name also ends here with success.
    if (exists())
        return Result(true, "File already exists", 0);
    const File parent = getParentDirectory();
    if (parent == *this)
        return Result(false, "Cannot create parent directory", 0);
    const Result made = parent.createDirectory();
    if (! made.ok)
        return made;

    // No truncation: a file that appeared meanwhile is left as it is.
    const int fd = ::open(text().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Result::fromLastError();
    // close can still report an error that open did not.
    if (::close(fd) != 0)
        return Result::fromLastError();
    return ok();
}

// Recurses upwards until a folder exists, then creates on the way back. With only "/a" present,
// "/a/b/c" makes "/a/b" and then itself.
Result File::createDirectory() const
{
    if (path.isNullOrEmpty())
        return Result(false, "Invalid file path", 0);
    if (isDirectory())
        return Result(true, "Directory already exists", 0);
    const File parent = getParentDirectory();
    // Stops the recursion at a path that cannot get any shorter.
    if (parent == *this)
        return Result(false, "Cannot create parent directory", 0);
    const Result made = parent.createDirectory();
    if (! made.ok)
        return made;

    if (::mkdir(text().c_str(), 0777) == 0)
        return ok();
    // Saved because the stat inside isDirectory may overwrite errno, which must again be mkdir's
    // when the failure is reported.
    const int error = errno;
    // Another process may have made the folder since the test above, which is as good as success;
    // a non-folder of that name is still an error.
    if (error == EEXIST && isDirectory())
        return ok();
    errno = error;
    return Result::fromLastError();
}

Result File::deleteFile() const
{
    struct stat info;
    const std::string t = text();
    // lstat, so that a link is removed rather than followed.
    if (t.empty() || ::lstat(t.c_str(), &info) != 0)
        return ok();
    // rmdir refuses a folder that has entries, so contents are not deleted along with it. A link
    // to a folder is not a folder to lstat and goes to unlink.
    const int rc = S_ISDIR(info.st_mode) ? ::rmdir(t.c_str()) : ::unlink(t.c_str());
    return rc == 0 ? ok() : Result::fromLastError();
}
} // namespace Corvane
