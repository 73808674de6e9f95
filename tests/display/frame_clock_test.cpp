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
    // The browser: how long after an animation frame the page, busy with
    // its own work, lets the program go on (and up to half a millisecond).
    int64_t resume = 0;
};

// The display's refresh period; 0 without vsync.
int64_t refresh_period(const Display& display)
{
    return display.hz > 0 ? int64_t(std::llround(1e9 / display.hz)) : 0;
}

// What happens to one frame, at the loop's step `frame` (counted from 0).
struct Event {
    int64_t stall = 0;       // extra drawing time (a debugger, a suspended machine)
    int64_t clock_jump = 0;  // the clock moves by this, forward or back
    int64_t held = 0;        // the display holds the present this much longer
                             // (a hidden tab's missing animation frames)
};

struct Timeline {
    std::vector<int64_t> drawn;    // when each frame was ready (and its keys polled)
    std::vector<int64_t> went;     // when each frame shown went ahead to the display
    std::vector<int64_t> shown;    // and when it reached it
    std::vector<int64_t> number;   // which frame each one shown was
    std::vector<int64_t> refresh;  // the refresh that showed it (vsync and browser)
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
// went ahead. A frame the clock drops is not presented: the next one is
// drawn at once.
Timeline simulate(const Display& display, int64_t duration, double draw_ms = 4.0,
                  bool fixed = false, int64_t event_frame = -1, Event event = {})
{
    FrameClock clock = frame_clock_make(60);
    Noise noise;
    Timeline run;
    const int64_t origin = 1000 * SECOND;  // the clock's origin is arbitrary
    int64_t now = origin;
    const int64_t end = now + duration;
    const int64_t refresh = refresh_period(display);
    // Refresh k comes at this time (and the browser reports it a little off).
    const auto refresh_time = [&](int64_t k) { return origin + display.phase + k * refresh; };
    const auto first_refresh_after = [&](int64_t t) {
        return std::max<int64_t>(0, (t - origin - display.phase) / refresh + 1);
    };
    for (int64_t frame = 0; now < end; ++frame) {
        const int64_t draw = int64_t(draw_ms * MS);
        now += fixed ? draw : MS / 2 + noise.next(std::max<int64_t>(draw - MS / 2, 1));
        const bool event_now = frame == event_frame;
        if (event_now) now += event.stall + event.clock_jump;
        run.drawn.push_back(now);
        const FrameClockPlan plan = frame_clock_plan(&clock, now);
        EXPECT_GE(plan.wake, now);
        if (!plan.show) continue;
        run.number.push_back(frame);
        const int64_t held = event_now ? event.held : 0;
        if (display.browser) {
            // Animation frames until one whose reported time is due.
            int64_t k = first_refresh_after(now + held);
            int64_t reported = refresh_time(k) - MS / 2 + noise.next(MS);
            while (reported < plan.wake) {
                ++k;
                reported = refresh_time(k) - MS / 2 + noise.next(MS);
            }
            run.refresh.push_back(k);
            run.went.push_back(reported);
            now = refresh_time(k) + display.resume + noise.next(MS / 2);
            frame_clock_presented(&clock, reported, now);
            run.shown.push_back(reported);
            continue;
        }
        if (plan.wake > now) now = plan.wake + noise.next(MS * 3 / 10);
        run.went.push_back(now);
        now += held;
        if (refresh > 0) {
            const int64_t k = first_refresh_after(now - 1);
            run.refresh.push_back(k);
            now = refresh_time(k);
        }
        frame_clock_presented(&clock, now, now);
        run.shown.push_back(now);
    }
    return run;
}

// Times from the first_index-th on that fall within [from, to).
int64_t count_between(const std::vector<int64_t>& times, int64_t from, int64_t to,
                      size_t first_index = 0)
{
    return std::count_if(times.begin() + int64_t(first_index), times.end(),
                         [&](int64_t t) { return t >= from && t < to; });
}

// The largest number of the times in any one second.
int64_t most_in_a_second(const std::vector<int64_t>& times)
{
    int64_t most = 0;
    size_t first = 0;
    for (size_t last = 0; last < times.size(); ++last) {
        while (times[last] - times[first] >= SECOND) ++first;
        most = std::max<int64_t>(most, int64_t(last - first + 1));
    }
    return most;
}

// The shortest time between two of the times one after the other.
int64_t closest(const std::vector<int64_t>& times)
{
    int64_t closest = HOUR;
    for (size_t n = 1; n < times.size(); ++n) closest = std::min(closest, times[n] - times[n - 1]);
    return closest;
}

// How many more frames than 60 a second may be drawn in a second, or how many
// fewer, while frames late for the display are dropped: the frames one
// refresh spans.
int64_t catch_up_frames(const Display& display)
{
    const int64_t refresh = refresh_period(display);
    return refresh > FRAME + 1 ? (refresh + FRAME - 1) / FRAME : 0;
}

// No two pictures closer than a refresh (the browser's times wander by up to
// a millisecond), and without vsync no two presents closer than a frame less
// the lead (and the sleep's overshoot).
void expect_no_hurry(const Display& display, const Timeline& run)
{
    const int64_t refresh = refresh_period(display);
    if (refresh > 0) {
        EXPECT_GE(closest(run.shown), refresh - MS);
    } else {
        EXPECT_GE(closest(run.went), FRAME - FRAME / 8 - MS * 3 / 10);
    }
}

struct RateCase {
    std::string name;
    Display display;
    int64_t min_refreshes;  // refreshes between two frames' pictures, at least
    int64_t max_refreshes;  // and at most
    bool every_frame;       // every frame is shown; else every refresh shows a new one
};

class FrameClockRates : public testing::TestWithParam<RateCase> {};

TEST_P(FrameClockRates, OneHourKeepsToTheScheduleWithoutDriftOrEarlyFrames)
{
    const RateCase& c = GetParam();
    const Timeline run = simulate(c.display, HOUR);
    const int64_t start = run.shown.front();
    const int64_t slack = catch_up_frames(c.display);
    if (c.every_frame) {
        // At most one frame from 60 a second of real time after an hour.
        EXPECT_LE(std::llabs(count_between(run.shown, start, start + HOUR) - 60 * 3600), 1);
        EXPECT_EQ(run.shown.size(), run.drawn.size());
    } else {
        // A display slower than 60: the frames late for it are dropped, and
        // every refresh shows a new frame.
        const double refreshes = c.display.hz * 3600;
        EXPECT_NEAR(double(run.shown.size()), refreshes, refreshes * 0.001);
    }
    // 60 frames a second of real time on every display, without drift: all
    // through the hour frame n reaches the display no sooner than n periods
    // after the first, less the lead, and no later than the refresh after
    // frame n + 1 could go ahead. The frames are drawn, and the keys polled,
    // on that schedule.
    const FrameClock clock = frame_clock_make(60);
    const int64_t latest = refresh_period(c.display) + MS;
    for (size_t i = 0; i < run.shown.size(); ++i) {
        const int64_t n = run.number[i];
        ASSERT_GE(run.shown[i] - start, n * SECOND / 60 - clock.lead) << "frame " << n;
        ASSERT_LE(run.shown[i] - start, (n + 1) * SECOND / 60 - clock.lead + latest)
            << "frame " << n;
    }
    // No burst of frames drawn to catch up, and none shown in a hurry.
    EXPECT_LE(most_in_a_second(run.drawn), 61 + slack);
    EXPECT_LE(most_in_a_second(run.shown), 61);
    expect_no_hurry(c.display, run);
    // The refreshes per frame: each frame reaches the display on its own
    // refresh, and as many refreshes pass between two frames as the rates
    // allow.
    if (!run.refresh.empty()) {
        for (size_t n = 1; n < run.refresh.size(); ++n) {
            const int64_t step = run.refresh[n] - run.refresh[n - 1];
            ASSERT_GE(step, c.min_refreshes) << "frame " << run.number[n];
            ASSERT_LE(step, c.max_refreshes) << "frame " << run.number[n];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FrameClockRates,
    testing::Values(
        // Slower than 60: every refresh shows the frame due for it, the
        // frames between are dropped.
        RateCase{"vsync_15_Hz", {15.0}, 1, 1, false}, RateCase{"vsync_30_Hz", {30.0}, 1, 1, false},
        RateCase{"vsync_48_Hz", {48.0}, 1, 1, false}, RateCase{"vsync_50_Hz", {50.0}, 1, 1, false},
        RateCase{"vsync_59_94_Hz", {59.94}, 1, 1, false},
        // 60: every refresh brings a new frame, none is shown twice.
        RateCase{"vsync_60_Hz", {60.0}, 1, 1, true},
        // Faster: frames wait for their deadline and then for a refresh.
        RateCase{"vsync_75_Hz", {75.0}, 1, 2, true}, RateCase{"vsync_120_Hz", {120.0}, 2, 2, true},
        RateCase{"vsync_144_Hz", {144.0}, 2, 3, true},
        RateCase{"vsync_240_Hz", {240.0}, 4, 4, true}, RateCase{"no_vsync", {0.0}, 0, 0, true},
        // The browser's animation frames.
        RateCase{"browser_30_Hz", {30.0, true}, 1, 1, false},
        RateCase{"browser_50_Hz", {50.0, true}, 1, 1, false},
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

TEST(FrameClock, APageSlowToLetTheProgramGoOnCostsNoTime)
{
    // Drawing a frame takes 3 ms at most, but after each animation frame
    // (50 a second) the page lets the program go on only 14 ms later: the
    // frames dropped cost only their drawing, and keep to the schedule.
    const Display display{50.0, true, 3 * MS, 14 * MS};
    const Timeline run = simulate(display, 600 * SECOND, 3.0);
    const int64_t start = run.shown.front();
    for (size_t i = 0; i < run.shown.size(); ++i) {
        const int64_t n = run.number[i];
        ASSERT_LE(run.shown[i] - start, (n + 1) * SECOND / 60 + refresh_period(display) + MS)
            << "frame " << n << " late";
    }
    // And the animation frames still bring new pictures, all but a few.
    EXPECT_GE(count_between(run.shown, start, start + 600 * SECOND), 50 * 600 * 99 / 100);
}

TEST(FrameClock, ASlowMachinePlaysSlowerWithoutSkippingOrHurrying)
{
    // 33 ms a frame: 30 frames a second, evenly, on a display without vsync;
    // every frame drawn is shown once the clock has seen two slow ones, since
    // dropping frames would not catch up.
    const Timeline run = simulate({0.0}, 60 * SECOND, 33.0, true);
    EXPECT_NEAR(double(run.shown.size()), 60.0 * 1000 / 33, 2);
    EXPECT_LE(run.drawn.size() - run.shown.size(), 1u);
    for (size_t n = 1; n < run.shown.size(); ++n) {
        ASSERT_GE(run.shown[n] - run.shown[n - 1], 33 * MS) << "frame " << n;
    }
}

TEST(FrameClock, AHitchIsNotMadeUpWithABurst)
{
    // 150 ms lost at frame 600, on a display without vsync and on one at
    // 60 Hz: the time is lost, and no second holds more than 60 frames.
    for (const Display display : {Display{0.0}, Display{60.0}}) {
        const int64_t at_frame = 600;
        const Timeline run = simulate(display, 30 * SECOND, 4.0, false, at_frame, {150 * MS});
        const double expected = double(run.shown.back() - run.shown.front()) * 60 / SECOND;
        // 150 ms less what the frame would have waited anyway.
        const double lost = expected - double(run.drawn.size());
        EXPECT_GE(lost, 6.0) << display.hz;
        EXPECT_LE(lost, 10.0) << display.hz;
        EXPECT_LE(most_in_a_second(run.drawn), 61) << display.hz;
        EXPECT_EQ(run.shown.size(), run.drawn.size()) << display.hz;
        expect_no_hurry(display, run);
    }
}

// A hitch shorter than a stall, once, in the drawing or in a present that the
// display holds: the frames late for the display are dropped, no time is
// lost, and the frames shown keep their schedule and their spacing.
struct HitchCase {
    std::string name;
    Display display;
    Event event;
    size_t most_dropped;
};

class FrameClockHitches : public testing::TestWithParam<HitchCase> {};

TEST_P(FrameClockHitches, TheFramesKeepTheirScheduleAndNoneIsShownInAHurry)
{
    const HitchCase& c = GetParam();
    const Timeline run = simulate(c.display, 30 * SECOND, 4.0, false, 600, c.event);
    // No time lost: every frame shown within a frame (and a refresh) of its
    // deadline, from the first to the last, but for the one held.
    const int64_t start = run.shown.front();
    for (size_t i = 0; i < run.shown.size(); ++i) {
        const int64_t n = run.number[i];
        const int64_t latest = refresh_period(c.display) + MS + (n == 600 ? c.event.held : 0);
        ASSERT_GE(run.shown[i] - start, n * SECOND / 60 - FRAME / 8) << "frame " << n;
        ASSERT_LE(run.shown[i] - start, (n + 1) * SECOND / 60 - FRAME / 8 + latest)
            << "frame " << n << " late";
    }
    EXPECT_LE(run.drawn.size() - run.shown.size(), c.most_dropped);
    EXPECT_LE(most_in_a_second(run.drawn), 61 + int64_t(c.most_dropped));
    EXPECT_LE(most_in_a_second(run.went), 61);
    expect_no_hurry(c.display, run);
}

INSTANTIATE_TEST_SUITE_P(
    Hitches, FrameClockHitches,
    testing::Values(HitchCase{"hitch_40_ms_no_vsync", {0.0}, {40 * MS}, 3},
                    HitchCase{"hitch_40_ms_vsync_60_Hz", {60.0}, {40 * MS}, 3},
                    HitchCase{"present_held_20_ms_no_vsync", {0.0}, {0, 0, 20 * MS}, 1},
                    HitchCase{"present_held_40_ms_vsync_60_Hz", {60.0}, {0, 0, 40 * MS}, 3},
                    HitchCase{
                        "present_held_40_ms_browser_60_Hz", {60.0, true}, {0, 0, 40 * MS}, 3}),
    [](const testing::TestParamInfo<HitchCase>& info) { return info.param.name; });

// Events that start the schedule again: a stall in the drawing, a display
// that holds a present for seconds (a hidden tab), a clock that jumps.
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
    // The first frame drawn once the event is over, and where it was shown.
    const int64_t first = c.event.held > 0 ? at_frame + 1 : at_frame;
    const auto shown_at = std::find(run.number.begin(), run.number.end(), first);
    ASSERT_NE(shown_at, run.number.end()) << "the frame after the event is shown";
    const size_t index = size_t(shown_at - run.number.begin());
    // It goes ahead right away: no wait of more than a frame (or a refresh),
    // even when the clock went back.
    const int64_t refresh = refresh_period(c.display);
    const int64_t gap = run.shown[index] - run.shown[index - 1];
    const int64_t expected_gap = c.event.stall + c.event.clock_jump + c.event.held;
    EXPECT_LE(gap, expected_gap + std::max(FRAME, refresh) + 5 * MS);
    // Then 60 frames a second again, counted from the frame after the event:
    // no burst of frames drawn to make up for the lost time.
    const int64_t after = run.drawn[size_t(first)];
    const int64_t slack = catch_up_frames(c.display);
    EXPECT_LE(count_between(run.drawn, after, after + SECOND, size_t(first)), 61 + slack);
    EXPECT_GE(count_between(run.drawn, after, after + SECOND, size_t(first)), 59 - slack);
    // None shown in a hurry: each keeps to the new schedule, without drift
    // from then on.
    const int64_t start = run.shown[index];
    for (size_t i = index + 1; i < run.shown.size(); ++i) {
        const int64_t n = run.number[i] - first;
        ASSERT_GE(run.shown[i] - start, n * SECOND / 60 - FRAME / 8)
            << "frame " << run.number[i] << " hurried to catch up";
        ASSERT_LE(run.shown[i] - start, (n + 1) * SECOND / 60 + refresh + MS)
            << "frame " << run.number[i] << " late";
    }
    std::vector<int64_t> later(run.shown.begin() + int64_t(index), run.shown.end());
    EXPECT_LE(most_in_a_second(later), 61);
}

INSTANTIATE_TEST_SUITE_P(
    Events, FrameClockStalls,
    testing::Values(
        StallCase{"stall_2_s_no_vsync", {0.0}, {2 * SECOND}},
        StallCase{"stall_2_s_vsync_144_Hz", {144.0}, {2 * SECOND}},
        StallCase{"stall_2_s_vsync_30_Hz", {30.0}, {2 * SECOND}},
        StallCase{"clock_jumps_forward_10_s", {0.0}, {0, 10 * SECOND}},
        StallCase{"clock_jumps_back_10_s", {0.0}, {0, -10 * SECOND}},
        StallCase{"clock_jumps_back_10_s_vsync_60_Hz", {60.0}, {0, -10 * SECOND}},
        StallCase{"hidden_tab_5_s_browser_60_Hz", {60.0, true}, {5 * SECOND}},
        StallCase{"animation_frames_stop_2_s_browser_30_Hz", {30.0, true}, {0, 0, 2 * SECOND}},
        StallCase{"present_held_2_s_vsync_50_Hz", {50.0}, {0, 0, 2 * SECOND}}),
    [](const testing::TestParamInfo<StallCase>& info) { return info.param.name; });

TEST(FrameClock, UnpacedAndRefusedRatesNeverWait)
{
    for (int32_t rate : {0, -1, FRAME_CLOCK_MAX_RATE + 1}) {
        FrameClock clock = frame_clock_make(rate);
        int64_t now = 5 * SECOND;
        for (int i = 0; i < 10; ++i) {
            const FrameClockPlan plan = frame_clock_plan(&clock, now);
            ASSERT_TRUE(plan.show) << "rate " << rate;
            ASSERT_EQ(plan.wake, now) << "rate " << rate;
            frame_clock_presented(&clock, now, now);
            now += 1000;
        }
    }
    EXPECT_TRUE(frame_clock_plan(nullptr, 7).show);
    EXPECT_EQ(frame_clock_plan(nullptr, 7).wake, 7);
    frame_clock_presented(nullptr, 7, 7);  // no crash
}

}  // namespace
