/*
 * Gives a test its own directory for the lifetime of one object; write and read move whole files
 * byte for byte.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the temporary folder, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brelanza-programs-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        path = mkdtemp(pattern.data());
    }

    ~ScratchFolder()
    {
        // Passing an error_code keeps remove_all from throwing file system errors out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string child(const std::string& name) const { return path + "/" + name; }

    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(child(name), std::ios::binary) << text;
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(child(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string path;
};
