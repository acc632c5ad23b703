#pragma once

#include <cstdint>
#include <random>

// A seeded source of numbers that gives the same sequence on every machine:
// the engine's output is fixed by the standard, and the conversion to a range
// is done here rather than by a library distribution.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_engine(seed) { }

    double uniform(double low, double high) { return low + (high - low) * (double(m_engine()) / 4294967296.0); }
    int integer(int low, int high) { return low + int(m_engine() % std::uint32_t(high - low + 1)); }
    bool chance(double p) { return uniform(0, 1) < p; }

private:
    std::mt19937 m_engine;
};
