#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <vector>

/** The looper's project file: UTF-8 JSON text followed by one zero byte,
    read defensively, since such files come from anywhere. */
namespace VorloProject
{
// As large as a bank file may be.
constexpr juce::int64 maximumFileSize = 64 * 1024 * 1024;

/** The engine's tracks. Elements of "tracks" past them are skipped unread,
    as loading skips them: no build wrote more, and each would cost a track. */
constexpr std::size_t trackCount = 8;

/** A file that exists and is a plain file: no folder, device or pipe. */
bool isRegularFile(const juce::File& file);

/** The text before the first zero byte (the whole file without one). */
juce::Result readText(const juce::File& file, juce::String& text);

struct Take
{
    juce::String file;
    bool imported = false;
    double startIndex = 0, endIndex = 0, startIndexOffset = 0, endIndexOffset = 0;
};

struct Track
{
    juce::String name;
    bool solo = false, mute = false, rec = false;
    double level = 0, pan = 0;
    std::vector<Take> takes;
};

/** The members of a project file, type- and range-checked. Indices are
    samples at sampleRate, as stored. */
struct Project
{
    juce::String name;
    double sampleRate = 0;
    bool metronome = false, countIn = false, loop = false;
    double loopStartIndex = 0, loopEndIndex = 0;
    double tempo = 0;
    int numerator = 0, denominator = 0;
    bool snap = false;
    double viewOffsetSeconds = 0, viewSizeSeconds = 0, playHeadSeconds = 0;
    double masterLevel = 0, metronomeLevel = 0;
    // Position by position, at most trackCount; an element that is not an
    // object is a gap (no track).
    std::vector<std::optional<Track>> tracks;
};

/** Fails on anything but a project object with the members it needs, in
    range; the text is read by the bounded reader, never by JUCE's parser. */
juce::Result parse(const juce::String& text, Project& project);
} // namespace VorloProject
