#pragma once

#include "amp/devices/LaneRow.h"
#include "amp/devices/VectorizedTriodeDefinition.h"
#include "amp/preamp/PreampCircuitElement.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Corvane
{
/** Whether this processor runs the solvers' AVX2 path; decided once at start-up. */
inline const bool hasAvx2AndFma = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}();

/** Sample-by-sample Newton solver of four triode-pair sub-circuits side by side, one per
    lane, for a preamplifier channel given by its circuit template. Each sub-circuit is one
    stage of the channel loaded by the next; the owner hands each sub-circuit's output on to
    the next one's input between steps, so the channel runs as a pipeline.

    Every template joins its ten nodes along the same graph (a ladder 1-0-2-3-4-5, the second
    triode's block 5-6-7, and the leaves 8 on 7 and 9 on 6), which lets the ten-by-ten update
    be solved exactly with two divisions per iteration: the purely linear ladder 2-3-4 and the
    leaves are condensed once per step, the rest is eliminated in a fixed order. */
template <typename Template>
class TriodePairPreampSolver
{
public:
    using Row = LaneRow<double>;
    static constexpr int numNodes = 10;
    static constexpr int numComponents = Template::numComponents;
    static constexpr int numCapacitors = Template::numCapacitors;

    TriodePairPreampSolver(const VectorizedTriodeDefinition& firstTriodes, const VectorizedTriodeDefinition& secondTriodes,
                           float sampleRate) noexcept
        : first(firstTriodes), second(secondTriodes), rate(sampleRate)
    {
        static_assert(followsSharedGraph(), "circuit template leaves the shared node graph");
        for (int i = 0; i < 4; ++i)
            restartFactor[i] = 0.72;
        redesign();
    }

    /** Component values of sub-circuit k in template order: supplies and capacitances as
        they are, resistances as conductances (0 above 1e8 ohm, which marks an open position). */
    void setSubCircuit(int k, const double* values) noexcept
    {
        for (int p = 0; p < numComponents; ++p)
            components[p][k] = isResistor(p) ? conductanceOf(values[p]) : values[p];
        redesign();
    }

    /** Quiescent voltages of nodes 0..9 of sub-circuit k; apply also resets the solver. */
    void setOperatingPoint(int k, const double* voltages, bool apply) noexcept
    {
        for (int n = 0; n < numNodes; ++n)
            operatingPoint[n][k] = voltages[n];
        if (apply)
            reset();
    }

    void reset() noexcept
    {
        for (int n = 0; n < numNodes; ++n)
        {
            nodePrevious[n] = operatingPoint[n];
            nodeBeforePrevious[n] = operatingPoint[n];
            nodeValues[n] = Row {};
        }
        previousInput = Row {};
        previousBleedInput = Row {};
        for (auto& h : capacitorHistory)
            h = Row {};
        inputStaging = Row {};
        bleedStaging = Row {};
    }

    void setSampleRate(float fs) noexcept
    {
        rate = fs;
        redesign();
    }

    /** Rebuilds what each step takes from the component table and the rate alone; whoever
        writes the table directly calls it before the next step. */
    void redesign() noexcept
    {
        if (hasAvx2AndFma)
            redesignAvx2();
        else
            redesignBaseline();
    }
    void redesignBaseline() noexcept;
    void redesignAvx2() noexcept;
    float getSampleRate() const noexcept { return rate; }

    void step(double x) noexcept
    {
        if (hasAvx2AndFma)
            stepAvx2(x);
        else
            stepBaseline(x);
    }

    /** The two builds of step: SSE2 pairs, and AVX2 with fused multiply-adds (only where the
        processor has them). */
    void stepBaseline(double x) noexcept;
    void stepAvx2(double x) noexcept;

    /** Steps two solvers of one circuit, each on its own argument, state and components. */
    static void stepPair(TriodePairPreampSolver& a, double xa, TriodePairPreampSolver& b, double xb) noexcept
    {
        a.step(xa);
        b.step(xb);
    }

    static double conductanceOf(double resistance) noexcept { return resistance > 1e8 ? 0.0 : 1.0 / resistance; }

