# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers (the
# POSIX thread model, whose C++ library has std::thread):
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#     -DQIRO_SDL_PREFIX=$PWD/build/windows-sdl/prefix
# (./run windows does this, after tools/windows-sdl has built SDL.)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QIRO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QIRO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QIRO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QIRO_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QIRO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
