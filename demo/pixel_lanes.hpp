#pragma once
// Eight pixels in one vector, for the demo's pixel loops that the compiler
// would not vectorise on its own (or not without a scalar tail per row). Built
// in functions marked IMAGE_PIXEL_LOOP, each operation is one AVX2
// instruction; elsewhere two SSE2 ones. Vectors are passed by reference: by
// value their layout would depend on the processor a function is built for.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
