// flashcheck [--calm] | flashcheck FILE: the flash analysis of the demo's
// pictures, part by part and second by second, or of a video file.
//
// The demo plays as the capture plays it (no window, no sound device, the
// sound pulled frame by frame so the pictures are those of a real run),
// unpaced, as a viewer of the endless demo sees it: a first whole cycle from
// black, which the analysis takes in without reporting it, then a second
// whole cycle, which it reports. The second cycle begins with the loop from
// the first one's logo into the balls: its first FLASH_EXTENDED_SPAN seconds,
// while the logo is still within the span the extended rule looks back over,
// are reported as their own part, "logo into balls". --calm plays the demo
// in its calm mode (as if its key had been pressed before the first frame)
// and reports CALM_REPORTED_CYCLES cycles after the first, each second of a
// part with the most that second reaches in any of them.
// Reads gfx/ and snd/ from the working folder, like the demo.
//
// A FILE is decoded by ffmpeg (ffprobe gives its size and frame rate) and
// analysed whole by the same rules at its own rate and size, the field a
// third of the picture's width and height, starting from its first picture.
//
// The viewing geometry: the demo fills a typical screen seen from a typical
// distance (a 15 to 17 inch screen at 22 to 26 inches, or a 24 inch one at
// arm's length), so a 10° field of view is a third of the picture's width and
// height, as on a 1024 × 768 screen 341 × 256 pixels: 107 × 80 demo pixels,
// whatever the window's scale. Changing together over more than a quarter of
// it, 2140 demo pixels, counts.
//
// Prints a line for every second of every part (the most transitions of each
// kind in any second ending within it, at the field where they are most and
// of the whole picture, the largest share of one field in a transition at
// once, and the most frames of sustained flashing), then a line for every
// part. Exit status 0 when every second passes, 1 when one fails, 2 for bad
// input (a missing data file, a file that ffmpeg cannot read as a video, no
// ffmpeg) after one line on standard error and no verdict.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture.hpp"
#include "flash/flash.hpp"

extern char** environ;

