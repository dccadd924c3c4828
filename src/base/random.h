#pragma once
// The program's one seedable random source (tearer walks, preview colours). A splitmix64/xorshift
// generator written out in full, so a given seed draws the same numbers on every platform.

#include <cmath>
#include <cstdint>

namespace tess {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5EEDF00Dull) { Seed(seed); }

    void Seed(std::uint64_t seed)
    {
        // splitmix64 spreads any seed (including 0) over the whole state.
        std::uint64_t z = seed;
        for (auto& s : state_) {
            z += 0x9E3779B97F4A7C15ull;
            std::uint64_t x = z;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            s = x ^ (x >> 31);
        }
    }

    // xoshiro256** step.
    std::uint64_t Next()
    {
        const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }

    // Uniform in [0, 1).
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

    // Uniform in [lo, hi).
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

    // Uniform integer in [0, n) for n > 0.
    std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }

    // Polar Box-Muller: u, v uniform in [-1, 1) until s = u^2 + v^2 lies in (0, 1); then
    // mean + dev * u * sqrt(-2 ln s / s).
    double Gauss(double mean, double dev)
    {
        double u, v, s;
        do {
            u = Uniform(-1.0, 1.0);
            v = Uniform(-1.0, 1.0);
            s = u * u + v * v;
        } while (s >= 1.0 || s == 0.0);
        return mean + dev * u * std::sqrt(-2.0 * std::log(s) / s);
    }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t state_[4];
};

} // namespace tess