    /** Component table, one row per template position, one column per sub-circuit; the
        owner changes single entries between steps. */
    Row components[numComponents] {};
    Row operatingPoint[numNodes] {};
    Row input {};
    Row previousInput {};
    Row bleedInput {};
    Row previousBleedInput {};
    Row nodePrevious[numNodes] {};
    Row nodeBeforePrevious[numNodes] {};
    Row capacitorHistory[numCapacitors] {};
    /** Column 0 takes each step's argument; the owner stages columns 1..3 for the next step. */
    Row inputStaging {};
    Row bleedStaging {};
    /** Final node voltages of the latest step: row = node, column = sub-circuit. */
    Row nodeValues[numNodes] {};
    int32_t selectedNode[4] { 5, 5, 5, 5 };
    Row restartFactor {};
    int32_t iterationBudget = 9;
    float tolerance = 0.001f;

    /** Newton iterations of the latest step. */
    int lastIterations() const noexcept { return iterations; }
    /** True when the latest step met a value that is not finite and started again from rest. */
    bool lastStepFailed() const noexcept { return failed; }

private:
    static constexpr int edgeIndex(int a, int b) noexcept
    {
        constexpr int pairs[10][2] = { { 0, 1 }, { 0, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 },
                                       { 5, 6 }, { 5, 7 }, { 6, 7 }, { 7, 8 }, { 6, 9 } };
        for (int e = 0; e < 10; ++e)
            if ((pairs[e][0] == a && pairs[e][1] == b) || (pairs[e][0] == b && pairs[e][1] == a))
                return e;
        return -1;
    }

    static constexpr bool followsSharedGraph() noexcept
    {
        for (const PreampCircuitElement& e : Template::elements)
            if (e.a < numNodes && e.b < numNodes && edgeIndex(e.a, e.b) < 0)
                return false;
        return true;
    }

    static constexpr int numElements = int(sizeof(Template::elements) / sizeof(Template::elements[0]));

    static constexpr int capacitorIndex(size_t element) noexcept
    {
        int h = 0;
        for (size_t i = 0; i < element; ++i)
            h += Template::elements[i].capacitor ? 1 : 0;
        return h;
    }

    static constexpr bool isResistor(int position) noexcept
    {
        for (const PreampCircuitElement& e : Template::elements)
            if (e.position == position)
                return !e.capacitor;
        return false;
    }

    /** What a step needs of the component table and the rate: the node equations' linear
        coefficients, the capacitors' companion conductances and the condensed ladder and leaves. */
    struct Design
    {
        Row diag[numNodes], edge[10], capacitorConductance[numCapacitors];
        Row r88, r99, d66, d77, l3, l4, rp2, rp3, rp4, w02, w03, w04, w52, w53, w54, s00, s05, s50, s55;
    };

    template <bool Wide>
    __attribute__((always_inline)) inline void designBody() noexcept;

    /** The linear ladder 2-3-4, factored into l3, l4 and the pivots' reciprocals, solved for
        the right-hand side f2..f4. */
    __attribute__((always_inline)) static inline void solveLadder(LaneVector l3, LaneVector l4, LaneVector rp2,
                                                                  LaneVector rp3, LaneVector rp4, LaneVector e23,
                                                                  LaneVector e34, LaneVector f2, LaneVector f3,
                                                                  LaneVector f4, LaneVector& z2, LaneVector& z3,
                                                                  LaneVector& z4) noexcept
    {
        const LaneVector y3 = f3 - l3 * f2;
        const LaneVector y4 = f4 - l4 * y3;
        z4 = y4 * rp4;
        z3 = (y3 - e34 * z4) * rp3;
        z2 = (f2 - e23 * z3) * rp2;
    }

    template <bool Wide>
    __attribute__((always_inline)) inline void stepBody(double x) noexcept;

    void restFromFailure() noexcept
    {
        reset();
        failed = true;
    }

    Design design {};
    const VectorizedTriodeDefinition& first;
    const VectorizedTriodeDefinition& second;
    float rate;
    int iterations = 0;
    bool failed = false;
};

// The per-step arrays are a few vectors each: clearing them with stores beats a memset call.
// Clang has no such pass to turn off.
#if defined(__clang__)
#define CORVANE_STORES_NOT_MEMSET
#else
#define CORVANE_STORES_NOT_MEMSET optimize("no-tree-loop-distribute-patterns")
#endif

template <typename Template>
__attribute__((CORVANE_STORES_NOT_MEMSET)) void
TriodePairPreampSolver<Template>::stepBaseline(double x) noexcept
{
    stepBody<false>(x);
}

