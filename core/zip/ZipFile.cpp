/*
 * Opens zip archives through libzip and keeps one list of entries, filled once while the object is
 * being built. Both constructors end in listEntries() when the open succeeds; otherwise they leave
 * the archive handle null and the reason in the status. Lookups search that list, while the
 * reading methods go back to libzip with the archive's own index and test the handle first. A full
 * extraction collects and checks the whole entry in memory before the output stream sees a byte.
 */
#include "core/zip/ZipFile.h"

#include "core/misc/Assert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <zip.h>

namespace Corvane
{
namespace
{
// Also finishes the error object, so callers must not use it afterwards. The message is copied
// into a std::string first because libzip's text belongs to the error and goes with
// zip_error_fini.
String openFailure(zip_error_t& error)
{
    const std::string text = std::string("Cannot open zip archive: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return String(text.c_str());
}
} // namespace

ZipFile::ZipFile(const File& archiveFile) : file(archiveFile), status(true, "OK", 0)
{
    const char* path = file.getFullPathName().toUTF8();
    if (path == nullptr || path[0] == 0)
    {
        status = Result(false, "Cannot open zip archive: no file", 0);
        return;
    }
    int code = 0;
    archive = zip_open(path, ZIP_RDONLY, &code);
    if (archive == nullptr)
    {
        // zip_open reports only an integer code, which has to be wrapped in an error object before
        // libzip can put it into words.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        status = Result(false, openFailure(error), 0);
        return;
    }
    listEntries();
}

ZipFile::ZipFile(const HeapBlock<unsigned char>& image) : status(true, "OK", 0)
{
    const int64 size = image.getSize();
    if (size <= 0 || image.getData() == nullptr)
    {
        status = Result(false, "Cannot open zip archive: no data", 0);
        return;
    }
    // libzip frees the copy with the source.
    void* copy = std::malloc(static_cast<std::size_t>(size));
    if (copy == nullptr)
    {
        status = Result(false, "Cannot open zip archive: not enough memory", 0);
        return;
    }
    std::memcpy(copy, image.getData(), static_cast<std::size_t>(size));

    zip_error_t error;
    zip_error_init(&error);
    // The 1 hands the copy to the source, but only if the source is made; on failure the copy is
    // still ours to free.
    zip_source_t* source = zip_source_buffer_create(copy, static_cast<zip_uint64_t>(size), 1, &error);
    if (source == nullptr)
    {
        std::free(copy);
        status = Result(false, openFailure(error), 0);
        return;
    }
    archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr)
    {
        // A failed open leaves the source with the caller. Freeing it releases the copy too, so a
        // std::free here would free the block twice.
        zip_source_free(source);
        status = Result(false, openFailure(error), 0);
        return;
    }
    zip_error_fini(&error);
    listEntries();
}

ZipFile::~ZipFile()
{
    // Null after a failed open. zip_discard closes the archive without writing anything back and
    // lets go of its source.
    if (archive != nullptr)
        zip_discard(archive);
}

// Entries libzip cannot describe or name are skipped, so a position in the list can differ from
// the archive index: if index 1 is skipped, position 1 holds index 2. The loop bound keeps every
// index within int32.
void ZipFile::listEntries()
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && i <= INT32_MAX; ++i)
    {
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info) != 0 || info.name == nullptr)
            continue;
        auto* entry = new Entry();
        entry->zip = this;
        entry->index = static_cast<int32>(i);
        entry->name = String(info.name);
        zip_uint32_t commentLength = 0;
        const char* comment = zip_file_get_comment(archive, static_cast<zip_uint64_t>(i), &commentLength, 0);
        entry->comment = comment != nullptr ? String(comment, 0, commentLength) : String("");
        // libzip flags which fields it filled in; a field without its flag is stored as 0, so 0
        // can also mean unknown.
        entry->uncompressedSize = (info.valid & ZIP_STAT_SIZE) ? info.size : 0;
        entry->compressedSize = (info.valid & ZIP_STAT_COMP_SIZE) ? info.comp_size : 0;
        entry->crc32 = (info.valid & ZIP_STAT_CRC) ? info.crc : 0;
        entry->method = (info.valid & ZIP_STAT_COMP_METHOD) ? static_cast<int32>(info.comp_method) : 0;
        entry->time = (info.valid & ZIP_STAT_MTIME) ? static_cast<int64>(info.mtime) : 0;
        entries.add(entry);
    }
}

const ZipFile::Entry* ZipFile::getEntry(int position) const
{
    CORVANE_ASSERT(position >= 0 && position < entries.size());
    return entries[position];
}

