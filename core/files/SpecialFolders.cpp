/*
 * Resolves special-location codes to path texts using the environment, the password database,
 * user-dirs.dirs and /proc/self/exe. Calls from File enter through lookup, which applies the
 * CORVANE_FOLDER_ROOT override before choosing a helper, or ask for the current directory
 * directly. Failure is an empty string at every stage. Nothing is cached, so a changed environment
 * shows at the next lookup.
 */
#include "core/files/SpecialFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Corvane
{
namespace
{
// Environment folders count only when they are absolute, as the XDG rules say.
std::string absoluteEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

std::string joined(const std::string& folder, const char* name)
{
    // Without this test an unknown home would turn "Music" into "/Music", a folder at the root.
    if (folder.empty())
        return {};
    return folder + "/" + name;
}

// One line of user-dirs.dirs: KEY="$HOME/Folder" or KEY="/abs/path".
std::string userDirsValue(const std::string& line, const char* key, const std::string& home)
{
    // The "=" is part of the comparison, so a longer key that merely starts with this one does not
    // match.
    const std::string prefix = std::string(key) + "=";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string value = line.substr(prefix.size());
    // A lone quote is both front and back; the size test keeps the subtraction from going below
    // zero.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    // With home "/home/u", "$HOME/Music" becomes "/home/u/Music". Other variables are not
    // expanded, and as their text does not start with "/", the last test drops them.
    if (value.compare(0, 5, "$HOME") == 0)
        return home.empty() ? std::string() : home + value.substr(5);
    return value.empty() || value[0] != '/' ? std::string() : value;
}
} // namespace

std::string SpecialFolders::homeFolder()
{
    std::string home = absoluteEnvironment("HOME");
    if (! home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to suggest, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // A user without an entry gives 0 with found left null, so both are tested. pw_dir points into
    // buffer and is copied into the returned string before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string SpecialFolders::configHome()
{
    const std::string config = absoluteEnvironment("XDG_CONFIG_HOME");
    return config.empty() ? joined(homeFolder(), ".config") : config;
}

std::string SpecialFolders::xdgUserFolder(const char* key, const char* fallbackName)
{
    const std::string fromEnvironment = absoluteEnvironment(key);
    if (! fromEnvironment.empty())
        return fromEnvironment;

    const std::string home = homeFolder();
    const std::string dirsFile = configHome();
    if (! dirsFile.empty())
    {
        std::ifstream in(dirsFile + "/user-dirs.dirs");
        std::string line;
        // The first line with a usable value wins. A file that cannot be opened yields no lines
        // and leads to the fallback name.
        while (std::getline(in, line))
        {
            const std::string value = userDirsValue(line, key, home);
            if (! value.empty())
                return value;
        }
    }
    return joined(home, fallbackName);
}

// The code indexes the table unchecked, so it must be from 0 to 10, as lookup ensures. Code 6
// below "/t" gives "/t/config".
std::string SpecialFolders::folderBelowRoot(const std::string& root, int code)
{
    static const char* const names[] = { "home",   "documents", "desktop", "music", "videos",   "pictures",
                                         "config", "data",      "documents", "programs", "temp" };
    return root + "/" + names[code];
}

std::string SpecialFolders::currentWorkingDirectory()
{
    std::vector<char> buffer(1024);
    for (;;)
    {
        if (getcwd(buffer.data(), buffer.size()) != nullptr)
            return buffer.data();
        // ERANGE means the buffer was too small, so it grows from 1024 to 4096 and then by 1024 a
        // time; other errors give up.
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() < 4096 ? 4096 : buffer.size() + 1024);
    }
}

std::string SpecialFolders::executablePath()
{
    std::vector<char> buffer(1024);
    for (;;)
    {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no terminator. A result that fills the
        // buffer may be cut, so it is read again with twice the room.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string SpecialFolders::lookup(int code)
{
    if (code < 0 || code > 15)
        return {};

    if (code <= 10)
    {
        const char* root = std::getenv("CORVANE_FOLDER_ROOT");
        if (root != nullptr && root[0] != 0)
            return folderBelowRoot(root, code);
    }

    switch (code)
    {
        case 0: return homeFolder();
        case 1: return xdgUserFolder("XDG_DOCUMENTS_DIR", "Documents");
        case 2: return xdgUserFolder("XDG_DESKTOP_DIR", "Desktop");
        case 3: return xdgUserFolder("XDG_MUSIC_DIR", "Music");
        case 4: return xdgUserFolder("XDG_VIDEOS_DIR", "Videos");
        case 5: return xdgUserFolder("XDG_PICTURES_DIR", "Pictures");
        case 6: return configHome();
        case 7:
        {
            const std::string data = absoluteEnvironment("XDG_DATA_HOME");
            return data.empty() ? joined(homeFolder(), ".local/share") : data;
        }
        case 8: return xdgUserFolder("XDG_DOCUMENTS_DIR", "Documents");
        case 9:
        {
            // The executable lives in <prefix>/bin; the prefix is the folder above.
            std::string exe = executablePath();
            // Two steps up: "/usr/bin/x" becomes "/usr/bin", then "/usr". A path directly below
            // the root stops at "/", and a failed lookup stays empty.
            for (int i = 0; i < 2 && ! exe.empty(); ++i)
            {
                const auto slash = exe.find_last_of('/');
                exe = slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
            }
            return exe;
        }
        case 10:
        {
            const std::string temp = absoluteEnvironment("TMPDIR");
            return temp.empty() ? std::string("/tmp") : temp;
        }
        case 13: return currentWorkingDirectory();
        // Codes 11, 12, 14 and 15 end here; the range test above keeps others out.
        default: return executablePath();
    }
}
} // namespace Corvane
