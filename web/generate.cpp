// The pictures and sounds of the web version, made where the viewer is: the
// picture and sound generators are compiled into the program (their main
// functions renamed), and the page calls qiro_generate for each folder after
// the program has loaded and before it starts it. The demo then reads gfx/
// and snd/ by relative path, as on the desktop, where the same generators
// write the same bytes at build time.
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

int gfxgen_main(int argc, char** argv);
int sndgen_main(int argc, char** argv);

// Writes one folder: 0 the pictures (gfx/), 1 the sounds (snd/). Returns 0
// when every file has been written; otherwise the generator has printed which
// file it could not write.
extern "C" int qiro_generate(int which)
{
    char gfx[] = "gfx";
    char snd[] = "snd";
    char gfxgen[] = "gfxgen";
    char sndgen[] = "sndgen";
    char* folder = which == 0 ? gfx : snd;
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "%s: cannot make %s/: %s\n", which == 0 ? gfxgen : sndgen, folder,
                     std::strerror(errno));
        return 1;
    }
    char* argv[] = {which == 0 ? gfxgen : sndgen, folder, nullptr};
    return which == 0 ? gfxgen_main(2, argv) : sndgen_main(2, argv);
}
