#include "flash/flash.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// One value followed through its turns: the extreme reached since its last
// transition, and that transition's direction (+1 up, -1 down). Every value
// starts at black, as if it had just fallen there.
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

// Whether value makes a luminance transition: a step of at least
// FLASH_GENERAL_STEP from the extreme, against the last direction, the
// darker end below FLASH_DARK_LIMIT.
bool luminance_turns(const Track& track, float value)
{
    if (track.direction > 0)
        return track.extreme - value >= float(FLASH_GENERAL_STEP) &&
               value < float(FLASH_DARK_LIMIT);
    return value - track.extreme >= float(FLASH_GENERAL_STEP) &&
           track.extreme < float(FLASH_DARK_LIMIT);
}

// Whether value makes a red transition: a step of more than FLASH_RED_STEP
// from the extreme, against the last direction, to or from a saturated red.
bool red_turns(const Track& track, float value, bool saturated)
{
    if (!(saturated || track.saturated)) return false;
    if (track.direction > 0) return track.extreme - value > float(FLASH_RED_STEP);
    return value - track.extreme > float(FLASH_RED_STEP);
}

// Moves the track to value: a turn when it makes a transition, else a new
// extreme when it goes further the same way. Gives true for a new extreme
// or a turn (the value is the track's extreme now).
bool follow(Track* track, float value, bool saturated, bool turns)
{
    if (turns) {
        track->direction = int8_t(-track->direction);
    } else if (track->direction > 0 ? value < track->extreme : value > track->extreme) {
        return false;
    }
    track->extreme = value;
    track->saturated = saturated;
    return true;
}

// The transitions of one kind of every placement of the field: its last
// direction and one bit a frame for the last second.
struct Fields {
    std::vector<uint64_t> history;
    std::vector<int8_t> direction;  // of the placement's last transition; -1 at first
    std::vector<uint8_t> changed;   // this frame: bit 0 up, bit 1 down over the limit
    int32_t best_area = 0;          // this frame's largest area changing together
    int32_t most = 0;               // this frame's most transitions in a second
};

// The whole picture's mean of one kind: its track, every pixel's value when
// the mean was at its extreme, and one bit a frame for the last second.
struct Whole {
    Track track;
    std::vector<float> at_extreme;
    uint64_t history = 0;
    int32_t most = 0;  // transitions in the last second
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
    int32_t rate;
    uint64_t second;  // the bits of the last second's frames
    std::vector<Track> luminance;
    std::vector<Track> red;
    std::vector<float> luminance_value;     // this frame's, every pixel
    std::vector<float> red_value;           // a saturated pixel's red value, 0 for others
    std::vector<uint8_t> luminance_change;  // this frame's transitions (Change)
    std::vector<uint8_t> red_change;
    std::vector<int32_t> sums;  // running sums of one change, (width + 1) × (height + 1)
    Fields general_fields;
    Fields red_fields;
    Whole whole_luminance;
    Whole whole_red;
    int64_t frames = 0;             // taken so far
    std::vector<uint8_t> flashing;  // the last FLASH_EXTENDED_SPAN seconds: 4+ transitions
    size_t flashing_at = 0;         // the ring's next place
    int32_t sustained = 0;          // flashing frames in the ring
};