// Linear search in archive order; among duplicate names the first one wins.
const ZipFile::Entry* ZipFile::getEntry(const String& name) const
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i]->name == name)
            return entries[i];
    return nullptr;
}

// An empty name stands in for a null text pointer, which std::string must not be given.
Result ZipFile::failure(const String& entryName, const char* reason) const
{
    const std::string text = std::string("Cannot extract \"") + (entryName.toUTF8() != nullptr ? entryName.toUTF8() : "")
                             + "\" from zip archive: " + reason;
    return Result(false, String(text.c_str()), 0);
}

// Takes the archive index, not a list position. On any failure before the write, nothing reaches
// the stream.
Result ZipFile::extractEntry(int index, OutputStream& out, uint64 maximumBytes)
{
    if (archive == nullptr || index < 0 || index >= zip_get_num_entries(archive, 0))
        return Result(false, "KO", 0);

    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &info) != 0 || ! (info.valid & ZIP_STAT_SIZE))
        return Result(false, "KO", 0);
    const String name(info.name != nullptr ? info.name : "");
    // Data longer than its record is caught by the read past the end below, so
    // no more than maximumBytes + 1 bytes are ever inflated.
    if (info.size > maximumBytes)
        return failure(name, ("larger than " + std::to_string(maximumBytes) + " bytes").c_str());

    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr)
        return failure(name, zip_strerror(archive));

    // The buffer grows with the data that actually arrives, so a directory
    // record that claims gigabytes costs nothing until they are inflated.
    const zip_uint64_t size = info.size;
    // Starts at 1 MiB or the recorded size, whichever is less. An entry of 3 MiB goes through 1, 2
    // and then 3 MiB, the last step being capped at the size. An empty entry allocates nothing and
    // skips the loop.
    zip_uint64_t capacity = std::min<zip_uint64_t>(size, 1u << 20);
    char* data = capacity > 0 ? static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity))) : nullptr;
    std::string reason;
    if (capacity > 0 && data == nullptr)
        reason = "not enough memory";

    zip_uint64_t done = 0;
    while (reason.empty() && done < size)
    {
        if (done == capacity)
        {
            capacity = std::min<zip_uint64_t>(size, capacity * 2);
            // A failed realloc leaves the old block valid, so data keeps pointing to it and is
            // freed with the other failures below.
            char* grown = static_cast<char*>(std::realloc(data, static_cast<std::size_t>(capacity)));
            if (grown == nullptr)
            {
                reason = "not enough memory";
                break;
            }
            data = grown;
        }
        // May return fewer bytes than asked for, hence the loop.
        const zip_int64_t n = zip_fread(entry, data + done, capacity - done);
        if (n < 0)
            reason = zip_file_strerror(entry);
        else if (n == 0)
            reason = "data ends early";
        else
            done += static_cast<zip_uint64_t>(n);
    }
    // One more read must find the end: this is where the checksum is checked
    // and where data longer than its directory record shows.
    if (reason.empty())
    {
        char extra = 0;
        const zip_int64_t tail = zip_fread(entry, &extra, 1);
        if (tail < 0)
            reason = zip_file_strerror(entry);
        else if (tail > 0)
            reason = "data longer than its record";
    }
    // Safe to close before reporting: reason holds its own copy of the entry's error text.
    zip_fclose(entry);

    if (! reason.empty())
    {
        std::free(data);
        return failure(name, reason.c_str());
    }
    out.write(static_cast<const void*>(data), static_cast<int64>(size));
    std::free(data);
    return out.status;
}

// An entry shorter than the request is no error: asking for 64 bytes of a 10 byte entry returns
// 10. The destination must have room for all the bytes asked for.
int64 ZipFile::readEntryStart(int index, void* destination, uint64 bytes)
{
    if (archive == nullptr || index < 0 || index >= zip_get_num_entries(archive, 0))
        return -1;
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr)
        return -1;
    zip_uint64_t done = 0;
    auto* out = static_cast<char*>(destination);
    while (done < bytes)
    {
        const zip_int64_t n = zip_fread(entry, out + done, bytes - done);
        if (n < 0)
        {
            zip_fclose(entry);
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<zip_uint64_t>(n);
    }
    zip_fclose(entry);
    return static_cast<int64>(done);
}

Result ZipFile::extractEntry(const String& name, OutputStream& out, uint64 maximumBytes)
{
    const Entry* entry = getEntry(name);
    if (entry == nullptr)
        return Result(false, "File not found", 0);
    // Passes the entry's stored archive index, since its list position may be lower.
    return extractEntry(entry->index, out, maximumBytes);
}
} // namespace Corvane
