/*
 * Moves a program bank between a file and memory as JSON text. Loading checks the file, reads it
 * whole, parses it and only then hands the result to the bank, stopping at the first failure.
 * Saving builds the whole text before it opens the file.
 */
#include "framework/programs/JSONProgramBankPersistenceManager.h"

#include "core/streams/FileInputStream.h"
#include "core/streams/FileOutputStream.h"
#include "core/values/JSON.h"

namespace Corvane
{
namespace
{
Result aboutFile(const File& file, const String& message)
{
    return Result(false, file.getFullPathName() + ": " + message);
}
} // namespace

Result JSONProgramBankPersistenceManager::load(const File& file, ProgramBank& bank,
                                               ProgramBackwardCompatibilityHandler* handler)
{
    if (! file.existsAsFile())
        return aboutFile(file, "Bank file not found.");
    // Checked before reading, so the size limit also bounds the memory used. A file of exactly 64
    // MiB is still accepted.
    if (file.getSize() > maximumFileSize)
        return aboutFile(file, "Bank file too large.");

    FileInputStream input(file);
    if (! input.status.ok)
        return aboutFile(file, input.status.message);
    const String text(input.readEntireStreamAsString());
    // The status is checked again because a read can fail after a successful open, and partial
    // text must not reach the parser.
    if (! input.status.ok)
        return aboutFile(file, input.status.message);

    Variant json(Variant::Type::Object);
    const Result parsed = JSON::parse(text, json);
    if (! parsed.ok)
        return aboutFile(file, parsed.message);

    const Result read = bank.fromJSON(json, handler);
    return read.ok ? read : aboutFile(file, read.message);
}

Result JSONProgramBankPersistenceManager::save(const File& file, const ProgramBank& bank)
{
    Variant json(Variant::Type::Object);
    bank.toJSON(json);
    const String text(JSON::toString(json));

    FileOutputStream output(file, 16384);
    if (! output.status.ok)
        return output.status;
    // Without this, a shorter text could leave the end of the old one behind it.
    const Result cleared = output.clearContents();
    if (! cleared.ok)
        return cleared;
    const bool written = output.writeString(text);
    // Closed before the status is read, so that an error while finishing the file is reported too.
    output.close();
    if (! output.status.ok)
        return output.status;
    return written ? Result(true, "OK") : Result(false, "Error writing file");
}
} // namespace Corvane