// The same step with four-lane registers and fused multiply-adds, chosen at run time.
template <typename Template>
__attribute__((target("avx2,fma"), CORVANE_STORES_NOT_MEMSET)) void
TriodePairPreampSolver<Template>::stepAvx2(double x) noexcept
{
    stepBody<true>(x);
}

// The design is built in the same instruction set as the step that reads it, so its
// values round exactly as they did when the step built them itself.
template <typename Template>
__attribute__((CORVANE_STORES_NOT_MEMSET)) void
TriodePairPreampSolver<Template>::redesignBaseline() noexcept
{
    designBody<false>();
}

template <typename Template>
__attribute__((target("avx2,fma"), CORVANE_STORES_NOT_MEMSET)) void
TriodePairPreampSolver<Template>::redesignAvx2() noexcept
{
    designBody<true>();
}

template <typename Template>
template <bool Wide>
__attribute__((always_inline)) inline void TriodePairPreampSolver<Template>::designBody() noexcept
{
    using V = LaneVector;
    constexpr int N = numNodes;
    const V twoFs = splatLanes(2.0 * double(rate));

    // Linear part of the node equations: F = diag*v + sum(edge*v) + c + devices.
    V diag[N], edge[10];
    for (int n = 0; n < N; ++n)
        diag[n] = splatLanes(0.0);
    for (int e = 0; e < 10; ++e)
        edge[e] = splatLanes(0.0);
    auto stamp = [&]<size_t I>() __attribute__((always_inline)) {
        constexpr PreampCircuitElement e = Template::elements[I];
        V w = loadLanes(components[e.position]);
        if constexpr (e.capacitor)
        {
            w = twoFs * w;
            storeLanes(design.capacitorConductance[capacitorIndex(I)], w);
        }
        if constexpr (e.a < N)
            diag[e.a] += w;
        if constexpr (e.b < N)
            diag[e.b] += w;
        if constexpr (e.a < N && e.b < N)
            edge[edgeIndex(e.a, e.b)] -= w;
    };
    [&]<size_t... I>(std::index_sequence<I...>) { (stamp.template operator()<I>(), ...); }(
        std::make_index_sequence<numElements>());
    enum { e01, e02, e23, e34, e45, e56, e57, e67, e78, e69 };

    // Condense the leaves 8 and 9 and the linear ladder 2-3-4.
    const V r88 = 1.0 / diag[8];
    const V r99 = 1.0 / diag[9];
    const V d66 = diag[6] - edge[e69] * edge[e69] * r99;
    const V d77 = diag[7] - edge[e78] * edge[e78] * r88;
    const V l3 = edge[e23] / diag[2];
    const V p3 = diag[3] - l3 * edge[e23];
    const V l4 = edge[e34] / p3;
    const V p4 = diag[4] - l4 * edge[e34];
    const V rp2 = 1.0 / diag[2], rp3 = 1.0 / p3, rp4 = 1.0 / p4;
    auto ladderSolve = [&](V f2, V f3, V f4, V& z2, V& z3, V& z4) __attribute__((always_inline)) {
        solveLadder(l3, l4, rp2, rp3, rp4, edge[e23], edge[e34], f2, f3, f4, z2, z3, z4);
    };
    const V zero = splatLanes(0.0);
    V w02, w03, w04, w52, w53, w54;
    ladderSolve(edge[e02], zero, zero, w02, w03, w04);
    ladderSolve(zero, zero, edge[e45], w52, w53, w54);

    for (int n = 0; n < N; ++n)
        storeLanes(design.diag[n], diag[n]);
    for (int e = 0; e < 10; ++e)
        storeLanes(design.edge[e], edge[e]);
    storeLanes(design.r88, r88), storeLanes(design.r99, r99), storeLanes(design.d66, d66);
    storeLanes(design.d77, d77), storeLanes(design.l3, l3), storeLanes(design.l4, l4);
    storeLanes(design.rp2, rp2), storeLanes(design.rp3, rp3), storeLanes(design.rp4, rp4);
    storeLanes(design.w02, w02), storeLanes(design.w03, w03), storeLanes(design.w04, w04);
    storeLanes(design.w52, w52), storeLanes(design.w53, w53), storeLanes(design.w54, w54);
    storeLanes(design.s00, edge[e02] * w02), storeLanes(design.s05, edge[e02] * w52);
    storeLanes(design.s50, edge[e45] * w04), storeLanes(design.s55, edge[e45] * w54);
}

