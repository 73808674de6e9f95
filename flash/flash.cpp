#include "flash/flash.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// One pixel's value followed through its turns: the extreme reached since
// its last transition, and that transition's direction (+1 up, -1 down).
// Every pixel starts at black, as if it had just fallen there.
struct Track {
    float extreme = 0;
    int8_t direction = -1;
    bool saturated = false;  // the red track: the extreme is a saturated red
};

// The 8-bit sRGB channel values made linear.
std::array<float, 256> make_linear()
{
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        table[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return table;
}

const std::array<float, 256> linear = make_linear();

// A luminance transition: a step of at least FLASH_GENERAL_STEP from the
// extreme, against the last direction, the darker end below FLASH_DARK_LIMIT.
bool step_luminance(Track* track, float value)
{
    if (track->direction > 0) {
        if (value >= track->extreme) {
            track->extreme = value;
            return false;
        }
        if (track->extreme - value < float(FLASH_GENERAL_STEP) || value >= float(FLASH_DARK_LIMIT))
            return false;
    } else {
        if (value <= track->extreme) {
            track->extreme = value;
            return false;
        }
        if (value - track->extreme < float(FLASH_GENERAL_STEP) ||
            track->extreme >= float(FLASH_DARK_LIMIT))
            return false;
    }
    track->direction = int8_t(-track->direction);
    track->extreme = value;
    return true;
}

// A red transition: a step of more than FLASH_RED_STEP from the extreme,
// against the last direction, to or from a saturated red.
bool step_red(Track* track, float value, bool saturated)
{
    if (track->direction > 0) {
        if (value >= track->extreme) {
            track->extreme = value;
            track->saturated = saturated;
            return false;
        }
        if (track->extreme - value <= float(FLASH_RED_STEP) || !(saturated || track->saturated))
            return false;
    } else {
        if (value <= track->extreme) {
            track->extreme = value;
            track->saturated = saturated;
            return false;
        }
        if (value - track->extreme <= float(FLASH_RED_STEP) || !(saturated || track->saturated))
            return false;
    }
    track->direction = int8_t(-track->direction);
    track->extreme = value;
    track->saturated = saturated;
    return true;
}

// The transitions of one kind in the frames of the last second, for every
// placement of the field, one bit a frame.
struct Fields {
    std::vector<uint64_t> history;
    std::vector<uint8_t> flashed;  // this frame: the placement's area flashed together
    int32_t best_area = 0;         // this frame's largest area flashing together
    int32_t most = 0;              // this frame's most transitions in a second
};

// This frame's transition of a pixel: none, up or down. Pixels that go the
// same way in the same frame change together.
enum Change : uint8_t { CHANGE_NONE = 0, CHANGE_UP = 1, CHANGE_DOWN = 2 };

}  // namespace

struct FlashAnalysis {
    int32_t width;
    int32_t height;
    int32_t field_width;
    int32_t field_height;
    uint64_t second;  // the bits of the last second's frames
    std::vector<Track> luminance;
    std::vector<Track> red;
    std::vector<uint8_t> luminance_change;  // this frame's transitions (Change)
    std::vector<uint8_t> red_change;
    std::vector<int32_t> sums;  // running sums of one change, (width + 1) × (height + 1)
    Fields general_fields;
    Fields red_fields;
};

