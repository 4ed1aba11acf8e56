#pragma once

#include <string>

namespace Corvane
{
// Finds the Linux folders behind the special-location codes of File (the
// table and the CORVANE_FOLDER_ROOT rule are documented in File.h). Answers
// plain path texts so that File alone decides how they are normalised.
class SpecialFolders
{
public:
    // The folder or file of a code from 0 to 15; empty when it cannot be found.
    static std::string lookup(int code);

    static std::string currentWorkingDirectory();
    static std::string executablePath();

private:
    static std::string homeFolder();
    static std::string xdgUserFolder(const char* key, const char* fallbackName);
    static std::string configHome();
    static std::string folderBelowRoot(const std::string& root, int code);
};
} // namespace Corvane
