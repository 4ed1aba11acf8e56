#pragma once

#include "core/Result.h"
#include "core/files/File.h"
#include "core/misc/Uncopyable.h"
#include "core/streams/InputStream.h"

namespace Corvane
{
// Reads a file. The file is opened at once; a failure leaves the stream
// reading nothing, with the system's reason in the status. Seeks are lazy:
// the file offset moves only when a read follows.
class FileInputStream : public InputStream, private Uncopyable
{
public:
    explicit FileInputStream(const File& file);
    ~FileInputStream() override;

    int read(void* buffer, int size) override;
    int64 getPosition() override { return position; }
    // Clamped to 0 .. the length.
    bool setPosition(int64 newPosition) override;
    bool isExhausted() override { return position >= getTotalLength(); }
    // The size of the open file; 0 when none is open.
    int64 getTotalLength() override;
    bool close() override;

    const File& getFile() const noexcept { return file; }

    Result status;

private:
    File file;
    int handle = -1;
    int64 position = 0;
    bool needsSeek = true;
};
} // namespace Corvane
