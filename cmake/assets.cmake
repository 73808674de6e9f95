# The pictures, sounds and icons every build reads: drawn and synthesized at
# build time, deterministically, by the assets module (assets/) through its
# command-line programs tools/gfxgen.cpp and tools/sndgen.cpp, into gfx/, snd/
# and icons/ of the build folder (the folder the programs run from). A
# desktop build links the generators with the module's library (qiro_assets,
# defined with the other modules); a cross build (the browser's, Windows')
# compiles each program with the module's sources by the build machine's
# compiler (QIRO_HOST_CXX, found when not given), since they must run here.
# Either way the same rules make the same files (the module's output is the
# same on every platform). Targets: assets (gfx/ and snd/) and
# icons. The files are those of the list assets/asset_files.def, which the
# C++ expands too (assets/assets.hpp): GFX_FILES, SND_FILES and ICON_FILES
# hold their paths in the build folder, ICON_PATHS the icons' paths from it
# (icons/qirodemo-32.png) and ICON_SIZES their sizes, in the same order.
set(asset_list ${PROJECT_SOURCE_DIR}/assets/asset_files.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${asset_list})
file(STRINGS ${asset_list} asset_entries REGEX "^ASSET_")
set(GFX_FILES)
set(SND_FILES)
set(ICON_FILES)
set(ICON_PATHS)
set(ICON_SIZES)
foreach(entry ${asset_entries})
  if(entry MATCHES "^ASSET_(BALL|PICTURE)\\(([A-Z_]+, *)?\"(gfx/[^\"]+)\"\\)$")
    list(APPEND GFX_FILES ${CMAKE_BINARY_DIR}/${CMAKE_MATCH_3})
  elseif(entry MATCHES "^ASSET_SOUND\\(\"(snd/[^\"]+)\"\\)$")
    list(APPEND SND_FILES ${CMAKE_BINARY_DIR}/${CMAKE_MATCH_1})
  elseif(entry MATCHES "^ASSET_ICON\\(([0-9]+), *\"(icons/[^\"]+)\"\\)$")
    list(APPEND ICON_SIZES ${CMAKE_MATCH_1})
    list(APPEND ICON_PATHS ${CMAKE_MATCH_2})
    list(APPEND ICON_FILES ${CMAKE_BINARY_DIR}/${CMAKE_MATCH_2})
  else()
    message(FATAL_ERROR "${asset_list}: not an entry of the list: ${entry}")
  endif()
endforeach()

# No fused multiply-adds: the files must come out the same on every platform.
# The module's sources are compiled with these wherever they are compiled.
set(QIRO_ASSETS_FLAGS -ffp-contract=off)
file(GLOB assets_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.cpp)
file(GLOB assets_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.hpp)
if(CMAKE_CROSSCOMPILING)
  set(QIRO_HOST_CXX "" CACHE FILEPATH "Host C++ compiler for the picture and sound generators")
  if(NOT QIRO_HOST_CXX)
    find_program(QIRO_HOST_CXX_FOUND NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
    set(QIRO_HOST_CXX ${QIRO_HOST_CXX_FOUND})
  endif()
  foreach(tool gfxgen sndgen)
    set(${tool}_program ${CMAKE_BINARY_DIR}/host-tools/${tool})
    add_custom_command(OUTPUT ${${tool}_program}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
      COMMAND ${QIRO_HOST_CXX} -std=c++20 -O2 ${QIRO_ASSETS_FLAGS} -I${PROJECT_SOURCE_DIR}
              -o ${${tool}_program} ${PROJECT_SOURCE_DIR}/tools/${tool}.cpp ${assets_sources}
      DEPENDS ${PROJECT_SOURCE_DIR}/tools/${tool}.cpp ${assets_sources} ${assets_headers} ${asset_list}
              ${PROJECT_SOURCE_DIR}/sound/audio_output.hpp
      COMMENT "Compiling ${tool} for the build machine")
  endforeach()
else()
  foreach(tool gfxgen sndgen)
    add_executable(${tool} ${PROJECT_SOURCE_DIR}/tools/${tool}.cpp)
    target_link_libraries(${tool} PRIVATE qiro_assets)
    set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
    set(${tool}_program ${tool})
  endforeach()
endif()

add_custom_command(OUTPUT ${GFX_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gfx
  COMMAND ${gfxgen_program} ${CMAKE_BINARY_DIR}/gfx
  DEPENDS ${gfxgen_program}
  COMMENT "Drawing the pictures")
add_custom_command(OUTPUT ${SND_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/snd
  COMMAND ${sndgen_program} ${CMAKE_BINARY_DIR}/snd
  DEPENDS ${sndgen_program}
  COMMENT "Synthesizing the sounds")
add_custom_command(OUTPUT ${ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND ${gfxgen_program} --icons ${CMAKE_BINARY_DIR}/icons
  DEPENDS ${gfxgen_program}
  COMMENT "Drawing the icons")
add_custom_target(assets ALL DEPENDS ${GFX_FILES} ${SND_FILES})
add_custom_target(icons ALL DEPENDS ${ICON_FILES})