namespace {

Change change_of(bool transition, const Track& track)
{
    if (!transition) return CHANGE_NONE;
    return track.direction > 0 ? CHANGE_UP : CHANGE_DOWN;
}

// For one kind of transition (changes: a Change a pixel): the area of every
// field placement changing together (up, or down), a bit of history for
// every placement (set when either area is over the limit), and the frame's
// largest area and most transitions in a second.
void count_fields(FlashAnalysis* a, const std::vector<uint8_t>& changes, Fields* fields)
{
    const int32_t w = a->width;
    const int32_t stride = w + 1;
    const int32_t limit = flash_area_limit(a);
    const int32_t fw = a->field_width;
    const int32_t across = w - fw + 1;
    const int32_t down = a->height - a->field_height + 1;
    int32_t* sums = a->sums.data();
    std::fill(fields->flashed.begin(), fields->flashed.end(), 0);
    int32_t best_area = 0;

    std::array<int32_t, 3> pixels{};
    for (uint8_t change : changes) ++pixels[change];
    for (uint8_t change : {CHANGE_UP, CHANGE_DOWN}) {
        // A change with no more pixels in the whole picture than the limit
        // and the largest area so far can change neither.
        if (pixels[change] <= limit && pixels[change] <= best_area) continue;
        for (int32_t y = 0; y < a->height; ++y) {
            int32_t row = 0;
            const uint8_t* c = changes.data() + size_t(y) * w;
            int32_t* above = sums + size_t(y) * stride;
            int32_t* here = above + stride;
            for (int32_t x = 0; x < w; ++x) {
                row += c[x] == change;
                here[x + 1] = above[x + 1] + row;
            }
        }
        for (int32_t y = 0; y < down; ++y) {
            const int32_t* top = sums + size_t(y) * stride;
            const int32_t* bottom = top + size_t(a->field_height) * stride;
            uint8_t* flashed = fields->flashed.data() + size_t(y) * across;
            for (int32_t x = 0; x < across; ++x) {
                const int32_t area = bottom[x + fw] - bottom[x] - top[x + fw] + top[x];
                best_area = std::max(best_area, area);
                flashed[x] |= area > limit;
            }
        }
    }
    int32_t most = 0;
    for (size_t i = 0; i < fields->history.size(); ++i) {
        uint64_t& bits = fields->history[i];
        bits = ((bits << 1) | fields->flashed[i]) & a->second;
        most = std::max(most, std::popcount(bits));
    }
    fields->best_area = best_area;
    fields->most = most;
}

}  // namespace

FlashAnalysis* flash_new(int32_t width, int32_t height, int32_t field_width, int32_t field_height,
                         int32_t rate)
{
    if (width < 1 || height < 1 || field_width < 1 || field_height < 1 || rate < 1 ||
        rate > FLASH_MAX_RATE)
        return nullptr;
    const int64_t pixels = int64_t(width) * height;
    if (pixels > (int64_t(1) << 28)) return nullptr;
    std::unique_ptr<FlashAnalysis> a(new (std::nothrow) FlashAnalysis{});
    if (!a) return nullptr;
    a->width = width;
    a->height = height;
    a->field_width = std::min(field_width, width);
    a->field_height = std::min(field_height, height);
    a->second = rate == FLASH_MAX_RATE ? ~uint64_t(0) : (uint64_t(1) << rate) - 1;
    const size_t placements =
        size_t(width - a->field_width + 1) * size_t(height - a->field_height + 1);
    try {
        a->luminance.resize(size_t(pixels));
        a->red.resize(size_t(pixels));
        a->luminance_change.resize(size_t(pixels));
        a->red_change.resize(size_t(pixels));
        a->sums.assign(size_t(width + 1) * size_t(height + 1), 0);
        for (Fields* fields : {&a->general_fields, &a->red_fields}) {
            fields->history.assign(placements, 0);
            fields->flashed.assign(placements, 0);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return a.release();
}

void flash_destroy(FlashAnalysis** owner)
{
    if (!owner) return;
    delete *owner;
    *owner = nullptr;
}

int32_t flash_area_limit(const FlashAnalysis* analysis)
{
    if (!analysis) return 0;
    return int32_t(int64_t(analysis->field_width) * analysis->field_height / 4);
}

FlashFrame flash_add_frame(FlashAnalysis* analysis, const Image* picture)
{
    FlashAnalysis* a = analysis;
    if (!a || !picture || !picture->pixels || picture->width != a->width ||
        picture->height != a->height)
        return FlashFrame{0, 0, 0, 0};
    const size_t n = size_t(a->width) * a->height;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = picture->pixels[i];
        const float r = linear[(p >> 16) & 0xff];
        const float g = linear[(p >> 8) & 0xff];
        const float b = linear[p & 0xff];
        const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float redness = std::max(0.0f, r - g - b) * 320.0f;
        const float sum = r + g + b;
        const bool saturated = sum > 0 && r >= float(FLASH_RED_SATURATION) * sum;
        const bool general = step_luminance(&a->luminance[i], luminance);
        a->luminance_change[i] = change_of(general, a->luminance[i]);
        a->red_change[i] = change_of(step_red(&a->red[i], redness, saturated), a->red[i]);
    }
    count_fields(a, a->luminance_change, &a->general_fields);
    count_fields(a, a->red_change, &a->red_fields);
    return FlashFrame{a->general_fields.most / 2, a->red_fields.most / 2,
                      a->general_fields.best_area, a->red_fields.best_area};
}

bool flash_frame_passes(const FlashFrame& counts)
{
    return counts.general <= FLASH_LIMIT && counts.red <= FLASH_LIMIT;
}
