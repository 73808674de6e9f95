#pragma once
// Eight pixels in one vector, for the demo's pixel loops that the compiler
// would not vectorise on its own (or not without a scalar tail per row). The
// vectors are the compilers' generic ones (GCC's and clang's vector_size), so
// the same code builds wherever the demo does, and each target lowers them
// to its own instructions: on x86-64, in functions marked IMAGE_PIXEL_LOOP,
// one AVX2 instruction per operation, elsewhere two SSE2 ones; in the
// browser, two WebAssembly SIMD128 ones (the web build's -msimd128). Vectors
// are passed by reference: by value their layout would depend on the
// processor a function is built for.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

typedef uint32_t PixelLanes __attribute__((vector_size(32)));
// The same 32 bytes seen as bytes: blue, green, red, top byte of each pixel.
typedef uint8_t PixelLaneBytes __attribute__((vector_size(32)));
inline constexpr size_t PIXEL_LANES = sizeof(PixelLanes) / sizeof(uint32_t);

// Unaligned loads and stores of eight pixels.
inline __attribute__((always_inline)) void load_lanes(PixelLanes& lanes, const uint32_t* from)
{
    std::memcpy(&lanes, from, sizeof lanes);
}
inline __attribute__((always_inline)) void store_lanes(uint32_t* to, const PixelLanes& lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}

// The darkening of one pixel: each channel less step, stopping at 0, and the
// top byte 0.
inline __attribute__((always_inline)) uint32_t darkened(uint32_t p, uint32_t step)
{
    uint32_t out = 0;
    for (uint32_t shift : {0u, 8u, 16u}) {
        const uint32_t c = (p >> shift) & 0xFFu;
        out |= (c > step ? c - step : 0u) << shift;
    }
    return out;
}

// The same for eight pixels: steps holds step for each channel byte and 0xFF
// for each top byte. WebAssembly SIMD has the byte subtraction stopping at 0
// as one instruction, which clang does not make from the generic form
// c − min(c, s) (two: a maximum and a subtraction).
#if defined(__wasm_simd128__)
inline __attribute__((always_inline)) void darken_in_place(PixelLanes& p,
                                                           const PixelLaneBytes& steps)
{
    v128_t halves[2], step_halves[2];
    std::memcpy(halves, &p, sizeof halves);
    std::memcpy(step_halves, &steps, sizeof step_halves);
    for (size_t k = 0; k < 2; ++k) halves[k] = wasm_u8x16_sub_sat(halves[k], step_halves[k]);
    std::memcpy(&p, halves, sizeof halves);
}
#else
inline __attribute__((always_inline)) void darken_in_place(PixelLanes& p,
                                                           const PixelLaneBytes& steps)
{
    PixelLaneBytes bytes = (PixelLaneBytes)p;
    bytes -= bytes < steps ? bytes : steps;
    p = (PixelLanes)bytes;
}
#endif

// Darkens n pixels from d in place: whole vectors, then one by one.
inline __attribute__((always_inline)) void darken_span(uint32_t* d, size_t n,
                                                       const PixelLaneBytes& steps, uint32_t step)
{
    size_t i = 0;
    for (; i + PIXEL_LANES <= n; i += PIXEL_LANES) {
        PixelLanes p;
        load_lanes(p, d + i);
        darken_in_place(p, steps);
        store_lanes(d + i, p);
    }
    for (; i < n; ++i) d[i] = darkened(d[i], step);
}

// Fills steps with the byte pattern darken_in_place takes: step for each
// channel byte, 0xFF for each top byte.
inline __attribute__((always_inline)) void darken_steps(PixelLaneBytes& steps, uint8_t step)
{
    static_assert(std::endian::native == std::endian::little, "pixel bytes are B, G, R, top");
    for (size_t j = 0; j < sizeof steps; ++j) steps[j] = j % 4 == 3 ? 0xFF : step;
}
