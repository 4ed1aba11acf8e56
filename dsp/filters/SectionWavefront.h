#pragma once

#include "core/misc/IntTypes.h"
#include "dsp/filters/TBaseFilter.h"

#include <type_traits>

namespace Corvane
{
/** Runs a cascade of first- and second-order sections as a wavefront: at step t section k
    works on sample t - k, two sections to a vector register (four where the processor has
    AVX), so the sections' recursions advance together instead of each sample waiting for
    the section before it. Each section
    evaluates y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 in that order (a first-order one with
    b2 = a2 = 0, which adds exact zeros), so the output is the plain cascade's bit for bit but
    for the sign of an exact zero. The pipeline fills and drains within the block. */
class SectionWavefront
{
public:
    static constexpr int maxSections = 10;

    /** Tests turn the four-lane steps off to compare them with the two-lane ones. */
    static void allowWideVectors(bool allowed) noexcept { wideVectorsAllowed = allowed; }

    /** False, having done nothing, for a single section, sections of other orders, or single
        precision. A cascade longer than maxSections runs as consecutive wavefronts of near
        equal length, each over the whole block, which keeps the plain cascade's order. */
    template <typename T>
    static bool process(TBaseFilter<T>* const* sections, int count, const T* src, T* dst, int32 n) noexcept
    {
        if constexpr (!std::is_same_v<T, double>)
        {
            return false;
        }
        else
        {
            if (count < 2)
                return false;
            for (int k = 0; k < count; ++k)
                if (sections[k]->getOrder() != 1 && sections[k]->getOrder() != 2)
                    return false;
            // The filling edge would feed src[0] to the first section of an empty block.
            if (n <= 0)
                return true;
            const int pieces = (count + maxSections - 1) / maxSections;
            int first = 0;
            for (int p = 0; p < pieces; ++p)
            {
                // Every piece has at least two sections: count > maxSections (pieces - 1).
                const int length = (count - first) / (pieces - p);
                runPiece(sections + first, length, p == 0 ? src : dst, dst, n);
                first += length;
            }
            return true;
        }
    }

    /** Two cascades of one shape (the same count and order section by section), one a
        channel, as one wavefront: each four-lane register holds the same two sections of both,
        so two channels cost about what one does. Each channel's output is what process gives
        it alone, bit for bit. False, having done nothing, for other shapes, more than
        maxSections sections, or a processor without AVX. */
    template <typename T>
    static bool processPairOf(TBaseFilter<T>* const* a, TBaseFilter<T>* const* b, int count, const T* srcA, T* dstA,
                              const T* srcB, T* dstB, int32 n) noexcept
    {
        if constexpr (std::is_same_v<T, double>)
            return processPair(a, b, count, srcA, dstA, srcB, dstB, n);
        else
            return false;
    }

    static bool processPair(TBaseFilter<double>* const* a, TBaseFilter<double>* const* b, int count, const double* srcA,
                            double* dstA, const double* srcB, double* dstB, int32 n) noexcept
    {
        if (count < 2 || count > maxSections || !wideVectorsAllowed || !cpuRunsAvx)
            return false;
        for (int k = 0; k < count; ++k)
        {
            const int order = a[k]->getOrder();
            if ((order != 1 && order != 2) || b[k]->getOrder() != order)
                return false;
        }
        if (n <= 0)
            return true;
        withShape(count, [&]<int P, int K>() { runPair<P, K>(a, b, srcA, dstA, srcB, dstB, n); });
        return true;
    }

private:
    using Pair = double __attribute__((vector_size(16)));
    using Quad = double __attribute__((vector_size(32)));

    static inline bool wideVectorsAllowed = true;
    static inline const bool cpuRunsAvx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();

    template <int P>
    struct Lanes
    {
        Pair b0[P], b1[P], b2[P], a1[P], a2[P], x1[P], x2[P], y1[P], y2[P];
    };

    template <int P>
    static double sectionStep(Lanes<P>& l, int k, double x) noexcept
    {
        const int j = k / 2, i = k % 2;
        const double y = l.b0[j][i] * x + l.b1[j][i] * l.x1[j][i] + l.b2[j][i] * l.x2[j][i] - l.a1[j][i] * l.y1[j][i]
                         - l.a2[j][i] * l.y2[j][i];
        l.x2[j][i] = l.x1[j][i];
        l.x1[j][i] = x;
        l.y2[j][i] = l.y1[j][i];
        l.y1[j][i] = y;
        return y;
    }

