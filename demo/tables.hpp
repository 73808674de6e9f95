#pragma once
// The demo's constant tables: file names, colour tables and the sine table.
// All of it is compile-time data; nothing here is computed at run time. The
// data files' names (BALL_FILES, FONT_FILE, LOGO_FILE, CYLINDER_FILE,
// SAMPLE_FILES) are the assets module's list, which the build reads too.
#include <array>
#include <cstddef>
#include <cstdint>

#include "assets/assets.hpp"

// ---- Sine table -----------------------------------------------------------
// One period in SINE_LENGTH steps, amplitude 32767 (peak 32766 as rounded).
inline constexpr int32_t SINE_LENGTH = 1024;

namespace sine_detail {

// sin(x) for 0 <= x <= pi/2 by its Taylor series; evaluated by the compiler.
constexpr double taylor_sin(double x)
{
    double term = x, sum = x;
    for (int n = 1; n < 30; ++n) {
        term *= -x * x / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

constexpr int16_t round_to_int16(double v)
{
    return static_cast<int16_t>(v >= 0 ? int(v + 0.5) : -int(-v + 0.5));
}

constexpr std::array<int16_t, SINE_LENGTH> make_sine_table()
{
    constexpr double pi = 3.14159265358979323846;
    std::array<int16_t, SINE_LENGTH> t{};
    // First quarter: 32767 sin(2 pi k / 1024), rounded to nearest, with two
    // entries that sit just below one half held one higher.
    for (int k = 0; k < 256; ++k)
        t[std::size_t(k)] = round_to_int16(32767.0 * taylor_sin(2.0 * pi * k / SINE_LENGTH));
    t[129] = 23312;
    t[183] = 29535;
    // Second quarter mirrors the first; the second half negates the first.
    for (int k = 0; k < 256; ++k) t[std::size_t(256 + k)] = t[std::size_t(255 - k)];
    for (int k = 0; k < 512; ++k) t[std::size_t(512 + k)] = int16_t(-t[std::size_t(k)]);
    return t;
}

}  // namespace sine_detail

inline constexpr std::array<int16_t, SINE_LENGTH> sine_table = sine_detail::make_sine_table();

// ---- Logo hue wheel ---------------------------------------------------------
inline constexpr int32_t LOGO_COLOUR_COUNT = 24;
inline constexpr std::array<uint32_t, LOGO_COLOUR_COUNT> LOGO_COLOURS = {
    0xFF0000, 0xFF4000, 0xFF8000, 0xFFC000, 0xFFFF00, 0xC0FF00, 0x80FF00, 0x40FF00,
    0x00FF00, 0x00FF40, 0x00FF80, 0x00FFC0, 0x00FFFF, 0x00C0FF, 0x0080FF, 0x0040FF,
    0x0000FF, 0x4000FF, 0x8000FF, 0xC000FF, 0xFF00FF, 0xFF00C0, 0xFF0080, 0xFF0040,
};

// ---- Scroller colour ramps ----------------------------------------------------
// Six ramps of 16 that rise and fall; the colours of the text_bars raster.
inline constexpr int32_t TEXT_BAR_COUNT = 96;
inline constexpr std::array<uint32_t, TEXT_BAR_COUNT> TEXT_BAR_COLOURS = {
    0x804444, 0x944440, 0xA44440, 0xB44440, 0xC44440, 0xD44440, 0xE44440, 0xF44440, 0xF44440,
    0xE44440, 0xD44440, 0xC44440, 0xB44440, 0xA44440, 0x944440, 0x844440, 0x804440, 0x904440,
    0xA05440, 0xB05440, 0xC06440, 0xD06440, 0xE07440, 0xF08440, 0xF08440, 0xE07440, 0xD06440,
    0xC06440, 0xB05440, 0xA05440, 0x904440, 0x804440, 0x448440, 0x449440, 0x44A440, 0x44B440,
    0x44C440, 0x44D440, 0x44E440, 0x44F440, 0x44F440, 0x44E440, 0x44D440, 0x44C440, 0x44B440,
    0x44A440, 0x449440, 0x448440, 0x448040, 0x449040, 0x44A050, 0x44B050, 0x44C060, 0x44D060,
    0x44E070, 0x44F080, 0x44F080, 0x44E070, 0x44D060, 0x44C060, 0x44B050, 0x44A050, 0x449040,
    0x448040, 0x444480, 0x444490, 0x4444A0, 0x4444B0, 0x4444C0, 0x4444D0, 0x4444E0, 0x4444F0,
    0x4444F0, 0x4444E0, 0x4444D0, 0x4444C0, 0x4444B0, 0x4444A0, 0x444490, 0x444480, 0x444080,
    0x444090, 0x5440A0, 0x5440B0, 0x6440C0, 0x6440D0, 0x7440E0, 0x8440F0, 0x8440F0, 0x7440E0,
    0x6440D0, 0x6440C0, 0x5440B0, 0x5440A0, 0x444090, 0x444080,
};
