#include "sound/sample_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// ---- Text helpers --------------------------------------------------------

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when name (name_length bytes) lies in data (size bytes, zero bytes
// allowed) at position, letters compared in any case.
bool bytes_match(const char* data, int64_t size, const char* name, int64_t name_length,
                 int64_t position)
{
    if (position < 0 || position + name_length > size) return false;
    for (int64_t i = 0; i < name_length; ++i)
        if (lower(data[position + i]) != lower(name[i])) return false;
    return true;
}

// ---- File handling -------------------------------------------------------

// The open file, or `path` opened in mode; null when neither works.
FILE* open_for(SampleFile* sf, const char* mode)
{
    if (sf->file) return sf->file;
    if (!sf->path) return nullptr;
    sf->file = std::fopen(sf->path, mode);
    return sf->file;
}

void close_file(SampleFile* sf)
{
    if (sf->file) std::fclose(sf->file);
    sf->file = nullptr;
}

// Closes the file and reports failure.
bool fail_closed(SampleFile* sf)
{
    close_file(sf);
    sample_file_error();
    return false;
}

// Installs a fresh empty Sample for a reader past its header; false when
// memory runs out (the old sample stays).
bool fresh_sample(SampleFile* sf)
{
    Sample* s = sample_new();
    if (!s || !s->values) {
        sample_destroy(&s);
        return false;
    }
    sample_destroy(&sf->sample);
    sf->sample = s;
    return true;
}

// Appends at the end; false when the Sample could not grow.
bool append(Sample* s, int32_t value)
{
    const int32_t before = s->count;
    sample_insert(s, value, before);
    return s->count != before;
}

// Bytes left in f from its current position when it is a regular file; -1
// when that cannot be known (a pipe, a stream in memory).
int64_t bytes_left(FILE* f)
{
    const int fd = fileno(f);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const off_t at = ftello(f);
    if (at < 0 || at > st.st_size) return -1;
    return static_cast<int64_t>(st.st_size - at);
}

// Room for `more` values past the count, in storage of at most `ceiling`
// values: doubles the capacity (bounded by the ceiling) or takes what is
// needed when that is more. False when the storage cannot grow so far.
bool make_room(Sample* s, int64_t more, int64_t ceiling)
{
    const int64_t need = int64_t{s->count} + more;
    if (need <= s->capacity) return true;
    if (need > INT32_MAX) return false;
    const int64_t grown = std::min(
        {std::max(need, 2 * int64_t{s->capacity}), std::max(need, ceiling), int64_t{INT32_MAX}});
    sample_reserve(s, static_cast<int32_t>(grown));
    if (s->capacity >= need) return true;
    sample_reserve(s, static_cast<int32_t>(need));
    return s->capacity >= need;
}

// Replaces the storage by exactly n values holding the current ones, with
// the rest left unset: for a reader that is about to overwrite them, which
// then zeroes what it did not fill (zero_unused). False when memory runs out
// (the Sample is unchanged).
bool reserve_for_overwrite(Sample* s, int64_t n)
{
    auto* fresh = static_cast<int32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(int32_t)));
    if (!fresh) return false;
    if (s->count > 0)
        std::memcpy(fresh, s->values, static_cast<size_t>(s->count) * sizeof(int32_t));
    std::free(s->values);
    s->values = fresh;
    s->capacity = static_cast<int32_t>(n);
    return true;
}

// Zeroes the storage past the count, as every Sample's unused storage is.
void zero_unused(Sample* s)
{
    if (s->capacity > s->count)
        std::memset(s->values + s->count, 0,
                    static_cast<size_t>(s->capacity - s->count) * sizeof(int32_t));
}

