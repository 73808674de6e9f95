# The pictures and sounds for a cross build (the browser's, Windows'): the
# generators run on the build machine, so they are compiled by its own
# compiler (QIRO_HOST_CXX, found when not given); their output is what the
# desktop build reads. Defines the target assets and the variables
# host_assets_gfx and host_assets_snd, one file of gfx/ and of snd/ each.
set(QIRO_HOST_CXX "" CACHE FILEPATH "Host C++ compiler for the picture and sound generators")
if(NOT QIRO_HOST_CXX)
  find_program(QIRO_HOST_CXX_FOUND NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(QIRO_HOST_CXX ${QIRO_HOST_CXX_FOUND})
endif()
set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
set(host_assets_gfx ${CMAKE_BINARY_DIR}/gfx/font8.pbm)
set(host_assets_snd ${CMAKE_BINARY_DIR}/snd/sample-0.wav)
foreach(tool gfxgen sndgen)
  add_custom_command(OUTPUT ${host_tools}/${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${host_tools}
    COMMAND ${QIRO_HOST_CXX} -std=c++20 -O2 -o ${host_tools}/${tool}
            ${PROJECT_SOURCE_DIR}/tools/${tool}.cpp
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/${tool}.cpp
    COMMENT "Compiling ${tool} for the build machine")
endforeach()
add_custom_command(OUTPUT ${host_assets_gfx}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/gfx
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gfx
  COMMAND ${host_tools}/gfxgen ${CMAKE_BINARY_DIR}/gfx
  DEPENDS ${host_tools}/gfxgen
  COMMENT "Drawing the pictures")
add_custom_command(OUTPUT ${host_assets_snd}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/snd
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/snd
  COMMAND ${host_tools}/sndgen ${CMAKE_BINARY_DIR}/snd
  DEPENDS ${host_tools}/sndgen
  COMMENT "Synthesizing the sounds")
add_custom_target(assets DEPENDS ${host_assets_gfx} ${host_assets_snd})
