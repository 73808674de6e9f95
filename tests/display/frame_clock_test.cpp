// The frame clock against simulated displays: refresh rates from 30 to 240 Hz
// with vsync, none at all, stalls and a clock that jumps. The simulation runs
// the real program's loop (draw, ask the clock, sleep, present) on a
// simulated time line, with a drawing time and a sleep overshoot that vary
// from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "display/frame_clock.hpp"

namespace {

constexpr int64_t MS = 1'000'000;
constexpr int64_t SECOND = FRAME_CLOCK_SECOND;
constexpr int64_t HOUR = 3600 * SECOND;
constexpr int64_t FRAME = SECOND / 60;  // rounded down: 16 666 666 ns

struct Display {
    double hz;  // refresh rate; 0: no vsync, a present shows at once
    // The browser: a present waits for animation frames (one per refresh, at
    // least the next one) and the clock is told the frame's time, which
    // wanders by up to half a millisecond; otherwise the desktop: a sleep,
    // then a present that returns at the next refresh.
    bool browser = false;
    int64_t phase = 3 * MS;  // the refreshes' offset from the clock's origin
};

// What happens to one frame, at the loop's step `frame` (counted from 0).
struct Event {
    int64_t stall = 0;       // extra drawing time (a debugger, a hidden tab)
    int64_t clock_jump = 0;  // the clock moves by this, forward or back
};

struct Timeline {
    std::vector<int64_t> shown;    // when each frame reached the display
    std::vector<int64_t> refresh;  // the refresh that showed it (vsync only)
};

// Small deterministic noise: 0 .. limit - 1.
struct Noise {
    uint64_t state = 12345;
    int64_t next(int64_t limit)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int64_t((state >> 33) % uint64_t(limit));
    }
};

// Runs the frame loop for `duration` of simulated time. Drawing takes 0.5 to
// draw_ms ms (or draw_ms exactly when fixed), sleeps overshoot by up to
// 0.3 ms, and with vsync the present returns at the first refresh after it
// went ahead.
Timeline simulate(const Display& display, int64_t duration, double draw_ms = 4.0,
                  bool fixed = false, int64_t event_frame = -1, Event event = {})
{
    FrameClock clock = frame_clock_make(60);
    Noise noise;
    Timeline run;
    const int64_t origin = 1000 * SECOND;  // the clock's origin is arbitrary
    int64_t now = origin;
    const int64_t end = now + duration;
    const int64_t refresh_period = display.hz > 0 ? int64_t(std::llround(1e9 / display.hz)) : 0;
    // Refresh k comes at this time (and the browser reports it a little off).
    const auto refresh_time = [&](int64_t k) {
        return origin + display.phase + k * refresh_period;
    };
    const auto first_refresh_after = [&](int64_t t) {
        return std::max<int64_t>(0, (t - origin - display.phase) / refresh_period + 1);
    };
    for (int64_t frame = 0; now < end; ++frame) {
        const int64_t draw = int64_t(draw_ms * MS);
        now += fixed ? draw : MS / 2 + noise.next(std::max<int64_t>(draw - MS / 2, 1));
        if (frame == event_frame) now += event.stall + event.clock_jump;
        const int64_t wake = frame_clock_wake_time(&clock, now);
        EXPECT_GE(wake, now);
        if (display.browser) {
            // Animation frames until one whose reported time is due.
            int64_t k = first_refresh_after(now);
            int64_t reported = refresh_time(k) - MS / 2 + noise.next(MS);
            while (reported < wake) {
                ++k;
                reported = refresh_time(k) - MS / 2 + noise.next(MS);
            }
            run.refresh.push_back(k);
            frame_clock_presented(&clock, reported);
            now = refresh_time(k) + noise.next(MS / 2);
            run.shown.push_back(reported);
            continue;
        }
        if (wake > now) now = wake + noise.next(MS * 3 / 10);
        if (refresh_period > 0) {
            const int64_t k = first_refresh_after(now - 1);
            run.refresh.push_back(k);
            now = refresh_time(k);
        }
        frame_clock_presented(&clock, now);
        run.shown.push_back(now);
    }
    return run;
}

// Frames from the first_frame-th on that reached the display within [from, to).
int64_t presents_between(const Timeline& run, int64_t from, int64_t to, size_t first_frame = 0)
{
    return std::count_if(run.shown.begin() + int64_t(first_frame), run.shown.end(),
                         [&](int64_t t) { return t >= from && t < to; });
}

