#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RealtimeTest
{
/** One thing the audio thread runs, seen the way a host drives it: prepared
    off the audio thread, then fed blocks of two channels, with settings and
    processing modes changed between blocks. */
class RealtimeSubject
{
public:
    virtual ~RealtimeSubject() = default;

    /** Off the audio thread: rate, announced block size, everything allocated. */
    virtual void prepare(float rate, int blockSize) = 0;

    /** Audio thread, in place. */
    virtual void process(float* left, float* right, int frames) = 0;
    /** Audio thread, separate buffers. */
    virtual void process(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                         int frames) = 0;

    /** How many of the two channels carry its output (1: left only). */
    virtual int numOutputChannels() const { return 2; }

    /** A new set of settings, different for every step. Called between blocks
        on the audio thread, or on the parameter thread when
        settingsOnAudioThread() is false. */
    virtual void changeSettings(std::uint32_t step) {}
    virtual bool settingsOnAudioThread() const { return true; }
    /** Whether settings may change on another thread while a block runs. */
    virtual bool concurrentSettings() const { return false; }

    /** A processing mode between blocks on the audio thread; false if it has none. */
    virtual bool setProcessingMode(int mode) { return false; }

    /** What a non-finite input sample may do to the output. */
    enum class NonFiniteInput
    {
        caught,       // never reaches the output
        passedThrough, // may reach the output as the dry signal does, and the state recovers
        propagated    // linear building blocks, which pass it on as any filter would; their owners keep it out
    };
    virtual NonFiniteInput nonFiniteInput() const { return NonFiniteInput::caught; }

    /** Whether its design names a lock that processing takes. */
    virtual bool locksByDesign() const { return false; }
};

struct SubjectRow
{
    SubjectRow(std::string n, std::function<std::unique_ptr<RealtimeSubject>()> m, std::string settings = {},
               std::string nonFinite = {})
        : name(std::move(n)), make(std::move(m)), settingsFault(std::move(settings)), nonFiniteFault(std::move(nonFinite))
    {
    }

    std::string name;
    std::function<std::unique_ptr<RealtimeSubject>()> make;
    // Non-empty: a fault its owner is still working on, shown in the situations
    // that change settings between blocks; those are skipped with this reason.
    std::string settingsFault;
    // Likewise for the situation with non-finite input.
    std::string nonFiniteFault;
};

std::vector<SubjectRow> dspRows();
std::vector<SubjectRow> ampRows();
std::vector<SubjectRow> cabinetRows();
std::vector<SubjectRow> effectsRows();
#ifdef BRELANZA_REALTIME_APP_ROWS
std::vector<SubjectRow> appRows();
std::vector<SubjectRow> applicationRows();
#endif
#ifdef BRELANZA_REALTIME_LOOPER
std::vector<SubjectRow> looperRows();
#endif
/** The plug-in bridge driven by MIDI; empty in builds without JUCE. */
std::vector<SubjectRow> bridgeRows();
} // namespace RealtimeTest
