#pragma once

#include "../application/ApplicationFixture.h"
#include "app/presets/PraxelPresetDialogs.h"
#include "framework/descriptors/PluginProperties.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace PresetsTest
{
inline std::string readBytes(const Corvane::File& file)
{
    std::ifstream in(file.getFullPathName().toUTF8(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const Corvane::File& file, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(file.getFullPathName().toUTF8()).parent_path());
    std::ofstream(file.getFullPathName().toUTF8(), std::ios::binary | std::ios::trunc) << bytes;
}

/** What a file holds and when it was last replaced: a rewrite changes the
    inode (the core's stream renames a new file over the old) or the time. */
struct FileSnapshot
{
    explicit FileSnapshot(const Corvane::File& file) : bytes(readBytes(file))
    {
        struct stat info {};
        exists = ::stat(file.getFullPathName().toUTF8(), &info) == 0;
        inode = info.st_ino;
        seconds = info.st_mtim.tv_sec;
        nanoseconds = info.st_mtim.tv_nsec;
    }
    bool operator==(const FileSnapshot& other) const
    {
        return exists == other.exists && bytes == other.bytes && inode == other.inode && seconds == other.seconds
               && nanoseconds == other.nanoseconds;
    }

    std::string bytes;
    bool exists = false;
    ino_t inode = 0;
    long seconds = 0;
    long nanoseconds = 0;
};

inline void emptyFolder(const Corvane::File& folder)
{
    std::error_code ignored;
    const std::filesystem::path path(folder.getFullPathName().toUTF8());
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
}

// Every folder the presets machinery writes, emptied between cases.
inline void emptyProductFolders()
{
    emptyFolder(PluginProperties::getPresetsFolder());
    emptyFolder(PluginProperties::getModelSettingsFolder());
    emptyFolder(PluginProperties::getBlockPresetsFolder());
}

/** Answers the preset manager's dialogs at once, recording what was shown. */
class RecordingDialogs : public PraxelPresetDialogs
{
public:
    void showError(const juce::String& text, std::function<void()> onClosed) override
    {
        errors.add(text);
        if (onClosed && runRetries)
            onClosed();
    }

    juce::StringArray errors;
    bool runRetries = false;
};
} // namespace PresetsTest
