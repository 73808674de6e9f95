#pragma once
// Moves a Sample between memory and files: reads canonical RIFF/WAVE PCM
// (8 or 16 bits), the module's own SAM form and headerless data; writes the
// SAM, packed and sized forms. Values pass through as signed 32-bit
// integers: nothing is resampled, mixed or scaled. Value data is read in
// blocks, into storage reserved once from the declared size bounded by what a
// regular file holds, and every reader stops at the end of the file whatever
// the header declares. Nothing is printed (bits_needed aside).
//
// A SampleFile owns its sample, its path (a malloc'd string, e.g. strdup,
// set by the holder) and its open file. Every reader or writer uses `file`
// when one is open and otherwise opens `path`; on return it has closed the
// file and set `file` to null (the one exception: sample_file_write_sam with
// an unknown form). A reader that returns false leaves `sample` as it was; a
// reader that gets past its header replaces `sample` with a new Sample.
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "sound/sample.hpp"

struct SampleFile {
    Sample* sample;    // owned: the values read, or the values to write
    char* path;        // owned (malloc'd), the file's name
    FILE* file;        // owned open stream, or null
    int32_t channels;  // from a WAV or SAM header; nothing else uses it
    int32_t bits;      // bits per stored value
    char sign;         // 's'/'S' signed, 'u'/'U' unsigned
    char form;         // 'a'/'A' decimal text, 'b'/'B' bytes (SAM form)
    char byte_order;   // 'l' least significant byte first, 'm' most
};
static_assert(std::is_trivially_copyable_v<SampleFile>);

// Silent error hook, called at every rejected call.
void sample_file_error();

// A SampleFile with every field zero or null. Ends the process with
// exit(-1) when memory runs out.
SampleFile* sample_file_new();
// Closes an open file, frees the path, destroys the sample, frees the record
// and nulls *owner. A null address or a null *owner does nothing.
void sample_file_destroy(SampleFile** owner);

// Reads `path` into `sample`: picks a reader by the name's last three letters
// in any case ("wav", "sam", "raw"; no dot needed), and when it fails (or the
// ending is another) tries the WAV, SAM and headerless readers in that order.
// A file beginning with "RIFF" (any case) is read by the WAV reader alone,
// whatever its name: when that reader refuses it (another chunk before the
// data, a longer format chunk, a depth other than 8 or 16 bits) loading
// fails rather than let another reader take the header for data. (A name
// ending in "sam" or "raw" is checked for "RIFF" when no file is open.)
// False for a null SampleFile or when every reader fails (then a fresh
// SampleFile keeps a null sample).
bool sample_file_load(SampleFile* file);
// Loads the file at path (as sample_file_load does) through a SampleFile of
// its own and gives its sample to the caller; null when it cannot be read.
Sample* sample_file_load_path(const char* path);
// Canonical 44-byte WAV header only: "RIFF" at 0, "WAVE" at 8, "fmt" at 12,
// "data" at 36 (any case), audio format 1 at 20 and 8 or 16 bits per value
// at 34; anything else (other chunks, a longer format chunk, 24- or 32-bit
// data) is false with `sample` untouched. Then channels and bits come from
// the header, sign is 'u' for 8 bits and 's' for 16, byte_order 'l', and
// data size / (bits / 8) values are read: 8-bit bytes as 0 .. 255, 16-bit
// little-endian words sign-extended. Channels stay interleaved. A negative
// size reads nothing, except 0xFFFFFFFF (what a streaming writer leaves when
// it cannot know the length), which reads every whole value up to the end of
// the file; a file ending early keeps the values before it. A file
// shorter than 44 bytes has its missing header bytes read as 0. True once
// the header has passed.
bool sample_file_read_wav(SampleFile* file);
// The SAM form. Its header is read as single-character tokens: bytes 0..32
// and above 176 separate, '#' starts a comment to the end of the line. Six
// items, each taken at its first occurrence, end the header: the magic
// (S A M in any case; before it an s/S always starts this test, which drops
// the one or two characters it reads), a form letter a/b/A/B (into `form`), a
// sign letter s/u/S/U (into `sign`) and three numbers filling `bits`, the
// value count and `channels` in that order. A digit run ends at the next
// character, which is consumed; a letter whose item is taken, or any other
// non-digit, is the number 0 (ignored once all three are taken). The data
// starts right after the sixth item. False when the file cannot be opened
// or ends before the six items are taken (header fields met so far keep their
// new values, `sample` is untouched). byte_order becomes 'm'.
// Text data ('a'/'A'): each value is the next digit run (anything before it,
// a minus sign included, is skipped); a run reaching the end of file is not
// taken. Byte data: 1, 2, 3 or 4 bytes per value for bits up to 8, 16, 24,
// 32, most significant first, sign-extended from `bits` when signed; bits
// above 32 read no values. Data cut short keeps what was read; true.
bool sample_file_read_sam(SampleFile* file);
// Headerless values of `bits` 8, 16, 24 or 32, each bits / 8 bytes ordered by
// `byte_order` ('l' low byte first, 'm' high byte first, any other letter:
// the first byte alone), sign-extended when `sign` is 's'/'S', up to the end
// of the file; a value cut short is dropped. Any other `bits` (0 included) is
// false and reads nothing, `sample` untouched.
bool sample_file_read_raw(SampleFile* file);