    // The filling or draining edge: sections first..last one by one, from the last down so
    // that each reads its predecessor's output of the step before. Only a draining step has
    // the last section busy, and so gives an output sample.
    template <int P>
    static double edgeStep(Lanes<P>& l, int first, int last, const double* src, int32 t) noexcept
    {
        auto input = [&](int k) {
            const int before = k > 0 ? k - 1 : 0;
            return k == 0 ? src[t] : l.y1[before / 2][before % 2];
        };
        const double y = sectionStep(l, last, input(last));
        for (int k = last - 1; k >= first; --k)
            sectionStep(l, k, input(k));
        return y;
    }

    // One step of every register of sections held in locals, register j on inputs x[j]: the
    // difference equation, then the histories move on.
    template <typename Vec, int R>
    __attribute__((always_inline)) static inline void registerStep(const Vec (&x)[R], const Vec (&b0)[R],
                                                                   const Vec (&b1)[R], const Vec (&b2)[R],
                                                                   const Vec (&a1)[R], const Vec (&a2)[R], Vec (&x1)[R],
                                                                   Vec (&x2)[R], Vec (&y1)[R], Vec (&y2)[R]) noexcept
    {
        Vec y[R];
#pragma GCC unroll 5
        for (int j = 0; j < R; ++j)
        {
            y[j] = b0[j] * x[j] + b1[j] * x1[j] + b2[j] * x2[j] - a1[j] * y1[j] - a2[j] * y2[j];
            x2[j] = x1[j];
            x1[j] = x[j];
        }
#pragma GCC unroll 5
        for (int j = 0; j < R; ++j)
        {
            y2[j] = y1[j];
            y1[j] = y[j];
        }
    }

    // Every section busy: each pair takes its inputs from the outputs of the step before. The
    // lanes are held in locals for the loop, so that they stay in registers.
    template <int P, int K>
    static void fullSteps(Lanes<P>& l, const double* src, double* dst, int32 from, int32 n) noexcept
    {
        Pair b0[P], b1[P], b2[P], a1[P], a2[P], x1[P], x2[P], y1[P], y2[P];
#pragma GCC unroll 5
        for (int j = 0; j < P; ++j)
        {
            b0[j] = l.b0[j], b1[j] = l.b1[j], b2[j] = l.b2[j], a1[j] = l.a1[j], a2[j] = l.a2[j];
            x1[j] = l.x1[j], x2[j] = l.x2[j], y1[j] = l.y1[j], y2[j] = l.y2[j];
        }
        constexpr int last = K - 1;
        for (int32 t = from; t < n; ++t)
        {
            Pair x[P];
#pragma GCC unroll 5
            for (int j = 0; j < P; ++j)
                x[j] = j == 0 ? Pair { src[t], y1[0][0] } : __builtin_shufflevector(y1[j - 1], y1[j], 1, 2);
            registerStep(x, b0, b1, b2, a1, a2, x1, x2, y1, y2);
            dst[t - last] = y1[last / 2][last % 2];
        }
#pragma GCC unroll 5
        for (int j = 0; j < P; ++j)
            l.x1[j] = x1[j], l.x2[j] = x2[j], l.y1[j] = y1[j], l.y2[j] = y2[j];
    }

    // The same steps four sections to a register. AVX without FMA: the products and sums
    // round one by one, as in the two-lane steps and the sections' own code.
    template <int P, int K>
    __attribute__((target("avx"))) static void wideFullSteps(Lanes<P>& l, const double* src, double* dst, int32 from,
                                                             int32 n) noexcept
    {
        constexpr int Q = (K + 3) / 4;
        Quad b0[Q], b1[Q], b2[Q], a1[Q], a2[Q], x1[Q], x2[Q], y1[Q], y2[Q];
        for (int j = 0; j < Q; ++j)
        {
            for (int i = 0; i < 4; ++i)
            {
                // Lanes past the pairs pass their input through, as the pairs' spare lane does.
                const int k = 4 * j + i, p = k / 2, h = k % 2;
                const bool held = p < P;
                b0[j][i] = held ? l.b0[p][h] : 1.0, b1[j][i] = held ? l.b1[p][h] : 0.0;
                b2[j][i] = held ? l.b2[p][h] : 0.0, a1[j][i] = held ? l.a1[p][h] : 0.0;
                a2[j][i] = held ? l.a2[p][h] : 0.0, x1[j][i] = held ? l.x1[p][h] : 0.0;
                x2[j][i] = held ? l.x2[p][h] : 0.0, y1[j][i] = held ? l.y1[p][h] : 0.0;
                y2[j][i] = held ? l.y2[p][h] : 0.0;
            }
        }
        constexpr int last = K - 1;
        for (int32 t = from; t < n; ++t)
        {
            Quad x[Q];
#pragma GCC unroll 4
            for (int j = 0; j < Q; ++j)
                x[j] = j == 0 ? __builtin_shufflevector(Quad { src[t], 0.0, 0.0, 0.0 }, y1[0], 0, 4, 5, 6)
                              : __builtin_shufflevector(y1[j - 1], y1[j], 3, 4, 5, 6);
            registerStep(x, b0, b1, b2, a1, a2, x1, x2, y1, y2);
            dst[t - last] = y1[last / 4][last % 4];
        }
        for (int k = 0; k < 2 * P; ++k)
        {
            const int j = k / 4, i = k % 4, p = k / 2, h = k % 2;
            l.x1[p][h] = x1[j][i], l.x2[p][h] = x2[j][i], l.y1[p][h] = y1[j][i], l.y2[p][h] = y2[j][i];
        }
    }

