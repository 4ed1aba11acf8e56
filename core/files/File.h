#pragma once

#include "core/Result.h"
#include "core/containers/AbstractComparator.h"
#include "core/misc/IntTypes.h"
#include "core/misc/Singleton.h"
#include "core/misc/Uncopyable.h"
#include "core/text/String.h"

#include <string>

namespace Corvane
{
// Names a file or folder by its absolute, normalised POSIX path and carries the
// file-system operations the product needs. A path text may begin with a
// special-folder placeholder ("${documents}/Varrowen"), which is replaced by
// the folder's real path when the File is made.
//
// Paths: the separator is "/", an absolute path starts with "/", equality is
// byte-exact. A relative text is taken from the current directory; trailing
// and repeated separators are removed ("/" itself stays).
//
// Two Files have no real path: the null File (default-constructed; what an
// unknown placeholder, a failed folder lookup or an exhausted iterator gives)
// and the empty File (made from an empty text). Both answer false or 0 to
// every test without asking the file system.
//
// Special folders on Linux (code, placeholder: folder):
//   0  ${home}                       $HOME, else the password database
//   1  ${documents}                  XDG_DOCUMENTS_DIR, else ~/Documents
//   2  ${desktop}                    XDG_DESKTOP_DIR, else ~/Desktop
//   3  ${music}                      XDG_MUSIC_DIR, else ~/Music
//   4  ${videos}                     XDG_VIDEOS_DIR, else ~/Videos
//   5  ${pictures}                   XDG_PICTURES_DIR, else ~/Pictures
//   6  ${user_application_data}      XDG_CONFIG_HOME, else ~/.config
//   7  ${common_application_data}    XDG_DATA_HOME, else ~/.local/share
//   8  (no placeholder)              the user's documents folder, as code 1
//   9  ${programs}                   the install prefix of the running
//                                    executable (/usr for /usr/bin/x)
//   10 ${temp}                       TMPDIR, else /tmp
//   11 ${current_executable_file}    /proc/self/exe
//   12 ${current_application_file}   as code 11
//   13 ${current_working_directory}  the current directory
//   14 ${invoked_executable_file}    as code 11
//   15 ${host_application_path}      as code 11
// The XDG user folders are read from the environment first, then from
// $XDG_CONFIG_HOME/user-dirs.dirs.
//
// When the environment variable CORVANE_FOLDER_ROOT is set and not empty,
// codes 0 to 10 resolve below it instead, for tests, CI and portable setups:
//   home, documents, desktop, music, videos, pictures, config (6), data (7),
//   documents (8), programs (9), temp (10)
// e.g. ${documents} is $CORVANE_FOLDER_ROOT/documents. The executable and the
// current directory (11 to 15) stay those of the process. Folders are never
// created by the lookup.
class File
{
public:
    enum SpecialLocation
    {
        userHomeDirectory = 0,
        userDocumentsDirectory = 1,
        userDesktopDirectory = 2,
        userMusicDirectory = 3,
        userMoviesDirectory = 4,
        userPicturesDirectory = 5,
        userApplicationDataDirectory = 6,
        commonApplicationDataDirectory = 7,
        commonDocumentsDirectory = 8,
        globalApplicationsDirectory = 9,
        tempDirectory = 10,
        currentExecutableFile = 11,
        currentApplicationFile = 12,
        currentWorkingDirectory = 13,
        invokedExecutableFile = 14,
        hostApplicationPath = 15
    };

    // The null File.
    File() noexcept = default;
    // Placeholder expansion, then normalisation, of the text.
    File(const String& path);
    File(const char* path) : File(String(path)) {}

    // The null File for a code outside 0 to 15 or a folder that cannot be found.
    static File getSpecialLocation(int code);
    // The empty File when the current directory cannot be read.
    static File getCurrentWorkingDirectory();

    const String& getFullPathName() const noexcept { return path; }
    bool isNull() const noexcept { return path.isNull(); }

    bool exists() const;
    bool isFile() const;
    bool existsAsFile() const { return isFile(); }
    bool isDirectory() const;
    // Byte size of a file; 0 for folders, missing paths and the null or empty File.
    int64 getSize() const;
    bool isAbsolutePath() const;
    // "<null>" for the null File.
    String getFileName(bool withExtension = true) const;
    String getFileExtension(bool includeDot = true) const;
    bool isDotEntry() const;

    // Byte-exact; a null File equals nothing, not even another null File.
    bool operator==(const File& other) const noexcept { return path == other.path; }
    bool operator!=(const File& other) const noexcept { return ! operator==(other); }

    File getParentDirectory() const;
    // Leading "./" and "../" segments of the argument are resolved against
    // this folder; an absolute argument stands for itself.
    File getChildFile(const String& relativePath) const;
    String withTrailingSeparator() const;

    // Makes an empty file (an existing one is left as it is) and its missing
    // parent folders.
    Result create() const;
    // Makes the folder and its missing parents.
    Result createDirectory() const;
    // Deletes a file or an empty folder; a missing path is fine.
    Result deleteFile() const;

    // Lists the entries of a folder (of the parent, for a file) in the file
    // system's order, "." and ".." included; callers skip those with
    // isDotEntry() and sort with CaseInsensitiveTypeAndNameComparator.
    class ChildIterator : private Uncopyable
    {
    public:
        explicit ChildIterator(const File& folder);
        ~ChildIterator();

        bool hasNext() const noexcept { return pendingValid; }
        // The pending entry, or the null File when nothing is pending.
        File next();

    private:
        void fetch();

        void* directory = nullptr;
        std::string prefix;
        std::string pending;
        bool pendingValid = false;
    };

    ChildIterator getChildIterator() const { return ChildIterator(*this); }

    // Folders before files, then names (with extension) ignoring case. Only
    // names count: equal names in different folders compare equal.
    class CaseInsensitiveTypeAndNameComparator : public AbstractComparator<File>,
                                                 public Singleton<CaseInsensitiveTypeAndNameComparator>,
                                                 private Uncopyable
    {
    public:
        ~CaseInsensitiveTypeAndNameComparator() override = default;
        int compare(const File& a, const File& b) const override;
        bool equals(const File& a, const File& b) const override;

    private:
        friend class Singleton<CaseInsensitiveTypeAndNameComparator>;
        CaseInsensitiveTypeAndNameComparator() = default;
    };

private:
    static File fromNormalisedText(const std::string& text);
    std::string text() const;

    String path;
};
} // namespace Corvane
