#include "amp/tonestack/BrelanzaTollanOverdriveTonestack.h"

#include "amp/model/FivePointTaper.h"

namespace Corvane
{
namespace
{
// Nodes of the network; 0 is ground. The source resistance is an element from the
// input node to ground (the Norton form of the driving source).
enum Node { ground, input, trebleTop, toneOutput, trebleBottom, slope, middleWiper, volumeWiper, loadBranch, numNodes };

enum Element
{
    source, trebleCap, trebleUpper, trebleLower, slopeResistor, bassCap, middleCap, bassBranch, middleLower,
    outputLoad, volumeSeries, volumeLower, wiperCap, loadBranchCap, loadBranchResistor, numElements
};

struct Edge
{
    int a, b;
    bool capacitor;
};

constexpr Edge edges[numElements] = {
    { input, ground, false },           { input, trebleTop, true },         { trebleTop, toneOutput, false },
    { toneOutput, trebleBottom, false }, { input, slope, false },            { slope, trebleBottom, true },
    { slope, middleWiper, true },       { trebleBottom, middleWiper, false }, { middleWiper, ground, false },
    { toneOutput, ground, false },      { toneOutput, volumeWiper, false }, { volumeWiper, ground, false },
    { volumeWiper, ground, true },      { volumeWiper, loadBranch, true },   { loadBranch, ground, false },
};

// The wiper load: 2.397384671 pF, and 40.92829479 pF in series with 9.835993627 Mohm.
constexpr double capacitance[numElements] = { 0, 470e-12, 0, 0, 0, 22e-9, 22e-9, 0, 0, 0, 0, 0,
                                              2.397384671e-12, 40.92829479e-12, 0 };

/** Spanning forests of the network, found once: every term of the nodal determinant
    (all spanning trees) and of the input-to-wiper cofactor (two-tree forests with ground
    in one tree and input and wiper in the other). Each term is a product of element
    admittances, so the sums have only positive terms and lose no precision. */
struct Forests
{
    static constexpr int maxTerms = 6435; // 15 elements choose 8
    unsigned short trees[maxTerms];
    unsigned short twoTrees[maxTerms];
    int numTrees = 0;
    int numTwoTrees = 0;

    Forests() noexcept
    {
        for (unsigned mask = 0; mask < (1u << numElements); ++mask)
        {
            const int count = __builtin_popcount(mask);
            if (count != numNodes - 1 && count != numNodes - 2)
                continue;
            int parent[numNodes];
            for (int n = 0; n < numNodes; ++n)
                parent[n] = n;
            auto find = [&](int n) {
                while (parent[n] != n)
                    n = parent[n] = parent[parent[n]];
                return n;
            };
            bool acyclic = true;
            for (int e = 0; e < numElements && acyclic; ++e)
            {
                if ((mask & (1u << e)) == 0)
                    continue;
                const int ra = find(edges[e].a);
                const int rb = find(edges[e].b);
                if (ra == rb)
                    acyclic = false;
                else
                    parent[ra] = rb;
            }
            if (!acyclic)
                continue;
            if (count == numNodes - 1)
                trees[numTrees++] = static_cast<unsigned short>(mask);
            else if (find(input) == find(volumeWiper) && find(input) != find(ground))
                twoTrees[numTwoTrees++] = static_cast<unsigned short>(mask);
        }
    }
};

const Forests& forests() noexcept
{
    static const Forests f;
    return f;
}

/** Sum over the forests of the product of admittances, as a polynomial in s; the
    source element's conductance is left out of the terms that hold it and the others are
    multiplied by the source resistance, which gives Rs x the determinant without ever
    dividing by Rs. */
void sumOfForests(const unsigned short* masks, int count, const double* conductance, double rs, double* out) noexcept
{
    for (int k = 0; k <= 5; ++k)
        out[k] = 0.0;
    for (int t = 0; t < count; ++t)
    {
        double product = 1.0;
        int power = 0;
        for (int e = 0; e < numElements; ++e)
        {
            if ((masks[t] & (1u << e)) == 0)
                continue;
            if (e == source)
                continue;
            if (edges[e].capacitor)
            {
                product *= capacitance[e];
                ++power;
            }
            else
            {
                product *= conductance[e];
            }
        }
        if ((masks[t] & (1u << source)) == 0)
            product *= rs;
        out[power] += product;
    }
}
} // namespace

float BrelanzaTollanOverdriveTonestack::bassTaper(float v) noexcept
{
    static constexpr FivePointTaper taper { { 0.0f, 0.043f, 0.113f, 0.524f, 1.0f } };
    return taper(v);
}

float BrelanzaTollanOverdriveTonestack::volumeTaper(float v) noexcept
{
    return v <= 0.5f ? (v + v) * 0.1f : (v - 0.5f) * 1.8f + 0.1f;
}

BrelanzaTollanOverdriveTonestack::BrelanzaTollanOverdriveTonestack(double rs, float sampleRate)
    : ParametricIIRFilter<double, 5, 4, TDFII, 0>(sampleRate), sourceResistance(rs)
{
    parameters[bassParameter] = 0.5f;
    parameters[middleParameter] = 0.5f;
    parameters[trebleParameter] = 0.5f;
    parameters[volumeParameter] = 0.2f;
    computeAnalogCoefficients();
    for (int i = 0; i < numParameters; ++i)
        onParameterChanging(i, parameters[i], true);
    updateCoefficients();
}

void BrelanzaTollanOverdriveTonestack::computeAnalogCoefficients()
{
    const double bass = static_cast<double>(bassTaper(parameters[bassParameter]));
    const double middle = static_cast<double>(parameters[middleParameter]);
    const double treble = static_cast<double>(parameters[trebleParameter]);
    const double t = static_cast<double>(volumeTaper(parameters[volumeParameter]));

    double resistance[numElements] = {};
    resistance[trebleUpper] = (1.0 - treble) * 250000.0 + 1.0;
    resistance[trebleLower] = treble * 250000.0 + 1.0;
    resistance[slopeResistor] = 47000.01;
    resistance[bassBranch] = bass * 1e6 + (1.0 - middle) * 25000.0 + 1.0;
    resistance[middleLower] = middle * 25000.0 + 1.0;
    resistance[outputLoad] = 970000.01;
    resistance[volumeSeries] = 470000.0 + (1.0 - t) * 500000.0;
    resistance[volumeLower] = t * 500000.0 + 1.0;
    resistance[loadBranchResistor] = 9.835993627e6;

    double conductance[numElements] = {};
    for (int e = 0; e < numElements; ++e)
        if (!edges[e].capacitor && e != source)
            conductance[e] = 1.0 / resistance[e];

    // V(wiper) / V(source) = cofactor(input, wiper) / (Rs x determinant). Both sums are
    // scaled by the product of all resistances, so the coefficients stay near unity
    // in relative terms.
    const Forests& f = forests();
    double den[6];
    double num[6];
    sumOfForests(f.trees, f.numTrees, conductance, sourceResistance, den);
    sumOfForests(f.twoTrees, f.numTwoTrees, conductance, 1.0, num);
    for (int k = 0; k <= 5; ++k)
    {
        analogDenominator[k] = den[k];
        analogNumerator[k] = num[k];
    }
    analogNumerator[0] = 0.0;
    analogNumerator[5] = 0.0;
    updateDigitalCoefficients();
}
} // namespace Corvane
