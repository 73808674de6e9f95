// Looks at what the running demo showed and played, as a viewer would:
//   shotcheck balls SHOT.ppm        vertical bars across the frame, balls on them
//   shotcheck scroller SHOT.ppm     coloured text along the top, the cylinder along the bottom
//   shotcheck logo SHOT.ppm         a coloured logo and the sound's trace on a mostly dark frame
//   shotcheck brightness SHOT.ppm   prints the mean channel value (0..255)
//   shotcheck enlarged SHOT.ppm K OUT.ppm
//                                   the 320 x 240 picture K times as large, centred
//                                   on black, every K x K block one colour; the
//                                   picture, shrunk back, written to OUT.ppm
//   shotcheck audio CAPTURE.raw     silent at first, then the one-second master loop
// Exits 0 when the picture or sound is what the part should show, else 1
// with the reason on standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/tables.hpp"
#include "image/image.hpp"
#include "image/pnm.hpp"
#include "sound/audio_output.hpp"

namespace {

int fail(const std::string& why)
{
    std::fprintf(stderr, "shotcheck: %s\n", why.c_str());
    return 1;
}

uint32_t at(const Image* image, int32_t x, int32_t y)
{
    return image_get_pixel(image, x, y);
}

// Neighbour pairs that are equal along one axis and differ along the other:
// vertical bars make many "same below, different beside" pixels.
struct BarScore {
    int vertical = 0;
    int horizontal = 0;
};

BarScore bar_score(const Image* shot, int32_t top, int32_t bottom)
{
    BarScore score;
    for (int32_t y = top; y + 1 < bottom; ++y)
        for (int32_t x = 0; x + 1 < shot->width; ++x) {
            bool same_below = at(shot, x, y) == at(shot, x, y + 1);
            bool same_beside = at(shot, x, y) == at(shot, x + 1, y);
            score.vertical += same_below && !same_beside;
            score.horizontal += same_beside && !same_below;
        }
    return score;
}

int check_size(const Image* shot)
{
    if (shot->width != 320 || shot->height != 240)
        return fail("screenshot is " + std::to_string(shot->width) + "x" +
                    std::to_string(shot->height) + ", not 320x240");
    return 0;
}

int check_balls(const Image* shot)
{
    BarScore s = bar_score(shot, 0, shot->height);
    if (s.vertical < 20 * s.horizontal + 1000)
        return fail("no vertical bars: vertical " + std::to_string(s.vertical) + ", horizontal " +
                    std::to_string(s.horizontal));
    // Bars leave a column one colour from top to bottom; a ball breaks it.
    int broken = 0;
    for (int32_t x = 0; x < shot->width; ++x)
        for (int32_t y = 1; y < shot->height; ++y)
            if (at(shot, x, y) != at(shot, x, 0)) {
                ++broken;
                break;
            }
    if (broken < 60)
        return fail("no balls: only " + std::to_string(broken) + " columns are broken");
    return 0;
}

int check_scroller(const Image* shot)
{
    int text = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < shot->width; ++x)
            if (std::find(TEXT_BAR_COLOURS.begin(), TEXT_BAR_COLOURS.end(), at(shot, x, y)) !=
                TEXT_BAR_COLOURS.end())
                ++text;
    if (text < 100)
        return fail("no coloured text along the top: " + std::to_string(text) + " pixels");

    Image* cylinder = image_load("gfx/QIROCYLI.ppm");
    if (!cylinder) return fail("cannot read gfx/QIROCYLI.ppm");
    const int32_t left = (shot->width - cylinder->width) / 2;
    const int32_t top = shot->height - cylinder->height;
    int covered = 0, total = 0;
    for (int32_t y = 0; y < cylinder->height; ++y)
        for (int32_t x = 0; x < cylinder->width; ++x) {
            uint32_t c = at(cylinder, x, y);
            if (!c) continue;
            ++total;
            uint32_t f = at(shot, left + x, top + y);
            bool holds_half = true;
            for (int shift : {0, 8, 16})
                holds_half = holds_half && ((f >> shift) & 0xFF) >= (((c >> shift) & 0xFF) >> 1);
            covered += holds_half;
        }
    image_destroy(&cylinder);
    if (covered < total * 98 / 100)
        return fail("the cylinder is not along the bottom: " + std::to_string(covered) + " of " +
                    std::to_string(total));
    BarScore s = bar_score(shot, 8, top);
    if (s.horizontal < 3 * s.vertical) return fail("no horizontal bars behind the balls");
    return 0;
}