// The largest number of frames shown in any one second of the run.
int64_t most_in_a_second(const Timeline& run)
{
    int64_t most = 0;
    size_t first = 0;
    for (size_t last = 0; last < run.shown.size(); ++last) {
        while (run.shown[last] - run.shown[first] >= SECOND) ++first;
        most = std::max<int64_t>(most, int64_t(last - first + 1));
    }
    return most;
}

struct RateCase {
    std::string name;
    Display display;
    int64_t min_refreshes;  // refreshes between two frames' pictures, at least
    int64_t max_refreshes;  // and at most
    bool real_time;         // the display keeps up: 60 frames a second exactly
};

class FrameClockRates : public testing::TestWithParam<RateCase> {};

TEST_P(FrameClockRates, OneHourKeepsToTheScheduleWithoutDriftOrEarlyFrames)
{
    const RateCase& c = GetParam();
    const Timeline run = simulate(c.display, HOUR);
    const int64_t start = run.shown.front();
    if (c.real_time) {
        // At most one frame from 60 a second of real time after an hour.
        const int64_t expected = 60 * 3600;
        EXPECT_LE(std::llabs(presents_between(run, start, start + HOUR) - expected), 1);
    } else {
        // A display slower than 60: every refresh shows a new frame.
        const double expected = c.display.hz * 3600;
        EXPECT_NEAR(double(run.shown.size()), expected, expected * 0.001);
    }
    // No frame early: frame n goes ahead no sooner than n periods after the
    // first, less the lead.
    const FrameClock clock = frame_clock_make(60);
    for (size_t n = 0; n < run.shown.size(); ++n) {
        ASSERT_GE(run.shown[n] - start, int64_t(n) * SECOND / 60 - clock.lead) << "frame " << n;
    }
    EXPECT_LE(most_in_a_second(run), 61);
    // The refreshes per frame: each frame reaches the display on its own
    // refresh, and as many refreshes pass between two frames as the rates
    // allow.
    if (!run.refresh.empty()) {
        for (size_t n = 1; n < run.refresh.size(); ++n) {
            const int64_t step = run.refresh[n] - run.refresh[n - 1];
            ASSERT_GE(step, c.min_refreshes) << "frame " << n;
            ASSERT_LE(step, c.max_refreshes) << "frame " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FrameClockRates,
    testing::Values(
        // Slower than 60: the display sets the pace, no refresh is missed.
        RateCase{"vsync_30_Hz", {30.0}, 1, 1, false},
        RateCase{"vsync_59_94_Hz", {59.94}, 1, 1, false},
        // 60: every refresh brings a new frame, none is shown twice.
        RateCase{"vsync_60_Hz", {60.0}, 1, 1, true},
        // Faster: frames wait for their deadline and then for a refresh.
        RateCase{"vsync_75_Hz", {75.0}, 1, 2, true}, RateCase{"vsync_120_Hz", {120.0}, 2, 2, true},
        RateCase{"vsync_144_Hz", {144.0}, 2, 3, true},
        RateCase{"vsync_240_Hz", {240.0}, 4, 4, true}, RateCase{"no_vsync", {0.0}, 0, 0, true},
        // The browser's animation frames.
        RateCase{"browser_30_Hz", {30.0, true}, 1, 1, false},
        RateCase{"browser_60_Hz", {60.0, true}, 1, 1, true},
        RateCase{"browser_144_Hz", {144.0, true}, 2, 3, true},
        RateCase{"browser_unlimited_1000_Hz", {1000.0, true}, 14, 18, true}),
    [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST(FrameClock, AtSixtyHertzTheFrameIntervalsMatchTheRefreshes)
{
    // Drawing that takes up to 12 ms of the 16.7 still makes every refresh,
    // and the pictures come exactly one refresh apart.
    const Timeline run = simulate({60.0}, 60 * SECOND, 12.0);
    for (size_t n = 1; n < run.shown.size(); ++n) {
        ASSERT_EQ(run.refresh[n] - run.refresh[n - 1], 1) << "frame " << n;
    }
}

TEST(FrameClock, AtSixtyHertzARefreshJustAfterTheFirstPresentIsStillMet)
{
    // The schedule's deadlines fall a tenth of a millisecond before the
    // refreshes; sleeping a little too long must not miss them.
    const Timeline run = simulate({60.0, false, 4 * MS + MS / 10}, 60 * SECOND, 4.0, true);
    for (size_t n = 1; n < run.shown.size(); ++n) {
        ASSERT_EQ(run.refresh[n] - run.refresh[n - 1], 1) << "frame " << n;
    }
}

TEST(FrameClock, ASlowMachinePlaysSlowerWithoutSkippingOrHurrying)
{
    // 33 ms a frame: 30 frames a second, evenly, on a display without vsync.
    const Timeline run = simulate({0.0}, 60 * SECOND, 33.0, true);
    EXPECT_NEAR(double(run.shown.size()), 60.0 * 1000 / 33, 2);
    for (size_t n = 1; n < run.shown.size(); ++n) {
        ASSERT_GE(run.shown[n] - run.shown[n - 1], 33 * MS) << "frame " << n;
    }
}

TEST(FrameClock, AHitchIsNotMadeUpWithABurst)
{
    // 100 ms lost at frame 600, on a display without vsync and on one at
    // 60 Hz: the time is lost, and no second holds more than 60 frames.
    for (const Display display : {Display{0.0}, Display{60.0}}) {
        const int64_t at_frame = 600;
        const Timeline run = simulate(display, 30 * SECOND, 4.0, false, at_frame, {100 * MS, 0});
        const double expected = double(run.shown.back() - run.shown.front()) * 60 / SECOND;
        // 100 ms less what the frame would have waited anyway.
        const double lost = expected - double(run.shown.size());
        EXPECT_GE(lost, 3.0) << display.hz;
        EXPECT_LE(lost, 7.0) << display.hz;
        EXPECT_LE(most_in_a_second(run), 61) << display.hz;
    }
}

struct StallCase {
    std::string name;
    Display display;
    Event event;
};

class FrameClockStalls : public testing::TestWithParam<StallCase> {};

TEST_P(FrameClockStalls, TheScheduleStartsAgainFromThePresentMoment)
{
    const StallCase& c = GetParam();
    const int64_t at_frame = 600;
    const Timeline run = simulate(c.display, 30 * SECOND, 4.0, false, at_frame, c.event);
    // The frame after the event goes ahead right away: no wait of more than a
    // frame, even when the clock went back.
    const int64_t before = run.shown[at_frame - 1];
    const int64_t after = run.shown[at_frame];
    const int64_t gap = after - before;
    const int64_t expected_gap = c.event.stall + c.event.clock_jump;
    EXPECT_LE(gap, expected_gap + FRAME + 5 * MS);
    // Then 60 frames a second again, counted from the frame after the event:
    // no burst of frames to make up for the lost time.
    EXPECT_LE(presents_between(run, after, after + SECOND, at_frame), 61);
    EXPECT_GE(presents_between(run, after, after + SECOND, at_frame), 59);
    for (size_t n = at_frame + 1; n < run.shown.size(); ++n) {
        ASSERT_GE(run.shown[n] - after, int64_t(n - at_frame) * SECOND / 60 - FRAME / 8)
            << "frame " << n << " hurried to catch up";
    }
    // And keeps to it without drift from then on.
    const int64_t end = run.shown.back();
    const double expected = double(end - after) * 60 / SECOND;
    EXPECT_NEAR(double(run.shown.size() - at_frame), expected, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Events, FrameClockStalls,
    testing::Values(StallCase{"hitch_40_ms_no_vsync", {0.0}, {40 * MS, 0}},
                    StallCase{"stall_2_s_no_vsync", {0.0}, {2 * SECOND, 0}},
                    StallCase{"stall_2_s_vsync_144_Hz", {144.0}, {2 * SECOND, 0}},
                    StallCase{"clock_jumps_forward_10_s", {0.0}, {0, 10 * SECOND}},
                    StallCase{"clock_jumps_back_10_s", {0.0}, {0, -10 * SECOND}},
                    StallCase{"clock_jumps_back_10_s_vsync_60_Hz", {60.0}, {0, -10 * SECOND}},
                    StallCase{"hidden_tab_5_s_browser_60_Hz", {60.0, true}, {5 * SECOND, 0}}),
    [](const testing::TestParamInfo<StallCase>& info) { return info.param.name; });

TEST(FrameClock, UnpacedAndRefusedRatesNeverWait)
{
    for (int32_t rate : {0, -1, FRAME_CLOCK_MAX_RATE + 1}) {
        FrameClock clock = frame_clock_make(rate);
        int64_t now = 5 * SECOND;
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(frame_clock_wake_time(&clock, now), now) << "rate " << rate;
            frame_clock_presented(&clock, now);
            now += 1000;
        }
    }
    EXPECT_EQ(frame_clock_wake_time(nullptr, 7), 7);
    frame_clock_presented(nullptr, 7);  // no crash
}

}  // namespace
