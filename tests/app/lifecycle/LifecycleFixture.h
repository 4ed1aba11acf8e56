#pragma once

#include "app/application/PraxelAudioApplication.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LifecycleTest
{
constexpr int guitarHz = 110;

/** The programs the tests hear: the factory program, and the amplifier with
    one effect (or none) behind its cabinets, made by switching the factory
    program's delay and reverb off. */
enum class Rig
{
    factory,
    reverb,
    dualDelay,
    cabinet
};

std::string nameOf(Rig rig);

/** Mono in, stereo out, prepared at the rate and block size. */
void prepare(PraxelAudioApplication& app, double rate, int block);

/** Sets the rig's switches as a host's automation on this thread. */
void selectRig(PraxelAudioApplication& app, Rig rig);

/** Renders the mono input in host blocks of `block` frames; both output
    channels, one after the other. */
std::vector<float> render(PraxelAudioApplication& app, const std::vector<float>& input, int block);

/** A plucked low string, as a DI signal of the given length. */
std::vector<float> guitar(double rate, int frames);

/** The largest magnitude over the samples. */
float peakOf(const std::vector<float>& samples);

double toDecibels(double gain);
} // namespace LifecycleTest
