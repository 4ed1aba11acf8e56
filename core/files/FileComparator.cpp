/*
 * Orders and matches Files by type, read from the file system on each call, then by name.
 */
#include "core/files/File.h"

namespace Corvane
{
int File::CaseInsensitiveTypeAndNameComparator::compare(const File& a, const File& b) const
{
    const bool aFolder = a.isDirectory();
    const bool bFolder = b.isDirectory();
    // A missing path is neither folder nor file, so against a folder the names decide.
    if (! aFolder && bFolder && a.isFile())
        return 1;
    if (aFolder && ! bFolder && b.isFile())
        return -1;
    return a.getFileName(true).compareIgnoreCase(b.getFileName(true));
}

bool File::CaseInsensitiveTypeAndNameComparator::equals(const File& a, const File& b) const
{
    const bool aFolder = a.isDirectory();
    const bool bFolder = b.isDirectory();
    if (aFolder != bFolder && (a.isFile() || b.isFile()))
        return false;
    return a.getFileName(true).equalsIgnoreCase(b.getFileName(true));
}
} // namespace Corvane
