/*
 * Implements the generator declared in DemoRandom.h. The constructor expands one 64-bit seed into
 * four state words with SplitMix64, and Next steps the xoshiro256** state. Below, Between, Chance
 * and Weighted map its bits to ranges, and each of them consumes exactly one Next call.
 */
#include "DemoRandom.h"

namespace {

quint64 SplitMix64(quint64& x) {
    quint64 z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// K must lie in 1 to 63, as it does in every call here, because a shift by 64 is undefined.
quint64 Rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

TDemoRandom::TDemoRandom(quint64 seed) {
    quint64 x = seed;
    for (quint64& s : FState) s = SplitMix64(x);
}

quint64 TDemoRandom::Next() {
    const quint64 result = Rotl(FState[1] * 5, 7) * 9;
    const quint64 t = FState[1] << 17;
    FState[2] ^= FState[0];
    FState[3] ^= FState[1];
    FState[1] ^= FState[2];
    FState[0] ^= FState[3];
    FState[2] ^= t;
    FState[3] = Rotl(FState[3], 45);
    return result;
}

quint32 TDemoRandom::Below(quint32 n) {
    // Multiply-shift of the high 32 bits: the bias is below 2^-32 * n.
    return static_cast<quint32>(((Next() >> 32) * n) >> 32);
}

int TDemoRandom::Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<quint32>(high - low) + 1));
}

bool TDemoRandom::Chance(int perMille) { return static_cast<int>(Below(1000)) < perMille; }

int TDemoRandom::Weighted(std::initializer_list<int> weights) {
    return Weighted(weights.begin(), static_cast<int>(weights.size()));
}

// Walks the weights, subtracting each from the draw: weights {3, 1} put draws 0 to 2 at index 0
// and draw 3 at index 1. A zero weight is never chosen.
int TDemoRandom::Weighted(const int* weights, int count) {
    quint32 total = 0;
    for (int i = 0; i < count; ++i) total += static_cast<quint32>(weights[i]);
    quint32 r = Below(total);
    for (int i = 0; i < count; ++i) {
        if (r < static_cast<quint32>(weights[i])) return i;
        r -= static_cast<quint32>(weights[i]);
    }
    return count - 1;
}

TDemoRandom TDemoRandom::Derive(quint64 key) const {
    quint64 x = FState[0] ^ Rotl(FState[1], 13) ^ Rotl(FState[2], 29) ^ Rotl(FState[3], 47);
    x ^= SplitMix64(key);
    return TDemoRandom(SplitMix64(x));
}
