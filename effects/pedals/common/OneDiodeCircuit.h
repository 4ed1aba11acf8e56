#pragma once

namespace Corvane
{
/** A small nodal circuit, linear but for one diode law controlled by one combination of
    its node voltages, as a pedal stage describes itself for its block solver: conductances,
    op-amps, trapezoidal capacitors between nodes, the stage input or ground, and where the
    law's current enters. Its residual is F(v) = L v + B q + s g(t.v), q being the input and
    the capacitors' per-sample sources. The law is g(y) = Is (e^(k y - c) - e^(-k y - c)) + G y:
    a symmetric diode pair (c = 0, G twice the pair's parallel conductance) or, with c = 2 k,
    two equal clamps to +-2 V seen from the node between them, with the sign in s. */
struct OneDiodeCircuit
{
    static constexpr int maxNodes = 5;
    static constexpr int maxCapacitors = 3;
    static constexpr int ground = -1;
    static constexpr int input = -2;

    struct Capacitor
    {
        int a, b;
        double conductance;
    };

    struct Law
    {
        double saturation, exponent, shift, conductance;
    };

    explicit OneDiodeCircuit(int numNodes) noexcept;

    /** Conductance g between two terminals (nodes, ground or input). */
    void conductance(int a, int b, double g) noexcept;
    /** An op-amp of the given open-loop gain behind its output conductance into node out. */
    void opAmp(int plus, int minus, int out, double gain, double outputConductance) noexcept;
    /** A capacitor whose voltage is V(a) - V(b), at its trapezoidal conductance 2 C fs. */
    void addCapacitor(int a, int b, double companionConductance) noexcept;
    /** The law as a symmetric Shockley pair {Is, k, g}, its current from node `from` to
        node `to` (either may be ground), controlled by V(from) - V(to). */
    void diodePair(const double* pair, int from, int to) noexcept;
    /** The law as two equal Shockley clamps {Is, k, g} from a node to +-reference. */
    void clamps(const double* clamp, int node, double reference) noexcept;

    int nodes;
    int capacitors = 0;
    double linear[maxNodes][maxNodes] = {};
    double fromInput[maxNodes] = {};
    Capacitor capacitor[maxCapacitors] = {};
    double lawRows[maxNodes] = {};
    double lawControl[maxNodes] = {};
    Law law = {};
    int outputNode = 0;
    double outputScale = 1.0;
};
} // namespace Corvane