// Values of `width` bytes (1 to 4) read a block at a time. `limit` values at
// most, or every whole value up to the end of the file when limit < 0; a
// value cut short by the end is dropped. decode(bytes, out, n) turns n
// values' bytes into values. The storage is reserved once from the limit,
// bounded by what a regular file still holds, and otherwise grows by
// doubling. Stops early, keeping what was read, when memory runs out.
template <class Decode>
void read_values(FILE* f, Sample* s, int64_t limit, int width, Decode decode)
{
    constexpr size_t block_bytes = 3 * 4 * 4096;  // whole values of every width
    unsigned char block[block_bytes];
    const int64_t most = INT32_MAX - int64_t{s->count};
    int64_t left = limit < 0 ? most : std::min(limit, most);
    const int64_t bytes = bytes_left(f);
    const int64_t expected = bytes < 0 ? left : std::min(left, bytes / width);
    const int64_t ceiling = int64_t{s->count} + expected;
    const bool reserved = bytes >= 0 && ceiling > s->capacity && reserve_for_overwrite(s, ceiling);
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(left, block_bytes / width));
        const size_t got = std::fread(block, 1, want * width, f);
        const size_t n = got / width;
        if (n > 0) {
            if (!make_room(s, static_cast<int64_t>(n), ceiling)) break;
            decode(block, s->values + s->count, n);
            s->count += static_cast<int32_t>(n);
            left -= static_cast<int64_t>(n);
        }
        if (got < want * width) break;
    }
    if (reserved) zero_unused(s);
}

inline uint32_t le16(const unsigned char* p)
{
    return p[0] | (uint32_t{p[1]} << 8);
}
inline uint32_t le32(const unsigned char* p)
{
    return le16(p) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}
bool is_signed_letter(char c)
{
    return c == 's' || c == 'S';
}

// ---- SAM header ----------------------------------------------------------

// The token header: characters 0..32 and above 176 separate, '#' comments to
// the end of the line; the six items are the magic S A M, a form letter
// (a b A B), a sign letter (s u S U) and three numbers filling bits, the
// value count and channels in that order. Before the magic an s/S starts the
// magic test, which consumes up to two more characters. A letter whose item
// is taken, or any other non-digit, is a number 0. A digit run ends at the
// next character, which is consumed. False when the file ends first.
bool read_sam_header(FILE* f, SampleFile* sf, int32_t& count)
{
    bool magic = false, form = false, sign = false;
    int numbers = 0;
    auto take_number = [&](int32_t value) {
        if (numbers == 0)
            sf->bits = value;
        else if (numbers == 1)
            count = value;
        else if (numbers == 2)
            sf->channels = value;
        if (numbers < 3) ++numbers;
    };
    while (!(magic && form && sign && numbers == 3)) {
        int c = std::getc(f);
        if (c == EOF) return false;
        if (c <= 32 || c > 176) continue;
        if (c == '#') {
            do {
                c = std::getc(f);
                if (c == EOF) return false;
            } while (c != '\n');
            continue;
        }
        const char ch = static_cast<char>(c);
        if (!magic && is_signed_letter(ch)) {
            const int a = std::getc(f);
            if (a == EOF) return false;
            if (lower(static_cast<char>(a)) != 'a') continue;
            const int m = std::getc(f);
            if (m == EOF) return false;
            if (lower(static_cast<char>(m)) == 'm') magic = true;
            continue;
        }
        if (is_digit(c)) {
            uint32_t value = static_cast<uint32_t>(c - '0');
            for (;;) {
                c = std::getc(f);
                if (c == EOF) return false;
                if (!is_digit(c)) break;
                value = value * 10 + static_cast<uint32_t>(c - '0');
            }
            take_number(static_cast<int32_t>(value));
            continue;
        }
        const char l = lower(ch);
        if (!form && (l == 'a' || l == 'b')) {
            sf->form = ch;
            form = true;
        } else if (!sign && (l == 's' || l == 'u')) {
            sf->sign = ch;
            sign = true;
        } else {
            take_number(0);
        }
    }
    return true;
}

// Text data: each value is the next digit run (anything before it, a minus
// sign included, is skipped); a run that reaches the end of file is dropped.
void read_sam_text(FILE* f, Sample* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        int c;
        do {
            c = std::getc(f);
            if (c == EOF) return;
        } while (!is_digit(c));
        uint32_t value = 0;
        while (is_digit(c)) {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            c = std::getc(f);
            if (c == EOF) return;
        }
        if (!append(s, static_cast<int32_t>(value))) return;
    }
}

