// flashcheck [FRAMES]: the flash analysis of the demo's pictures, part by
// part and second by second. The demo plays as the capture plays it (no
// window, no sound device, the sound pulled frame by frame so the pictures
// are those of a real run), unpaced, from the start of its cycle, FRAMES
// frames (one whole cycle by default). Reads gfx/ and snd/ from the working
// folder, like the demo.
//
// The viewing geometry: the demo fills a typical screen seen from a typical
// distance (a 15 to 17 inch screen at 22 to 26 inches, or a 24 inch one at
// arm's length), so a 10° field of view is a third of the picture's width and
// height, as on a 1024 × 768 screen 341 × 256 pixels: 107 × 80 demo pixels,
// whatever the window's scale. Flashing together over more than a quarter of
// it, 2140 demo pixels, counts.
//
// Prints a line for every second of every part (the most flashes of either
// kind in any second ending within it, at the field where they are most, and
// the largest share of one field in a transition at once), then a line for
// every part. Exit status 0 when every second passes, 1 when one fails, 2 for
// bad input or a missing data file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture/capture.hpp"
#include "flash/flash.hpp"

namespace {

const char* const USAGE = "usage: flashcheck [FRAMES]";

constexpr int32_t FIELD_WIDTH = (SCREEN_WIDTH + 1) / 3;  // 107: a third, rounded
constexpr int32_t FIELD_HEIGHT = SCREEN_HEIGHT / 3;      // 80

struct Part {
    const char* name;
    int32_t frames;
};
constexpr Part PARTS[] = {
    {"balls", BALLS_FRAMES},
    {"ball scroller", BALL_SCROLLER_FRAMES},
    {"logo", LOGO_FRAMES},
};

// One second of a part: the most of each count over its frames.
struct Second {
    FlashFrame most{0, 0, 0, 0};
};

struct Run {
    FlashAnalysis* analysis = nullptr;
    int32_t frames = 0;  // to analyse
    int32_t done = 0;
    uint8_t sound[CAPTURE_VALUES_PER_FRAME * 2]{};
    std::vector<Second> seconds[3];  // by part
};

void take_frame(void* context)
{
    Run* run = static_cast<Run*>(context);
    if (run->done >= run->frames) return;
    // The sound is pulled as a device would, since the logo part's trace
    // shows what has been played.
    capture_pull_sound(run->sound);
    const FlashFrame counts = flash_add_frame(run->analysis, frame);
    int32_t at = run->done;
    int part = 0;
    while (at >= PARTS[part].frames) at -= PARTS[part++].frames;
    std::vector<Second>& seconds = run->seconds[part];
    const size_t second = size_t(at / FRAMES_PER_SECOND);
    if (seconds.size() <= second) seconds.resize(second + 1);
    FlashFrame& most = seconds[second].most;
    most.general = std::max(most.general, counts.general);
    most.red = std::max(most.red, counts.red);
    most.general_area = std::max(most.general_area, counts.general_area);
    most.red_area = std::max(most.red_area, counts.red_area);
    if (++run->done >= run->frames) exit_request = EXIT_QUIT;
}

int percent(int32_t area)
{
    return int((area * 100 + FIELD_WIDTH * FIELD_HEIGHT / 2) / (FIELD_WIDTH * FIELD_HEIGHT));
}

// "1", "1-4", "1-4, 7": the seconds (counted from 1) that failed.
std::string describe_seconds(const std::vector<int>& failed)
{
    std::string text;
    for (size_t i = 0; i < failed.size();) {
        size_t j = i;
        while (j + 1 < failed.size() && failed[j + 1] == failed[j] + 1) ++j;
        if (!text.empty()) text.append(", ");
        text.append(std::to_string(failed[i]));
        if (j > i) text.append("-").append(std::to_string(failed[j]));
        i = j + 1;
    }
    return text;
}

int report(const Run& run, int32_t limit)
{
    std::printf("Flash analysis of %d frames at %d a second, %d x %d pixels\n", int(run.done),
                int(FRAMES_PER_SECOND), int(SCREEN_WIDTH), int(SCREEN_HEIGHT));
    std::printf(
        "10 degree field: %d x %d pixels (the demo filling a typical screen at a typical "
        "distance); counted: more than %d of its pixels changing at once\n",
        int(FIELD_WIDTH), int(FIELD_HEIGHT), int(limit));
    std::printf("%-14s %6s %8s %5s %4s %5s  %s\n", "part", "second", "general", "area", "red",
                "area", "verdict");
    bool all_pass = true;
    std::vector<std::string> summaries;
    for (int p = 0; p < 3; ++p) {
        const std::vector<Second>& seconds = run.seconds[p];
        if (seconds.empty()) continue;
        FlashFrame most{0, 0, 0, 0};
        std::vector<int> failed;
        for (size_t s = 0; s < seconds.size(); ++s) {
            const FlashFrame& m = seconds[s].most;
            const bool passes = flash_frame_passes(m);
            if (!passes) failed.push_back(int(s + 1));
            most.general = std::max(most.general, m.general);
            most.red = std::max(most.red, m.red);
            most.general_area = std::max(most.general_area, m.general_area);
            most.red_area = std::max(most.red_area, m.red_area);
            std::printf("%-14s %6d %8d %4d%% %4d %4d%%  %s\n", PARTS[p].name, int(s + 1),
                        int(m.general), percent(m.general_area), int(m.red), percent(m.red_area),
                        passes ? "pass" : "FAIL");
        }
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s: at most %d general and %d red flashes in a second, "
                      "over up to %d%% of a 10 degree field at once: ",
                      PARTS[p].name, int(most.general), int(most.red),
                      percent(std::max(most.general_area, most.red_area)));
        std::string summary = line;
        if (failed.empty()) {
            summary += "passes";
        } else {
            all_pass = false;
            summary += "FAILS in second" + std::string(failed.size() > 1 ? "s " : " ") +
                       describe_seconds(failed) + " of " + std::to_string(seconds.size());
        }
        summaries.push_back(summary);
    }
    for (const std::string& summary : summaries) std::printf("%s\n", summary.c_str());
    return all_pass ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Run run;
    run.frames = CAPTURE_CYCLE_FRAMES;
    if (argc > 2 ||
        (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")))) {
        std::fprintf(argc > 2 ? stderr : stdout, "%s\n", USAGE);
        return argc > 2 ? 2 : 0;
    }
    if (argc == 2 && !capture_parse_count(argv[1], CAPTURE_CYCLE_FRAMES, &run.frames)) {
        std::fprintf(stderr, "flashcheck: FRAMES must be a whole number from 1 to %d, not \"%s\"\n",
                     int(CAPTURE_CYCLE_FRAMES), argv[1]);
        return 2;
    }
    run.analysis =
        flash_new(SCREEN_WIDTH, SCREEN_HEIGHT, FIELD_WIDTH, FIELD_HEIGHT, FRAMES_PER_SECOND);
    if (!run.analysis) {
        std::fprintf(stderr, "flashcheck: out of memory\n");
        return 2;
    }
    if (!capture_set_up()) {
        capture_tear_down();
        flash_destroy(&run.analysis);
        return 2;
    }
    exit_request = 0;
    frame_hook = take_frame;
    frame_hook_context = &run;
    run_part_cycle();
    frame_hook = nullptr;
    frame_hook_context = nullptr;
    const int status = report(run, flash_area_limit(run.analysis));
    capture_tear_down();
    flash_destroy(&run.analysis);
    return status;
}
