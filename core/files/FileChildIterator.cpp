#include "core/files/File.h"

#include <dirent.h>

namespace Corvane
{
File::ChildIterator::ChildIterator(const File& file)
{
    const File folder = file.isDirectory() ? file : file.getParentDirectory();
    if (folder.path.isNullOrEmpty())
        return;
    prefix = folder.text();
    directory = ::opendir(prefix.c_str());
    if (prefix.back() != '/')
        prefix.push_back('/');
    fetch();
}

File::ChildIterator::~ChildIterator()
{
    if (directory != nullptr)
        ::closedir(static_cast<DIR*>(directory));
}

void File::ChildIterator::fetch()
{
    pendingValid = false;
    if (directory == nullptr)
        return;
    if (const dirent* entry = ::readdir(static_cast<DIR*>(directory)))
    {
        pending = prefix + entry->d_name;
        pendingValid = true;
    }
}

File File::ChildIterator::next()
{
    if (! pendingValid)
        return File();
    // The entry's bytes go into the path unchanged, so that names which are
    // not valid UTF-8 still reach the same file.
    File result = fromNormalisedText(pending);
    fetch();
    return result;
}
} // namespace Corvane
