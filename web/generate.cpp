// The pictures and sounds of the web version, made where the viewer is: the
// assets module is compiled into the program, and the page calls
// qiro_generate_pictures and then qiro_generate_sounds after the program has
// loaded and before it starts it. The demo then reads gfx/ and snd/ by
// relative path, as on the desktop, where the module's generators write the
// same bytes at build time.
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assets/assets.hpp"

namespace {

// Makes folder (an existing one will do); otherwise prints
// "<program>: cannot make <folder>/: <reason>" as the generator would.
bool make_folder(const char* program, const char* folder)
{
    if (mkdir(folder, 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "%s: cannot make %s/: %s\n", program, folder, std::strerror(errno));
    return false;
}

}  // namespace

// Each writes one folder and returns 0 when every file has been written;
// otherwise 1, after printing which file or folder could not be written.
extern "C" int qiro_generate_pictures()
{
    return make_folder("gfxgen", "gfx") && assets_write_pictures("gfx") ? 0 : 1;
}

extern "C" int qiro_generate_sounds()
{
    return make_folder("sndgen", "snd") && assets_write_sounds("snd") ? 0 : 1;
}
