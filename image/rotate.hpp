#pragma once
// Rotation about the centre, and the pixel points of a straight line.
#include <cstdint>

#include "image/image.hpp"

// A new image (owned by the caller) of (width * 92667) >> 16 by
// (height * 92667) >> 16 pixels (just below √2 times the source) holding the
// source turned about its centre by angle steps of the sine table
// (SINE_LENGTH steps a full turn); any angle, also a negative one, is first
// reduced into one turn. Angle 0 gives the source turned through half a turn.
// Points that fall outside the source are 0. Null (reported) for a null
// source or one without pixels; null when the result cannot be allocated.
Image* image_rotate(const Image* source, int32_t angle);
// The points of the line from (x0, y0) to (x1, y1), both ends included, as a
// new array (free with std::free): element 0 is twice the number of points,
// then the x, y pairs from the first end on. Null (reported) only when the
// list is too long to count in 32 bits or cannot be allocated.
int32_t* image_line_points(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
