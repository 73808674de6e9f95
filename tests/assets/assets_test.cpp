// The assets module's failures as its callers see them: every file it cannot
// write is named on standard error in the generators' words, the pictures and
// icons go on past a failure while the sounds stop at the first, and the
// generators' programs turn that into their exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "assets/assets.hpp"

namespace {

// A folder that does not exist, so no file can be written into it.
constexpr const char* MISSING = "no-such-folder";

std::string cannot_write(const char* program, const std::string& name)
{
    return std::string(program) + ": cannot write " + MISSING + "/" + name + "\n";
}

std::string ball_lines()
{
    std::string lines;
    for (char letter = 'a'; letter <= 'p'; ++letter)
        lines += cannot_write("gfxgen", std::string("3Dball-") + letter + ".ppm");
    return lines;
}

struct FailedWrite {
    const char* name;
    std::function<bool()> write;
    std::string printed;
};

void PrintTo(const FailedWrite& c, std::ostream* out)
{
    *out << c.name;
}

class AssetsFailure : public testing::TestWithParam<FailedWrite> {};

TEST_P(AssetsFailure, names_every_file_it_could_not_write_on_standard_error)
{
    const FailedWrite& c = GetParam();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool written = c.write();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(written);
    EXPECT_EQ(err, c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, AssetsFailure,
    testing::Values(FailedWrite{"pictures", [] { return assets_write_pictures(MISSING); },
                                ball_lines() + cannot_write("gfxgen", "font8.pbm") +
                                    cannot_write("gfxgen", "QIRO.pbm") +
                                    cannot_write("gfxgen", "QIROCYLI.ppm")},
                    FailedWrite{"icons", [] { return assets_write_icons(MISSING); },
                                cannot_write("gfxgen", "qirodemo-32.png") +
                                    cannot_write("gfxgen", "qirodemo-64.png") +
                                    cannot_write("gfxgen", "qirodemo-256.png")},
                    // The sounds stop at the first file.
                    FailedWrite{"sounds", [] { return assets_write_sounds(MISSING); },
                                cannot_write("sndgen", "sample-0.wav")},
                    // The WAV writer reports nothing itself; its callers name the file.
                    FailedWrite{"wav_unwritable",
                                [] {
                                    const int16_t values[] = {1, -1};
                                    return assets_write_wav("no-such-folder/mix.wav", values, 2);
                                },
                                ""},
                    FailedWrite{"wav_negative_count",
                                [] {
                                    const int16_t values[] = {1};
                                    return assets_write_wav("never-written.wav", values, -1);
                                },
                                ""}),
    [](const testing::TestParamInfo<FailedWrite>& info) { return std::string(info.param.name); });

// The generators' programs, run from the build folder: 0 when every file was
// written, 1 when one could not be, 2 for arguments they do not take.
TEST(AssetsPrograms, exit_with_the_status_of_their_writes)
{
    struct Run {
        std::string arguments;
        int status;
    };
    const Run runs[] = {
        {"tools/gfxgen no-such-folder", 1},
        {"tools/gfxgen --icons no-such-folder", 1},
        {"tools/sndgen no-such-folder", 1},
        {"tools/gfxgen", 2},
        {"tools/gfxgen a b", 2},
        {"tools/sndgen", 2},
        {"tools/sndgen a b", 2},
    };
    for (const Run& run : runs) {
        const int status = std::system((run.arguments + " 2>/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << run.arguments;
        EXPECT_EQ(WEXITSTATUS(status), run.status) << run.arguments;
    }
}

}  // namespace
