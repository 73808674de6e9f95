#pragma once
// Raster bars: a cyclic list of colours with a phase, drawn into an Image one
// colour per row or per column. The line at distance k from the first one
// takes colours[(phase + k) mod count]; a list shorter than the image repeats,
// a longer one is cut.
//
// Rejected calls print "RASTER error\n" to standard output (raster_error())
// and return at once: null from constructors, 0 from raster_equal and
// raster_save, nothing otherwise. The four line painters at the end report
// with the image module's "IMG error\n" instead.
//
// A raster with count 0 (or less) draws nothing, smooths nothing and keeps
// its colours. A phase outside 0 … count − 1 (written by the owner) is taken
// modulo count when drawing.
#include <cstdint>
#include <type_traits>

#include "image/image.hpp"

struct Raster {
    int32_t count;      // number of colours
    int32_t phase;      // colour index of the first row or column
    uint32_t* colours;  // count colours 0x00RRGGBB; owned when made by raster_new
};
static_assert(std::is_trivially_copyable_v<Raster>);

// Prints "RASTER error\n" to standard output.
void raster_error();

// A new raster of 256 black colours, phase 0; null (reported) when memory
// runs out.
Raster* raster_new();
// Frees the colours and the record and nulls *owner. A null address or a
// null *owner is reported. Not for static records with static colours.
void raster_destroy(Raster** owner);
// Replaces the colours by n black ones and sets the phase to 0. A null
// raster, a negative n or a failed allocation is reported and leaves the
// raster as it was.
void raster_resize(Raster* raster, int32_t n);
// Sets every colour to 0; the phase stays. Reports a null raster or one
// without colours.
void raster_clear(Raster* raster);
// A new raster with the source's count and colours and phase 0 (the phase is
// not copied). Null for a null source or a source whose colours are missing
// (reported), or when memory runs out.
Raster* raster_duplicate(const Raster* source);
// 1 when both have the same count and the same colours (phases are not
// compared), else 0. A null argument, or colours missing where count > 0, is
// reported (0); different counts are not.
int raster_equal(const Raster* a, const Raster* b);

// Fill row y with colour (phase + y) mod count, for every row.
void raster_draw_rows(const Raster* raster, Image* image);
// Fill column x with colour (phase + x) mod count, for every column.
void raster_draw_columns(const Raster* raster, Image* image);
// Blend row y towards colour (phase + y) mod count by alpha / 256.
void raster_blend_rows(const Raster* raster, Image* image, int32_t alpha);
// Blend column x towards colour (phase + x) mod count by alpha / 256.
void raster_blend_columns(const Raster* raster, Image* image, int32_t alpha);
// Every row gets colours 0 … n − 1 in its columns 0 … n − 1, n = min(count,
// width); the phase is not used and the rest of each row is kept.
void raster_copy_to_rows(const Raster* raster, Image* image);
// All five above report a null raster or image, a raster without colours
// or an image without pixels, and never change the phase.

// phase + 1, back to 0 when it reaches count. Reports a null raster or one
// without colours.
void raster_advance(Raster* raster);
// Replaces colour i by the per-channel mean of 2 × colour i, the r colours
// to its right (i + k) mod count (wrapping past the end) and the r colours to
// its left |i − k| mod count (mirrored at index 0), divided by 2r + 2 and cut.
// Costs O(count) whatever the radius. Reports a null raster, one without
// colours, a radius of 0 or less, or a failed scratch allocation (colours
// then unchanged).
void raster_smooth(Raster* raster, int32_t radius);

// Text form, the "RST{" block:
//   RST{\n<count> <phase>\n then the colours as upper-case hex "%06X", eight
//   to a line separated by spaces, each line ended by a line feed, then "}\n".
//   The phase is written as drawing takes it, phase mod count in
//   0 … count − 1; a raster with count 0 is "RST{\n0 0\n}\n".
// raster_to_text: new text (free with std::free); null (reported) for a null
// raster, a negative count or missing colours, or when memory runs out.
char* raster_to_text(const Raster* raster);
// raster_from_text: a new raster read from the first "RST{" block in the
// text (anything may precede it). Count and phase are decimal, colours are
// 1 to 8 hex digits, any white space separates them, and the closing "}"
// must follow the last colour. Null (reported) for a null text, a missing
// tag, a malformed or short block, a phase outside 0 … count − 1 (0 when
// count is 0), or a count larger than the text could hold.
Raster* raster_from_text(const char* text);
// Reads a file holding the text form (opened "rb", at most 64 MiB). Null
// (reported) for a null path, a file that cannot be opened or read, or one
// raster_from_text rejects.
Raster* raster_load(const char* path);
// Writes the text form to the file (opened "w"); 1 on success. Reports and
// returns 0 for a null raster or path, missing colours, count 0 or less, or
// a file that cannot be written.
int raster_save(const Raster* raster, const char* path);

// Line painters on an Image. A line outside the image changes nothing and
// prints nothing; a null image (or one without pixels) prints "IMG error\n".
// Blend of pixel p towards colour q by alpha (0 keeps p, 256 gives q), with
// ia = 256 − alpha, per channel in place in unsigned 32-bit arithmetic, cut:
//   ((p & 0xFF0000) * ia + (q & 0xFF0000) * alpha) >> 8 & 0xFF0000, and the
//   same for 0x00FF00 and 0x0000FF.
void image_fill_row(Image* image, int32_t y, uint32_t colour);
void image_fill_column(Image* image, int32_t x, uint32_t colour);
void image_blend_row(Image* image, int32_t y, uint32_t colour, int32_t alpha);
void image_blend_column(Image* image, int32_t x, uint32_t colour, int32_t alpha);
