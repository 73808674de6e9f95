# The web build: the same program compiled to WebAssembly with Emscripten and
# its built-in SDL 1.2, and the page that shows it. Included by the top-level
# CMakeLists.txt when the toolchain is Emscripten's, before the modules; the
# program's own side is web/site.cmake. The web preset (CMakePresets.json)
# names Emscripten's toolchain file, as emcmake would, and the site folder:
#
#   cmake --preset web && cmake --build --preset web      (web/build does this)
#
# The site folder then holds everything a static web server needs: the page,
# its style sheet and script, qirodemo.js and qirodemo.wasm (which holds the
# picture and sound generators too, the assets module: the page has them
# write gfx/ and snd/ into the virtual file system before it starts the
# demo), the web app
# manifest with the program's icons (icons/), the sharing picture
# (share.png) and the service worker (sw.js) that keeps the site for offline
# play.

set(QIRO_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Folder the web page is built into")
set(QIRO_SHOTCHECK "" CACHE FILEPATH
    "A native build's shotcheck; when set, the browser test is registered with CTest")

# The unit tests and benchmarks belong to the native build.
set(QIRO_TESTS OFF)
set(QIRO_BENCH OFF)

# Emscripten's own SDL 1.2 (-sUSE_SDL=1 is its default), under the name the
# modules link against on the desktop.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_compile_options(PkgConfig::SDL INTERFACE -sUSE_SDL=1)
target_link_options(PkgConfig::SDL INTERFACE -sUSE_SDL=1)

# WebAssembly SIMD: the pixel loops are written for the vectoriser. Bulk
# memory turns our block copies and fills (the rows of the bars, the frame
# copies) into the engine's own memory.copy and memory.fill instead of calls
# of the C library's byte loops.
add_compile_options(-msimd128 -mbulk-memory)

# The pictures and sounds are drawn by cmake/assets.cmake as well, with the
# generators compiled for the build machine: the browser frame benchmark
# loads them, and the page's own generated files are tested against them.
set(web_gfx ${GFX_FILES})
set(web_snd ${SND_FILES})

# The page's own files, copied beside the program (index.html is written
# with the service worker, as it names the size of the program). The scripts
# go out without their comment lines and indentation (strip_script.cmake),
# which are for readers of the source, not for every first visit.
set(page_files style.css support.js page.js manifest.webmanifest)
set(page_outputs)
foreach(file ${page_files})
  if(file MATCHES "[.]js$")
    set(copy ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/web/${file} -DOUT=${QIRO_WEB_SITE}/${file}
             -P ${PROJECT_SOURCE_DIR}/web/strip_script.cmake)
  else()
    set(copy ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/web/${file}
             ${QIRO_WEB_SITE}/${file})
  endif()
  add_custom_command(OUTPUT ${QIRO_WEB_SITE}/${file}
    COMMAND ${copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file} ${PROJECT_SOURCE_DIR}/web/strip_script.cmake)
  list(APPEND page_outputs ${QIRO_WEB_SITE}/${file})
endforeach()
# The icons the desktop build installs, drawn the same way, and a screenshot
# for links shared elsewhere.
set(web_icons)
foreach(icon ${ICON_PATHS})
  list(APPEND web_icons ${QIRO_WEB_SITE}/${icon})
endforeach()
add_custom_command(OUTPUT ${web_icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QIRO_WEB_SITE}/icons
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ICON_FILES} ${QIRO_WEB_SITE}/icons
  DEPENDS ${ICON_FILES})
add_custom_command(OUTPUT ${QIRO_WEB_SITE}/share.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/docs/balls.png ${QIRO_WEB_SITE}/share.png
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/balls.png)
list(APPEND page_outputs ${web_icons} ${QIRO_WEB_SITE}/share.png)
add_custom_target(page ALL DEPENDS ${page_outputs})

enable_testing()