// Byte data: 1 to 4 bytes per value by bits, most significant first.
void read_sam_bytes(FILE* f, Sample* s, int32_t count, int32_t bits, bool is_signed)
{
    if (bits > 32 || count <= 0) return;
    const int width = bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : 4;
    read_values(f, s, count, width, [=](const unsigned char* b, int32_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i, b += width) {
            uint32_t value = 0;
            for (int k = 0; k < width; ++k) value = (value << 8) | b[k];
            out[i] = is_signed ? sign_extend(static_cast<int32_t>(value), bits)
                               : static_cast<int32_t>(value);
        }
    });
}

// ---- WAV -------------------------------------------------------------------

// The data size a streaming writer leaves when it cannot know the length.
constexpr uint32_t unknown_size = 0xFFFFFFFF;

enum class WavResult {
    read,      // the header passed; `sample` holds the values
    not_riff,  // no file, or it does not begin with "RIFF": another form may fit
    refused,   // a RIFF file of a layout or depth this reader does not take
};

// Plain indexed loops, which the compiler turns into vector code.
void decode_u8(const unsigned char* b, int32_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] = b[i];
}

void decode_s16_le(const unsigned char* b, int32_t* out, size_t n)
{
    if constexpr (std::endian::native == std::endian::little) {
        // The stored words are the machine's own: load and widen them.
        for (size_t i = 0; i < n; ++i) {
            int16_t word;
            std::memcpy(&word, b + 2 * i, sizeof word);
            out[i] = word;
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            const auto word = static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
            out[i] = static_cast<int16_t>(word);
        }
    }
}

// True when the file at path begins with "RIFF" (letters in any case).
bool starts_with_riff(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char start[4] = {};
    const size_t got = std::fread(start, 1, sizeof start, f);
    std::fclose(f);
    return bytes_match(start, static_cast<int64_t>(got), "RIFF", 4, 0);
}

// The WAV reader: the canonical 44-byte header, then 8- or 16-bit values.
WavResult read_wav(SampleFile* sf)
{
    if (!sf) {
        sample_file_error();
        return WavResult::not_riff;
    }
    FILE* f = open_for(sf, "r");
    if (!f) {
        sample_file_error();
        return WavResult::not_riff;
    }
    unsigned char header[44] = {};
    const size_t got = std::fread(header, 1, sizeof header, f);
    (void)got;  // a short file leaves the rest of the header zero
    const auto* h = reinterpret_cast<const char*>(header);
    if (!bytes_match(h, 44, "RIFF", 4, 0)) {
        fail_closed(sf);
        return WavResult::not_riff;
    }
    const int16_t bits = static_cast<int16_t>(le16(header + 34));
    if (!bytes_match(h, 44, "WAVE", 4, 8) || !bytes_match(h, 44, "fmt", 3, 12) ||
        !bytes_match(h, 44, "data", 4, 36) || le16(header + 20) != 1 || (bits != 8 && bits != 16) ||
        !fresh_sample(sf)) {
        fail_closed(sf);
        return WavResult::refused;
    }
    sf->channels = static_cast<int16_t>(le16(header + 22));
    sf->bits = bits;
    sf->sign = bits == 8 ? 'u' : 's';
    sf->byte_order = 'l';
    // The size counts bytes; a negative one reads nothing, except the unknown
    // size, which reads every whole value up to the end of the file.
    const uint32_t size = le32(header + 40);
    const int64_t limit =
        size == unknown_size ? -1 : std::max(static_cast<int32_t>(size) / (bits / 8), 0);
    if (limit != 0)
        read_values(f, sf->sample, limit, bits / 8, bits == 8 ? decode_u8 : decode_s16_le);
    close_file(sf);
    return WavResult::read;
}

// ---- Writers -------------------------------------------------------------

// The narrowest signed width (8, 16, 24, 32) holding low .. high.
int width_for(int32_t low, int32_t high)
{
    if (low >= -128 && high <= 127) return 8;
    if (low >= -32768 && high <= 32767) return 16;
    if (low >= -8388608 && high <= 8388607) return 24;
    return 32;
}

// Writes the low `bytes` bytes of value, most significant first.
void put_msb_first(FILE* f, int32_t value, int bytes)
{
    const auto u = static_cast<uint32_t>(value);
    for (int k = bytes - 1; k >= 0; --k) std::putc(static_cast<int>((u >> (8 * k)) & 0xFF), f);
}

