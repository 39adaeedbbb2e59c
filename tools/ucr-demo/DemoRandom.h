// A small deterministic pseudo-random generator for the synthetic records:
// xoshiro256** seeded through splitmix64, with its own range mapping, so
// that one seed gives the same records with every compiler and library.
//
// Not thread-safe; one generator per sequence.
#pragma once

#include <QtGlobal>
#include <initializer_list>

class TDemoRandom {
public:
    explicit TDemoRandom(quint64 seed);

    // The next 64 random bits.
    quint64 Next();
    // Uniform in [0, N). REQUIRES: N > 0.
    quint32 Below(quint32 n);
    // Uniform in [Low, High], both included. REQUIRES: Low <= High.
    int Between(int low, int high);
    // True with probability PerMille / 1000.
    bool Chance(int perMille);
    // An index into Weights, chosen with probability proportional to its
    // weight. REQUIRES: at least one weight is positive, none is negative.
    int Weighted(std::initializer_list<int> weights);
    int Weighted(const int* weights, int count);

    // A generator for a sub-sequence keyed by Key: the same (state, key)
    // always gives the same sub-sequence, and this generator does not advance.
    TDemoRandom Derive(quint64 key) const;

private:
    quint64 FState[4];
};
