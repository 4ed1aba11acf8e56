#pragma once

#include "dsp/filters/TBaseFilter.h"

#include <cmath>

namespace Corvane
{

/** Carries the signal state of a running cascade over to the cascade that replaces it,
    so a switch without crossfade does not click. Sections of equal order copy their
    histories; two first-order sections merge into a second-order one; a second-order
    section splits into two first-order ones with the intermediate signal solved from
    their recursions. The new cascade may be reordered to line sections up. */
template <typename T, int N>
class CascadeStateHandOver
{
public:
    static void handOver(TBaseFilter<T>* const* oldCascade, int oldCount, TBaseFilter<T>** newCascade, int newCount) noexcept
    {
        // Each restart moves a section forward; the bound keeps a pathological grouping
        // from looping on the audio thread.
        for (int restarts = 0; restarts <= 4 * N; ++restarts)
            if (!walk(oldCascade, oldCount, newCascade, newCount))
                return;
    }

private:
    // Returns true when the new cascade was reordered and the walk must start again.
    static bool walk(TBaseFilter<T>* const* oldCascade, int oldCount, TBaseFilter<T>** newCascade, int newCount) noexcept
    {
        bool given[N] = {};
        bool used[N] = {};
        for (int p = 0; p < newCount; ++p)
        {
            int o = 0;
            while (o < oldCount && used[o])
                ++o;
            if (o == oldCount)
                continue;
            TBaseFilter<T>* fresh = newCascade[p];
            TBaseFilter<T>* old = oldCascade[o];
            if (given[p])
                continue;

            if (fresh->getOrder() == old->getOrder())
            {
                fresh->copyState(*old);
                given[p] = used[o] = true;
            }
            else if (old->getOrder() == 1 && fresh->getOrder() == 2)
            {
                int second = o + 1;
                while (second < oldCount && (used[second] || oldCascade[second]->getOrder() != 1))
                    ++second;
                if (second < oldCount)
                {
                    copyHistory(fresh->getInputHistory(), old->getInputHistory());
                    copyHistory(fresh->getOutputHistory(), oldCascade[second]->getOutputHistory());
                    given[p] = used[o] = used[second] = true;
                    continue;
                }
                int biquad = o + 1;
                while (biquad < oldCount && (used[biquad] || oldCascade[biquad]->getOrder() != 2))
                    ++biquad;
                if (biquad < oldCount)
                {
                    fresh->copyState(*oldCascade[biquad]);
                    given[p] = used[biquad] = true;
                    if (p + 1 < newCount && newCascade[p]->getOrder() != newCascade[p + 1]->getOrder())
                    {
                        TBaseFilter<T>* t = newCascade[p];
                        newCascade[p] = newCascade[p + 1];
                        newCascade[p + 1] = t;
                        return true;
                    }
                }
            }
            else if (old->getOrder() == 2 && fresh->getOrder() == 1)
            {
                int q = p + 1;
                while (q < newCount && (given[q] || newCascade[q]->getOrder() != 1))
                    ++q;
                if (q < newCount)
                {
                    split(*old, *fresh, *newCascade[q]);
                    given[p] = given[q] = used[o] = true;
                    if (q != p + 1)
                    {
                        TBaseFilter<T>* b = newCascade[q];
                        for (int i = q; i > p + 1; --i)
                            newCascade[i] = newCascade[i - 1];
                        newCascade[p + 1] = b;
                        return true;
                    }
                }
            }
        }
        return false;
    }

    static void copyHistory(T* to, const T* from) noexcept
    {
        to[1] = from[1];
        to[2] = from[2];
    }

    // Old second-order section replaced by A then B: A takes its input history, B its
    // output history, and the signal between them is solved from A's and B's recursions.
    static void split(const TBaseFilter<T>& old, TBaseFilter<T>& a, TBaseFilter<T>& b) noexcept
    {
        const T x1 = old.getInputHistory()[1], x2 = old.getInputHistory()[2];
        const T y1 = old.getOutputHistory()[1], y2 = old.getOutputHistory()[2];
        copyHistory(a.getInputHistory(), old.getInputHistory());
        copyHistory(b.getOutputHistory(), old.getOutputHistory());

        const T b0A = a.getDigitalNumerator()[0], b1A = a.getDigitalNumerator()[1], a1A = a.getDigitalDenominator()[1];
        const T b0B = b.getDigitalNumerator()[0], b1B = b.getDigitalNumerator()[1], a1B = b.getDigitalDenominator()[1];
        const T det = a1A * b0B - b1B;
        const T w1 = -(b0A * x1 * b1B + (-a1B * y2 - y1) * a1A + b1A * b1B * x2) / det;
        const T w2 = (b0A * b0B * x1 + b1A * b0B * x2 - a1B * y2 - y1) / det;
        // A singular system (det = 0) leaves the intermediate signal at rest.
        if (det == T(0) || !std::isfinite(w1) || !std::isfinite(w2))
            return;
        a.getOutputHistory()[1] = b.getInputHistory()[1] = w1;
        a.getOutputHistory()[2] = b.getInputHistory()[2] = w2;
    }
};

} // namespace Corvane