// Opens the destination for a writer; false for no sample or nowhere to write.
bool begin_write(SampleFile* sf)
{
    if (!sf || !sf->sample) return false;
    return open_for(sf, "wb") != nullptr;
}

bool finish_write(SampleFile* sf)
{
    close_file(sf);
    return true;
}

}  // namespace

void sample_file_error()
{
}

SampleFile* sample_file_new()
{
    auto* sf = static_cast<SampleFile*>(std::calloc(1, sizeof(SampleFile)));
    if (!sf) std::exit(-1);
    return sf;
}

void sample_file_destroy(SampleFile** owner)
{
    if (!owner || !*owner) return sample_file_error();
    SampleFile* sf = *owner;
    close_file(sf);
    std::free(sf->path);
    sample_destroy(&sf->sample);
    std::free(sf);
    *owner = nullptr;
}

bool sample_file_load(SampleFile* file)
{
    if (!file) {
        sample_file_error();
        return false;
    }
    const char* path = file->path;
    // A RIFF file is a WAV file or nothing, whatever its name: the other
    // readers would take its header for data and report success on a file
    // they cannot read.
    const bool named_other = ends_with(path, "sam") || ends_with(path, "raw");
    if (ends_with(path, "wav") || (named_other && !file->file && starts_with_riff(path))) {
        const WavResult wav = read_wav(file);
        if (wav != WavResult::not_riff) return wav == WavResult::read;
    } else if (ends_with(path, "sam")) {
        if (sample_file_read_sam(file)) return true;
    } else if (ends_with(path, "raw")) {
        if (sample_file_read_raw(file)) return true;
    }
    const WavResult wav = read_wav(file);
    if (wav != WavResult::not_riff) return wav == WavResult::read;
    return sample_file_read_sam(file) || sample_file_read_raw(file);
}

Sample* sample_file_load_path(const char* path)
{
    SampleFile* file = sample_file_new();
    if (!file) return nullptr;
    file->path = strdup(path);
    Sample* sound = nullptr;
    if (file->path && sample_file_load(file)) {
        sound = file->sample;
        file->sample = nullptr;
    }
    sample_file_destroy(&file);
    return sound;
}

bool sample_file_read_wav(SampleFile* file)
{
    return read_wav(file) == WavResult::read;
}

bool sample_file_read_sam(SampleFile* file)
{
    if (!file) {
        sample_file_error();
        return false;
    }
    FILE* f = open_for(file, "rb");
    if (!f) {
        sample_file_error();
        return false;
    }
    int32_t count = 0;
    if (!read_sam_header(f, file, count)) return fail_closed(file);
    file->byte_order = 'm';
    if (!fresh_sample(file)) return fail_closed(file);
    if (lower(file->form) == 'a')
        read_sam_text(f, file->sample, count);
    else
        read_sam_bytes(f, file->sample, count, file->bits, is_signed_letter(file->sign));
    close_file(file);
    return true;
}

bool sample_file_read_raw(SampleFile* file)
{
    if (!file) {
        sample_file_error();
        return false;
    }
    FILE* f = open_for(file, "r");
    if (!f) {
        sample_file_error();
        return false;
    }
    const int32_t bits = file->bits;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail_closed(file);
    if (!fresh_sample(file)) return fail_closed(file);
    const int width = bits / 8;
    const bool is_signed = is_signed_letter(file->sign);
    const char order = file->byte_order;
    read_values(f, file->sample, -1, width, [=](const unsigned char* b, int32_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i, b += width) {
            uint32_t value = 0;
            if (order == 'l') {
                for (int k = width - 1; k >= 0; --k) value = (value << 8) | b[k];
            } else if (order == 'm') {
                for (int k = 0; k < width; ++k) value = (value << 8) | b[k];
            } else {
                value = b[0];
            }
            out[i] = is_signed ? sign_extend(static_cast<int32_t>(value), bits)
                               : static_cast<int32_t>(value);
        }
    });
    close_file(file);
    return true;
}

bool sample_file_save(SampleFile* file)
{
    if (!file || !file->sample || (!file->file && !file->path)) {
        sample_file_error();
        return false;
    }
    if (!file->path) return sample_file_write_sam(file);
    if (ends_with(file->path, "wav")) return sample_file_write_sized(file);
    if (ends_with(file->path, "raw")) return sample_file_write_packed(file);
    return sample_file_write_sam(file);
}