namespace {

const char* const USAGE = "usage: flashcheck [--calm] | flashcheck FILE";

// The cycles after the first that --calm reports. Each cycle's ball scroller
// draws one of the ball pictures at random; the first seven cycles show the
// ones that flash most in it (the bright yellow-green and white balls, and
// the saturated red one).
constexpr int32_t CALM_REPORTED_CYCLES = 6;

// A third of each side, rounded: 107 × 80 for the demo's 320 × 240.
int32_t field_width(int32_t width)
{
    return std::max(1, (width + 1) / 3);
}
int32_t field_height(int32_t height)
{
    return std::max(1, height / 3);
}

// A stretch of the analysed frames reported as a part: from frame first on,
// frames long, its seconds numbered from first_second.
struct Part {
    std::string name;
    int64_t first;
    int64_t frames;
    int32_t first_second;
};

// One second of a part: the most of each count over its frames, and whether
// one of them failed the extended rule.
struct Second {
    FlashFrame most{};
    bool extended = false;
};

struct Run {
    FlashAnalysis* analysis = nullptr;
    int32_t rate = FRAMES_PER_SECOND;
    int64_t frames = 0;  // to analyse (the demo)
    int64_t done = 0;
    std::vector<Part> parts;                   // in the order of their lines
    std::vector<std::vector<Second>> seconds;  // by part
    uint8_t sound[CAPTURE_VALUES_PER_FRAME * 2]{};
    std::string note;  // a line after the first, when not empty
};

// Adds the counts of frame number at to the part it falls in, if any.
void record(Run* run, int64_t at, const FlashFrame& counts)
{
    for (size_t p = 0; p < run->parts.size(); ++p) {
        const Part& part = run->parts[p];
        if (at < part.first || at >= part.first + part.frames) continue;
        std::vector<Second>& seconds = run->seconds[p];
        const size_t second = size_t((at - part.first) / run->rate);
        if (seconds.size() <= second) seconds.resize(second + 1);
        Second& s = seconds[second];
        s.most = flash_frame_most(s.most, counts);
        s.extended = s.extended || flash_frame_extended(run->analysis, counts);
    }
}

// The demo's frames: the first cycle is taken in, the second reported.
void take_frame(void* context)
{
    Run* run = static_cast<Run*>(context);
    if (run->done >= run->frames) return;
    // The sound is pulled as a device would, since the logo part's trace
    // shows what has been played.
    capture_pull_sound(run->sound);
    const FlashFrame counts = flash_add_frame(run->analysis, frame);
    // Every reported cycle lands on the same parts and seconds.
    if (run->done >= CAPTURE_CYCLE_FRAMES)
        record(run, (run->done - CAPTURE_CYCLE_FRAMES) % CAPTURE_CYCLE_FRAMES, counts);
    if (++run->done >= run->frames) exit_request = EXIT_QUIT;
}

// "1", "1-4", "1-4, 7": the seconds (as numbered) in the list.
std::string describe_seconds(const std::vector<int>& seconds)
{
    std::string text;
    for (size_t i = 0; i < seconds.size();) {
        size_t j = i;
        while (j + 1 < seconds.size() && seconds[j + 1] == seconds[j] + 1) ++j;
        if (!text.empty()) text.append(", ");
        text.append(std::to_string(seconds[i]));
        if (j > i) text.append("-").append(std::to_string(seconds[j]));
        i = j + 1;
    }
    return text;
}

std::string in_seconds(const std::vector<int>& seconds)
{
    return "in second" + std::string(seconds.size() > 1 ? "s " : " ") + describe_seconds(seconds);
}

int percent(int32_t area, int32_t field)
{
    return int((int64_t(area) * 100 + field / 2) / field);
}

int report(const Run& run, int32_t width, int32_t height)
{
    const int32_t fw = field_width(width), fh = field_height(height);
    const int32_t field = fw * fh;
    std::printf("Flash analysis of %lld frames at %d a second, %d x %d pixels\n",
                static_cast<long long>(run.done), int(run.rate), int(width), int(height));
    if (!run.note.empty()) std::printf("%s\n", run.note.c_str());
    std::printf(
        "10 degree field: %d x %d pixels (a third of the picture: the demo filling a typical "
        "screen at a typical distance); counted: more than %d of its pixels changing at once\n",
        int(fw), int(fh), int(flash_area_limit(run.analysis)));
    std::printf(
        "whole picture: its mean, counted when more than a quarter of it changes the same way\n");
    std::printf(
        "fails: more than %d transitions (3 flashes) in a second; or %d or more in a second in "
        "at least %d of the last %d frames (extended flashing); %d to %d: a warning\n",
        int(FLASH_TRANSITION_LIMIT), int(FLASH_EXTENDED_TRANSITIONS),
        int(flash_sustained_limit(run.analysis)), int(run.rate * FLASH_EXTENDED_SPAN),
        int(FLASH_EXTENDED_TRANSITIONS), int(FLASH_TRANSITION_LIMIT));
    std::printf("%-16s %6s %8s %4s %5s %6s %4s %9s  %s\n", "part", "second", "general", "red",
                "area", "whole", "red", "sustained", "verdict");
    bool all_pass = true;
    std::vector<std::string> summaries;
    for (size_t p = 0; p < run.parts.size(); ++p) {
        const Part& part = run.parts[p];
        const std::vector<Second>& seconds = run.seconds[p];
        if (seconds.empty()) continue;
        FlashFrame most{};
        std::vector<int> over, extended, warned;
        for (size_t s = 0; s < seconds.size(); ++s) {
            const FlashFrame& m = seconds[s].most;
            const int number = part.first_second + int(s);
            const bool within = flash_frame_within_limit(m);
            const bool warning = flash_most_transitions(m) >= FLASH_EXTENDED_TRANSITIONS;
            if (!within) over.push_back(number);
            if (seconds[s].extended) extended.push_back(number);
            if (within && !seconds[s].extended && warning) warned.push_back(number);
            most = flash_frame_most(most, m);
            const char* verdict = !within || seconds[s].extended ? "FAIL"
                                  : warning                      ? "warning"
                                                                 : "pass";
            std::printf("%-16s %6d %8d %4d %4d%% %6d %4d %9d  %s\n", part.name.c_str(), number,
                        int(m.general), int(m.red),
                        percent(std::max(m.general_area, m.red_area), field), int(m.whole_general),
                        int(m.whole_red), int(m.sustained), verdict);
        }
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s: at most %d general and %d red transitions in a second in a 10 degree "
                      "field (over up to %d%% of it at once) and %d and %d in the whole "
                      "picture; %d or more a second in up to %d of %d frames: ",
                      part.name.c_str(), int(most.general), int(most.red),
                      percent(std::max(most.general_area, most.red_area), field),
                      int(most.whole_general), int(most.whole_red), int(FLASH_EXTENDED_TRANSITIONS),
                      int(most.sustained), int(run.rate * FLASH_EXTENDED_SPAN));
        std::string summary = line;
        const std::string of = " of " + std::to_string(part.first_second + int(seconds.size()) - 1);
        if (over.empty() && extended.empty()) {
            summary += "passes";
            if (!warned.empty()) summary += ", with a warning " + in_seconds(warned) + of;
        } else {
            all_pass = false;
            summary += "FAILS";
            if (!over.empty()) summary += " the three-flashes rule " + in_seconds(over);
            if (!over.empty() && !extended.empty()) summary += " and";
            if (!extended.empty()) summary += " the extended rule " + in_seconds(extended);
            summary += of;
        }
        summaries.push_back(summary);
    }
    for (const std::string& summary : summaries) std::printf("%s\n", summary.c_str());
    return all_pass ? 0 : 1;
}

