// Reads arbitrary text as a Sample's text form; whatever reads back must
// write and read again to the same values. The same bytes also go through
// the raw reader.
#include "sound/sample_text.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (!text) return 0;
    std::memcpy(text, data, size);
    text[size] = '\0';
    Sample* s = sample_from_text(text);
    std::free(text);
    if (s) {
        char* again = sample_to_text(s);
        if (again) {
            Sample* back = sample_from_text(again);
            if (!back || !sample_equal(s, back)) std::abort();
            sample_destroy(&back);
            std::free(again);
        }
        sample_destroy(&s);
    }

    if (size > 0) {
        FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (f) {
            const int32_t bits = (data[0] & 1) ? 16 : 8;
            const char order = (data[0] & 2) ? 'b' : 'l';
            const char sign = (data[0] & 4) ? 'u' : 's';
            Sample* raw = sample_read_raw(f, bits, order, sign);
            const int32_t expected =
                bits == 8 ? static_cast<int32_t>(size) : static_cast<int32_t>(size / 2);
            if (!raw || raw->count != expected) std::abort();
            sample_destroy(&raw);
            std::fclose(f);
        }
    }
    return 0;
}