// Writes `sample` to the open `file` or to `path`: no path → SAM writer,
// a path ending in "wav" → sized writer, "raw" → packed writer, any other →
// SAM writer. False for a null SampleFile, no sample, no path and no open
// file, or when the writer fails. Nothing is opened (so no file is emptied)
// when there is no sample.
bool sample_file_save(SampleFile* file);
// "SAM\n", a form line ("binary\n" for 'b'/'B', "ASCII\n" for 'a'/'A'),
// "signed\n", "bits 16\n", "little endian\n", "chanels 1\n", the count
// "%li\n", then the values: two bytes each (bits 7..0, then 15..8) for
// binary, "%d\n" lines for ASCII. With any other form only the header lines
// (without a form line) are written, the file stays open in `file` and the
// result is false. False with nothing written for no sample or no file/path.
bool sample_file_write_sam(SampleFile* file);
// "SAM\n", "binary\n", the count "%li\n", a width line "8\n", "16\n", "24\n"
// or "32\n" (the narrowest signed width holding the smallest and largest
// value), then each value's low 1 to 4 bytes, most significant first. An
// empty sample writes width "8\n" and no data.
bool sample_file_write_packed(SampleFile* file);
// No RIFF header: a width line "8\n" when every value lies in -128 .. 127,
// else "16\n", then each value as its low byte or as two bytes, bits 15..8
// first. An empty sample writes "8\n" alone. A value outside -32768 .. 32767
// cannot be stored: false, and nothing is opened or written.
bool sample_file_write_sized(SampleFile* file);

// Number of bytes before the terminating zero; -1 for null.
int32_t text_length(const char* text);
// True when name occurs in text at position, letters in any case, every other
// byte exactly. False for a null text or name, a negative position or when
// position + length(name) passes length(text).
bool matches_at(const char* text, const char* name, int32_t position);
// True when name ends text (letters in any case); false for null arguments
// or when name is longer than text.
bool ends_with(const char* text, const char* name);
// For bits 1 .. 31: when bit (bits - 1) is set, every bit above it is set too;
// otherwise the value comes back unchanged (higher bits are not cleared).
// Any other bits: unchanged.
int32_t sign_extend(int32_t value, int32_t bits);
// Bits a signed value needs, sign bit included (0 → 1, 127 → 8, 128 and
// -128 → 9): counts the right shifts that bring |value| to 0, plus one.
// Prints "BITS: <value>\n" and then "BITS: <result>\n" to standard output.
int32_t bits_needed(int32_t value);

// Generic operations, trivial here: no text form (null), reading text yields
// null, equality is 1 when both are non-null, a copy yields null.
char* sample_file_to_text(const SampleFile* file);
SampleFile* sample_file_from_text(const char* text);
int sample_file_equal(const SampleFile* a, const SampleFile* b);
SampleFile* sample_file_copy(const SampleFile* file);
