# The Windows build: the same program cross-compiled for 64-bit Windows with
# Debian's mingw-w64 compilers (cmake/mingw-w64.cmake) against the classic
# SDL 1.2.15 runtime built from Debian's source package (tools/windows-sdl).
# Included by the top-level CMakeLists.txt when the target system is Windows,
# before the modules (the program's own side is cmake/windows_program.cmake);
# the windows preset (CMakePresets.json) configures it, as ./run windows does:
#
#   cmake --preset windows && cmake --build --preset windows
#
# The build folder then holds qirodemo.exe with SDL.dll, gfx/ and snd/ beside
# it, and the release qirodemo-windows-x64-<version>.zip (cmake/release.cmake).

set(QIRO_SDL_PREFIX "" CACHE PATH "SDL 1.2 built for Windows (tools/windows-sdl's prefix)")
set(QIRO_SHOTCHECK "" CACHE FILEPATH
    "A native build's shotcheck; when set, the tests under Wine are registered with CTest")
if(NOT EXISTS ${QIRO_SDL_PREFIX}/bin/SDL.dll OR NOT EXISTS ${QIRO_SDL_PREFIX}/lib/libSDL.dll.a)
  message(FATAL_ERROR "QIRO_SDL_PREFIX must name tools/windows-sdl's prefix (SDL.dll and libSDL.dll.a)")
endif()

# The unit tests, benchmarks and the capture belong to the native build.
set(QIRO_TESTS OFF)
set(QIRO_BENCH OFF)

# SDL under the name the modules link against on the desktop. Its own
# compiler flags rename main to SDL_main for its SDLmain library, which would
# send standard output and error into files: the program keeps its own main,
# and SDL finds the program's instance by itself.
# The import library is linked from a copy in the build folder, named
# relative to it: the linker orders the import tables by the libraries'
# paths, so SDL's own path (before or after /usr/x86_64-w64-mingw32/lib)
# would change the program's bytes with the folder it is built in.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL INTERFACE ${QIRO_SDL_PREFIX}/include/SDL)
file(COPY_FILE ${QIRO_SDL_PREFIX}/lib/libSDL.dll.a ${CMAKE_BINARY_DIR}/libSDL.dll.a
     ONLY_IF_DIFFERENT)
target_link_libraries(PkgConfig::SDL INTERFACE ${CMAKE_BINARY_DIR}/libSDL.dll.a)

# The C and C++ runtimes and winpthread linked in, so that SDL.dll is the
# program's only library beside the system's. SDL comes by its import
# library's full path, which -static leaves as it is.
add_link_options(-static -static-libgcc -static-libstdc++)

# The same source makes the same qirodemo.exe wherever and whenever it is
# built: source paths are written relative to the source folder, and the
# linker writes no time stamp into the header (tools/windows-sdl builds
# SDL.dll the same way).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
add_link_options(-Wl,--no-insert-timestamp)

enable_testing()
