// gfxgen: draws the demo's pictures, or with --icons the program's icons,
// into a folder that exists (assets_write_pictures, assets_write_icons).
//
//   gfxgen <output folder>
//   gfxgen --icons <output folder>
//
// Exits 0 when every file was written, 1 when one could not be (each named
// on standard error) and 2 with a usage line for any other arguments.
#include <cstdio>
#include <string_view>

#include "assets/assets.hpp"

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--icons")
        return assets_write_icons(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: gfxgen <output folder> | gfxgen --icons <output folder>\n");
        return 2;
    }
    return assets_write_pictures(argv[1]) ? 0 : 1;
}