    /** Calls run.template operator()<P, K>() for K sections (2 to maxSections, more taken as
        maxSections) held in P register pairs. */
    template <typename Run>
    static void withShape(int count, Run&& run) noexcept
    {
        switch (count)
        {
            case 2: run.template operator()<1, 2>(); break;
            case 3: run.template operator()<2, 3>(); break;
            case 4: run.template operator()<2, 4>(); break;
            case 5: run.template operator()<3, 5>(); break;
            case 6: run.template operator()<3, 6>(); break;
            case 7: run.template operator()<4, 7>(); break;
            case 8: run.template operator()<4, 8>(); break;
            case 9: run.template operator()<5, 9>(); break;
            default: run.template operator()<5, 10>(); break;
        }
    }

    static void runPiece(TBaseFilter<double>* const* sections, int count, const double* src, double* dst, int32 n) noexcept
    {
        withShape(count, [&]<int P, int K>() { run<P, K>(sections, src, dst, n); });
    }

    template <int P, int K>
    static void readSections(Lanes<P>& l, TBaseFilter<double>* const* sections) noexcept
    {
        // Coefficients b0 b1 b2 a1 a2 and histories x1 x2 y1 y2 of section k; a lane past the
        // last section passes its input through, and nothing reads it.
        auto section = [&](int k, double (&c)[9]) {
            c[0] = 1.0;
            for (int i = 1; i < 9; ++i)
                c[i] = 0.0;
            if (k >= K)
                return;
            const TBaseFilter<double>& s = *sections[k];
            const double* b = s.getDigitalNumerator();
            const double* a = s.getDigitalDenominator();
            const bool second = s.getOrder() == 2;
            c[0] = b[0], c[1] = b[1], c[2] = second ? b[2] : 0.0, c[3] = a[1], c[4] = second ? a[2] : 0.0;
            c[5] = s.getInputHistory()[1], c[6] = s.getInputHistory()[2];
            c[7] = s.getOutputHistory()[1], c[8] = s.getOutputHistory()[2];
        };
        for (int j = 0; j < P; ++j)
        {
            double u[9], v[9];
            section(2 * j, u);
            section(2 * j + 1, v);
            l.b0[j] = Pair { u[0], v[0] }, l.b1[j] = Pair { u[1], v[1] }, l.b2[j] = Pair { u[2], v[2] };
            l.a1[j] = Pair { u[3], v[3] }, l.a2[j] = Pair { u[4], v[4] };
            l.x1[j] = Pair { u[5], v[5] }, l.x2[j] = Pair { u[6], v[6] };
            l.y1[j] = Pair { u[7], v[7] }, l.y2[j] = Pair { u[8], v[8] };
        }
    }

    template <int P, int K>
    static void writeSections(const Lanes<P>& l, TBaseFilter<double>* const* sections) noexcept
    {
        for (int k = 0; k < K; ++k)
        {
            const int j = k / 2, i = k % 2;
            double* in = sections[k]->getInputHistory();
            double* out = sections[k]->getOutputHistory();
            in[1] = l.x1[j][i], in[2] = l.x2[j][i], out[1] = l.y1[j][i], out[2] = l.y2[j][i];
        }
    }

