#pragma once

#include "core/containers/HeapBlock.h"
#include "core/files/File.h"
#include "core/misc/Uncopyable.h"
#include "core/streams/OutputStream.h"

#include <string>

namespace Corvane
{
// Writes a file through a buffer, replacing it only once everything has been
// written: the bytes go to a temporary file beside the target (which starts
// as a copy of the old contents, so writing appends unless clearContents is
// called), and close() flushes it to disk and renames it over the target. A
// save that fails anywhere, including in the final flush, leaves the old file
// untouched and the status holding a failure that begins "Error writing file".
// Savers call close() and check the status before reporting success.
// A target the user may not write is refused, as a direct write would be,
// rather than replaced; temporaries that a save killed on the way (a process
// no longer running) left in the folder are removed when it is next saved into.
class FileOutputStream : public OutputStream, private Uncopyable
{
public:
    FileOutputStream(const File& file, int64 bufferSize);
    ~FileOutputStream() override;

    bool write(const char* text) override;
    bool write(const void* data, int64 size) override;
    using OutputStream::write;
    void flush() override;
    int64 getPosition() override { return position; }
    bool setPosition(int64 newPosition) override;
    void close() override;

    // Moves to 0 and cuts the file there; without an open file, the status.
    Result clearContents();

    const File& getFile() const noexcept { return file; }

    // Removes from a folder the temporaries of saves whose process no longer
    // runs (killed on the way); readers of a folder call it as saves do.
    static void removeStaleTemporaries(const File& folder);

    // After a failure: the system's reason ("No space left on device"), and its
    // error number (0 when the failure has none).
    const std::string& getFailureReason() const noexcept { return failureReason; }
    int getFailureError() const noexcept { return failureError; }

private:
    void open();
    bool copyOldContents(int source);
    bool writeToHandle(const void* data, int64 size, int64& written);
    bool writeBuffered();
    void fail(int error);
    void fail(const char* reason);

    File file;
    int handle = -1;
    HeapBlock<char> buffer;
    int64 bufferSize = 0;
    int64 position = 0;
    int64 buffered = 0;
    std::string targetPath;
    std::string temporaryPath;
    bool failed = false;
    std::string failureReason;
    int failureError = 0;
};
} // namespace Corvane