int analyse_demo(bool calm)
{
    Run run;
    const int32_t cycles = calm ? CALM_REPORTED_CYCLES : 1;
    run.frames = (1 + int64_t(cycles)) * CAPTURE_CYCLE_FRAMES;
    const int64_t loop = int64_t(FLASH_EXTENDED_SPAN) * FRAMES_PER_SECOND;
    const int32_t loop_seconds = FLASH_EXTENDED_SPAN;
    run.parts = {
        {"balls", loop, BALLS_FRAMES - loop, loop_seconds + 1},
        {"ball scroller", BALLS_FRAMES, BALL_SCROLLER_FRAMES, 1},
        {"logo", BALLS_FRAMES + BALL_SCROLLER_FRAMES, LOGO_FRAMES, 1},
        {"logo into balls", 0, loop, 1},
    };
    run.seconds.resize(run.parts.size());
    run.analysis = flash_new(SCREEN_WIDTH, SCREEN_HEIGHT, field_width(SCREEN_WIDTH),
                             field_height(SCREEN_HEIGHT), FRAMES_PER_SECOND);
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
    // Calm mode as its key turns it on, before the first frame.
    if (calm) handle_key('c');
    frame_hook = take_frame;
    frame_hook_context = &run;
    run_part_cycle();
    frame_hook = nullptr;
    frame_hook_context = nullptr;
    if (cycles > 1)
        run.note = "Cycles 2 to " + std::to_string(cycles + 1) +
                   " of the endless demo: each second's counts are the most of that second in any "
                   "of them";
    const int status = report(run, SCREEN_WIDTH, SCREEN_HEIGHT);
    capture_tear_down();
    flash_destroy(&run.analysis);
    return status;
}

// ---- A video file through ffmpeg ---------------------------------------------

// A program started with its standard output on a pipe that we read, its
// standard input and error on /dev/null.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts program (looked up on PATH) with args; false when it cannot start.
bool child_start(Child* child, const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return false;
    }
    child->pid = pid;
    child->out = fdopen(fds[0], "rb");
    if (!child->out) close(fds[0]);
    return child->out != nullptr;
}

