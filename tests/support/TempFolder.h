/*
 * Gives a test a private scratch folder and a scoped change to an environment variable, both
 * undone by destructors. TempFolder joins an entry's name to its path and passes the result to
 * writeBytes or readBytes, which also work alone on a full path. A file that cannot be opened
 * reads as an empty string.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace Corvane::test
{
// A fresh folder below the system's temporary folder, removed with all its
// contents when the test ends.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer and leaves the
        // chosen name in it.
        std::string pattern = (std::filesystem::temp_directory_path() / "brelanza-test-XXXXXX").string();
        // On failure the path stays empty, which tells the destructor that there is nothing to
        // remove.
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder()
    {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        if (! path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const;
    void write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string read(const std::string& name) const;

    std::string path;
};

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* variable, std::optional<std::string> value) : name(variable)
    {
        // Copied before setenv can invalidate the pointer. A variable set to an empty value still
        // counts as set and is restored as such.
        if (const char* old = std::getenv(variable))
            previous = old;
        if (value)
            ::setenv(variable, value->c_str(), 1);
        else
            ::unsetenv(variable);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv(name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void TempFolder::write(const std::string& name, const std::string& bytes) const
{
    writeBytes(*this / name, bytes);
}

inline std::string TempFolder::read(const std::string& name) const
{
    return readBytes(*this / name);
}
} // namespace Corvane::test
