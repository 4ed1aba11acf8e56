/*
 * Gives each test a folder of its own to write files into, named from the process id and a counter
 * so that parallel processes and several folders in one test do not collide.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace cabinet_test
{
// A fresh folder below the system's temporary folder, removed with its
// contents at the end of the test.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        static std::atomic<int> counter { 0 };
        path = std::filesystem::temp_directory_path()
               / ("cabinet_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Process ids are reused, so a folder left by a run that was killed could have the same
        // name.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder()
    {
        // The overload taking an error code does not throw on a failed removal; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    void write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream out(path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& name, const std::string& text) const { write(name, std::vector<unsigned char>(text.begin(), text.end())); }

    std::string file(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};
} // namespace cabinet_test
