#pragma once

#include "core/containers/OwnedPointersArray.h"
#include "effects/reverb/AllPassFilter.h"

namespace Corvane
{
template <typename T>
class NestedAllPassFilterChain;

/** The room reverb's output diffuser, one network per side: an outer all-pass
    whose feedback loop runs two all-passes in series, so echoes multiply
    inside echoes. diffusionMix blends the diffused and the plain signal. */
template <>
class NestedAllPassFilterChain<double>
{
public:
    /** A node of a network. inner (not owned) is what an all-pass element runs in its loop. */
    class Element
    {
    public:
        virtual ~Element() = default;
        virtual void processBlock(const double* input, double* output, int numSamples)
        {
            for (int i = 0; i < numSamples; ++i)
                output[i] = processSample(input[i]);
        }
        virtual double processSample(double x) = 0;
        virtual void setSampleRate(float sampleRate) = 0;
        virtual void reset() = 0;

        Element* inner = nullptr;
    };

    class DummyElement : public Element
    {
    public:
        double processSample(double x) override { return x; }
        void setSampleRate(float) override {}
        void reset() override {}
    };

    /** An all-pass that writes inner's output of v into its line instead of v. */
    class AllPassElement : public Element, public AllPassFilter<double>
    {
    public:
        AllPassElement(float rate, int32 delaySamples, double g, Element* innerElement)
            : AllPassFilter<double>(rate, delaySamples, g)
        {
            inner = innerElement;
        }

        using Element::processBlock;

        double processSample(double x) override
        {
            const double v = x - gain * delayLine.read();
            const double d = delayLine.processSample(inner->processSample(v));
            return gain * v + delayedGain * d;
        }

        /** processSample of this element with first then second in series in
            its loop, each with a pass-through inside: the network build() makes,
            run without a virtual call. */
        double processAround(double x, AllPassElement& first, AllPassElement& second) noexcept
        {
            const double v = x - gain * delayLine.read();
            const double d = delayLine.processSample(second.tick(first.tick(v)));
            return gain * v + delayedGain * d;
        }

        void setSampleRate(float rate) override { AllPassFilter<double>::setSampleRate(rate); }
        void reset() override { AllPassFilter<double>::reset(); }
    };

    class SeriesElement : public Element
    {
    public:
        double processSample(double x) override
        {
            for (int32 i = 0; i < children.size(); ++i)
                x = children[i]->processSample(x);
            return x;
        }
        void setSampleRate(float rate) override
        {
            for (int32 i = 0; i < children.size(); ++i)
                children[i]->setSampleRate(rate);
        }
        void reset() override
        {
            for (int32 i = 0; i < children.size(); ++i)
                children[i]->reset();
        }

        OwnedPointersArray<Element> children;
        OwnedPointersArray<Element> ownedInners;
    };

    explicit NestedAllPassFilterChain(float sampleRate);
    ~NestedAllPassFilterChain() = default;

    double processLeft(double x) noexcept
    {
        return diffusionMix * leftOuter->processAround(x, *leftFirst, *leftSecond) + (1.0 - diffusionMix) * x;
    }

    double processRight(double x) noexcept
    {
        return diffusionMix * rightOuter->processAround(x, *rightFirst, *rightSecond) + (1.0 - diffusionMix) * x;
    }

    void setSampleRate(float sampleRate);
    void reset();

    OwnedPointersArray<Element> leftElements;
    OwnedPointersArray<Element> rightElements;
    AllPassElement* leftOuter = nullptr;
    AllPassElement* leftFirst = nullptr;
    AllPassElement* leftSecond = nullptr;
    AllPassElement* rightOuter = nullptr;
    AllPassElement* rightFirst = nullptr;
    AllPassElement* rightSecond = nullptr;
    double diffusionMix = 1.0;

private:
    static void build(OwnedPointersArray<Element>& elements, float rate, AllPassElement*& outer,
                      AllPassElement*& first, AllPassElement*& second);
};
} // namespace Corvane
