// The generators' own transcendental functions (assets/pmath.hpp): close to the
// C library's over the ranges the pictures and sounds use, and exact where the
// generators rely on exact values (whole powers of two, 0 and 1).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "assets/pmath.hpp"

namespace {

// How many units in the last place of `want` lie between it and `got`.
double ulps(double got, double want)
{
    if (got == want) return 0.0;
    const double unit = std::fabs(std::nextafter(want, INFINITY) - want);
    return std::fabs(got - want) / unit;
}

struct Range {
    std::string name;
    double (*ours)(double);
    double (*libm)(double);
    double lo, hi;
    double max_ulps;
    double max_abs;  // error allowed near a zero of the function, where ulps mean little
};

void PrintTo(const Range& r, std::ostream* os)
{
    *os << r.name;
}

class PmathRange : public testing::TestWithParam<Range> {};

TEST_P(PmathRange, stays_within_a_few_ulps_of_the_c_library)
{
    const Range& r = GetParam();
    constexpr int steps = 200000;
    for (int i = 0; i <= steps; ++i) {
        const double x = r.lo + (r.hi - r.lo) * i / steps;
        const double got = r.ours(x), want = r.libm(x);
        if (std::fabs(got - want) <= r.max_abs) continue;
        ASSERT_LE(ulps(got, want), r.max_ulps)
            << r.name << "(" << x << ") = " << got << ", not " << want;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, PmathRange,
    testing::Values(
        Range{"exp", pmath_exp, [](double x) { return std::exp(x); }, -700.0, 700.0, 2.0, 0.0},
        Range{"exp_decay", pmath_exp, [](double x) { return std::exp(x); }, -60.0, 0.0, 2.0, 0.0},
        Range{"exp2", pmath_exp2, [](double x) { return std::exp2(x); }, -30.0, 30.0, 2.0, 0.0},
        Range{"log", pmath_log, [](double x) { return std::log(x); }, 1e-6, 1e6, 3.0, 1e-16},
        Range{"sin", pmath_sin, [](double x) { return std::sin(x); }, -40.0, 40.0, 2.0, 2e-16},
        Range{"cos", pmath_cos, [](double x) { return std::cos(x); }, -40.0, 40.0, 2.0, 2e-16},
        Range{"tan", pmath_tan, [](double x) { return std::tan(x); }, 0.0, 1.45, 4.0, 0.0},
        Range{"tanh", pmath_tanh, [](double x) { return std::tanh(x); }, -30.0, 30.0, 5.0, 0.0},
        Range{"asin", pmath_asin, [](double x) { return std::asin(x); }, -1.0, 1.0, 3.0, 0.0},
        // The sRGB transfer both ways, over the values it is used on; x^y is
        // e^(y log x), whose rounding errors add up to some 10 ulps (2e-15).
        Range{"pow_2.4", [](double x) { return pmath_pow(x, 2.4); },
              [](double x) { return std::pow(x, 2.4); }, 0.04, 1.0, 16.0, 0.0},
        Range{"pow_1_over_2.4", [](double x) { return pmath_pow(x, 1.0 / 2.4); },
              [](double x) { return std::pow(x, 1.0 / 2.4); }, 0.003, 1.0, 16.0, 0.0},
        Range{"pow_30", [](double x) { return pmath_pow(30.0, x); },
              [](double x) { return std::pow(30.0, x); }, 0.0, 1.0, 16.0, 0.0}),
    [](const testing::TestParamInfo<Range>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });

TEST(Pmath, is_exact_at_the_values_the_generators_rely_on)
{
    EXPECT_EQ(pmath_exp(0.0), 1.0);
    EXPECT_EQ(pmath_log(1.0), 0.0);
    for (int k = -20; k <= 20; ++k) EXPECT_EQ(pmath_exp2(k), std::ldexp(1.0, k)) << k;
    EXPECT_EQ(pmath_pow(0.0, 0.55), 0.0);
    EXPECT_EQ(pmath_pow(0.37, 0.0), 1.0);
    EXPECT_EQ(pmath_pow(1.0, 2.4), 1.0);
    EXPECT_EQ(pmath_sin(0.0), 0.0);
    EXPECT_EQ(pmath_cos(0.0), 1.0);
    EXPECT_EQ(pmath_tanh(0.0), 0.0);
    EXPECT_EQ(pmath_tanh(40.0), 1.0);
    EXPECT_EQ(pmath_tanh(-40.0), -1.0);
    EXPECT_EQ(pmath_asin(0.0), 0.0);
    EXPECT_NEAR(pmath_asin(1.0), PMATH_PI / 2.0, 1e-16);
    EXPECT_EQ(pmath_exp(-800.0), 0.0);
    EXPECT_EQ(pmath_exp(800.0), INFINITY);
}

}  // namespace
