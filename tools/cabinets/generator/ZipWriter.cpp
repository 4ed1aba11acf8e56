/*
 * Packs named byte buffers into a zip archive held in memory and, as a separate step, saves bytes
 * to disk. write lets libzip build the archive in a growing buffer source, closes it so that the
 * contents are written out, then reads the buffer back through readAll.
 */
#include "tools/cabinets/generator/ZipWriter.h"

#include <zip.h>

#include <cstdio>

namespace Corvane::generator
{
namespace
{
// 2026-01-01 00:00 UTC: any fixed moment keeps the output reproducible.
constexpr time_t fixedTime = 1767225600;

std::vector<unsigned char> readAll(zip_source_t* source)
{
    std::vector<unsigned char> bytes;
    if (zip_source_open(source) < 0)
        return bytes;
    unsigned char chunk[65536];
    for (;;)
    {
        const zip_int64_t n = zip_source_read(source, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    zip_source_close(source);
    return bytes;
}
} // namespace

std::vector<unsigned char> ZipWriter::write(const std::vector<ZipEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr)
        return {};
    // Closing or discarding the archive releases its reference to the target. This extra one keeps
    // the buffer alive for readAll and is given back by zip_source_free.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr)
    {
        zip_source_free(target);
        return {};
    }
    bool ok = true;
    for (const auto& entry : entries)
    {
        // The final 0 means libzip neither copies nor frees the bytes. It reads them in zip_close,
        // so the entries must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index = data != nullptr ? zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0)
        {
            // zip_file_add takes over the source only when it succeeds; after a failure it is
            // still ours to free. A null source is accepted here.
            zip_source_free(data);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), fixedTime, 0);
    }
    // After a failed add no close is attempted. A failed zip_close leaves the archive open, so
    // both cases need the discard.
    if (! ok || zip_close(archive) < 0)
    {
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    std::vector<unsigned char> bytes = readAll(target);
    zip_source_free(target);
    return bytes;
}

bool ZipWriter::writeToFile(const std::vector<unsigned char>& bytes, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it happens even after a short write. Its result counts because
    // buffered bytes may fail to reach the disk only at this point.
    return std::fclose(file) == 0 && ok;
}
} // namespace Corvane::generator