int check_logo(const Image* shot)
{
    int dark = 0, coloured = 0;
    for (int32_t y = 0; y < shot->height; ++y)
        for (int32_t x = 0; x < shot->width; ++x) {
            uint32_t p = at(shot, x, y);
            int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (std::max({r, g, b}) < 24) ++dark;
            if (std::max({r, g, b}) - std::min({r, g, b}) >= 48) ++coloured;
        }
    if (coloured < 3000) return fail("no coloured logo: " + std::to_string(coloured) + " pixels");
    if (dark < 15000) return fail("the frame is not mostly dark: " + std::to_string(dark));
    // The trace of the sound: light points (every channel high), one per
    // column, wherever the sound's value keeps them inside the frame. The
    // logo's hues always have a channel near 0 and never look like that.
    int traced = 0;
    for (int32_t x = 0; x < shot->width; ++x)
        for (int32_t y = 0; y < shot->height; ++y) {
            uint32_t p = at(shot, x, y);
            if ((p >> 16 & 0xFF) >= 0x70 && (p >> 8 & 0xFF) >= 0x70 && (p & 0xFF) >= 0x70) {
                ++traced;
                break;
            }
        }
    if (traced < 60)
        return fail("no oscilloscope trace: light points in " + std::to_string(traced) +
                    " columns");
    return 0;
}

int brightness(const Image* shot)
{
    uint64_t sum = 0;
    for (int32_t i = 0; i < shot->width * shot->height; ++i) {
        uint32_t p = shot->pixels[i];
        sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    }
    std::printf("%d\n", int(sum / (3u * uint64_t(shot->width) * uint64_t(shot->height))));
    return 0;
}

// The capture holds signed 16-bit little-endian values; a runtime that
// converts to stereo writes each value twice.
int check_audio(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> v(bytes.size() / 2);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    bool stereo = v.size() >= 2;
    for (size_t i = 0; i + 1 < v.size() && stereo; i += 2) stereo = v[i] == v[i + 1];
    std::vector<int16_t> mono;
    for (size_t i = 0; i < v.size(); i += stereo ? 2 : 1) mono.push_back(v[i]);
    const size_t second = SOUND_RATE;
    auto first = std::find_if(mono.begin(), mono.end(), [](int16_t x) { return x != 0; });
    if (first == mono.end())
        return fail("the capture is silent (" + std::to_string(mono.size()) + " values)");
    size_t start = size_t(first - mono.begin());
    if (start < second / 4)
        return fail("sound before the first event at value " + std::to_string(start));
    // The master is one second long and replayed: some stretch of a second
    // after the first event repeats exactly one second later.
    size_t best = 0;
    for (size_t s = start; s + 2 * second <= mono.size(); s += second / 10) {
        size_t same = 0;
        while (same < second && mono[s + same] == mono[s + same + second]) ++same;
        best = std::max(best, same);
    }
    std::printf("values %zu, stereo %d, first sound at %.2f s, longest one-second repeat %zu\n",
                mono.size(), int(stereo), double(start) / double(second), best);
    if (best < second / 2) return fail("no one-second loop in the capture");
    return 0;
}

int check_enlarged(const Image* shot, int32_t k, const char* out)
{
    const int32_t width = 320 * k;
    const int32_t height = 240 * k;
    if (k < 1 || shot->width < width || shot->height < height)
        return fail("a " + std::to_string(shot->width) + "x" + std::to_string(shot->height) +
                    " screenshot cannot hold the picture " + std::to_string(k) + " times");
    const int32_t left = (shot->width - width) / 2;
    const int32_t top = (shot->height - height) / 2;
    for (int32_t y = 0; y < shot->height; ++y)
        for (int32_t x = 0; x < shot->width; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            const uint32_t pixel = at(shot, x, y) & 0xFFFFFF;
            if (!inside && pixel != 0)
                return fail("not black around the picture at (" + std::to_string(x) + ", " +
                            std::to_string(y) + ")");
            if (inside &&
                pixel != (at(shot, left + (x - left) / k * k, top + (y - top) / k * k) & 0xFFFFFF))
                return fail("the " + std::to_string(k) + "x" + std::to_string(k) + " block at (" +
                            std::to_string(x) + ", " + std::to_string(y) + ") is not one colour");
        }
    Image* picture = image_new();
    if (!picture) return fail("out of memory");
    image_resize(picture, 320, 240);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            image_put_pixel(picture, x, y, at(shot, left + x * k, top + y * k) & 0xFFFFFF);
    const int saved = image_save(picture, out);
    image_destroy(&picture);
    if (!saved) return fail(std::string("cannot write ") + out);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "enlarged" ? argc != 5 : argc != 3)
        return fail(
            "usage: shotcheck balls|scroller|logo|brightness|audio FILE, or enlarged FILE K OUT");
    if (what == "audio") return check_audio(argv[2]);
    Image* shot = image_load(argv[2]);
    if (!shot) return fail(std::string("cannot read ") + argv[2]);
    if (what == "enlarged") {
        const int result = check_enlarged(shot, std::atoi(argv[3]), argv[4]);
        image_destroy(&shot);
        return result;
    }
    int result = what == "brightness" ? brightness(shot) : check_size(shot);
    if (result == 0) {
        if (what == "balls")
            result = check_balls(shot);
        else if (what == "scroller")
            result = check_scroller(shot);
        else if (what == "logo")
            result = check_logo(shot);
        else if (what != "brightness")
            result = fail("unknown check " + what);
    }
    image_destroy(&shot);
    return result;
}
