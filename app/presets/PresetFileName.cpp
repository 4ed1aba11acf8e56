/*
 * Vets a name byte by byte, then joins it to a folder. resolve runs check first and assigns its
 * output file only once both the text and the resulting path have passed, so a failed Result
 * leaves the caller's file as it was.
 */
#include "app/presets/PresetFileName.h"

namespace PresetFileName
{
Corvane::Result check(const Corvane::String& name)
{
    const std::string bytes = name.toStdString();
    bool blank = true;
    for (const char c : bytes)
    {
        // A plain char may be signed, and a byte such as 0xC3 would then be negative and fall
        // below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return Corvane::Result(false, "A name cannot hold control characters.");
        if (c == '/' || c == '\\')
            return Corvane::Result(false, "A name cannot hold \"/\" or \"\\\".");
        if (c != ' ')
            blank = false;
    }
    if (blank)
        return Corvane::Result(false, "A name cannot be empty.");
    if (bytes == "." || bytes == "..")
        return Corvane::Result(false, "\".\" and \"..\" cannot be names.");
    // Counts bytes, not characters, and leaves out the extension that resolve adds.
    if (static_cast<Corvane::int64>(bytes.size()) > maximumBytes)
        return Corvane::Result(false, "A name cannot be longer than 200 bytes.");
    return Corvane::Result(true, "OK");
}

Corvane::Result resolve(const Corvane::File& folder, const Corvane::String& name, const Corvane::String& extension,
                        Corvane::File& file)
{
    const Corvane::Result checked = check(name);
    if (! checked.ok)
        return checked;
    const Corvane::File child = folder.getChildFile(name + extension);
    if (child.isNull() || child.getParentDirectory() != folder)
        return Corvane::Result(false, "The name does not give a file of its own folder.");
    file = child;
    return checked;
}
} // namespace PresetFileName
