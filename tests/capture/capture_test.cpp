// The capture program run as a user runs it, from the build folder, its files
// decoded again by ffmpeg and ffprobe. The reference frames and sound come
// from the same parts run here in-process, frame by frame, taken by this
// test's own frame hook and its own pulls through the audio output's callback.
// Every test runs in a process of its own, so the demo starts afresh each time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture.hpp"
#include "image/pnm.hpp"

namespace fs = std::filesystem;

namespace {

const std::string program = fs::absolute("qirodemo-capture").string();

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder, removed at the end of the test.
struct Folder {
    fs::path path;
    Folder()
    {
        std::string name = (fs::temp_directory_path() / "qiro-capture-XXXXXX").string();
        path = mkdtemp(name.data());
    }
    ~Folder() { fs::remove_all(path); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

// Runs a shell command, its output and errors kept in files of the folder.
Result run(const std::string& command, const Folder& scratch)
{
    const fs::path out = scratch.path / "stdout", err = scratch.path / "stderr";
    const int status = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out);
    result.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

// Everything a command prints on standard output, read through a pipe.
std::string output_of(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Whether text matches pattern, where each '#' in the pattern stands for one
// or more digits (a decimal point among them) and everything else for itself.
bool matches(const std::string& text, const std::string& pattern)
{
    size_t t = 0;
    for (char c : pattern) {
        if (c != '#') {
            if (t >= text.size() || text[t] != c) return false;
            ++t;
            continue;
        }
        const size_t start = t;
        while (t < text.size() && ((text[t] >= '0' && text[t] <= '9') || text[t] == '.')) ++t;
        if (t == start) return false;
    }
    return t == text.size();
}

// ffprobe's key=value lines for the first stream of a kind ("v" or "a").
std::map<std::string, std::string> probe(const fs::path& file, const char* kind)
{
    std::istringstream lines(output_of(
        std::string("ffprobe -v error -count_frames -select_streams ") + kind + ":0 " +
        "-show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate " +
        "-of default=noprint_wrappers=1 " + file.string()));
    std::map<std::string, std::string> fields;
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

// The sound of a file decoded to signed 16-bit mono at its own rate.
std::string decoded_sound(const fs::path& file)
{
    return output_of("ffmpeg -v error -i " + file.string() + " -map 0:a -f s16le -ac 1 -");
}

// ---- What the parts draw and play, taken here in-process ---------------------

struct Reference {
    int32_t frames = 0;
    std::function<void(int32_t, const Image*)> on_frame;  // frame number, the frame
    std::string sound;                                    // every pulled value, s16le
};

Reference* reference = nullptr;
int32_t reference_done = 0;
bool reference_taken = false;  // the demo's state carries over: one reference a process

void take_reference(void*)
{
    uint8_t bytes[CAPTURE_VALUES_PER_FRAME * 2] = {};
    audio_output_fill(audio, bytes, sizeof bytes);
    reference->sound.append(reinterpret_cast<char*>(bytes), sizeof bytes);
    reference->on_frame(reference_done, frame);
    if (++reference_done >= reference->frames) exit_request = EXIT_QUIT;
}

// Runs the first frames of the demo from its start, once per process.
void run_reference(Reference* r)
{
    reference_taken = true;
    ASSERT_TRUE(capture_set_up());
    reference = r;
    reference_done = 0;
    exit_request = 0;
    frame_hook = take_reference;
    run_part_cycle();
    frame_hook = nullptr;
    reference = nullptr;
    capture_tear_down();
}

// Frame n of a decoder's raw bgr0 output, width × height pixels.
bool next_frame(FILE* decoder, std::vector<uint8_t>* pixels, int32_t width, int32_t height)
{
    pixels->resize(size_t(width) * size_t(height) * 4);
    return std::fread(pixels->data(), 1, pixels->size(), decoder) == pixels->size();
}

// Whether a decoded frame holds the image enlarged by scale, nearest-pixel,
// colour for colour (the fourth byte is unused).
bool same_picture(const std::vector<uint8_t>& decoded, const Image* image, int32_t scale)
{
    const int32_t width = image->width * scale;
    for (int32_t y = 0; y < image->height * scale; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* d = decoded.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const uint32_t p =
                image->pixels[size_t(y / scale) * size_t(image->width) + size_t(x / scale)];
            if (d[0] != (p & 0xFF) || d[1] != (p >> 8 & 0xFF) || d[2] != (p >> 16 & 0xFF))
                return false;
        }
    return true;
}

// ---- Files that decode ----------------------------------------------------------

struct ProbeCase {
    const char* ending;
    const char* options;
    int32_t scale;
    const char* video_codec;
    const char* audio_codec;
    int32_t audio_rate;
    // A lossless track holds exactly this many values a frame; a lossy one
    // (0 here) only lasts as long as the pictures, within a frame.
    int32_t values_per_frame;
};

void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.ending;
}

class CaptureProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(CaptureProbe, holds_every_frame_at_sixty_a_second_and_the_sound_as_long)
{
    const ProbeCase& c = GetParam();
    const int32_t frames = 200;
    Folder scratch;
    const fs::path file = scratch.path / (std::string("demo") + c.ending);
    const Result r = run(
        program + " " + c.options + " " + file.string() + " " + std::to_string(frames), scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(matches(r.out, file.string() + ": 200 frames, 3.33 s, # kB\n") ||
                matches(r.out, file.string() + ": 200 frames, 3.33 s, # MB\n"))
        << r.out;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{file.filename().string()});

    auto video = probe(file, "v");
    EXPECT_EQ(video["codec_name"], c.video_codec);
    EXPECT_EQ(video["nb_read_frames"], std::to_string(frames));
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(video["width"], std::to_string(320 * c.scale));
    EXPECT_EQ(video["height"], std::to_string(240 * c.scale));
    auto sound = probe(file, "a");
    EXPECT_EQ(sound["codec_name"], c.audio_codec);
    EXPECT_EQ(sound["sample_rate"], std::to_string(c.audio_rate));

    const size_t values = decoded_sound(file).size() / 2;
    if (c.values_per_frame > 0) {
        EXPECT_EQ(values, size_t(frames) * size_t(c.values_per_frame));
    } else {
        EXPECT_NEAR(double(values) / c.audio_rate, frames / 60.0, 1 / 60.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, CaptureProbe,
    // 44,100 values a second at 60 frames a second: 735 a frame, so
    // that an hour of video keeps its sound in step.
    ::testing::Values(ProbeCase{".webm", "", 3, "vp9", "opus", 48000, 0},
                      ProbeCase{".mp4", "--scale 2", 2, "h264", "aac", 44100, 0},
                      ProbeCase{".MKV", "--scale=1", 1, "ffv1", "flac", 44100, 735}),
    [](const auto& info) { return std::string(info.param.ending + 1); });

// On a terminal a progress line is redrawn in place and cleared at the end;
// elsewhere (above) nothing but the final line is printed.
TEST(CaptureProgress, shows_on_a_terminal)
{
    Folder scratch;
    const fs::path file = scratch.path / "demo.mkv";
    const std::string seen =
        output_of("script -qefc '" + program + " --scale 1 " + file.string() + " 30' /dev/null");
    const size_t line = seen.find("\rframe 1 of 30, ");
    ASSERT_NE(line, std::string::npos) << seen;
    EXPECT_TRUE(matches(seen.substr(line, seen.find('\033', line) - line),
                        "\rframe 1 of 30, # frames a second, #:# left"))
        << seen;
    EXPECT_NE(seen.find("\r\033[K" + file.string() + ": 30 frames, 0.50 s, "), std::string::npos)
        << seen;
}

// ---- Exactness through the lossless container ---------------------------------

// A capture decodes to exactly what the parts drew and what the sound track
// played, through the balls, the ball scroller and into the logo part (whose
// trace follows the play position); a second capture of the same frames holds
// the same coded pictures and sound, packet for packet, so it decodes to the
// same.
TEST(CaptureExact, captures_decode_to_the_frames_drawn_and_the_sound_played)
{
    if (reference_taken)
        GTEST_SKIP() << "the demo must start afresh: run this test in a process of its own";
    const int32_t frames = BALLS_FRAMES + BALL_SCROLLER_FRAMES + 60;
    Folder scratch;
    const fs::path first = scratch.path / "first.mkv", second = scratch.path / "second.mkv";
    for (const fs::path& file : {first, second}) {
        const Result r =
            run(program + " --scale 1 " + file.string() + " " + std::to_string(frames), scratch);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    auto packets = [](const fs::path& file) {
        return output_of("ffmpeg -v error -i " + file.string() + " -map 0 -c copy -f framemd5 -");
    };
    const std::string first_packets = packets(first);
    EXPECT_EQ(std::count(first_packets.begin(), first_packets.end(), '\n') > frames, true);
    EXPECT_TRUE(first_packets == packets(second)) << "two captures of the same frames differ";

    FILE* decoder = popen(
        ("ffmpeg -v error -i " + first.string() + " -map 0:v -f rawvideo -pix_fmt bgr0 -").c_str(),
        "r");
    ASSERT_NE(decoder, nullptr);
    std::vector<uint8_t> decoded;
    int32_t different = 0, first_different = -1;
    Reference r;
    r.frames = frames;
    r.on_frame = [&](int32_t n, const Image* image) {
        if (next_frame(decoder, &decoded, 320, 240) && same_picture(decoded, image, 1)) return;
        if (different++ == 0) first_different = n;
    };
    run_reference(&r);
    EXPECT_EQ(std::fgetc(decoder), EOF) << "more frames than captured";
    pclose(decoder);
    EXPECT_EQ(different, 0) << "first at frame " << first_different;
    // 44,100 values a second at 60 frames a second, worked out here rather
    // than taken from the header under test: 735 values of 2 bytes a frame.
    const size_t values_per_frame = 44100 / 60;
    EXPECT_EQ(r.sound.size(), size_t(frames) * values_per_frame * 2);
    EXPECT_NE(r.sound.find_first_not_of('\0'), std::string::npos) << "the reference is silent";
    EXPECT_TRUE(decoded_sound(first) == r.sound) << "the sound differs from the values played";
}

TEST(CaptureExact, frames_are_enlarged_pixel_for_pixel)
{
    if (reference_taken)
        GTEST_SKIP() << "the demo must start afresh: run this test in a process of its own";
    const int32_t frames = 30;
    Folder scratch;
    const fs::path file = scratch.path / "big.mkv";
    const Result result =
        run(program + " --scale 3 " + file.string() + " " + std::to_string(frames), scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    FILE* decoder = popen(
        ("ffmpeg -v error -i " + file.string() + " -map 0:v -f rawvideo -pix_fmt bgr0 -").c_str(),
        "r");
    ASSERT_NE(decoder, nullptr);
    std::vector<uint8_t> decoded;
    int32_t different = 0;
    Reference r;
    r.frames = frames;
    r.on_frame = [&](int32_t, const Image* image) {
        different += !(next_frame(decoder, &decoded, 960, 720) && same_picture(decoded, image, 3));
    };
    run_reference(&r);
    pclose(decoder);
    EXPECT_EQ(different, 0);
}

// ---- The parts seen in a lossy capture -------------------------------------------

// What a viewer would call a frame, from its look: vertical bars (balls), the
// cylinder along the bottom (ball scroller), horizontal structure without
// the cylinder and an oscilloscope trace (logo). Tolerant of coding noise.
std::string part_seen(const std::vector<uint8_t>& rgb, const Image* cylinder)
{
    auto at = [&](int32_t x, int32_t y) { return rgb.data() + (size_t(y) * 320 + size_t(x)) * 3; };
    auto near = [](const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24;
    };
    int covered = 0, total = 0;
    const int32_t top = 240 - cylinder->height;
    for (int32_t y = 0; y < cylinder->height; ++y)
        for (int32_t x = 0; x < cylinder->width && x < 320; ++x) {
            const uint32_t c = image_get_pixel(cylinder, x, y);
            if (!c) continue;
            ++total;
            const uint8_t* p = at(x, top + y);
            covered += p[0] + 24 >= int(c >> 17 & 0x7F) && p[1] + 24 >= int(c >> 9 & 0x7F) &&
                       p[2] + 24 >= int(c >> 1 & 0x7F);
        }
    int vertical = 0, horizontal = 0;
    for (int32_t y = 0; y + 1 < 240; ++y)
        for (int32_t x = 0; x + 1 < 320; ++x) {
            const bool below = near(at(x, y), at(x, y + 1)), beside = near(at(x, y), at(x + 1, y));
            vertical += below && !beside;
            horizontal += beside && !below;
        }
    int traced = 0;
    for (int32_t x = 0; x < 320; ++x)
        for (int32_t y = 0; y < 240; ++y) {
            const uint8_t* p = at(x, y);
            if (p[0] >= 0x70 && p[1] >= 0x70 && p[2] >= 0x70) {
                ++traced;
                break;
            }
        }
    if (covered >= total * 9 / 10) return "scroller";
    if (covered < total / 2 && vertical > horizontal * 13 / 10) return "balls";
    if (covered < total / 2 && horizontal > vertical * 11 / 10 && traced >= 60) return "logo";
    return "unclear (cylinder " + std::to_string(covered) + " of " + std::to_string(total) +
           ", vertical " + std::to_string(vertical) + ", horizontal " + std::to_string(horizontal) +
           ", traced " + std::to_string(traced) + ")";
}

TEST(CaptureParts, frames_of_a_webm_capture_show_their_part)
{
    const std::vector<std::pair<int32_t, std::string>> chosen = {
        {300, "balls"}, {1200, "balls"}, {1700, "scroller"}, {2800, "scroller"}, {3040, "logo"}};
    Folder scratch;
    const fs::path file = scratch.path / "parts.webm";
    const Result r = run(program + " --scale 1 " + file.string() + " 3060", scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string select;
    for (const auto& [n, part] : chosen) {
        if (!select.empty()) select += "+";
        select += "eq(n\\," + std::to_string(n) + ")";
    }
    const std::string pictures =
        output_of("ffmpeg -v error -i " + file.string() + " -vf \"select='" + select +
                  "'\" -vsync 0 -f rawvideo -pix_fmt rgb24 -");
    const size_t size = 320 * 240 * 3;
    ASSERT_EQ(pictures.size(), chosen.size() * size);
    Image* cylinder = image_load("gfx/QIROCYLI.ppm");
    ASSERT_NE(cylinder, nullptr);
    for (size_t i = 0; i < chosen.size(); ++i) {
        std::vector<uint8_t> rgb(pictures.begin() + long(i * size),
                                 pictures.begin() + long((i + 1) * size));
        EXPECT_EQ(part_seen(rgb, cylinder), chosen[i].second) << "frame " << chosen[i].first;
    }
    image_destroy(&cylinder);
}

// ---- Bad input ------------------------------------------------------------------

struct BadCase {
    const char* name;
    std::string arguments;    // DIR stands for the scratch folder
    std::string setup;        // shell commands run first in the scratch folder
    std::string environment;  // variables for the program, DIR as above
    int status;
    std::string message;  // the program's one line on standard error, DIR as above; '#' for digits
    bool from_scratch = false;  // run in the scratch folder, which has no gfx/ or snd/
    std::string out = "";       // standard output
};

// A stand-in for ffmpeg that reads a little of the pictures, writes part of
// its output file, then does what ending says (shell commands, one a line).
std::string fake_ffmpeg(const std::string& ending)
{
    return "mkdir bin && printf '%s\\n' '#!/bin/sh' 'head -c 1000000 <&3 >/dev/null' "
           "'for last; do :; done' 'echo half >\"$last\"' " +
           ending + " >bin/ffmpeg && chmod +x bin/ffmpeg";
}
// ... which says why it fails and exits with the status given.
std::string fake_ffmpeg(int status)
{
    return fake_ffmpeg("'echo \"fake ffmpeg: giving up\" >&2' 'exit " + std::to_string(status) +
                       "'");
}

const std::string usage = "usage: qirodemo-capture [--scale N] OUTPUT [FRAMES]";

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(CaptureBadInput, one_line_a_status_and_no_file_left)
{
    const BadCase& c = GetParam();
    Folder scratch;
    const std::string dir = scratch.path.string();
    auto with_dir = [&](std::string text) {
        for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
        return text;
    };
    if (!c.setup.empty()) {
        ASSERT_EQ(std::system(("cd " + dir + " && " + c.setup).c_str()), 0);
    }
    const std::vector<std::string> before = scratch.names();
    const std::string command = (c.from_scratch ? "cd " + dir + " && " : std::string()) + "env " +
                                with_dir(c.environment) + " " + program + " " +
                                with_dir(c.arguments);
    const Result r = run(command, scratch);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    const std::string expected = with_dir(c.message) + "\n";
    EXPECT_TRUE(matches(r.err, expected)) << r.err;
    EXPECT_EQ(scratch.names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureBadInput,
    ::testing::Values(
        BadCase{"no_output", "", "", "", 2, "qirodemo-capture: no OUTPUT given; " + usage},
        BadCase{"unknown_ending", "DIR/demo.avi", "", "", 2,
                "qirodemo-capture: DIR/demo.avi: unknown ending; use .webm, .mp4 or .mkv"},
        BadCase{"no_ending", "DIR/demo", "", "", 2,
                "qirodemo-capture: DIR/demo: unknown ending; use .webm, .mp4 or .mkv"},
        BadCase{"frames_zero", "DIR/demo.webm 0", "", "", 2,
                "qirodemo-capture: FRAMES must be a positive whole number, not \"0\""},
        BadCase{"frames_negative", "DIR/demo.webm -5", "", "", 2,
                "qirodemo-capture: FRAMES must be a positive whole number, not \"-5\""},
        BadCase{"frames_word", "DIR/demo.webm ten", "", "", 2,
                "qirodemo-capture: FRAMES must be a positive whole number, not \"ten\""},
        BadCase{"frames_fraction", "DIR/demo.webm 1.5", "", "", 2,
                "qirodemo-capture: FRAMES must be a positive whole number, not \"1.5\""},
        BadCase{"frames_too_many", "DIR/demo.webm 99999999999", "", "", 2,
                "qirodemo-capture: FRAMES must be a positive whole number, not \"99999999999\""},
        BadCase{"scale_zero", "--scale 0 DIR/demo.webm", "", "", 2,
                "qirodemo-capture: --scale must be a whole number from 1 to 16, not \"0\""},
        BadCase{"scale_too_large", "DIR/demo.webm --scale 17", "", "", 2,
                "qirodemo-capture: --scale must be a whole number from 1 to 16, not \"17\""},
        BadCase{"scale_missing", "DIR/demo.webm --scale", "", "", 2,
                "qirodemo-capture: --scale must be a whole number from 1 to 16"},
        BadCase{"unknown_option", "--speed 2 DIR/demo.webm", "", "", 2,
                "qirodemo-capture: unknown option --speed; " + usage},
        BadCase{"too_many_arguments", "DIR/demo.webm 10 20", "", "", 2,
                "qirodemo-capture: too many arguments; " + usage},
        BadCase{"missing_folder", "DIR/missing/demo.webm 10", "", "", 2,
                "qirodemo-capture: cannot write DIR/missing/demo.webm: No such file or directory"},
        BadCase{"output_is_a_folder", "DIR/demo.webm 10", "mkdir demo.webm", "", 2,
                "qirodemo-capture: cannot write DIR/demo.webm: Is a directory"},
        BadCase{"missing_data_file", "DIR/demo.webm 10", "", "", 2,
                "qirodemo: gfx/font8.pbm: missing or not a readable PNM picture", true,
                "IMG error\n"},  // the picture reader's own report
        BadCase{"no_ffmpeg", "DIR/demo.webm 10", "mkdir bin", "PATH=DIR/bin", 2,
                "qirodemo-capture: ffmpeg not found; install the Debian package ffmpeg (apt-get "
                "install ffmpeg)"},
        // However ffmpeg fails, the capture ends within seconds with one line
        // naming the cause (ffmpeg's own first line of error, when it wrote one).
        BadCase{"ffmpeg_fails", "DIR/demo.webm 100", fake_ffmpeg(1), "PATH=DIR/bin:/usr/bin:/bin",
                1,
                "qirodemo-capture: ffmpeg failed (exit status 1) after # frames: fake ffmpeg: "
                "giving up; DIR/demo.webm not written"},
        BadCase{"ffmpeg_stops_reading", "DIR/demo.webm 100", fake_ffmpeg(0),
                "PATH=DIR/bin:/usr/bin:/bin", 1,
                "qirodemo-capture: ffmpeg stopped reading after # frames: fake ffmpeg: giving up; "
                "DIR/demo.webm not written"},
        BadCase{"ffmpeg_killed", "DIR/demo.webm 100", fake_ffmpeg("'kill -XFSZ $$'"),
                "PATH=DIR/bin:/usr/bin:/bin", 1,
                "qirodemo-capture: ffmpeg failed (signal #, File size limit exceeded) after # "
                "frames; DIR/demo.webm not written"},
        // ffmpeg after a failed write on a full disk: it says so, then waits
        // for ever with its inputs open.
        BadCase{"ffmpeg_stuck_after_an_error", "DIR/demo.webm 100",
                fake_ffmpeg("'echo \"[matroska @ 0x5581] av_interleaved_write_frame(): No space "
                            "left on device\" >&2' 'exec sleep 600'"),
                "PATH=DIR/bin:/usr/bin:/bin", 1,
                "qirodemo-capture: ffmpeg failed (stuck after an error) after # frames: "
                "av_interleaved_write_frame(): No space left on device; DIR/demo.webm not "
                "written"},
        BadCase{"ffmpeg_stalls", "DIR/demo.webm 100", fake_ffmpeg("'exec sleep 600'"),
                "PATH=DIR/bin:/usr/bin:/bin", 1,
                "qirodemo-capture: ffmpeg failed (stalled: it took nothing and wrote nothing for "
                "# s) after # frames; DIR/demo.webm not written"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A full disk ----------------------------------------------------------------

struct FullCase {
    const char* name;
    // The shell command that runs PROGRAM (the capture, its arguments after
    // it) with its output in the folder DISK, and lists what is left there
    // into LEFT; status 77 when the small file system cannot be had here.
    const char* command;
    const char* cause;  // what the one line must name
};

void PrintTo(const FullCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureFull : public ::testing::TestWithParam<FullCase> {};

// The real ffmpeg writing into a file system that fills up after some
// frames of many: the capture ends (it does not wait for ever on an ffmpeg
// stuck after the failed write), with status 1, one line naming the cause,
// and nothing left where the file was to be.
TEST_P(CaptureFull, ends_with_one_line_naming_the_cause_and_no_file)
{
    const FullCase& c = GetParam();
    Folder scratch;
    const fs::path disk = scratch.path / "disk", left = scratch.path / "left";
    fs::create_directory(disk);
    std::string command = c.command;
    auto replace = [&](const std::string& name, const std::string& value) {
        for (size_t at; (at = command.find(name)) != std::string::npos;)
            command.replace(at, name.size(), value);
    };
    replace("PROGRAM", program + " --scale 1 " + (disk / "demo.mkv").string() + " 3000");
    replace("DISK", disk.string());
    replace("LEFT", left.string());
    // A capture that hangs is killed after two minutes: the test then fails.
    const Result r = run("timeout -s KILL 120 sh -c '" + command + "'", scratch);
    if (r.status == 77) GTEST_SKIP() << "no small file system here: " << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string end = "; " + (disk / "demo.mkv").string() + " not written\n";
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("qirodemo-capture: ffmpeg failed (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.size() > end.size() &&
                r.err.compare(r.err.size() - end.size(), end.size(), end) == 0)
        << r.err;
    EXPECT_EQ(read_file(left), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureFull,
    ::testing::Values(
        // A 1 MB file size limit, which ffmpeg meets as the signal SIGXFSZ.
        FullCase{"file_size_limit", "ulimit -f 1024 && PROGRAM; s=$?; ls -A DISK >LEFT; exit $s",
                 "File size limit exceeded"},
        // A 2 MB tmpfs in a mount namespace of its own (a user namespace too,
        // when not run as root), on which ffmpeg's writes fail with ENOSPC.
        FullCase{"full_tmpfs",
                 "if [ $(id -u) = 0 ]; then u=; else u=-r; fi; unshare $u -m true || exit 77; "
                 "unshare $u -m sh -c \"mount -t tmpfs -o size=2m qiro DISK || exit 77; PROGRAM; "
                 "s=\\$?; ls -A DISK >LEFT; exit \\$s\"",
                 "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Interrupted ----------------------------------------------------------------

struct SignalCase {
    const char* name;
    int signal;
    bool to_group;  // sent to the whole process group (ffmpeg too), as a terminal sends it
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureSignal : public ::testing::TestWithParam<SignalCase> {};

// A capture stopped half-way by a signal says so, ends with status 1 and
// leaves its output folder as it was: no partial file, and an older file of
// the same name untouched.
TEST_P(CaptureSignal, ends_with_status_1_and_leaves_the_folder_as_it_was)
{
    const SignalCase& c = GetParam();
    Folder scratch, logs;
    const fs::path file = scratch.path / "demo.mkv";
    const std::string older = "an older capture\n";
    std::ofstream(file) << older;
    const std::vector<std::string> before = scratch.names();
    const fs::path out = logs.path / "stdout", err = logs.path / "stderr";

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
        // Far more frames than it gets through before the signal comes.
        execl(program.c_str(), program.c_str(), "--scale", "1", file.c_str(), "1000000", nullptr);
        _exit(127);
    }
    setpgid(pid, pid);
    // Polls until done() holds, for at most 30 s.
    auto wait_for = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    // Under way once ffmpeg has begun writing the new file beside the old.
    const bool started = wait_for([&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(scratch.path))
            if (entry.path() != file && entry.file_size(error) > 0 && !error) return true;
        return false;
    });
    if (started) kill(c.to_group ? -pid : pid, c.signal);
    int status = 0;
    const bool ended = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(started) << "the capture did not start writing: " << read_file(err);
    ASSERT_TRUE(ended) << "the capture did not end after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(out), "");
    const std::string said = read_file(err);
    EXPECT_TRUE(matches(
        said, "qirodemo-capture: interrupted after # frames; " + file.string() + " not written\n"))
        << said;
    EXPECT_EQ(scratch.names(), before);
    EXPECT_EQ(read_file(file), older);
}

INSTANTIATE_TEST_SUITE_P(Signals, CaptureSignal,
                         ::testing::Values(SignalCase{"SIGINT_from_the_terminal", SIGINT, true},
                                           SignalCase{"SIGTERM_from_kill", SIGTERM, false},
                                           SignalCase{"SIGHUP_from_a_closed_terminal", SIGHUP,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