template <typename Template>
template <bool Wide>
__attribute__((always_inline)) inline void TriodePairPreampSolver<Template>::stepBody(double x) noexcept
{
    using V = LaneVector;
    constexpr int N = numNodes;

    // Rows the owner wrote lane by lane are gathered lane by lane too: a vector load of them
    // would stall on store forwarding.
    inputStaging[0] = x;
    const V in { x, inputStaging[1], inputStaging[2], inputStaging[3] };
    storeLanes(input, in);
    V bleed = splatLanes(0.0);
    if constexpr (Template::hasBleed)
    {
        bleed = V { bleedStaging[0], bleedStaging[1], bleedStaging[2], bleedStaging[3] };
        storeLanes(bleedInput, bleed);
    }
    failed = false;
    const V inPrev = loadLanes(previousInput);
    const V bleedPrev = loadLanes(previousBleedInput);
    const V supply1 = loadLanes(components[Template::supply1]);
    const V supply2 = loadLanes(components[Template::supply2]);

    V prev[N];
    for (int n = 0; n < N; ++n)
        prev[n] = loadLanes(nodePrevious[n]);

    // Terminal voltages now and at the previous sample, picked at compile time.
    auto now = [&]<int t>() -> V {
        if constexpr (t < N)
            return splatLanes(0.0);
        else if constexpr (t == kPreampInput)
            return in;
        else if constexpr (t == kPreampSupply1)
            return supply1;
        else if constexpr (t == kPreampSupply2)
            return supply2;
        else if constexpr (t == kPreampBleed)
            return bleed;
        else
            return splatLanes(0.0);
    };
    auto before = [&]<int t>() -> V {
        if constexpr (t < N)
            return prev[t];
        else if constexpr (t == kPreampInput)
            return inPrev;
        else if constexpr (t == kPreampBleed)
            return bleedPrev;
        else
            return now.template operator()<t>();
    };

    // The sources of this step: F = diag*v + sum(edge*v) + c + devices, diag and edge from the design.
    V c[N], capacitorOffset[numCapacitors];
    for (int n = 0; n < N; ++n)
        c[n] = splatLanes(0.0);
    auto stamp = [&]<size_t I>() __attribute__((always_inline)) {
        constexpr PreampCircuitElement e = Template::elements[I];
        V w;
        V offset = splatLanes(0.0);
        if constexpr (e.capacitor)
        {
            constexpr int h = capacitorIndex(I);
            w = loadLanes(design.capacitorConductance[h]);
            // Trapezoidal companion: i = w * (vab - vab[n-1]) - i[n-1].
            offset = w * (before.template operator()<e.a>() - before.template operator()<e.b>())
                     + loadLanes(capacitorHistory[h]);
            capacitorOffset[h] = offset;
        }
        else
        {
            w = loadLanes(components[e.position]);
        }
        if constexpr (e.a < N)
        {
            if constexpr (e.capacitor)
                c[e.a] -= offset;
            if constexpr (e.b >= N && e.b != kPreampGround)
                c[e.a] -= w * now.template operator()<e.b>();
        }
        if constexpr (e.b < N)
        {
            if constexpr (e.capacitor)
                c[e.b] += offset;
            if constexpr (e.a >= N && e.a != kPreampGround)
                c[e.b] -= w * now.template operator()<e.a>();
        }
    };
    [&]<size_t... I>(std::index_sequence<I...>) { (stamp.template operator()<I>(), ...); }(
        std::make_index_sequence<numElements>());
    enum { e01, e02, e23, e34, e45, e56, e57, e67, e78, e69 };

    V v[N];
    for (int n = 0; n < N; ++n)
        v[n] = 2.0 * prev[n] - loadLanes(nodeBeforePrevious[n]);

    const V tol = splatLanes(double(tolerance));

    double scale = 1.0;
    int budget = iterationBudget;
    int i = 0;
    int total = 0;
    for (;;)
    {
        // The design, the triode models and the previous sample are read from the solver's
        // rows where they are used: held across the loop they would be copied to the stack at
        // every step and read back from there. The empty statement keeps the compiler from
        // hoisting the reads.
        const TriodePairPreampSolver* self = this;
        asm volatile("" : "+r"(self));
        const Design& g = self->design;
        const auto& grid1 = self->first.gridModel;
        const auto& plate1 = self->first.plateModel;
        const auto& grid2 = self->second.gridModel;
        const auto& plate2 = self->second.plateModel;
        if (i > budget)
        {
            for (int n = 0; n < N; ++n)
                v[n] = loadLanes(self->nodePrevious[n]);
            scale *= restartFactor[0];
            budget *= 2;
            i = 0;
        }
        ++total;

        V diag[N], edge[10];
        for (int n = 0; n < N; ++n)
            diag[n] = loadLanes(g.diag[n]);
        for (int e = 0; e < 10; ++e)
            edge[e] = loadLanes(g.edge[e]);
        const V r88 = loadLanes(g.r88), r99 = loadLanes(g.r99);
        const V d66 = loadLanes(g.d66), d77 = loadLanes(g.d77);
        const V w02 = loadLanes(g.w02), w03 = loadLanes(g.w03), w04 = loadLanes(g.w04);
        const V w52 = loadLanes(g.w52), w53 = loadLanes(g.w53), w54 = loadLanes(g.w54);
        const V s00 = loadLanes(g.s00), s05 = loadLanes(g.s05);
        const V s50 = loadLanes(g.s50), s55 = loadLanes(g.s55);

        // In the order that keeps the fewest values alive at once: the ladder and the leaves
        // need no device, the first triode's block needs the ladder, the second triode's
        // block comes last.
        V F[N];
        F[2] = diag[2] * v[2] + edge[e02] * v[0] + edge[e23] * v[3] + c[2];
        F[3] = diag[3] * v[3] + edge[e23] * v[2] + edge[e34] * v[4] + c[3];
        F[4] = diag[4] * v[4] + edge[e34] * v[3] + edge[e45] * v[5] + c[4];
        V z2, z3, z4;
        solveLadder(loadLanes(g.l3), loadLanes(g.l4), loadLanes(g.rp2), loadLanes(g.rp3), loadLanes(g.rp4), edge[e23],
                    edge[e34], F[2], F[3], F[4], z2, z3, z4);
        F[8] = diag[8] * v[8] + edge[e78] * v[7] + c[8];
        F[9] = diag[9] * v[9] + edge[e69] * v[6] + c[9];

        // First triode block (nodes 0, 1).
        V Ig1, g1g, g1k, Ip1, p1g, p1k, p1p;
        grid1.evaluateRows(in, v[1], Ig1, g1g, g1k);
        plate1.template evaluateRows<Wide>(in, v[1], v[0], Ip1, p1g, p1k, p1p);
        F[0] = diag[0] * v[0] + edge[e01] * v[1] + edge[e02] * v[2] + c[0] + Ip1;
        F[1] = diag[1] * v[1] + edge[e01] * v[0] + c[1] - Ip1 - Ig1;
        const V J00 = diag[0] + p1p - s00;
        const V J01 = edge[e01] + p1k;
        const V J10 = edge[e01] - p1p;
        const V J11 = diag[1] - p1k - g1k;
        const V F0r = F[0] - edge[e02] * z2;

        // Second triode block (nodes 5, 6, 7), leaves already condensed.
        V Ig2, g2g, g2k, Ip2, p2g, p2k, p2p;
        grid2.evaluateRows(v[5], v[7], Ig2, g2g, g2k);
        plate2.template evaluateRows<Wide>(v[5], v[7], v[6], Ip2, p2g, p2k, p2p);
        F[5] = diag[5] * v[5] + edge[e45] * v[4] + edge[e56] * v[6] + edge[e57] * v[7] + c[5] + Ig2;
        F[6] = diag[6] * v[6] + edge[e56] * v[5] + edge[e67] * v[7] + edge[e69] * v[9] + c[6] + Ip2;
        F[7] = diag[7] * v[7] + edge[e57] * v[5] + edge[e67] * v[6] + edge[e78] * v[8] + c[7] - Ip2 - Ig2;
        const V J55 = diag[5] + g2g - s55;
        const V J56 = edge[e56];
        const V J57 = edge[e57] + g2k;
        const V J65 = edge[e56] + p2g;
        const V J66 = d66 + p2p;
        const V J67 = edge[e67] + p2k;
        const V J75 = edge[e57] - p2g - g2g;
        const V J76 = edge[e67] - p2p;
        const V J77 = d77 - p2k - g2k;
        const V F5r = F[5] - edge[e45] * z4;
        // Nodes 0 and 1 fold into row 5 scaled by their 2x2 determinant, which keeps the
        // division for that block off the path to the 3x3 solve.
        const V det01 = J00 * J11 - J01 * J10;
        const V rdet01 = 1.0 / det01;
        const V b55 = J55 * det01 - s50 * s05 * J11;
        const V b56 = J56 * det01;
        const V b57 = J57 * det01;
        const V f5 = F5r * det01 + s50 * (J11 * F0r - J01 * F[1]);
        const V f6 = F[6] - edge[e69] * F[9] * r99;
        const V f7 = F[7] - edge[e78] * F[8] * r88;

        // 3x3 by cofactors.
        const V m00 = J66 * J77 - J67 * J76;
        const V m01 = J65 * J77 - J67 * J75;
        const V m02 = J65 * J76 - J66 * J75;
        const V rdet = 1.0 / (b55 * m00 - b56 * m01 + b57 * m02);
        const V q67 = f6 * J77 - J67 * f7;
        const V q65 = J65 * f7 - f6 * J75;
        V d[N];
        d[5] = (f5 * m00 - b56 * q67 + b57 * (f6 * J76 - J66 * f7)) * rdet;
        d[6] = (b55 * q67 - f5 * m01 + b57 * q65) * rdet;
        d[7] = (b55 * (J66 * f7 - f6 * J76) - b56 * q65 + f5 * m02) * rdet;
        const V b0 = F0r + s05 * d[5];
        d[0] = (J11 * b0 - J01 * F[1]) * rdet01;
        d[1] = (J00 * F[1] - J10 * b0) * rdet01;
        d[2] = z2 - w02 * d[0] - w52 * d[5];
        d[3] = z3 - w03 * d[0] - w53 * d[5];
        d[4] = z4 - w04 * d[0] - w54 * d[5];
        d[8] = (F[8] - edge[e78] * d[7]) * r88;
        d[9] = (F[9] - edge[e69] * d[6]) * r99;

        V largest = absLanes(d[0]);
        V sum = d[0];
        for (int n = 1; n < N; ++n)
        {
            const V m = absLanes(d[n]);
            largest = m > largest ? m : largest;
            sum += d[n];
        }
        // A sum that is not finite holds a value that is not a number or infinite (from the
        // input, the bleed or the iterate): iterating on could only run to the limit.
        if (laneBits<Wide>(sum - sum != 0.0) != 0)
        {
            restFromFailure();
            iterations = total;
            return;
        }
        const V s = splatLanes(scale);
        for (int n = 0; n < N; ++n)
            v[n] -= s * d[n];
        if (laneBits<Wide>(largest <= tol) == 0xf)
            break;
        ++i;
        if (budget >= 1000)
            break;
    }
    iterations = total;

    auto updateHistory = [&]<size_t I>() __attribute__((always_inline)) {
        constexpr PreampCircuitElement e = Template::elements[I];
        if constexpr (e.capacitor)
        {
            constexpr int h = capacitorIndex(I);
            const V w = loadLanes(design.capacitorConductance[h]);
            V va, vb;
            if constexpr (e.a < N)
                va = v[e.a];
            else
                va = now.template operator()<e.a>();
            if constexpr (e.b < N)
                vb = v[e.b];
            else
                vb = now.template operator()<e.b>();
            storeLanes(capacitorHistory[h], w * (va - vb) - capacitorOffset[h]);
        }
    };
    [&]<size_t... I>(std::index_sequence<I...>) { (updateHistory.template operator()<I>(), ...); }(
        std::make_index_sequence<numElements>());
    // Read again rather than kept from the start of the step, as in the loop.
    TriodePairPreampSolver* self = this;
    asm volatile("" : "+r"(self));
    for (int n = 0; n < N; ++n)
    {
        storeLanes(self->nodeBeforePrevious[n], loadLanes(self->nodePrevious[n]));
        storeLanes(self->nodePrevious[n], v[n]);
        storeLanes(nodeValues[n], v[n]);
    }
    storeLanes(previousInput, in);
    if constexpr (Template::hasBleed)
        storeLanes(previousBleedInput, bleed);
}
} // namespace Corvane
