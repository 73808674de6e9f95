// sndgen: synthesizes the demo's 25 sound files into a folder that exists
// (assets_write_sounds).
//
//   sndgen <folder>   writes <folder>/sample-0.wav ... <folder>/sample-24.wav
//
// Exits 0 when every file was written, 1 at the first one that could not be
// (named on standard error) and 2 with a usage line for any other arguments.
#include <cstdio>

#include "assets/assets.hpp"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sndgen <folder>\n");
        return 2;
    }
    return assets_write_sounds(argv[1]) ? 0 : 1;
}
