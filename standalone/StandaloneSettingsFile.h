#pragma once

#include <juce_core/juce_core.h>

/** The standalone program's settings file, looked at before JUCE's properties
    file reads it: JUCE's XML reader recurses without limit and its binary
    reader trusts the count a file gives, so a damaged file could end every
    start. A damaged file is moved aside, so that nothing in it is lost and
    the program starts with its defaults. */
namespace StandaloneSettingsFile
{
// Room for the largest processor state the holder restores, in base 64.
constexpr juce::int64 maximumBytes = 128 << 20;
// The program keeps five; JUCE's reader slows with the square of their number.
constexpr int maximumValues = 1000;

/** Ok when the file is absent, or is UTF-8 text of a "PROPERTIES" document
    that JUCE's reader takes as it is written, values holding XML included;
    otherwise says why the file is damaged. */
juce::Result check(const juce::File& file);

/** Moves the file to its name followed by ".damaged" beside it, or by
    ".damaged-2" and on when that is taken. The file moved to; none when it
    could not be moved. */
juce::File keepAside(const juce::File& file);
} // namespace StandaloneSettingsFile
