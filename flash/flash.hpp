#pragma once
// Flash analysis: how often a sequence of pictures flashes, over how large an
// area, by the rules for photosensitive viewers. A transition is a change of
// relative luminance of at least a tenth of the largest with the darker side
// below 0.8 (general), or a change of a saturated red (red), going against
// the transition before it; two transitions make a flash. Two rules fail a
// second: more than FLASH_TRANSITION_LIMIT transitions (more than three
// flashes) in it, and flashing of FLASH_EXTENDED_TRANSITIONS or more
// transitions a second sustained for 4 s within any 5 s (extended flashing).
//
// Two ways of looking at the picture count, side by side:
//
// The 10° field. The analysis follows every pixel on its own. A pixel makes a
// transition in the frame where its value has moved far enough from the last
// extreme against the direction of its previous transition (a luminance step
// of at least FLASH_GENERAL_STEP with the darker end below FLASH_DARK_LIMIT; a
// red step of more than FLASH_RED_STEP to or from a saturated red). What
// counts is the area that changes together: pixels that make a transition
// the same way (up, or down) in the same frame. For every placement of a
// field-sized rectangle in the picture, a frame in which more than a quarter
// of its pixels go up together, or down together, is a transition of that
// field when it goes against the field's previous transition (up after down,
// down after up; both at once always counts); a change that completes over
// consecutive frames is so one transition. A moving object, whose pixels
// change a few at a time and whose front rises while its back falls, is no
// flash, and a large area changing at once is.
//
// The whole picture. The mean of the picture's luminance, and the mean of its
// saturated pixels' red values (0 for the others), make transitions as one
// pixel does, when more than a quarter of the picture has moved the same way
// (by at least a tenth of the step) since the mean's last extreme.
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
// More transitions than this in one second fail: more than three flashes.
inline constexpr int32_t FLASH_TRANSITION_LIMIT = 6;
// A second with this many transitions or more flashes at 2 to 3 flashes a
// second: within the limit, with a warning; sustained, it fails.
inline constexpr int32_t FLASH_EXTENDED_TRANSITIONS = 4;
// Sustained: in at least FLASH_EXTENDED_SECONDS seconds' worth of the frames
// of the last FLASH_EXTENDED_SPAN seconds (240 of 300 at 60 a second).
inline constexpr int32_t FLASH_EXTENDED_SECONDS = 4;
inline constexpr int32_t FLASH_EXTENDED_SPAN = 5;
// Frames in one second: at most 64.
inline constexpr int32_t FLASH_MAX_RATE = 64;

// The counts up to a frame. Transitions are those of the last second (the
// frames of the last second, this one included); for the fields, at the
// field where they are most.
struct FlashFrame {
    int32_t general;        // general transitions of a 10° field
    int32_t red;            // red transitions of a 10° field
    int32_t general_area;   // this frame: pixels of one field in a general transition the same way
    int32_t red_area;       // likewise, red transitions
    int32_t whole_general;  // transitions of the whole picture's mean luminance
    int32_t whole_red;      // transitions of the whole picture's mean red
    int32_t sustained;      // frames of the last FLASH_EXTENDED_SPAN seconds whose second held
                            // FLASH_EXTENDED_TRANSITIONS or more of any of the four kinds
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
// Takes picture as the one shown before the first frame, in place of black
// (a video whose earlier pictures are unknown): every value starts from it,
// and nothing is counted for it. Only before the first flash_add_frame;
// false, changing nothing, otherwise or for a null analysis or picture or a
// picture of another size.
bool flash_start_from(FlashAnalysis* analysis, const Image* picture);
// Takes the next picture (0x00RRGGBB; the top byte is ignored) and gives the
// counts up to it. A null analysis or picture, or a picture of another size,
// gives all zeros and changes nothing.
FlashFrame flash_add_frame(FlashAnalysis* analysis, const Image* picture);
// The area a field must exceed, changing together, to count: a quarter of it.
int32_t flash_area_limit(const FlashAnalysis* analysis);
// The frames of sustained flashing that fail: FLASH_EXTENDED_SECONDS seconds'
// worth at the analysis's rate (0 for a null analysis).
int32_t flash_sustained_limit(const FlashAnalysis* analysis);
// The most transitions of the four kinds in a frame's counts.
int32_t flash_most_transitions(const FlashFrame& counts);
// Each count the larger of a's and b's: the worst of several frames, kind by kind.
FlashFrame flash_frame_most(const FlashFrame& a, const FlashFrame& b);
// True when no kind has more than FLASH_TRANSITION_LIMIT transitions.
bool flash_frame_within_limit(const FlashFrame& counts);
// True when the frame's flashing has been sustained too long (extended
// flashing) for the analysis's rate.
bool flash_frame_extended(const FlashAnalysis* analysis, const FlashFrame& counts);