    // Two channels' pairs in the two halves of four-lane registers; each half steps exactly as
    // fullSteps does.
    template <int P, int K>
    __attribute__((target("avx"))) static void pairFullSteps(Lanes<P>& la, Lanes<P>& lb, const double* srcA, double* dstA,
                                                             const double* srcB, double* dstB, int32 from,
                                                             int32 n) noexcept
    {
        Quad b0[P], b1[P], b2[P], a1[P], a2[P], x1[P], x2[P], y1[P], y2[P];
        for (int j = 0; j < P; ++j)
        {
            b0[j] = __builtin_shufflevector(la.b0[j], lb.b0[j], 0, 1, 2, 3);
            b1[j] = __builtin_shufflevector(la.b1[j], lb.b1[j], 0, 1, 2, 3);
            b2[j] = __builtin_shufflevector(la.b2[j], lb.b2[j], 0, 1, 2, 3);
            a1[j] = __builtin_shufflevector(la.a1[j], lb.a1[j], 0, 1, 2, 3);
            a2[j] = __builtin_shufflevector(la.a2[j], lb.a2[j], 0, 1, 2, 3);
            x1[j] = __builtin_shufflevector(la.x1[j], lb.x1[j], 0, 1, 2, 3);
            x2[j] = __builtin_shufflevector(la.x2[j], lb.x2[j], 0, 1, 2, 3);
            y1[j] = __builtin_shufflevector(la.y1[j], lb.y1[j], 0, 1, 2, 3);
            y2[j] = __builtin_shufflevector(la.y2[j], lb.y2[j], 0, 1, 2, 3);
        }
        constexpr int last = K - 1;
        for (int32 t = from; t < n; ++t)
        {
            Quad x[P];
#pragma GCC unroll 5
            for (int j = 0; j < P; ++j)
                x[j] = j == 0 ? Quad { srcA[t], y1[0][0], srcB[t], y1[0][2] }
                              : __builtin_shufflevector(y1[j - 1], y1[j], 1, 4, 3, 6);
            registerStep(x, b0, b1, b2, a1, a2, x1, x2, y1, y2);
            dstA[t - last] = y1[last / 2][last % 2];
            dstB[t - last] = y1[last / 2][2 + last % 2];
        }
        for (int j = 0; j < P; ++j)
        {
            la.x1[j] = Pair { x1[j][0], x1[j][1] }, lb.x1[j] = Pair { x1[j][2], x1[j][3] };
            la.x2[j] = Pair { x2[j][0], x2[j][1] }, lb.x2[j] = Pair { x2[j][2], x2[j][3] };
            la.y1[j] = Pair { y1[j][0], y1[j][1] }, lb.y1[j] = Pair { y1[j][2], y1[j][3] };
            la.y2[j] = Pair { y2[j][0], y2[j][1] }, lb.y2[j] = Pair { y2[j][2], y2[j][3] };
        }
    }

    template <int P, int K>
    static void runPair(TBaseFilter<double>* const* a, TBaseFilter<double>* const* b, const double* srcA, double* dstA,
                        const double* srcB, double* dstB, int32 n) noexcept
    {
        Lanes<P> la {}, lb {};
        readSections<P, K>(la, a);
        readSections<P, K>(lb, b);
        constexpr int last = K - 1;
        const int32 steps = n + last;
        int32 t = 0;
        for (; t < steps && t < last; ++t)
        {
            edgeStep(la, t < n ? 0 : t - n + 1, t, srcA, t);
            edgeStep(lb, t < n ? 0 : t - n + 1, t, srcB, t);
        }
        if (t < n)
            pairFullSteps<P, K>(la, lb, srcA, dstA, srcB, dstB, t, n);
        t = t < n ? n : t;
        for (; t < steps; ++t)
        {
            dstA[t - last] = edgeStep(la, t - n + 1, last, srcA, t);
            dstB[t - last] = edgeStep(lb, t - n + 1, last, srcB, t);
        }
        writeSections<P, K>(la, a);
        writeSections<P, K>(lb, b);
    }

    template <int P, int K>
    static void run(TBaseFilter<double>* const* sections, const double* src, double* dst, int32 n) noexcept
    {
        Lanes<P> l {};
        readSections<P, K>(l, sections);
        constexpr int count = K;
        constexpr int last = count - 1;
        const int32 steps = n + last;
        int32 t = 0;
        for (; t < steps && t < last; ++t)
            edgeStep(l, t < n ? 0 : t - n + 1, t, src, t);
        if (t < n)
        {
            // A step waits on the one before through the sections' inputs. Up to four sections
            // the pairs' work fits in that wait, and the wide registers' slower shuffle would
            // only lengthen it; beyond, the work is what counts.
            bool wide = false;
            if constexpr (K > 4)
            {
                wide = wideVectorsAllowed && cpuRunsAvx;
                if (wide)
                    wideFullSteps<P, K>(l, src, dst, t, n);
            }
            if (!wide)
                fullSteps<P, K>(l, src, dst, t, n);
        }
        t = t < n ? n : t;
        for (; t < steps; ++t)
            dst[t - last] = edgeStep(l, t - n + 1, last, src, t);
        writeSections<P, K>(l, sections);
    }
};
} // namespace Corvane