// Closes the pipe and waits: true when the program ended with status 0.
bool child_finish(Child* child)
{
    if (child->out) std::fclose(child->out);
    child->out = nullptr;
    if (child->pid < 0) return false;
    int status = 0;
    while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    child->pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The video's size and whole frames a second, from ffprobe: "W,H,N/D".
struct VideoFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rate = 0;
};

int bad_file(const std::string& path, const char* why)
{
    std::fprintf(stderr, "flashcheck: %s: %s\n", path.c_str(), why);
    return 2;
}

int analyse_file(const std::string& path)
{
    if (access(path.c_str(), R_OK) != 0) return bad_file(path, "no such readable file");
    // "file:" keeps a name that looks like an option or a protocol a file.
    const std::string input = "file:" + path;
    Child probe;
    if (!child_start(&probe, {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=width,height,r_frame_rate", "-of", "csv=p=0", input}))
        return bad_file(path, "cannot start ffprobe (is ffmpeg installed?)");
    char text[256] = {};
    const bool got = std::fgets(text, sizeof text, probe.out) != nullptr;
    const bool probed = child_finish(&probe);
    VideoFormat format;
    long long w = 0, h = 0, num = 0, den = 0;
    if (!probed || !got || std::sscanf(text, "%lld,%lld,%lld/%lld", &w, &h, &num, &den) != 4 ||
        w < 1 || h < 1 || w > 16384 || h > 16384 || num < 1 || den < 1)
        return bad_file(path, "not a video that ffmpeg can read");
    const double fps = double(num) / double(den);
    format.width = int32_t(w);
    format.height = int32_t(h);
    format.rate = int32_t(std::lround(fps));
    if (format.rate < 1 || format.rate > FLASH_MAX_RATE)
        return bad_file(
            path, ("a frame rate of " + std::to_string(format.rate) + " a second: only 1 to " +
                   std::to_string(FLASH_MAX_RATE) + " can be analysed")
                      .c_str());

    Run run;
    run.rate = format.rate;
    run.parts = {{path, 0, INT64_MAX, 1}};
    run.seconds.resize(1);
    run.analysis = flash_new(format.width, format.height, field_width(format.width),
                             field_height(format.height), format.rate);
    Image* picture = image_new();
    if (picture) image_resize(picture, format.width, format.height);
    if (!run.analysis || !picture || !picture->pixels) {
        image_destroy(&picture);
        flash_destroy(&run.analysis);
        return bad_file(path, "out of memory");
    }
    Child decoder;
    bool decoded = child_start(&decoder, {"ffmpeg", "-nostdin", "-v", "error", "-i", input, "-map",
                                          "0:v:0", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const size_t pixels = size_t(format.width) * size_t(format.height);
    std::vector<uint8_t> bytes(pixels * 3);
    bool whole_frames = true;
    while (decoded) {
        const size_t got_bytes = std::fread(bytes.data(), 1, bytes.size(), decoder.out);
        if (got_bytes < bytes.size()) {
            whole_frames = got_bytes == 0;
            break;
        }
        for (size_t i = 0; i < pixels; ++i)
            picture->pixels[i] =
                uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
        // What came before the video is unknown: it starts from its first
        // picture, not from black.
        if (run.done == 0) flash_start_from(run.analysis, picture);
        record(&run, run.done, flash_add_frame(run.analysis, picture));
        ++run.done;
    }
    decoded = child_finish(&decoder) && decoded && whole_frames && run.done > 0;
    image_destroy(&picture);
    int status = 2;
    if (decoded) {
        status = report(run, format.width, format.height);
    } else {
        bad_file(path, "ffmpeg could not decode it as a video");
    }
    flash_destroy(&run.analysis);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))) {
        std::printf("%s\n", USAGE);
        return 0;
    }
    if (argc == 1) return analyse_demo(false);
    if (argc == 2 && !std::strcmp(argv[1], "--calm")) return analyse_demo(true);
    if (argc == 2 && argv[1][0] != '\0' && std::strncmp(argv[1], "--", 2) != 0)
        return analyse_file(argv[1]);
    std::fprintf(stderr, "%s\n", USAGE);
    return 2;
}
