#pragma once
// Two forms of a Sample outside memory.
//
// Text form: "SMP{" and the count, then one line per value, then "}", every
// line ended by a single '\n', values in signed decimal ("%ld"). An empty
// Sample is exactly "SMP{}\n". Values 5, -12, 0 give "SMP{3\n5\n-12\n0\n}\n".
//
// Raw form: the values back to back without a header, 8, 16, 24 or 32 bits
// each, two's complement, byte order 'b' (most significant first) or 'l'
// (least significant first). The raw operations use the file's current
// position and leave it open. All rejections are silent.
#include <cstdint>
#include <cstdio>

#include "sound/sample.hpp"

// The text form in a new zero-terminated string the caller frees with
// std::free; null for a null Sample or when memory runs out.
char* sample_to_text(const Sample* sample);
// Reads a text form: after the first "SMP" and the "{" after it, the first
// digit run is the count (anything else, a minus sign included, is skipped),
// then each value is an optional '-' and a digit run (empty gives 0) after
// skipped non-value characters. Digits accumulate with 32-bit wrap-around.
// Never reads past the terminating zero. A text that ends before count
// values gives a Sample of the values it holds; a negative count gives an
// empty Sample. Null for a null text, a text without "SMP" or without a "{"
// after it, or when memory runs out. The caller owns the result.
Sample* sample_from_text(const char* text);
// Reads values to the end of the file: bits 8 (byte c gives c * 256 for
// sign 's' read as a signed byte, c * 256 - 32768 for 'u') or 16 (a word,
// low byte first for order 'l', high byte first for 'b'; signed for 's',
// word - 32768 for 'u'; a last odd byte is dropped). Storage starts at 1024
// values and doubles. Null for a null file, other bits, order or sign, or
// when memory runs out at the start; a later failed growth stops reading and
// keeps the values read.
Sample* sample_read_raw(FILE* file, int32_t bits, char order, char sign);
// Writes each value clipped to the width: 8 → -128 .. 127 (one byte),
// 24 → -8388608 .. 8388607 (three bytes), 32 → four bytes with -2147483648
// written as -2147483647, any other bits (16 included) → -32768 .. 32767 in
// two bytes. Big-endian for order 'b', little-endian for any other letter.
// Nothing is written for a null Sample or file; write errors are not seen.
void sample_write_raw(const Sample* sample, FILE* file, int32_t bits, char order);
