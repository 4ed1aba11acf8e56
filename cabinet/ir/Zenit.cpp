/*
 * Wraps the two-channel cabinet as a processor with named parameters and a file path per response,
 * and can freeze the chain into convolvers. Two chains receive the same settings: one processes
 * live audio, the other exists to be rendered. Parameter and metadata changes update both under
 * the settings lock. Switching "Consolidate" on sends an impulse through the render chain and
 * publishes the results to four convolver slots. Audio blocks read one atomic flag and then run
 * either the live chain or the slots, without taking that lock.
 */
#include "cabinet/ir/Zenit.h"

#include "core/misc/Decibels.h"
#include "core/threads/ScopedLock.h"
#include "framework/processors/ProcessingMode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Corvane
{
namespace
{
const char* const irPathPrefix = "IRPath";

// Render length beyond the response and the delay: the 10 Hz high-pass and the
// resonance die away below the trimming threshold well within it.
constexpr double renderTailSeconds = 0.5;
// Frames per pass of the offline render, and the block size the render chain is set to for it.
constexpr int renderBlock = 4096;

// Null and the empty text both mean that no file is chosen.
bool isEmptyPath(const Variant& value)
{
    return value.isNull() || (value.isString() && value.getStringReference() == String(""));
}

} // namespace

template <typename T, int NumIRs, int Flavour>
Zenit<T, NumIRs, Flavour>::Zenit(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<float>(2, 2, sampleRate, name, numParameters),
      direct(sampleRate),
      consolidation(sampleRate)
{
    // The row order is part of the parameter numbering: parameterChanged finds the setting from
    // the index modulo parametersPerIR, so a moved row would drive another setting.
    const struct
    {
        const char* name;
        ParameterRange range;
        float defaultValue;
    } table[parametersPerIR] = {
        { "Status", ParameterRange(0.0f, 1.0f), 1.0f },
        { "Input Level", ParameterRange(-18.0f, 18.0f), 0.5f },
        { "Resonance", ParameterRange(0.0f, 100.0f), 0.0f },
        { "HPF Frequency", ParameterRange(10.0f, 400.0f), 0.0f },
        { "LPF Frequency", ParameterRange(6000.0f, 22000.0f), 1.0f },
        { "Delay", ParameterRange(0.0f, 20.0f, 1, 9.0f, 0.0f), 0.0f },
        { "Panning", ParameterRange(-100.0f, 100.0f), 0.0f },
        { "Output Level", ParameterRange(0.0f, 1.0f), 0.5f },
        { "Phase", ParameterRange(0.0f, 1.0f), 0.0f },
        { "Solo", ParameterRange(0.0f, 1.0f), 0.0f },
    };
    // Parameters of one response are contiguous and carry its number in their names, such as
    // "Status0"; its path is stored under "IRPath0".
    for (int ir = 0; ir < NumIRs; ++ir)
    {
        for (int p = 0; p < parametersPerIR; ++p)
            declareParameter(ir * parametersPerIR + p, String(table[p].name) + String(ir, "%i"), table[p].defaultValue,
                             table[p].range);
        declareMetadata(metadataKey(ir), Variant(String("")));
    }
    declareParameter(NumIRs * parametersPerIR, String("Consolidate"), 0.0f, ParameterRange(0.0f, 1.0f));
    // Every handler takes the settings lock, and "Consolidate" renders the chain.
    for (int i = 0; i < numParameters; ++i)
        this->addParameterFlags(i, ParametricComponent::Flag::MessageThread);
    // Brings both chains in line with the initial status and solo before a parameter arrives.
    applyProcessingMode();
}

template <typename T, int NumIRs, int Flavour>
Zenit<T, NumIRs, Flavour>::~Zenit() = default;

template <typename T, int NumIRs, int Flavour>
String Zenit<T, NumIRs, Flavour>::metadataKey(int irIndex)
{
    return String(irPathPrefix) + String(irIndex, "%i");
}

// Turns a metadata key into a response index, or -1 when the key is not one of ours. With one
// response, "IRPath0" gives 0, while "IRPath", "IRPath0x" and "IRPath1" give -1.
template <typename T, int NumIRs, int Flavour>
int Zenit<T, NumIRs, Flavour>::irIndexOf(const String& key)
{
    if (! key.startsWith(String(irPathPrefix), 0))
        return -1;
    const char* text = key.toUTF8();
    if (text == nullptr)
        return -1;
    const char* rest = text + std::strlen(irPathPrefix);
    if (*rest == '\0')
        return -1;
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(rest, &end);
    // The number must use up the whole rest of the key. strtod also accepts words such as "inf"
    // and "nan", hence the test for a finite value.
    if (end == rest || *end != '\0' || errno == ERANGE || ! std::isfinite(number))
        return -1;
    // Reads the whole-number part only, so "IRPath0.7" also means index 0.
    const long index = std::strtol(rest, nullptr, 10);
    return index >= 0 && index < NumIRs ? static_cast<int>(index) : -1;
}

// Visits the live pair and the render pair alike. A setting applied to only one pair would make
// the frozen sound differ from the live one. Callers hold settingsLock.
template <typename T, int NumIRs, int Flavour>
template <typename Visit>
void Zenit<T, NumIRs, Flavour>::forEachChannel(Visit&& visit)
{
    visit(direct.channel1);
    visit(direct.channel2);
    visit(consolidation.processor.channel1);
    visit(consolidation.processor.channel2);
}

// Solo overrides status: a cabinet that is switched off still sounds while soloed.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::applyProcessingMode()
{
    const int mode = solo[0] || status[0] ? ProcessingMode::Process : ProcessingMode::Mute;
    direct.setProcessingMode(mode);
    consolidation.processor.setProcessingMode(mode);
}

// x is the position within the range, from 0 to 1, and v below is the value in the parameter's own
// unit. Switches count as on from 0.5.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::parameterChanged(int index, float x)
{
    const ScopedLock hold(settingsLock);
    if (index == Parameter::consolidate)
    {
        const bool on = x >= 0.5f;
        // Only a step from off to on renders; repeating "on" keeps the slots as they are.
        if (on && ! consolidated.load(std::memory_order_relaxed))
            render();
        // Stored after the render, with release order. The audio paths load it with acquire, so a
        // block that sees the flag on also finds the rendered slots published.
        consolidated.store(on, std::memory_order_release);
        return;
    }
    if (index < 0 || index >= NumIRs * parametersPerIR)
        return;

    const float v = getParameterRealValue(index);
    switch (index % parametersPerIR)
    {
        case Parameter::status:
            status[0] = x >= 0.5f;
            applyProcessingMode();
            break;
        case Parameter::inputLevel:
        {
            const float g = Decibels::toGain(v);
            // The polarity lives in the sign of the gain, so a new level has to put it back: with
            // the phase inverted, a gain of 2 is stored as -2.
            forEachChannel([g](auto& c) { c.setInputGain(c.polarityInverted ? -g : g); });
            break;
        }
        case Parameter::resonance:
            forEachChannel([x](auto& c) { c.setResonanceMix(x); });
            break;
        case Parameter::hpfFrequency:
            // The bottom end of the range means off, not a filter at the lowest frequency.
            forEachChannel([v, x](auto& c) { c.highPass.set(v, x != 0.0f); });
            break;
        case Parameter::lpfFrequency:
            // Here the top end of the range means off.
            forEachChannel([v, x](auto& c) { c.lowPass.set(v, x != 1.0f); });
            break;
        case Parameter::delay:
            forEachChannel([v](auto& c) { c.setDelay(v); });
            break;
        case Parameter::panning:
            direct.setPan(x);
            consolidation.processor.setPan(x);
            break;
        case Parameter::outputLevel:
            forEachChannel([x](auto& c) { c.setOutputGain(x); });
            break;
        case Parameter::phase:
        {
            const bool inverted = x >= 0.5f;
            forEachChannel([inverted](auto& c) {
                // Flipping the sign is not repeatable: without this test a second "inverted" in a
                // row would turn the gain positive again.
                if (c.polarityInverted == inverted)
                    return;
                c.polarityInverted = inverted;
                c.setInputGain(-c.getInputGain());
            });
            break;
        }
        case Parameter::solo:
            solo[0] = x >= 0.5f;
            applyProcessingMode();
            break;
        default:
            break;
    }
}

// Accepts or refuses a path before it takes effect. An empty path passes without a file being
// read, since it stands for removing the response. A file that loads is kept in validated, ready
// for metadataChanged.
template <typename T, int NumIRs, int Flavour>
Result Zenit<T, NumIRs, Flavour>::validateMetadata(const String& key, const Variant& value)
{
    if (irIndexOf(key) < 0)
        return Result(false, String("Unknown Metadata key: ") + key, 0);
    if (isEmptyPath(value))
        return Result(true, "OK", 0);
    if (! value.isString())
        return Result(false, String("IR path is not a text"), 0);

    // The file is read whole here, so that a file that cannot be used is
    // refused before the path is stored and the current response is kept.
    const ScopedLock hold(settingsLock);
    UserImpulseResponse candidate;
    const Result loaded = candidate.load(value.getStringReference());
    if (loaded.ok)
        validated = candidate;
    return loaded;
}

// Applies a path. An empty one forgets the stored response and returns the channels to the unit
// impulse; a value that is not text is ignored.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::metadataChanged(const String& key, const Variant& value)
{
    if (irIndexOf(key) < 0)
        return;
    const ScopedLock hold(settingsLock);
    if (isEmptyPath(value))
    {
        source = UserImpulseResponse();
        loadedResponse.clear();
        forEachChannel([](auto& c) { c.clearImpulseResponse(); });
        return;
    }
    if (! value.isString())
        return;
    const String& path = value.getStringReference();
    // Normally the file was read during validation and is reused. It is read again only when the
    // path differs from the validated one or nothing was validated.
    if (! (validated.isLoaded() && validated.getPath() == path))
    {
        UserImpulseResponse again;
        if (! again.load(path).ok)
            return; // gone since it was validated: the current response stays
        validated = again;
    }
    source = validated;
    applyResponse();
}

// Renders the stored source at the current rate and hands it to the four channels. If nothing
// usable comes out, they keep their response. Callers hold settingsLock, as this method does not
// take it.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::applyResponse()
{
    if (! source.isLoaded())
        return;
    std::vector<float> response = source.renderAt(getSampleRate());
    if (response.empty())
        return;
    // Kept for getLoadedResponse and for render, which takes its length from it.
    loadedResponse = response;
    const int count = static_cast<int>(response.size());
    forEachChannel([&](auto& c) { c.setImpulseResponse(response.data(), count); });
}

template <typename T, int NumIRs, int Flavour>
std::vector<float> Zenit<T, NumIRs, Flavour>::getLoadedResponse() const
{
    const ScopedLock hold(settingsLock);
    return loadedResponse;
}

// Records the impulse response of the whole chain. With settings at rest the chain is linear and
// time-invariant, so convolving with that recording reproduces it. Callers hold settingsLock.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::render()
{
    DualChannel& p = consolidation.processor;
    const double fs = static_cast<double>(getSampleRate());
    // At least 64, the length of the unit impulse that plays when no file is loaded.
    const int responseLength = static_cast<int>(std::max<std::size_t>(loadedResponse.size(), 64));
    const int delaySamples = static_cast<int>(std::ceil(IRCabinetProcessor<float, 1>::maximumDelayMs * fs / 1000.0));
    // At 48000 Hz a response of 1000 samples gives 1000 + 960 + 24000 = 25960 frames: six passes
    // of 4096 and a last one of 1384.
    const int length = responseLength + delaySamples + static_cast<int>(std::ceil(renderTailSeconds * fs));

    p.setBlockSize(renderBlock);
    // State left from an earlier render would otherwise ring into the new recording.
    p.reset();
    std::vector<float> impulse(static_cast<std::size_t>(length), 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> first(impulse.size());
    std::vector<float> second(impulse.size());
    for (int done = 0; done < length; done += renderBlock)
    {
        const int n = std::min(renderBlock, length - done);
        // Dual mono is used because it leaves the pan out. The pan is applied below to copies, so
        // one render serves the layouts with and without it.
        p.processDualMono(impulse.data() + done, impulse.data() + done, first.data() + done, second.data() + done, n);
    }

    // Slots 0 and 1 carry the mono chain; the stereo pair carries each channel with its pan.
    const float pan = p.getPan();
    std::vector<float> left(first);
    std::vector<float> right(second);
    for (float& s : left)
        s *= 1.0f - pan;
    for (float& s : right)
        s *= pan;
    // publish trims the quiet tail, so the generous render length does not burden the convolvers.
    consolidation.slots[0].publish(first.data(), length, 1e-6f);
    consolidation.slots[1].publish(first.data(), length, 1e-6f);
    consolidation.slots[2].publish(left.data(), length, 1e-6f);
    consolidation.slots[3].publish(right.data(), length, 1e-6f);
}

// Order matters: the chains need the new rate and the response rendered for it before the frozen
// version can be recorded again.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::sampleRateChanged(float newRate)
{
    const ScopedLock hold(settingsLock);
    direct.setSampleRate(newRate);
    consolidation.processor.setSampleRate(newRate);
    applyResponse();
    // A frozen chain rendered at the old rate would play at the wrong pitch and length.
    if (consolidated.load(std::memory_order_relaxed))
        render();
}

template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::blockSizeChanged(int newFrames)
{
    const ScopedLock hold(settingsLock);
    inputScratch.resize(newFrames);
    chainOutA.resize(newFrames);
    chainOutB.resize(newFrames);
    // Only the live chain follows the block size; the render chain gets its own in render().
    direct.setBlockSize(newFrames);
    // Rebuilding replaces the slots' convolvers with fresh ones and so cuts their tail; an
    // unchanged size is therefore skipped.
    if (newFrames != consolidation.blockSize)
    {
        for (ConvolverSlot& slot : consolidation.slots)
            slot.rebuild(newFrames);
        consolidation.blockSize = newFrames;
    }
}

// Settings and published responses stay; only the signal history of the live chain and of the
// slots' active convolvers is cleared.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::onReset()
{
    direct.reset();
    for (ConvolverSlot& slot : consolidation.slots)
        slot.getActive().clearHistory();
}

// The largest piece that fits all three scratch buffers, so that a block longer than announced is
// split rather than overrunning them. The minimum of 1 keeps the processing loops advancing.
template <typename T, int NumIRs, int Flavour>
int Zenit<T, NumIRs, Flavour>::chunkFrames() const noexcept
{
    return std::max(1, std::min({ inputScratch.getCapacity(), chainOutA.getCapacity(), chainOutB.getCapacity() }));
}

template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::processActiveMono(const float* input, float* output, int frames)
{
    // Read once per block, so a switch between live and frozen takes effect at a block boundary
    // and never between pieces.
    const bool frozen = consolidated.load(std::memory_order_acquire);
    FFTConvolver<float, 1>* slot0 = frozen ? &consolidation.slots[0].adopt() : nullptr;
    const int chunk = chunkFrames();
    float* copy = inputScratch.getBuffer(0);
    float* a = chainOutA.getBuffer(0);
    for (int done = 0; done < frames; done += chunk)
    {
        const int n = std::min(chunk, frames - done);
        // Working from a copy lets the caller pass the same buffer as input and output.
        std::copy(input + done, input + done + n, copy);
        if (frozen)
        {
            slot0->process(copy, output + done, n);
            continue;
        }
        direct.processMono(copy, a, n);
        std::copy(a, a + n, output + done);
    }
}

template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::processActiveMonoToStereo(const float* input, float* output0, float* output1,
                                                           int frames)
{
    const bool frozen = consolidated.load(std::memory_order_acquire);
    FFTConvolver<float, 1>* slot0 = frozen ? &consolidation.slots[0].adopt() : nullptr;
    FFTConvolver<float, 1>* slot1 = frozen ? &consolidation.slots[1].adopt() : nullptr;
    const int chunk = chunkFrames();
    float* copy = inputScratch.getBuffer(0);
    float* a = chainOutA.getBuffer(0);
    float* b = chainOutB.getBuffer(0);
    for (int done = 0; done < frames; done += chunk)
    {
        const int n = std::min(chunk, frames - done);
        // The copy matters here even for the frozen path: if output0 is the input buffer, the
        // first slot overwrites it before the second slot has read it.
        std::copy(input + done, input + done + n, copy);
        if (frozen)
        {
            slot0->process(copy, output0 + done, n);
            slot1->process(copy, output1 + done, n);
            continue;
        }
        direct.processMonoToStereo(copy, a, b, n);
        std::copy(a, a + n, output0 + done);
        std::copy(b, b + n, output1 + done);
    }
}

template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::processActiveStereo(const float* input0, const float* input1, float* output0,
                                                     float* output1, int frames)
{
    processTwoInputs(false, input0, input1, output0, output1, frames);
}

template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::processActiveDualMono(const float* input0, const float* input1, float* output0,
                                                       float* output1, int frames)
{
    processTwoInputs(true, input0, input1, output0, output1, frames);
}

// Shared body of the stereo and dual-mono layouts, which differ in the pan: stereo applies it,
// dual mono does not.
template <typename T, int NumIRs, int Flavour>
void Zenit<T, NumIRs, Flavour>::processTwoInputs(bool dualMono, const float* input0, const float* input1,
                                                  float* output0, float* output1, int frames)
{
    const bool frozen = consolidated.load(std::memory_order_acquire);
    // A frozen cabinet keeps dual mono in slots 0 and 1, stereo in slots 2 and 3.
    const int firstSlot = dualMono ? 0 : 2;
    // Adopting takes the latest published convolver, so it happens once per block and for the two
    // slots in use only.
    FFTConvolver<float, 1>* slotA = frozen ? &consolidation.slots[firstSlot].adopt() : nullptr;
    FFTConvolver<float, 1>* slotB = frozen ? &consolidation.slots[firstSlot + 1].adopt() : nullptr;
    const int chunk = chunkFrames();
    float* copy0 = inputScratch.getBuffer(0);
    float* copy1 = inputScratch.getBuffer(1);
    float* a = chainOutA.getBuffer(0);
    float* b = chainOutB.getBuffer(0);
    for (int done = 0; done < frames; done += chunk)
    {
        const int n = std::min(chunk, frames - done);
        // Both inputs are copied before an output is written, since output0 may be the same memory
        // as input1.
        std::copy(input0 + done, input0 + done + n, copy0);
        std::copy(input1 + done, input1 + done + n, copy1);
        if (frozen)
        {
            slotA->process(copy0, output0 + done, n);
            slotB->process(copy1, output1 + done, n);
            continue;
        }
        if (dualMono)
            direct.processDualMono(copy0, copy1, a, b, n);
        else
            direct.processStereo(copy0, copy1, a, b, n);
        std::copy(a, a + n, output0 + done);
        std::copy(b, b + n, output1 + done);
    }
}

// The member definitions live in this source file, so another combination of template arguments
// needs its own line here to link.
template class Zenit<float, 1, 1>;

} // namespace Corvane
