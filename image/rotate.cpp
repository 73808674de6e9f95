#include "image/rotate.hpp"

#include <cstdlib>

#include "demo/tables.hpp"

namespace {

// The table entry at index N - k for k in 0..N-1, where index N reads as 0.
int64_t sine_from_end(int32_t k)
{
    return k == 0 ? 0 : sine_table[size_t(SINE_LENGTH - k)];
}

}  // namespace

Image* image_rotate(const Image* source, int32_t angle)
{
    if (!source || source->width < 0 || source->height < 0 ||
        (!source->pixels && int64_t(source->width) * source->height > 0)) {
        image_error();
        return nullptr;
    }
    int64_t width = source->width, height = source->height;
    int64_t result_width = (width * 92667) >> 16, result_height = (height * 92667) >> 16;
    Image* result = image_new();
    if (!result) return nullptr;
    image_resize(result, int32_t(result_width), int32_t(result_height));
    if (result->width != result_width || result->height != result_height) {  // reported
        image_destroy(&result);
        return nullptr;
    }

    int32_t turn = ((angle % SINE_LENGTH) + SINE_LENGTH) % SINE_LENGTH;
    int64_t s = sine_from_end(turn);                        // -sin
    int64_t c = sine_from_end((turn + 256) % SINE_LENGTH);  // -cos
    int64_t centre_x = width / 2, centre_y = height / 2;
    int64_t result_centre_x = result_width / 2, result_centre_y = result_height / 2;

    uint32_t* out = result->pixels;
    for (int64_t y = 0; y < result_height; ++y) {
        int64_t ry = y - result_centre_y;
        // Each product is shifted on its own, as the rounding depends on it.
        int64_t u_row = -((ry * s) >> 15) + centre_x;
        int64_t v_row = ((ry * c) >> 15) + centre_y;
        for (int64_t x = 0; x < result_width; ++x) {
            int64_t rx = x - result_centre_x;
            int64_t u = ((rx * c) >> 15) + u_row;
            int64_t v = ((rx * s) >> 15) + v_row;
            *out++ =
                (u >= 0 && u < width && v >= 0 && v < height) ? source->pixels[v * width + u] : 0;
        }
    }
    return result;
}

int32_t* image_line_points(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    int64_t step_x = dx < 0 ? -1 : 1, step_y = dy < 0 ? -1 : 1;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int64_t n = adx > ady ? adx : ady;
    // The error walk below starts at n / 2; for n == 1 that is 0, which would
    // step the minor coordinate of a straight line and miss its end point, so
    // a minor delta of 0 never steps.
    if (2 * n + 2 > INT32_MAX) {
        image_error();
        return nullptr;
    }
    auto* list = static_cast<int32_t*>(std::malloc(size_t(2 * n + 3) * sizeof(int32_t)));
    if (!list) {
        image_error();
        return nullptr;
    }
    list[0] = int32_t(2 * n + 2);
    int32_t* out = list + 1;
    int64_t x = x0, y = y0;
    if (adx > ady) {
        int64_t err = adx >> 1;
        for (int64_t i = 0; i <= n; ++i) {
            *out++ = int32_t(x);
            *out++ = int32_t(y);
            x += step_x;
            err -= ady;
            if (err <= 0 && ady != 0) {
                err += adx;
                y += step_y;
            }
        }
    } else {
        int64_t err = ady >> 1;
        for (int64_t i = 0; i <= n; ++i) {
            *out++ = int32_t(x);
            *out++ = int32_t(y);
            y += step_y;
            err -= adx;
            if (err <= 0 && adx != 0) {
                err += ady;
                x += step_x;
            }
        }
    }
    return list;
}
