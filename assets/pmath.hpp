// pmath: the transcendental functions the picture and sound generators use,
// written with nothing but IEEE-754 double + - * / and sqrt (all correctly
// rounded on every platform), floor and exact powers of two. The C libraries
// differ in the last bits of their sin, exp or pow; these give the same bits
// wherever they run (g++ with glibc, Emscripten with its own libc), as long as
// the compiler does not fuse multiply-adds: build with -ffp-contract=off.
//
// Accuracy is within a few units in the last place (x^y: about ten) over the
// ranges the generators use; arguments are finite unless a function says
// otherwise.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

inline constexpr double PMATH_PI = 3.14159265358979323846;

namespace pmath_detail {

// The bits of a double and back, through memcpy: not every C++ library the
// generators are built with has std::bit_cast.
inline uint64_t bits_of(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
inline double double_of(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 1/n! for n = 0 .. N, each from the one before by one correctly rounded division.
template <int N>
constexpr std::array<double, N + 1> inverse_factorials()
{
    std::array<double, N + 1> c{};
    c[0] = 1.0;
    for (int n = 1; n <= N; ++n) c[std::size_t(n)] = c[std::size_t(n - 1)] / n;
    return c;
}

inline constexpr auto INV_FACT = inverse_factorials<21>();

// ln 2 in two parts: LN2_HI has 32 significant bits, so k * LN2_HI (and
// k * LN2_HI / 32) is exact for |k| < 2^21.
inline constexpr double LN2_HI = 6.93147180369123816490e-01;
inline constexpr double LN2_LO = 1.90821492927058770002e-10;

// pi / 2 in three parts of 33 bits: k * PIO2_1 and k * PIO2_2 are exact for |k| < 2^20.
inline constexpr double PIO2_1 = 1.57079632673412561417e+00;
inline constexpr double PIO2_2 = 6.07710050630396597660e-11;
inline constexpr double PIO2_3 = 2.02226624871116645580e-21;

// 2^k for -1022 <= k <= 1023, built from its bits.
inline double pow2i(int k)
{
    return double_of(uint64_t(k + 1023) << 52);
}

// sin r and cos r for |r| <= pi / 4 (a little more is harmless), Taylor series
// to r^17 and r^16, whose next terms are below 1e-18.
inline double sin_kernel(double r)
{
    const double z = r * r;
    double p = INV_FACT[17];
    p = p * z - INV_FACT[15];
    p = p * z + INV_FACT[13];
    p = p * z - INV_FACT[11];
    p = p * z + INV_FACT[9];
    p = p * z - INV_FACT[7];
    p = p * z + INV_FACT[5];
    p = p * z - INV_FACT[3];
    return r + r * z * p;
}

inline double cos_kernel(double r)
{
    const double z = r * r;
    double p = INV_FACT[16];
    p = p * z - INV_FACT[14];
    p = p * z + INV_FACT[12];
    p = p * z - INV_FACT[10];
    p = p * z + INV_FACT[8];
    p = p * z - INV_FACT[6];
    p = p * z + INV_FACT[4];
    // 1 - z/2 + z^2 p, with the large part added last.
    const double half = 0.5 * z;
    return (1.0 - half) + ((1.0 - (1.0 - half)) - half + z * z * p);
}

// x = k pi/2 + r with |r| <= pi/4; the quadrant k mod 4 goes into *quadrant.
inline double reduce_half_pi(double x, int* quadrant)
{
    const double k = std::floor(x * (2.0 / PMATH_PI) + 0.5);
    const double r = ((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
    const int64_t q = int64_t(k);
    *quadrant = int(((q % 4) + 4) % 4);
    return r;
}

// asin x for |x| <= 0.5 by its Taylor series, to x^61 (next term below 1e-19 there).
inline constexpr int ASIN_TERMS = 31;
constexpr std::array<double, ASIN_TERMS> asin_coefficients()
{
    // The coefficient of x^(2n+1) is (2n)! / (4^n (n!)^2 (2n+1)); the binomial
    // part b_n = (2n)! / (4^n (n!)^2) follows b_n = b_(n-1) (2n-1) / (2n).
    std::array<double, ASIN_TERMS> c{};
    double b = 1.0;
    for (int n = 0; n < ASIN_TERMS; ++n) {
        if (n > 0) b = b * (2 * n - 1) / (2 * n);
        c[std::size_t(n)] = b / (2 * n + 1);
    }
    return c;
}
inline constexpr auto ASIN_C = asin_coefficients();

inline double asin_small(double x)
{
    const double z = x * x;
    double p = ASIN_C[ASIN_TERMS - 1];
    for (int n = ASIN_TERMS - 2; n >= 1; --n) p = p * z + ASIN_C[std::size_t(n)];
    return x + x * z * p;
}

// 1 / (2n + 3) for n = 0 .. 12: the odd terms of atanh after the first.
constexpr std::array<double, 13> log_coefficients()
{
    std::array<double, 13> c{};
    for (int n = 0; n < 13; ++n) c[std::size_t(n)] = 1.0 / (2 * n + 3);
    return c;
}
inline constexpr auto LOG_C = log_coefficients();

// 2^(j/32) for j = 0 .. 31, each as e^(j ln 2 / 32) by its Taylor series
// summed from the smallest term up, evaluated by the compiler.
constexpr std::array<double, 32> exp2_32()
{
    std::array<double, 32> t{};
    for (int j = 0; j < 32; ++j) {
        const double x = j * (LN2_HI / 32.0) + j * (LN2_LO / 32.0);
        std::array<double, 30> terms{};
        double term = 1.0;
        for (int n = 0; n < 30; ++n) {
            terms[std::size_t(n)] = term;
            term = term * x / (n + 1);
        }
        double sum = 0.0;
        for (int n = 29; n >= 0; --n) sum += terms[std::size_t(n)];
        t[std::size_t(j)] = sum;
    }
    return t;
}
inline constexpr auto EXP2_32 = exp2_32();

}  // namespace pmath_detail

// e^x; 0 below -708, infinity above 709.
inline double pmath_exp(double x)
{
    using namespace pmath_detail;
    if (x != x) return x;
    if (x > 709.0) return std::numeric_limits<double>::infinity();
    if (x < -708.0) return 0.0;
    // x = (32 m + j) ln 2 / 32 + r with 0 <= j < 32 and |r| <= ln 2 / 64, so
    // e^x = 2^m 2^(j/32) e^r, and e^r by its Taylor series to r^7.
    const double k = std::floor(x * (32.0 * 1.44269504088896338700) + 0.5);
    const double r = (x - k * (LN2_HI / 32.0)) - k * (LN2_LO / 32.0);
    double p = INV_FACT[7];
    for (int n = 6; n >= 2; --n) p = p * r + INV_FACT[std::size_t(n)];
    const int64_t ki = int64_t(k);
    const int j = int(((ki % 32) + 32) % 32);
    const int m = int((ki - j) / 32);
    const double t = EXP2_32[std::size_t(j)];
    const double er = t + t * (r + r * r * p);
    // m may be 1024 just below the top of the range: scale in two steps.
    return m > 1000 ? er * pow2i(m - 1000) * pow2i(1000) : er * pow2i(m);
}

// Natural logarithm; -infinity at 0, NaN below 0, infinity at infinity.
inline double pmath_log(double x)
{
    using namespace pmath_detail;
    if (x != x || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (x == std::numeric_limits<double>::infinity()) return x;
    int e = 0;
    if (x < 2.2250738585072014e-308) {  // subnormal: make it normal first
        x *= 18014398509481984.0;       // 2^54
        e = -54;
    }
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)).
    const uint64_t bits = bits_of(x);
    e += int((bits >> 52) & 0x7FF) - 1023;
    double m = double_of((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    if (m > 1.41421356237309504880) {
        m *= 0.5;
        ++e;
    }
    // log m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...), s = (m - 1) / (m + 1), |s| < 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = LOG_C[12];
    for (int n = 11; n >= 0; --n) p = p * z + LOG_C[std::size_t(n)];
    const double log_m = 2.0 * s + 2.0 * s * z * p;
    return e * LN2_HI + (e * LN2_LO + log_m);
}

// x^y for x >= 0 (NaN for x < 0 unless y is 0); 0^y is 0 for y > 0 and 1 for y = 0.
inline double pmath_pow(double x, double y)
{
    if (y == 0.0) return 1.0;
    if (x == 0.0) return y > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    if (x == 1.0) return 1.0;
    return pmath_exp(y * pmath_log(x));
}

// 2^x: the pitch and scale steps of the sound generator.
inline double pmath_exp2(double x)
{
    const double k = std::floor(x);
    if (k > 1023.0) return std::numeric_limits<double>::infinity();
    if (k < -1022.0) return 0.0;
    const double f = x - k;  // exact, in [0, 1)
    return pmath_exp(f * 0.69314718055994530942) * pmath_detail::pow2i(int(k));
}

// Sine and cosine, for |x| < 1e6 (the argument is reduced by pi/2 in three parts).
inline double pmath_sin(double x)
{
    using namespace pmath_detail;
    int q = 0;
    const double r = reduce_half_pi(x, &q);
    switch (q) {
        case 0:
            return sin_kernel(r);
        case 1:
            return cos_kernel(r);
        case 2:
            return -sin_kernel(r);
        default:
            return -cos_kernel(r);
    }
}

inline double pmath_cos(double x)
{
    using namespace pmath_detail;
    int q = 0;
    const double r = reduce_half_pi(x, &q);
    switch (q) {
        case 0:
            return cos_kernel(r);
        case 1:
            return -sin_kernel(r);
        case 2:
            return -cos_kernel(r);
        default:
            return sin_kernel(r);
    }
}

inline double pmath_tan(double x)
{
    using namespace pmath_detail;
    int q = 0;
    const double r = reduce_half_pi(x, &q);
    return q % 2 == 0 ? sin_kernel(r) / cos_kernel(r) : -cos_kernel(r) / sin_kernel(r);
}

// Hyperbolic tangent, from e^(-2|x|) (or e^(-2|x|) - 1 near 0); exactly +-1
// beyond |x| = 22.
inline double pmath_tanh(double x)
{
    const double a = std::fabs(x);
    if (a > 22.0) return x > 0.0 ? 1.0 : -1.0;
    double t;
    if (a < 0.5) {
        // e^(-2a) - 1 by its Taylor series to the 21st power, so small
        // arguments keep their relative precision.
        const double y = -2.0 * a;
        double p = pmath_detail::INV_FACT[21];
        for (int n = 20; n >= 2; --n) p = p * y + pmath_detail::INV_FACT[std::size_t(n)];
        const double em1 = y + y * y * p;
        t = -em1 / (2.0 + em1);
    } else {
        const double e = pmath_exp(-2.0 * a);
        t = (1.0 - e) / (1.0 + e);
    }
    return x < 0.0 ? -t : t;
}

// Arc sine for -1 <= x <= 1, in -pi/2 .. pi/2.
inline double pmath_asin(double x)
{
    using namespace pmath_detail;
    const double a = std::fabs(x);
    if (a > 1.0) return std::numeric_limits<double>::quiet_NaN();
    double r;
    if (a <= 0.5) {
        r = asin_small(a);
    } else {
        // asin a = pi/2 - 2 asin sqrt((1 - a) / 2), where 1 - a is exact.
        const double s = std::sqrt((1.0 - a) * 0.5);
        r = (PIO2_1 - 2.0 * asin_small(s)) + PIO2_2;
    }
    return x < 0.0 ? -r : r;
}
