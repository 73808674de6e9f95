#include "capture/capture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "text/font.hpp"
#include "text/scroller.hpp"

namespace {

const char* const USAGE = "usage: qirodemo-capture [--scale N] OUTPUT [FRAMES]";

bool fail(const std::string& message)
{
    std::fprintf(stderr, "qirodemo-capture: %s\n", message.c_str());
    return false;
}

bool ends_with(const std::string& text, const char* ending)
{
    const size_t n = std::strlen(ending);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// ---- The encoder: ffmpeg reading pictures on fd 3 and sound on fd 4 --------------

// The ffmpeg executable on PATH, or "" when there is none.
std::string find_ffmpeg()
{
    const char* path = std::getenv("PATH");
    if (!path) return "";
    const char* dir = path;
    for (;;) {
        const char* end = std::strchr(dir, ':');
        const size_t length = end ? size_t(end - dir) : std::strlen(dir);
        // An empty entry means the working folder.
        std::string candidate = length ? std::string(dir, length) : std::string(".");
        candidate += "/ffmpeg";
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (!end) return "";
        dir = end + 1;
    }
}

std::vector<std::string> ffmpeg_arguments(const std::string& program, const Capture& capture,
                                          const std::string& target)
{
    const std::string size = std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT);
    // Enlarged by ffmpeg, by nearest-pixel sampling, so the pixels stay
    // crisp, in the same pass as its conversion to the encoder's format.
    const std::string scale = "scale=" + std::to_string(SCREEN_WIDTH * capture.scale) + ":" +
                              std::to_string(SCREEN_HEIGHT * capture.scale) + ":flags=neighbor";
    // The sound input is opened without probing: its format is given, and
    // probing would wait for seconds of sound while the pictures stand still.
    std::vector<std::string> args = {program,
                                     "-hide_banner",
                                     "-nostdin",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "bgr0",
                                     "-video_size",
                                     size,
                                     "-framerate",
                                     std::to_string(CAPTURE_FRAME_RATE),
                                     "-thread_queue_size",
                                     "64",
                                     "-i",
                                     "pipe:3",
                                     "-f",
                                     "s16le",
                                     "-ar",
                                     std::to_string(CAPTURE_SOUND_RATE),
                                     "-ac",
                                     "1",
                                     "-probesize",
                                     "32",
                                     "-analyzeduration",
                                     "0",
                                     "-thread_queue_size",
                                     "64",
                                     "-i",
                                     "pipe:4",
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "1:a",
                                     "-vf",
                                     scale};
    std::vector<std::string> codec;
    switch (capture.container) {
        case CAPTURE_WEBM:
            // The encoder's real-time mode at its fastest setting, rows in
            // parallel: a whole cycle encodes faster than it plays on two cores.
            // Its threads are fixed, not one per core: the coded frames of one
            // thread differ from those of several, which agree among
            // themselves, so the file is the same on any machine.
            codec = {"-c:v",      "libvpx-vp9", "-pix_fmt", "yuv420p", "-deadline", "realtime",
                     "-cpu-used", "8",          "-row-mt",  "1",       "-threads",  "2",
                     "-crf",      "32",         "-b:v",     "0",       "-c:a",      "libopus",
                     "-b:a",      "128k",       "-ar",      "48000",   "-f",        "webm"};
            break;
        case CAPTURE_MP4:
            codec = {"-c:v",      "libx264",    "-preset", "veryfast", "-crf", "18",
                     "-pix_fmt",  "yuv420p",    "-c:a",    "aac",      "-b:a", "192k",
                     "-movflags", "+faststart", "-f",      "mp4"};
            break;
        default:
            codec = {"-c:v", "ffv1", "-level", "3",  "-pix_fmt",
                     "bgr0", "-c:a", "flac",   "-f", "matroska"};
            break;
    }
    args.insert(args.end(), codec.begin(), codec.end());
    // The same frames make the same file, byte for byte: no encoder or muxer
    // version, date or random id in the headers, no metadata carried over.
    const std::vector<std::string> exact = {"-fflags",  "+bitexact", "-flags:v",      "+bitexact",
                                            "-flags:a", "+bitexact", "-map_metadata", "-1"};
    args.insert(args.end(), exact.begin(), exact.end());
    args.push_back(target);
    return args;
}

struct Encoder {
    pid_t pid = -1;
    int video = -1;  // write ends, non-blocking
    int sound = -1;
    int errors = -1;     // read end of ffmpeg's standard error, non-blocking
    std::string said;    // what ffmpeg wrote there
    std::string target;  // the file ffmpeg writes, watched for growth
    off_t target_size = 0;
    // The last time ffmpeg showed it was at work: took bytes from a pipe or
    // made its file larger.
    std::chrono::steady_clock::time_point last_work;
    // Set once ffmpeg has ended (pid then -1) and its wait status taken.
    bool ended = false;
    int status = 0;
    // Why the capture gave up on ffmpeg while it was still running ("" when
    // it did not): it stalled, or it reported an error and stopped working.
    std::string failure;
    // Sound not yet taken by ffmpeg. It is small (1470 bytes a frame) and
    // never waited for: ffmpeg reads its picture input for a while before it
    // opens the sound input, and the pictures must not stall behind it.
    std::vector<uint8_t> sound_backlog;
    size_t sound_sent = 0;
    // Pictures not yet taken by ffmpeg, oldest first, with the bytes of the
    // first already sent. The capture waits only while more than
    // VIDEO_BACKLOG_LIMIT wait here, which lets ffmpeg take a little sound
    // ahead of the pictures (as when it opens its sound input).
    std::deque<std::vector<uint8_t>> video_backlog;
    size_t video_sent = 0;
    std::vector<std::vector<uint8_t>> spare;  // written pictures' buffers, reused
};

// Starts ffmpeg with the picture pipe as its fd 3 and the sound pipe as fd 4;
// its standard input is /dev/null, its standard output is ours, and its
// standard error a third pipe, read by the capture, which names ffmpeg's
// error in its own one line when ffmpeg fails.
bool encoder_start(Encoder* encoder, const std::vector<std::string>& args)
{
    int video[2], sound[2], errors[2];
    if (pipe2(video, O_CLOEXEC) != 0)
        return fail(std::string("cannot make a pipe: ") + std::strerror(errno));
    if (pipe2(sound, O_CLOEXEC) != 0) {
        close(video[0]);
        close(video[1]);
        return fail(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        for (int fd : {video[0], video[1], sound[0], sound[1]}) close(fd);
        return fail(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // Lift both read ends above the target numbers first, since either may
        // sit on 3 or 4 already; dup2 clears close-on-exec on the copies.
        const int v = fcntl(video[0], F_DUPFD, 10);
        const int s = fcntl(sound[0], F_DUPFD, 10);
        const int null_in = open("/dev/null", O_RDONLY);
        if (v < 0 || s < 0 || null_in < 0 || dup2(errors[1], 2) < 0 || dup2(v, 3) < 0 ||
            dup2(s, 4) < 0 || dup2(null_in, 0) < 0)
            _exit(127);
        close(v);
        close(s);
        close(null_in);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(video[0]);
    close(sound[0]);
    close(errors[1]);
    if (pid < 0) {
        close(video[1]);
        close(sound[1]);
        close(errors[0]);
        return fail(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    }
    // Deeper pipes let ffmpeg's two readers drift apart without a stall.
    fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(sound[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(video[1], F_SETFL, fcntl(video[1], F_GETFL) | O_NONBLOCK);
    fcntl(sound[1], F_SETFL, fcntl(sound[1], F_GETFL) | O_NONBLOCK);
    fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    encoder->pid = pid;
    encoder->video = video[1];
    encoder->sound = sound[1];
    encoder->errors = errors[0];
    encoder->last_work = std::chrono::steady_clock::now();
    return true;
}

volatile sig_atomic_t interrupted = 0;

void on_signal(int)
{
    interrupted = 1;
}

// Writes what the pipe takes of a backlog without waiting; false when the
// pipe broke (EPIPE: ffmpeg is gone).
bool write_some(Encoder* encoder, int fd, const std::vector<uint8_t>& bytes, size_t* sent)
{
    while (*sent < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + *sent, bytes.size() - *sent);
        if (written < 0) return errno == EAGAIN || errno == EINTR;
        *sent += size_t(written);
        encoder->last_work = std::chrono::steady_clock::now();
    }
    return true;
}

// How long ffmpeg may take nothing and write nothing before the capture gives
// up on it: ENCODER_STALL_LIMIT on the whole, ENCODER_ERROR_LIMIT once it has
// reported an error (ffmpeg can hang after a failed write, with its inputs
// open and its reading threads waiting on each other).
constexpr auto ENCODER_STALL_LIMIT = std::chrono::seconds(10);
constexpr auto ENCODER_ERROR_LIMIT = std::chrono::seconds(2);
// How often the capture looks at ffmpeg while it waits for it.
constexpr int ENCODER_WATCH_MS = 100;

// Reads whatever ffmpeg has written on its standard error (kept up to a
// bound: only its first lines are ever shown).
void read_errors(Encoder* encoder)
{
    if (encoder->errors < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(encoder->errors, buffer, sizeof buffer);
        if (n > 0) {
            if (encoder->said.size() < 65536) encoder->said.append(buffer, size_t(n));
            continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            close(encoder->errors);
            encoder->errors = -1;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

// Looks at ffmpeg between two waits: takes its standard error, notes whether
// its file grew and whether it ended. False when it ended or the capture gave
// up on it (failure says why); true while it is at work or may still be.
bool encoder_watch(Encoder* encoder)
{
    read_errors(encoder);
    const auto now = std::chrono::steady_clock::now();
    struct stat st {};
    if (!encoder->target.empty() && stat(encoder->target.c_str(), &st) == 0 &&
        st.st_size != encoder->target_size) {
        encoder->target_size = st.st_size;
        encoder->last_work = now;
    }
    if (encoder->pid > 0) {
        int status = 0;
        pid_t done;
        while ((done = waitpid(encoder->pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (done == encoder->pid) {
            encoder->pid = -1;
            encoder->ended = true;
            encoder->status = status;
        }
    }
    if (encoder->ended) return false;
    const auto idle = now - encoder->last_work;
    if (!encoder->said.empty() && idle > ENCODER_ERROR_LIMIT) {
        encoder->failure = "stuck after an error";
        return false;
    }
    if (idle > ENCODER_STALL_LIMIT) {
        encoder->failure = "stalled: it took nothing and wrote nothing for " +
                           std::to_string(ENCODER_STALL_LIMIT.count()) + " s";
        return false;
    }
    return true;
}

// Waits up to ENCODER_WATCH_MS for one of the pipes in fds (or ffmpeg's
// standard error), then watches ffmpeg. False as for encoder_watch.
bool encoder_wait(Encoder* encoder, pollfd* fds, nfds_t n)
{
    if (encoder->errors >= 0) fds[n++] = {encoder->errors, POLLIN, 0};
    if (poll(fds, n, ENCODER_WATCH_MS) < 0 && errno != EINTR) {
        encoder->failure = std::string("cannot wait for it: ") + std::strerror(errno);
        return false;
    }
    return encoder_watch(encoder);
}

// Writes from both backlogs whatever the pipes take, waiting while more than
// limit pictures are left. The sound backlog is never waited for except at
// the end (limit 0, video closed). False when a pipe broke (ffmpeg ended or
// failed) or a signal asked to stop.
bool encoder_pump(Encoder* encoder, size_t limit)
{
    for (;;) {
        if (!write_some(encoder, encoder->sound, encoder->sound_backlog, &encoder->sound_sent))
            return false;
        if (encoder->sound_sent == encoder->sound_backlog.size()) {
            encoder->sound_backlog.clear();
            encoder->sound_sent = 0;
        }
        while (!encoder->video_backlog.empty()) {
            std::vector<uint8_t>& head = encoder->video_backlog.front();
            if (!write_some(encoder, encoder->video, head, &encoder->video_sent)) return false;
            if (encoder->video_sent < head.size()) break;
            encoder->spare.push_back(std::move(head));
            encoder->video_backlog.pop_front();
            encoder->video_sent = 0;
        }
        const bool sound_waiting = !encoder->sound_backlog.empty();
        const bool must_wait =
            encoder->video < 0 ? sound_waiting : encoder->video_backlog.size() > limit;
        if (!must_wait) return true;
        if (interrupted) return false;
        pollfd fds[3];
        nfds_t n = 0;
        if (!encoder->video_backlog.empty()) fds[n++] = {encoder->video, POLLOUT, 0};
        if (sound_waiting) fds[n++] = {encoder->sound, POLLOUT, 0};
        if (!encoder_wait(encoder, fds, n)) return false;
    }
}

constexpr size_t VIDEO_BACKLOG_LIMIT = 8;

// A buffer for the next picture, of size bytes.
std::vector<uint8_t> encoder_buffer(Encoder* encoder, size_t size)
{
    std::vector<uint8_t> buffer;
    if (!encoder->spare.empty()) {
        buffer = std::move(encoder->spare.back());
        encoder->spare.pop_back();
    }
    buffer.resize(size);
    return buffer;
}

// Hands one frame's picture and sound to ffmpeg. False as for encoder_pump.
bool encoder_send(Encoder* encoder, std::vector<uint8_t>&& picture, const uint8_t* sound,
                  size_t sound_size)
{
    encoder->sound_backlog.insert(encoder->sound_backlog.end(), sound, sound + sound_size);
    encoder->video_backlog.push_back(std::move(picture));
    return encoder_pump(encoder, VIDEO_BACKLOG_LIMIT);
}

// Ends the pictures, writes the rest of the sound and ends it, so that ffmpeg
// sees the end of both inputs, and waits for ffmpeg to end, watching it as
// while it ran: ffmpeg stalled or stuck after an error is killed, and so is
// an ffmpeg abandoned (its file is thrown away). Returns its wait status.
int encoder_finish(Encoder* encoder, bool abandon)
{
    bool working = !abandon && encoder->failure.empty() && !encoder->ended;
    if (encoder->video >= 0 && !interrupted && working && encoder_pump(encoder, 0)) {
        close(encoder->video);
        encoder->video = -1;
        encoder_pump(encoder, 0);
    }
    if (encoder->video >= 0) close(encoder->video);
    encoder->video = -1;
    if (encoder->sound >= 0) close(encoder->sound);
    encoder->sound = -1;
    working = !abandon && encoder->failure.empty() && !encoder->ended;
    if (working) encoder->last_work = std::chrono::steady_clock::now();
    while (working && !interrupted) {
        pollfd fds[1];
        working = encoder_wait(encoder, fds, 0);
    }
    if (encoder->pid > 0) {
        // Given up on, or interrupted: ffmpeg's file is thrown away anyway.
        kill(encoder->pid, SIGKILL);
        int status = 0;
        while (waitpid(encoder->pid, &status, 0) < 0 && errno == EINTR) {
        }
        encoder->pid = -1;
        encoder->ended = true;
        encoder->status = status;
    }
    // The rest of what ffmpeg said, up to the end of the pipe (which its end
    // brings, unless something it started holds the pipe: then a second).
    for (int i = 0; i < 1000 / ENCODER_WATCH_MS && encoder->errors >= 0; ++i) {
        pollfd fd = {encoder->errors, POLLIN, 0};
        poll(&fd, 1, ENCODER_WATCH_MS);
        read_errors(encoder);
    }
    if (encoder->errors >= 0) close(encoder->errors);
    encoder->errors = -1;
    return encoder->status;
}

// ---- The run ------------------------------------------------------------------

struct Run {
    Capture capture{};
    Encoder encoder;
    std::string partial;  // the temporary file ffmpeg writes; "" once renamed or removed
    size_t picture_size = 0;
    uint8_t sound[CAPTURE_VALUES_PER_FRAME * 2]{};
    int32_t done = 0;
    bool broken = false;  // a pipe broke: ffmpeg stopped reading
    bool show_progress = false;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last_progress;
};

// Stops ffmpeg and removes its temporary file, if any is left.
void remove_partial(Run* run)
{
    if (run->encoder.pid > 0) encoder_finish(&run->encoder, true);
    if (!run->partial.empty()) unlink(run->partial.c_str());
    run->partial.clear();
}

// The first line ffmpeg wrote on its standard error, without the
// "[component @ 0x...] " it may begin with: the error that made it fail.
std::string first_error(const std::string& said)
{
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(said.find('\n', start), said.size());
        std::string line = said.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.size() > 1 && line[0] == '[') {
            const size_t close = line.find("] ");
            if (close != std::string::npos) line.erase(0, close + 2);
        }
        if (!line.empty() || end >= said.size()) return line;
        start = end + 1;
    }
}

// The run under way, for the one way out that passes no context: a ball
// picture that vanished during the run ends the demo with std::exit, and
// the exit handler then leaves nothing behind.
Run* exiting_run = nullptr;

void remove_partial_at_exit()
{
    if (exiting_run) remove_partial(exiting_run);
}

// The progress line, redrawn in place at most four times a second.
void print_progress(Run* run)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - run->last_progress < std::chrono::milliseconds(250)) return;
    run->last_progress = now;
    const double seconds = std::chrono::duration<double>(now - run->start).count();
    const double rate = seconds > 0 ? run->done / seconds : 0;
    const int left = rate > 0 ? int((run->capture.frames - run->done) / rate + 0.5) : 0;
    std::fprintf(stderr, "\rframe %d of %d, %.0f frames a second, %d:%02d left\033[K",
                 int(run->done), int(run->capture.frames), rate, left / 60, left % 60);
    std::fflush(stderr);
}

// Called after every present of a part, with the run.
void take_frame(void* context)
{
    Run* run = static_cast<Run*>(context);
    std::vector<uint8_t> picture = encoder_buffer(&run->encoder, run->picture_size);
    // Little-endian 0x00RRGGBB pixels are the bytes B, G, R, 0 ("bgr0").
    std::memcpy(picture.data(), frame->pixels, run->picture_size);
    capture_pull_sound(run->sound);
    if (!encoder_send(&run->encoder, std::move(picture), run->sound, sizeof run->sound)) {
        run->broken = !interrupted;
        exit_request = EXIT_QUIT;
        return;
    }
    ++run->done;
    if (run->show_progress) print_progress(run);
    if (run->done >= run->capture.frames || interrupted) exit_request = EXIT_QUIT;
}

std::string describe_size(off_t bytes)
{
    char text[32];
    if (bytes >= 1000000)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f kB", double(bytes) / 1e3);
    return text;
}

// Makes the temporary file beside output (so the final rename stays on one
// file system), with the permissions a new file of the user gets.
bool make_partial(const std::string& output, std::string* partial)
{
    struct stat st {};
    if (stat(output.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail("cannot write " + output + ": " + std::strerror(EISDIR));
    const size_t slash = output.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX.part";
    const int fd = mkstemps(name.data(), 5);
    if (fd < 0) return fail("cannot write " + output + ": " + std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    *partial = name;
    return true;
}

// Runs the parts into the encoder; returns the exit status.
int capture_run(Run& r, const std::string& ffmpeg)
{
    const std::string output = r.capture.output;
    if (!make_partial(output, &r.partial)) return 2;
    exiting_run = &r;
    std::atexit(remove_partial_at_exit);

    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    r.encoder.target = r.partial;
    if (!encoder_start(&r.encoder, ffmpeg_arguments(ffmpeg, r.capture, r.partial))) {
        remove_partial(&r);
        return 1;
    }
    r.show_progress = isatty(STDERR_FILENO);
    r.start = std::chrono::steady_clock::now();
    r.last_progress = r.start - std::chrono::seconds(1);  // the first frame shows at once
    exit_request = 0;
    frame_hook = take_frame;
    frame_hook_context = &r;
    run_part_cycle();
    frame_hook = nullptr;
    frame_hook_context = nullptr;
    if (r.show_progress) std::fprintf(stderr, "\r\033[K");  // the progress line goes

    // Interrupted, ffmpeg is stopped at once, before its inputs end: its
    // file is thrown away, and it would report the picture they end in the
    // middle of as a decoding error (or, when the terminal's signal reached
    // it too, a second signal as failed writes).
    const int status = encoder_finish(&r.encoder, interrupted);
    if (interrupted) {
        remove_partial(&r);
        fail("interrupted after " + std::to_string(r.done) + " frames; " + output + " not written");
        return 1;
    }
    std::string how;
    if (!r.encoder.failure.empty())
        how = r.encoder.failure;
    else if (WIFSIGNALED(status))
        how = "signal " + std::to_string(WTERMSIG(status)) + ", " + strsignal(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        how = "exit status " + std::to_string(WEXITSTATUS(status)) +
              (WEXITSTATUS(status) == 127 ? ", could not run it" : "");
    const std::string said = first_error(r.encoder.said);
    const std::string after =
        " after " + std::to_string(r.done) + " frames" + (said.empty() ? "" : ": " + said);
    if (!how.empty()) {
        remove_partial(&r);
        fail("ffmpeg failed (" + how + ")" + after + "; " + output + " not written");
        return 1;
    }
    if (r.broken || r.done < r.capture.frames) {
        remove_partial(&r);
        fail("ffmpeg stopped reading" + after + "; " + output + " not written");
        return 1;
    }
    // A clean run prints nothing here; anything ffmpeg said is passed on.
    std::fputs(r.encoder.said.c_str(), stderr);
    if (rename(r.partial.c_str(), output.c_str()) != 0) {
        const int error = errno;
        remove_partial(&r);
        fail("cannot write " + output + ": " + std::strerror(error));
        return 1;
    }
    r.partial.clear();
    struct stat st {};
    stat(output.c_str(), &st);
    std::printf("%s: %d frames, %.2f s, %s\n", output.c_str(), int(r.done),
                double(r.done) / CAPTURE_FRAME_RATE, describe_size(st.st_size).c_str());
    return 0;
}

}  // namespace

bool capture_parse_count(const char* text, int32_t limit, int32_t* value)
{
    if (!text || !*text) return false;
    int64_t n = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        n = n * 10 + (*c - '0');
        if (n > limit) return false;
    }
    if (n < 1) return false;
    *value = int32_t(n);
    return true;
}

CaptureContainer capture_container(const char* path)
{
    if (!path) return CAPTURE_UNKNOWN;
    const std::string name = path;
    if (ends_with(name, ".webm")) return CAPTURE_WEBM;
    if (ends_with(name, ".mp4")) return CAPTURE_MP4;
    if (ends_with(name, ".mkv")) return CAPTURE_MKV;
    return CAPTURE_UNKNOWN;
}

bool capture_parse(Capture* capture, int argc, char** argv)
{
    *capture =
        Capture{nullptr, CAPTURE_CYCLE_FRAMES, CAPTURE_DEFAULT_SCALE, CAPTURE_UNKNOWN, false};
    const char* frames = nullptr;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            capture->help = true;
            return true;
        }
        if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            const char* value =
                arg == "--scale" ? (i + 1 < argc ? argv[++i] : nullptr) : argv[i] + 8;
            if (!capture_parse_count(value, CAPTURE_MAX_SCALE, &capture->scale))
                return fail("--scale must be a whole number from 1 to " +
                            std::to_string(CAPTURE_MAX_SCALE) +
                            (value ? ", not \"" + std::string(value) + "\"" : ""));
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            return fail("unknown option " + arg + "; " + USAGE);
        } else if (positional == 0) {
            capture->output = argv[i];
            ++positional;
        } else if (positional == 1) {
            frames = argv[i];
            ++positional;
        } else {
            return fail(std::string("too many arguments; ") + USAGE);
        }
    }
    if (!capture->output || !*capture->output)
        return fail(std::string("no OUTPUT given; ") + USAGE);
    capture->container = capture_container(capture->output);
    if (capture->container == CAPTURE_UNKNOWN)
        return fail(std::string(capture->output) + ": unknown ending; use .webm, .mp4 or .mkv");
    if (frames && !capture_parse_count(frames, INT32_MAX, &capture->frames))
        return fail(std::string("FRAMES must be a positive whole number, not \"") + frames + "\"");
    return true;
}

bool capture_set_up()
{
    frame = image_new();
    if (frame) image_resize(frame, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!frame || frame->width != SCREEN_WIDTH || frame->height != SCREEN_HEIGHT) {
        image_destroy(&frame);
        return fail("out of memory");
    }
    // No keyboard: the demo reads no keys. The sound is pulled frame by
    // frame from an output without a device.
    keyboard = nullptr;
    audio = audio_output_open_offline();
    if (!audio) return fail("out of memory");
    return load_contents();
}

void capture_tear_down()
{
    audio_output_close(&audio);
    image_destroy(&frame);
    scroller_destroy(&scroller);
    font_destroy(&font);
}

void capture_pull_sound(uint8_t* bytes)
{
    std::memset(bytes, 0, CAPTURE_VALUES_PER_FRAME * 2);
    audio_output_fill(audio, bytes, CAPTURE_VALUES_PER_FRAME * 2);
}

int capture_main(int argc, char** argv)
{
    Run r;
    if (!capture_parse(&r.capture, argc, argv)) return 2;
    if (r.capture.help) {
        std::printf("%s\n", USAGE);
        return 0;
    }
    const std::string ffmpeg = find_ffmpeg();
    if (ffmpeg.empty()) {
        fail("ffmpeg not found; install the Debian package ffmpeg (apt-get install ffmpeg)");
        return 2;
    }
    if (!capture_set_up()) {
        capture_tear_down();
        return 2;
    }
    r.picture_size = size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 4;
    const int status = capture_run(r, ffmpeg);
    exiting_run = nullptr;
    capture_tear_down();
    return status;
}
