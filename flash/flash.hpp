#pragma once
// Flash analysis: how often a sequence of pictures flashes, over how large an
// area, by the rules for photosensitive viewers (a general flash: a pair of
// opposing changes of relative luminance of at least a tenth of the largest,
// the darker side below 0.8; a red flash: a pair of opposing changes of a
// saturated red; more than three of either in one second, over more than a
// quarter of a 10° field of view, is too many).
//
// The analysis follows every pixel on its own. A pixel makes a transition in
// the frame where its value has moved far enough from the last extreme
// against the direction of its previous transition (a luminance step of at
// least FLASH_GENERAL_STEP with the darker end below FLASH_DARK_LIMIT; a red
// step of more than FLASH_RED_STEP to or from a saturated red). Two
// transitions make a flash. What counts is the area that flashes together:
// pixels that make a transition the same way (up, or down) in the same
// frame. For every placement of a field-sized rectangle in the picture, a
// frame in which more than a quarter of its pixels go up together, or down
// together, is a transition of that field; the field's transitions in the
// last second, halved, are its flashes. So a moving object, whose pixels
// change a few at a time and whose front rises while its back falls, is no
// flash, and a large area changing at once is.
//
// Values are taken as the sRGB standard defines them: each 8-bit channel
// made linear, relative luminance 0.2126 R + 0.7152 G + 0.0722 B, a red's
// value (R - G - B) × 320 (0 when negative), saturated where R / (R + G + B)
// is at least FLASH_RED_SATURATION. Before the first frame every pixel has
// been black, as the window is before the demo draws.
#include <cstdint>

#include "image/image.hpp"

inline constexpr double FLASH_GENERAL_STEP = 0.1;
inline constexpr double FLASH_DARK_LIMIT = 0.8;
inline constexpr double FLASH_RED_STEP = 20;
inline constexpr double FLASH_RED_SATURATION = 0.8;
// More flashes than this in one second fail.
inline constexpr int32_t FLASH_LIMIT = 3;
// Frames in one second: at most 64.
inline constexpr int32_t FLASH_MAX_RATE = 64;

// The most flashes in the second up to a frame (the frames of the last
// second, this one included), at the field where they are most, and the
// largest area of one field that changed together in this frame, in pixels.
struct FlashFrame {
    int32_t general;       // general flashes in the last second
    int32_t red;           // red flashes in the last second
    int32_t general_area;  // pixels of one field in a general transition the same way
    int32_t red_area;      // likewise, red transitions
};

struct FlashAnalysis;

// A new analysis of width × height pictures at rate frames a second, with a
// field of view of field_width × field_height pixels (clipped to the
// picture). Null for a size below 1 or a rate outside 1 .. FLASH_MAX_RATE,
// or when memory runs out.
FlashAnalysis* flash_new(int32_t width, int32_t height, int32_t field_width, int32_t field_height,
                         int32_t rate);
// Frees the analysis and nulls *owner; a null address or *owner is ignored.
void flash_destroy(FlashAnalysis** owner);
// Takes the next picture (0x00RRGGBB; the top byte is ignored) and gives the
// counts up to it. A null analysis or picture, or a picture of another size,
// gives all zeros and changes nothing.
FlashFrame flash_add_frame(FlashAnalysis* analysis, const Image* picture);
// The area a field must exceed, flashing together, to count: a quarter of it.
int32_t flash_area_limit(const FlashAnalysis* analysis);
// True when the counts of a frame are within the limit for both kinds.
bool flash_frame_passes(const FlashFrame& counts);