bool sample_file_write_sam(SampleFile* file)
{
    if (!begin_write(file)) {
        sample_file_error();
        return false;
    }
    FILE* f = file->file;
    const Sample* s = file->sample;
    const char form = lower(file->form);
    std::fputs("SAM\n", f);
    if (form == 'b') std::fputs("binary\n", f);
    if (form == 'a') std::fputs("ASCII\n", f);
    std::fputs("signed\nbits 16\nlittle endian\nchanels 1\n", f);
    std::fprintf(f, "%li\n", static_cast<long>(s->count));
    if (form == 'b') {
        for (int32_t i = 0; i < s->count; ++i) {
            const auto u = static_cast<uint32_t>(sample_get(s, i));
            std::putc(static_cast<int>(u & 0xFF), f);
            std::putc(static_cast<int>((u >> 8) & 0xFF), f);
        }
    } else if (form == 'a') {
        for (int32_t i = 0; i < s->count; ++i) std::fprintf(f, "%d\n", sample_get(s, i));
    } else {
        // Header only; the stream stays open in `file` until destroy.
        sample_file_error();
        return false;
    }
    return finish_write(file);
}

bool sample_file_write_packed(SampleFile* file)
{
    if (!begin_write(file)) {
        sample_file_error();
        return false;
    }
    FILE* f = file->file;
    const Sample* s = file->sample;
    const int width = width_for(sample_min(s), sample_max(s));
    std::fprintf(f, "SAM\nbinary\n%li\n%d\n", static_cast<long>(s->count), width);
    for (int32_t i = 0; i < s->count; ++i) put_msb_first(f, sample_get(s, i), width / 8);
    return finish_write(file);
}

bool sample_file_write_sized(SampleFile* file)
{
    if (!file || !file->sample) {
        sample_file_error();
        return false;
    }
    const Sample* s = file->sample;
    const int width = width_for(sample_min(s), sample_max(s));
    if (width > 16) {
        sample_file_error();
        return false;
    }
    if (!begin_write(file)) {
        sample_file_error();
        return false;
    }
    FILE* f = file->file;
    std::fprintf(f, "%d\n", width);
    for (int32_t i = 0; i < s->count; ++i) put_msb_first(f, sample_get(s, i), width / 8);
    return finish_write(file);
}

int32_t text_length(const char* text)
{
    if (!text) return -1;
    const size_t n = std::strlen(text);
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

bool matches_at(const char* text, const char* name, int32_t position)
{
    if (!text || !name) return false;
    return bytes_match(text, text_length(text), name, text_length(name), position);
}

bool ends_with(const char* text, const char* name)
{
    if (!text || !name) return false;
    const int32_t t = text_length(text);
    const int32_t n = text_length(name);
    if (n > t) return false;
    return matches_at(text, name, t - n);
}

int32_t sign_extend(int32_t value, int32_t bits)
{
    if (bits < 1 || bits > 31) return value;
    const uint32_t sign_bit = uint32_t{1} << (bits - 1);
    const auto u = static_cast<uint32_t>(value);
    if (!(u & sign_bit)) return value;
    return static_cast<int32_t>(u | ~(sign_bit - 1));
}

int32_t bits_needed(int32_t value)
{
    std::printf("BITS: %d\n", value);
    int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
    int32_t shifts = 0;
    while (magnitude != 0) {
        magnitude >>= 1;
        ++shifts;
    }
    std::printf("BITS: %d\n", shifts + 1);
    return shifts + 1;
}

char* sample_file_to_text(const SampleFile* file)
{
    if (!file) sample_file_error();
    return nullptr;
}

SampleFile* sample_file_from_text(const char* text)
{
    if (!text) sample_file_error();
    return nullptr;
}

int sample_file_equal(const SampleFile* a, const SampleFile* b)
{
    if (!a || !b) {
        sample_file_error();
        return 0;
    }
    return 1;
}

SampleFile* sample_file_copy(const SampleFile* file)
{
    if (!file) sample_file_error();
    return nullptr;
}
