/*
 * Reads and writes a text file whole and returns every failure as a Result, passing on the
 * stream's own status where the stream reports one.
 */
#include "app/presets/PresetTextFile.h"

#include "core/streams/FileInputStream.h"
#include "core/streams/FileOutputStream.h"

namespace PresetTextFile
{
Corvane::Result read(const Corvane::File& file, Corvane::String& text)
{
    if (! file.existsAsFile())
        return Corvane::Result(false, "File not found");
    if (file.getSize() > maximumBytes)
        return Corvane::Result(false, "File too large");
    Corvane::FileInputStream stream(file);
    if (! stream.status.ok)
        return stream.status;
    // The status is taken after the content, so a failure while reading is still returned,
    // although text has been assigned by then.
    text = stream.readEntireStreamAsString();
    return stream.status;
}

Corvane::Result write(const Corvane::File& file, const Corvane::String& text)
{
    // A fresh install has none of the product's folders yet.
    const Corvane::File folder = file.getParentDirectory();
    if (! folder.isDirectory())
    {
        const Corvane::Result made = folder.createDirectory();
        if (! made.ok)
            return made;
    }
    Corvane::FileOutputStream stream(file, 16384);
    if (! stream.status.ok)
        return stream.status;
    const Corvane::Result cleared = stream.clearContents();
    if (! cleared.ok)
        return cleared;
    const bool written = stream.writeString(text);
    // Closed before the status is checked, so that an error raised while finishing the file is
    // seen too.
    stream.close();
    if (! stream.status.ok)
        return stream.status;
    return written ? Corvane::Result(true, "OK") : Corvane::Result(false, "Error writing file");
}
} // namespace PresetTextFile