namespace {

Change change_of(bool transition, const Track& track)
{
    if (!transition) return CHANGE_NONE;
    return track.direction > 0 ? CHANGE_UP : CHANGE_DOWN;
}

// For one kind of transition (changes: a Change a pixel): the area of every
// field placement changing together (up, or down), the placement's
// transition when an area over the limit goes against its last one, a bit
// of history for every placement, and the frame's largest area and most
// transitions in a second.
void count_fields(FlashAnalysis* a, const std::vector<uint8_t>& changes, Fields* fields)
{
    const int32_t w = a->width;
    const int32_t stride = w + 1;
    const int32_t limit = flash_area_limit(a);
    const int32_t fw = a->field_width;
    const int32_t across = w - fw + 1;
    const int32_t down = a->height - a->field_height + 1;
    int32_t* sums = a->sums.data();
    std::fill(fields->changed.begin(), fields->changed.end(), 0);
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
            uint8_t* changed = fields->changed.data() + size_t(y) * across;
            for (int32_t x = 0; x < across; ++x) {
                const int32_t area = bottom[x + fw] - bottom[x] - top[x + fw] + top[x];
                best_area = std::max(best_area, area);
                changed[x] |= uint8_t(area > limit) * change;
            }
        }
    }
    int32_t most = 0;
    for (size_t i = 0; i < fields->history.size(); ++i) {
        // Up after down, down after up, or both ways at once (which goes
        // against the last transition whichever it was).
        const uint8_t changed = fields->changed[i];
        int8_t& direction = fields->direction[i];
        const bool turns = changed == (CHANGE_UP | CHANGE_DOWN) ||
                           (changed == CHANGE_UP && direction < 0) ||
                           (changed == CHANGE_DOWN && direction > 0);
        if (turns) direction = int8_t(-direction);
        uint64_t& bits = fields->history[i];
        bits = ((bits << 1) | uint64_t(turns)) & a->second;
        most = std::max(most, std::popcount(bits));
    }
    fields->best_area = best_area;
    fields->most = most;
}

