# The Windows build: the same program cross-compiled for 64-bit Windows with
# Debian's mingw-w64 compilers (cmake/mingw-w64.cmake) against the classic
# SDL 1.2.15 runtime built from Debian's source package (tools/windows-sdl).
# Included by the top-level CMakeLists.txt when the target system is Windows;
# ./run windows configures it:
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#     -DQIRO_SDL_PREFIX=$PWD/build/windows-sdl/prefix
#   cmake --build build/windows --target windows_zip
#
# The build folder then holds qirodemo.exe with SDL.dll, gfx/ and snd/ beside
# it, and the release qirodemo-windows-x64.zip.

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
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL INTERFACE ${QIRO_SDL_PREFIX}/include/SDL)
target_link_libraries(PkgConfig::SDL INTERFACE ${QIRO_SDL_PREFIX}/lib/libSDL.dll.a)

# The C and C++ runtimes and winpthread linked in, so that SDL.dll is the
# program's only library beside the system's. SDL comes by its import
# library's full path, which -static leaves as it is.
add_link_options(-static -static-libgcc -static-libstdc++)

set(windows_zip ${CMAKE_BINARY_DIR}/qirodemo-windows-x64.zip)

enable_testing()

# Finished once the rest of the project has defined the program.
function(qiro_windows_finish)
  # A window program: Explorer opens no console for it.
  target_link_options(qirodemo PRIVATE -mwindows)
  add_custom_command(TARGET qirodemo POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QIRO_SDL_PREFIX}/bin/SDL.dll
            ${CMAKE_BINARY_DIR}/SDL.dll)
  # The zip is made again on every build: the licence file may have come or
  # changed since, which the build cannot see as a dependency.
  add_custom_target(windows_zip ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${CMAKE_BINARY_DIR}
            -DZIP=${windows_zip} -P ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake
    BYPRODUCTS ${windows_zip}
    COMMENT "Packing qirodemo-windows-x64.zip")
  add_dependencies(windows_zip qirodemo)

  # Under Wine on a private Xvfb display (tests/windows/wine-test.sh), with
  # a starter that starts the program as from a console or from Explorer.
  add_executable(start_as ${PROJECT_SOURCE_DIR}/tests/windows/start_as.cpp)
  # The console's control handler called with each event, which Wine does not
  # all deliver.
  add_executable(console_events ${PROJECT_SOURCE_DIR}/tests/windows/console_events.cpp)
  target_link_libraries(console_events PRIVATE qiro_display)
  # They share Wine's settings in the build folder, so they run one at a time.
  set(cases zip nosource scale missing ctrl console explorer)
  if(QIRO_SHOTCHECK)
    list(APPEND cases parts fullscreen)
  endif()
  foreach(case ${cases})
    add_test(NAME windows_${case}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/wine-test.sh ${case} ${CMAKE_BINARY_DIR}
              ${QIRO_SHOTCHECK})
    set_tests_properties(windows_${case} PROPERTIES LABELS wine TIMEOUT 300 RESOURCE_LOCK wine)
  endforeach()
endfunction()
cmake_language(DEFER CALL qiro_windows_finish)
