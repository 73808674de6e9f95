#pragma once
// The demo's pictures, sounds and icons, drawn and synthesized from fixed
// numbers (no randomness, no input files) into a folder that already exists.
// Every platform writes the same bytes: the maths comes from assets/pmath.hpp,
// not the C library, and the module's sources are compiled with
// -ffp-contract=off (no fused multiply-adds) wherever they are built.
//
// The build machine's generators (tools/gfxgen, tools/sndgen) and the web
// program call these. Each file that cannot be written is reported on
// standard error as "gfxgen: cannot write <path>" (pictures and icons) or
// "sndgen: cannot write <path>" (sounds), the words of the generators that
// print them, and a fault in the built-in glyph art as "gfxgen: glyph ...";
// nothing else is printed. No exception leaves these functions (running out
// of memory returns false).
#include <cstdint>

// Writes into folder (no trailing slash):
//   3Dball-a.ppm .. 3Dball-p.ppm  sixteen shaded balls, 32 x 32, 0 = transparent
//   font8.pbm                     8 x 8 glyphs by character code, 16 a band
//   QIRO.pbm                      the logo, white on transparent
//   QIROCYLI.ppm                  a chrome tube with the name painted on it
// Goes on past a file it cannot write; true when every file was written.
bool assets_write_pictures(const char* folder);
// Writes the program's icon, drawn from the logo, into folder as
// qirodemo-32.png, qirodemo-64.png and qirodemo-256.png (RGBA, square).
// Goes on past a file it cannot write; true when every file was written.
bool assets_write_icons(const char* folder);
// Writes the 25 sounds sample-0.wav .. sample-24.wav into folder, each one
// second of music (see assets_write_wav). Stops at the first file it cannot
// write (reported); true when every file was written.
bool assets_write_sounds(const char* folder);
// Writes count values to path as a canonical 44-byte-header PCM WAV: mono,
// 16 bits, 44100 values per second. False, with nothing printed, when the
// file cannot be written or count is negative.
bool assets_write_wav(const char* path, const int16_t* values, int32_t count);