// The whole picture's mean of one kind (values: every pixel's), its
// transition when the mean turns and more than a quarter of the picture
// moved the same way, by at least a tenth of step, since the mean's extreme.
void count_whole(FlashAnalysis* a, const std::vector<float>& values, bool red, float step,
                 Whole* whole)
{
    double total = 0;
    for (float v : values) total += v;
    const float mean = float(total / double(values.size()));
    const bool could_turn =
        red ? red_turns(whole->track, mean, true) : luminance_turns(whole->track, mean);
    bool turns = false;
    if (could_turn) {
        const float least = step / 10;
        const float* before = whole->at_extreme.data();
        size_t moved = 0;
        if (whole->track.direction < 0) {
            for (size_t i = 0; i < values.size(); ++i) moved += values[i] - before[i] >= least;
        } else {
            for (size_t i = 0; i < values.size(); ++i) moved += before[i] - values[i] >= least;
        }
        turns = moved * 4 > values.size();
    }
    if (follow(&whole->track, mean, true, turns))
        std::copy(values.begin(), values.end(), whole->at_extreme.begin());
    whole->history = ((whole->history << 1) | uint64_t(turns)) & a->second;
    whole->most = std::popcount(whole->history);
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
    a->rate = rate;
    a->second = rate == FLASH_MAX_RATE ? ~uint64_t(0) : (uint64_t(1) << rate) - 1;
    const size_t placements =
        size_t(width - a->field_width + 1) * size_t(height - a->field_height + 1);
    try {
        a->luminance.resize(size_t(pixels));
        a->red.resize(size_t(pixels));
        a->luminance_value.resize(size_t(pixels));
        a->red_value.resize(size_t(pixels));
        a->luminance_change.resize(size_t(pixels));
        a->red_change.resize(size_t(pixels));
        a->sums.assign(size_t(width + 1) * size_t(height + 1), 0);
        for (Fields* fields : {&a->general_fields, &a->red_fields}) {
            fields->history.assign(placements, 0);
            fields->direction.assign(placements, -1);
            fields->changed.assign(placements, 0);
        }
        for (Whole* whole : {&a->whole_luminance, &a->whole_red})
            whole->at_extreme.assign(size_t(pixels), 0);
        a->flashing.assign(size_t(rate) * FLASH_EXTENDED_SPAN, 0);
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

int32_t flash_sustained_limit(const FlashAnalysis* analysis)
{
    return analysis ? analysis->rate * FLASH_EXTENDED_SECONDS : 0;
}

namespace {

// A pixel's values: its relative luminance, its red value and whether it is
// a saturated red.
struct Values {
    float luminance;
    float redness;
    bool saturated;
};

Values values_of(uint32_t p)
{
    const float r = linear[(p >> 16) & 0xff];
    const float g = linear[(p >> 8) & 0xff];
    const float b = linear[p & 0xff];
    const float sum = r + g + b;
    return Values{0.2126f * r + 0.7152f * g + 0.0722f * b, std::max(0.0f, r - g - b) * 320.0f,
                  sum > 0 && r >= float(FLASH_RED_SATURATION) * sum};
}

bool takes(const FlashAnalysis* a, const Image* picture)
{
    return a && picture && picture->pixels && picture->width == a->width &&
           picture->height == a->height;
}

// Sets a whole picture's track and its pixels at the extreme to values.
void start_whole(Whole* whole, const std::vector<float>& values)
{
    double total = 0;
    for (float v : values) total += v;
    whole->track.extreme = float(total / double(values.size()));
    whole->track.saturated = true;
    std::copy(values.begin(), values.end(), whole->at_extreme.begin());
}

}  // namespace

bool flash_start_from(FlashAnalysis* analysis, const Image* picture)
{
    FlashAnalysis* a = analysis;
    if (!takes(a, picture) || a->frames != 0) return false;
    const size_t n = size_t(a->width) * a->height;
    for (size_t i = 0; i < n; ++i) {
        const Values v = values_of(picture->pixels[i]);
        a->luminance[i].extreme = v.luminance;
        a->red[i].extreme = v.redness;
        a->red[i].saturated = v.saturated;
        a->luminance_value[i] = v.luminance;
        a->red_value[i] = v.saturated ? v.redness : 0;
    }
    start_whole(&a->whole_luminance, a->luminance_value);
    start_whole(&a->whole_red, a->red_value);
    return true;
}

FlashFrame flash_add_frame(FlashAnalysis* analysis, const Image* picture)
{
    FlashAnalysis* a = analysis;
    if (!takes(a, picture)) return FlashFrame{};
    ++a->frames;
    const size_t n = size_t(a->width) * a->height;
    for (size_t i = 0; i < n; ++i) {
        const Values v = values_of(picture->pixels[i]);
        const float luminance = v.luminance;
        const float redness = v.redness;
        const bool saturated = v.saturated;
        Track& l = a->luminance[i];
        const bool general = luminance_turns(l, luminance);
        follow(&l, luminance, false, general);
        a->luminance_change[i] = change_of(general, l);
        Track& red = a->red[i];
        const bool red_turn = red_turns(red, redness, saturated);
        follow(&red, redness, saturated, red_turn);
        a->red_change[i] = change_of(red_turn, red);
        a->luminance_value[i] = luminance;
        a->red_value[i] = saturated ? redness : 0;
    }
    count_fields(a, a->luminance_change, &a->general_fields);
    count_fields(a, a->red_change, &a->red_fields);
    count_whole(a, a->luminance_value, false, float(FLASH_GENERAL_STEP), &a->whole_luminance);
    count_whole(a, a->red_value, true, float(FLASH_RED_STEP), &a->whole_red);
    FlashFrame counts{a->general_fields.most,
                      a->red_fields.most,
                      a->general_fields.best_area,
                      a->red_fields.best_area,
                      a->whole_luminance.most,
                      a->whole_red.most,
                      0};
    // The ring of the last seconds: which frames flashed at 4 or more.
    uint8_t& oldest = a->flashing[a->flashing_at];
    a->sustained -= oldest;
    oldest = flash_most_transitions(counts) >= FLASH_EXTENDED_TRANSITIONS;
    a->sustained += oldest;
    a->flashing_at = (a->flashing_at + 1) % a->flashing.size();
    counts.sustained = a->sustained;
    return counts;
}

int32_t flash_most_transitions(const FlashFrame& counts)
{
    return std::max({counts.general, counts.red, counts.whole_general, counts.whole_red});
}

FlashFrame flash_frame_most(const FlashFrame& a, const FlashFrame& b)
{
    return {std::max(a.general, b.general),
            std::max(a.red, b.red),
            std::max(a.general_area, b.general_area),
            std::max(a.red_area, b.red_area),
            std::max(a.whole_general, b.whole_general),
            std::max(a.whole_red, b.whole_red),
            std::max(a.sustained, b.sustained)};
}

bool flash_frame_within_limit(const FlashFrame& counts)
{
    return flash_most_transitions(counts) <= FLASH_TRANSITION_LIMIT;
}

bool flash_frame_extended(const FlashAnalysis* analysis, const FlashFrame& counts)
{
    return analysis && counts.sustained >= flash_sustained_limit(analysis);
}
