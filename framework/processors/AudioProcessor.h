/*
 * Routes blocks of float or double audio to the routine that suits the current channel layout and
 * processing mode. The layout, mode and transition setters settle which routines are installed;
 * the public process entries then run the matching virtual routine, which a derived class may
 * replace. A warm-up or tail-out is counted in frames as blocks go by and ends once its length is
 * reached. The modes, the layout and the transition counters are atomics, while rate, block size,
 * channel counts and tempo are plain fields, so those may change only while no other thread
 * processes or reads them.
 */
#pragma once

#include "framework/processors/AudioComponent.h"
#include "framework/processors/ChannelLayout.h"
#include "framework/processors/ProcessingMode.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Corvane
{
// An incomplete type is enough to declare the two validate functions; code that calls or overrides
// them needs the full definition of Result.
class Result;

/** Base of every signal processor: rates, block size, channel counts and the
    processing mode. A derived processor writes only its active routines; the
    base adds bypass, mute, muted warm-up and tail-out on top of them for every
    layout, and decides which ones run once per mode change rather than per block.

    The routine table is a single word published atomically, so a mode change
    made on another thread takes effect between blocks: every call reads the
    table once and runs wholly on what it read. */
class AudioProcessor : public AudioComponent
{
public:
    /** What reached an input in the current block, for processors that look at it. */
    struct BlockInfo
    {
        // Borrowed, not owned: the struct frees nothing, so the pointer is good only as long as
        // the buffer it came from. It carries no sample type, so samplesAreDouble has to be looked
        // at before it is cast to float or double.
        const void* samples = nullptr;
        // Starts at -1 and not at 0, which tells an input that was not described yet from one
        // whose block was empty.
        std::int32_t numSamples = -1;
        float sampleRate = -1.0f;
        bool samplesAreDouble = false;
    };

    AudioProcessor(int numInputs, int numOutputs, float sampleRate);
    ~AudioProcessor() override;

    // State passes between instances through copyStateFrom and copyStateForCrossfade, which are
    // virtual and so can carry what a derived class adds. With the copy operations declared as
    // deleted, the class gets no move operations either.
    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    virtual void setSampleRate(float rate);
    // blockSize is private, so an override has to call this version for the new size to be
    // recorded. BaseSpecializedAudioProcessor does so last, after its scratch buffers have grown
    // to fit.
    virtual void setBlockSize(int frames);
    virtual void reset();
    virtual void copyStateFrom(const AudioComponent& other);
    virtual void copyStateForCrossfade(const AudioComponent& other);
    virtual Result validateSampleRate(float rate);
    virtual Result validateBlockSize(int frames);
    virtual void onSampleRateChanged(float oldRate, float newRate) {}
    virtual void sampleRateChanged(float newRate) {}
    virtual void onBlockSizeChanged(int oldFrames, int newFrames) {}
    virtual void blockSizeChanged(int newFrames) {}
    virtual void onReset() {}
    virtual void onCopyState(const AudioComponent& other) {}
    // Has a body of its own, unlike onCopyState, so an override that does not call it drops what
    // the base does here.
    virtual void onCopyStateForCrossfade(const AudioComponent& other);

    /** For an instance that is not processed for a while (a crossfader's
        standby between fades, a module waiting in a pool): gives back what only processing needs (delay
        lines), true when it held any. restoreProcessingStorage gets it back,
        cleared, before the instance is processed again. Neither runs on the
        audio thread, nor while the instance is processed or copied. */
    virtual bool releaseProcessingStorage() { return false; }
    // Goes in a pair with releaseProcessingStorage: a class that overrides only the release would
    // stay without its storage, since this body gets nothing back.
    virtual void restoreProcessingStorage() {}
    /** Message thread, now and then: parts that stopped being processed (a
        crossfader's outgoing instance) give back their storage. */
    virtual void releaseIdleStorage() {}

    // Float and double versions are separate virtuals because a member template cannot be virtual.
    // A derived class that declares just one of them hides the other for calls through its own
    // type, though not for calls through an AudioProcessor reference; a using-declaration brings
    // it back.
    virtual void process(double* const* inputs, double* const* outputs, int numInputChannels,
                         int numOutputChannels, int numFrames);
    virtual void process(float* const* inputs, float* const* outputs, int numInputChannels,
                         int numOutputChannels, int numFrames);

    // Callers come in through these per-layout entries, as processMonoPair does, and not through
    // the processActive routines: calling an active routine directly would pass over bypass, mute
    // and transitions.
    virtual void processMono(const double* input, double* output, int frames);
    virtual void processMono(const float* input, float* output, int frames);
    virtual void processMonoToDualMono(const double* input, double* output0, double* output1, int frames);
    virtual void processMonoToDualMono(const float* input, float* output0, float* output1, int frames);
    virtual void processMonoToStereo(const double* input, double* output0, double* output1, int frames);
    virtual void processMonoToStereo(const float* input, float* output0, float* output1, int frames);
    virtual void processStereo(const double* input0, const double* input1, double* output0, double* output1,
                               int frames);
    virtual void processStereo(const float* input0, const float* input1, float* output0, float* output1,
                               int frames);
    virtual void processDualMono(const double* input0, const double* input1, double* output0, double* output1,
                                 int frames);
    virtual void processDualMono(const float* input0, const float* input1, float* output0, float* output1,
                                 int frames);

    virtual bool isChannelLayoutSupported(int layout) const;
    virtual float getLatency() const;
    virtual const BlockInfo* getInputBlockInfo(int input) const;
    // Processing and bypass latency are both 0 until overridden, so a processor that delays its
    // signal has to report that itself. They are separate because the bypassed path need not have
    // the same delay as the active one.
    virtual float getProcessingLatency() const { return 0.0f; }
    virtual float getBypassLatency() const { return 0.0f; }

    // The notifications from here to onInputBlockInfoChanged have empty bodies, so a class
    // directly below this one can override them without calling on.
    virtual void onTempoChanged(float bpm) {}
    virtual void onTransportPositionChanged(std::uint64_t position) {}
    virtual void onForcedProcessingModeChanging(int newMode, bool reinstall) {}
    virtual void onForcedProcessingModeChanged(int newMode) {}
    virtual void onProcessingModeChanging(int newMode) {}
    virtual void onProcessingModeChanged(int newMode) {}
    virtual void onChannelLayoutChanged(int layout) {}
    // BaseSpecializedAudioProcessor grows its scratch tables in this hook and the next. A class
    // below it that overrides either one must pass the call on, or the new channels have no
    // scratch entry and getInputScratch or getOutputScratch asserts on them.
    virtual void onNumInputsChanged(int count) {}
    virtual void onNumOutputsChanged(int count) {}
    virtual void onInputBlockInfoChanged(int input, const BlockInfo& info) {}

    // The processor's own work; every one must work in place.
    virtual void processActiveMono(const double* input, double* output, int frames) {}
    // An empty default leaves the output as it was: the dry signal when input and output are one
    // buffer, otherwise whatever the buffer held before. A processor that is called with both
    // sample types therefore has to supply both overloads.
    virtual void processActiveMono(const float* input, float* output, int frames) {}
    virtual void processActiveMonoToStereo(const double* input, double* output0, double* output1, int frames);
    virtual void processActiveMonoToStereo(const float* input, float* output0, float* output1, int frames);
    virtual void processActiveMonoToDualMono(const double* input, double* output0, double* output1, int frames);
    virtual void processActiveMonoToDualMono(const float* input, float* output0, float* output1, int frames);
    // Because output0 may be input0, both input samples of a frame must be read before either
    // output is written. Take sum and difference of 1.0 and 0.5: writing the sum 1.5 to output0
    // first and then reading input0 again gives 1.5 - 0.5 = 1.0 for the difference instead of 0.5.
    virtual void processActiveStereo(const double* input0, const double* input1, double* output0,
                                     double* output1, int frames) {}
    virtual void processActiveStereo(const float* input0, const float* input1, float* output0, float* output1,
                                     int frames) {}
    // This default does not fall back on processActiveStereo or on two mono calls. A processor
    // that accepts the DualMono layout has to override it even if its stereo routine already
    // treats the channels separately.
    virtual void processActiveDualMono(const double* input0, const double* input1, double* output0,
                                       double* output1, int frames) {}
    virtual void processActiveDualMono(const float* input0, const float* input1, float* output0,
                                       float* output1, int frames) {}

    // The muted, warm-up, tail-out and bypassed routines are not pure, so a derived class need not
    // write them. An override covers one layout and one sample type: five layouts in float and
    // double make ten separate virtuals in each family.
    virtual void processMutedMono(const double* input, double* output, int frames);
    virtual void processMutedMono(const float* input, float* output, int frames);
    virtual void processMutedMonoToDualMono(const double* input, double* output0, double* output1, int frames);
    virtual void processMutedMonoToDualMono(const float* input, float* output0, float* output1, int frames);
    virtual void processMutedMonoToStereo(const double* input, double* output0, double* output1, int frames);
    virtual void processMutedMonoToStereo(const float* input, float* output0, float* output1, int frames);
    virtual void processMutedStereo(const double* input0, const double* input1, double* output0, double* output1,
                                    int frames);
    virtual void processMutedStereo(const float* input0, const float* input1, float* output0, float* output1,
                                    int frames);
    virtual void processMutedDualMono(const double* input0, const double* input1, double* output0,
                                      double* output1, int frames);
    virtual void processMutedDualMono(const float* input0, const float* input1, float* output0, float* output1,
                                      int frames);

    virtual void processWarmUpMono(const double* input, double* output, int frames);
    virtual void processWarmUpMono(const float* input, float* output, int frames);
    virtual void processWarmUpMonoToDualMono(const double* input, double* output0, double* output1, int frames);
    virtual void processWarmUpMonoToDualMono(const float* input, float* output0, float* output1, int frames);
    virtual void processWarmUpMonoToStereo(const double* input, double* output0, double* output1, int frames);
    virtual void processWarmUpMonoToStereo(const float* input, float* output0, float* output1, int frames);
    virtual void processWarmUpStereo(const double* input0, const double* input1, double* output0,
                                     double* output1, int frames);
    virtual void processWarmUpStereo(const float* input0, const float* input1, float* output0, float* output1,
                                     int frames);
    virtual void processWarmUpDualMono(const double* input0, const double* input1, double* output0,
                                       double* output1, int frames);
    virtual void processWarmUpDualMono(const float* input0, const float* input1, float* output0,
                                       float* output1, int frames);

    virtual void processTailOutMono(const double* input, double* output, int frames);
    virtual void processTailOutMono(const float* input, float* output, int frames);
    virtual void processTailOutMonoToDualMono(const double* input, double* output0, double* output1, int frames);
    virtual void processTailOutMonoToDualMono(const float* input, float* output0, float* output1, int frames);
    virtual void processTailOutMonoToStereo(const double* input, double* output0, double* output1, int frames);
    virtual void processTailOutMonoToStereo(const float* input, float* output0, float* output1, int frames);
    virtual void processTailOutStereo(const double* input0, const double* input1, double* output0,
                                      double* output1, int frames);
    virtual void processTailOutStereo(const float* input0, const float* input1, float* output0, float* output1,
                                      int frames);
    virtual void processTailOutDualMono(const double* input0, const double* input1, double* output0,
                                        double* output1, int frames);
    virtual void processTailOutDualMono(const float* input0, const float* input1, float* output0,
                                        float* output1, int frames);

    virtual void processBypassedMono(const double* input, double* output, int frames);
    virtual void processBypassedMono(const float* input, float* output, int frames);
    virtual void processBypassedMonoToDualMono(const double* input, double* output0, double* output1, int frames);
    virtual void processBypassedMonoToDualMono(const float* input, float* output0, float* output1, int frames);
    virtual void processBypassedMonoToStereo(const double* input, double* output0, double* output1, int frames);
    virtual void processBypassedMonoToStereo(const float* input, float* output0, float* output1, int frames);
    virtual void processBypassedStereo(const double* input0, const double* input1, double* output0,
                                       double* output1, int frames);
    virtual void processBypassedStereo(const float* input0, const float* input1, float* output0,
                                       float* output1, int frames);
    virtual void processBypassedDualMono(const double* input0, const double* input1, double* output0,
                                         double* output1, int frames);
    virtual void processBypassedDualMono(const float* input0, const float* input1, float* output0,
                                         float* output1, int frames);

    // Takes a plain int, so the type does not stop a value outside the 0 to 4 of ChannelLayout.
    // The setters in this group are not virtual; a derived class takes part through the on...
    // hooks above.
    void setChannelLayout(int layout);
    void setNumInputs(int count);
    void setNumOutputs(int count);
    void setInputBlockInfo(int input, const BlockInfo& info);
    void setTempo(float bpm);
    void setTransportPosition(std::uint64_t position);
    void setForcedProcessingMode(int mode, bool reinstallDuringTransition);
    void setProcessingMode(int mode);
    void setTransition(float milliseconds, int targetMode, bool restart);
    bool finishTransition();

    // sampleRate, blockSize, the channel counts, tempo and transportPosition are read here without
    // synchronisation. Calling these getters while another thread runs the matching setter would
    // be a data race, unlike the atomic ones in between.
    float getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    // A relaxed load gives a whole value but orders nothing else: having seen a new mode here says
    // nothing about whether other fields written by the same thread are visible yet.
    int getForcedProcessingMode() const noexcept { return forcedMode.load(std::memory_order_relaxed); }
    int getProcessingMode() const noexcept { return ownMode.load(std::memory_order_relaxed); }
    int getEffectiveProcessingMode() const noexcept;
    int getChannelLayout() const noexcept { return channelLayout.load(std::memory_order_relaxed); }
    int getNumInputs() const noexcept { return numInputs; }
    int getNumOutputs() const noexcept { return numOutputs; }
    float getTempo() const noexcept { return tempo; }
    // Position, target and length are three separate atomics, so a reader on another thread can
    // get the position of one transition together with the length of the next. Treat the three as
    // a snapshot only on a thread that no setter runs against.
    int getTransitionPosition() const noexcept { return transitionPosition.load(std::memory_order_relaxed); }
    int getTransitionTarget() const noexcept { return transitionTarget.load(std::memory_order_relaxed); }
    int getTransitionLength() const noexcept { return transitionLength.load(std::memory_order_relaxed); }
    float getTransitionSampleRate() const noexcept { return transitionSampleRate; }
    int getMonoInputChannel() const noexcept { return monoInputChannel; }
    int getMonoOutputChannel() const noexcept { return monoOutputChannel; }
    std::uint64_t getTransportPosition() const noexcept { return transportPosition; }

protected:
    /** Which per-layout routines the table holds. */
    enum RoutineFamily : unsigned
    {
        // Family values must stay at 15 or below, since the table gives them four bits. A family
        // numbered 16 would spill into the generic part: familyOf(16) is 0, the active family, and
        // genericOf(16) is 1, genericZero.
        activeRoutines,
        bypassedRoutines,
        mutedRoutines,
        warmUpRoutines,
        tailOutRoutines
    };

    /** Reads the per-layout family of the table once, for one block. */
    unsigned getInstalledFamily() const noexcept;

    // The table's routine of a family for one layout and sample type.
    template <typename T>
    void runMono(unsigned family, const T* input, T* output, int frames);
    // The family is an argument so that a caller can read getInstalledFamily once and use that
    // value for all its calls in the block. Reading it again between two calls could run one
    // channel in the old mode and the other in the new one.
    template <typename T>
    void runMonoToDualMono(unsigned family, const T* input, T* output0, T* output1, int frames);
    template <typename T>
    void runMonoToStereo(unsigned family, const T* input, T* output0, T* output1, int frames);
    template <typename T>
    void runStereo(unsigned family, const T* input0, const T* input1, T* output0, T* output1, int frames);
    template <typename T>
    void runDualMono(unsigned family, const T* input0, const T* input1, T* output0, T* output1, int frames);

    /** Moves a running warm-up or tail-out on by a block; ends it once its length is reached. */
    void advanceTransition(int frames);

private:
    // What the generic process entries do.
    enum GenericEntry : unsigned
    {
        // Being 0, like activeRoutines, this is what the initial routineTable value stands for:
        // active per-layout routines, with a generic entry that copies.
        genericCopy,
        genericZero,
        genericSelectLayout0
    };

    // Puts the family in the low four bits and the generic entry above them. warmUpRoutines (3)
    // with genericZero (1) gives 3 | 16 = 19; back again, 19 & 15 = 3 and 19 >> 4 = 1. With both
    // in one word, a reader cannot pair the family of one mode with the generic entry of another.
    static constexpr unsigned makeTable(unsigned family, unsigned generic) noexcept { return family | (generic << 4); }
    static constexpr unsigned familyOf(unsigned table) noexcept { return table & 0xfu; }
    static constexpr unsigned genericOf(unsigned table) noexcept { return table >> 4; }
    static unsigned genericForLayout(int layout) noexcept;

    // Any new field that the table is to depend on must also bump modeVersion when it changes.
    // Otherwise an install under way on another thread could publish a table computed from the old
    // value and not notice.
    void installModeRoutines();
    void endTransition(int target);

    template <typename T>
    void processGeneric(T* const* inputs, T* const* outputs, int numInputChannels, int numOutputChannels,
                        int numFrames);
    template <typename T>
    void warmUpMono(const T* input, T* output, int frames);
    // One body serves two layouts: dual tells a pair of independent channels from a stereo pair,
    // which have the same pointers and differ only in the routine they need.
    template <typename T>
    void warmUpOneToTwo(bool dual, const T* input, T* output0, T* output1, int frames);
    template <typename T>
    void warmUpTwoToTwo(bool dual, const T* input0, const T* input1, T* output0, T* output1, int frames);
    template <typename T>
    void tailOutMono(const T* input, T* output, int frames);
    template <typename T>
    void tailOutOneToTwo(bool dual, const T* input, T* output0, T* output1, int frames);
    template <typename T>
    void tailOutTwoToTwo(bool dual, const T* input0, const T* input1, T* output0, T* output1, int frames);

    // This field, the channel counts and transitionSampleRate have no default here, so each
    // constructor must set them; one left out would hold an indeterminate value.
    float sampleRate;
    int blockSize = 0;
    std::atomic<unsigned> routineTable { 0 };
    std::atomic<int> forcedMode { ProcessingMode::Process };
    std::atomic<int> ownMode { ProcessingMode::Process };
    std::atomic<int> channelLayout { ChannelLayout::Mono };
    int numInputs;
    int numOutputs;
    float tempo = 120.0f;
    std::atomic<int> transitionPosition { 0 };
    std::atomic<int> transitionTarget { ProcessingMode::Process };
    // Counted in frames, like the position. For example, 250 ms at 48000 frames a second are 250 *
    // 48000 / 1000 = 12000 frames. With blocks of 512 the position is 11776 after 23 blocks and
    // 12288 after the 24th, which is the one that reaches the length, so a transition ends on a
    // block boundary and not on the exact frame.
    std::atomic<int> transitionLength { 0 };
    float transitionSampleRate;
    // The length in milliseconds, kept so that a rate of 0 does not lose it.
    double transitionMilliseconds = 250.0;
    int monoInputChannel = 0;
    int monoOutputChannel = 0;
    std::uint64_t transportPosition = 0;
    // The array pointer knows no length, so an input index has to be checked before it is used
    // here.
    std::unique_ptr<BlockInfo[]> blockInfos;
    // Bumped by every change of a field that the table is computed from, so an
    // install that raced with another change computes again.
    std::atomic<unsigned> modeVersion { 0 };
};
} // namespace Corvane
