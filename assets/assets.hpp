#pragma once
// The demo's pictures, sounds and icons, drawn and synthesized from fixed
// numbers (no randomness, no input files) into a folder that already exists.
// Every platform writes the same bytes: the maths comes from assets/pmath.hpp,
// not the C library, and the module's sources are compiled with
// -ffp-contract=off (no fused multiply-adds) wherever they are built.
//
// The build machine's generators (tools/gfxgen, tools/sndgen) and the web
// program call these. Each file that cannot be written is reported on
// standard error as "gfxgen: cannot write <path>" (pictures and icons) or
// "sndgen: cannot write <path>" (sounds), the words of the generators that
// print them, and a fault in the built-in glyph art as "gfxgen: glyph ...";
// nothing else is printed. No exception leaves these functions (running out
// of memory returns false).
#include <array>
#include <cstdint>

// ---- The data files -------------------------------------------------------
// The paths of assets/asset_files.def, each from the folder the programs run
// in (gfx/, snd/ and icons/ of the build folder, or the installed data).
// Header-only: a program that reads the files includes this without linking
// the module.
struct AssetIcon {
    int32_t size;      // pixels a side
    const char* path;  // icons/qirodemo-<size>.png
};

// The list is read once for each table below: each reading gives one kind of
// entry its meaning, and the other kinds expand to nothing.
#define ASSET_BALL(path)
#define ASSET_PICTURE(name, path) inline constexpr const char name##_FILE[] = path;
#define ASSET_SOUND(path)
#define ASSET_ICON(size, path)
#include "assets/asset_files.def"
#undef ASSET_PICTURE
#define ASSET_PICTURE(name, path)

#undef ASSET_BALL
#define ASSET_BALL(path) path,
inline constexpr auto BALL_FILES = std::to_array<const char*>({
#include "assets/asset_files.def"
});
#undef ASSET_BALL
#define ASSET_BALL(path)

#undef ASSET_SOUND
#define ASSET_SOUND(path) path,
inline constexpr auto SAMPLE_FILES = std::to_array<const char*>({
#include "assets/asset_files.def"
});
#undef ASSET_SOUND
#define ASSET_SOUND(path)

#undef ASSET_ICON
#define ASSET_ICON(size, path) AssetIcon{size, path},
inline constexpr auto ICON_FILES = std::to_array<AssetIcon>({
#include "assets/asset_files.def"
});
#undef ASSET_ICON

#undef ASSET_BALL
#undef ASSET_PICTURE
#undef ASSET_SOUND

inline constexpr int32_t BALL_FILE_COUNT = int32_t(BALL_FILES.size());
inline constexpr int32_t SAMPLE_FILE_COUNT = int32_t(SAMPLE_FILES.size());

// The name of the file at path, without its folder: what the generators
// write into the folder they are given.
constexpr const char* asset_file_name(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at; ++at)
        if (*at == '/') name = at + 1;
    return name;
}

// ---- The generators ---------------------------------------------------------

// Writes the pictures of BALL_FILES, FONT_FILE, LOGO_FILE and CYLINDER_FILE
// into folder (no trailing slash), by their names without gfx/:
//   the balls                     sixteen shaded balls, 32 x 32, 0 = transparent
//   the font                      8 x 8 glyphs by character code, 16 a band
//   the logo                      white on transparent
//   the cylinder                  a chrome tube with the name painted on it
// Goes on past a file it cannot write; true when every file was written.
bool assets_write_pictures(const char* folder);
// Writes the program's icon, drawn from the logo, into folder at every size
// of ICON_FILES, by its name without icons/ (RGBA, square).
// Goes on past a file it cannot write; true when every file was written.
bool assets_write_icons(const char* folder);
// Writes the sounds of SAMPLE_FILES into folder, by their names without snd/,
// each one second of music (see assets_write_wav). Stops at the first file it cannot
// write (reported); true when every file was written.
bool assets_write_sounds(const char* folder);
// Writes count values to path as a canonical 44-byte-header PCM WAV: mono,
// 16 bits, SOUND_RATE values per second. False, with nothing printed, when the
// file cannot be written or count is negative.
bool assets_write_wav(const char* path, const int16_t* values, int32_t count);
