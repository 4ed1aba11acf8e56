#include "looper/VorloAudioProcessor.h"

#include <cstring>

void VorloAudioProcessor::setSampleRate(float rate)
{
    if (rate > 0.0f)
        sampleRate = rate;
}

void VorloAudioProcessor::setTempo(float bpm)
{
    if (bpm == tempoBpm)
        return;
    tempoBpm = bpm;
    sendActionMessage(tempoChangedEvent);
}

void VorloAudioProcessor::setTimeSignature(int numerator, int denominator)
{
    if (numerator == tempoNumerator && denominator == tempoDenominator)
        return;
    tempoNumerator = numerator;
    tempoDenominator = denominator;
    sendActionMessage(tempoChangedEvent);
}

void VorloAudioProcessor::process(const float* inL, const float* inR, float* outL, float* outR,
                                  int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // The right output may be the left input (the mono route): copy it first.
    if (outR != inR)
        std::memmove(outR, inR, sizeof(float) * static_cast<size_t>(numSamples));
    if (outL != inL)
        std::memmove(outL, inL, sizeof(float) * static_cast<size_t>(numSamples));
    playHeadPosition.fetch_add(numSamples, std::memory_order_relaxed);
}
