# The web build's own side of the program, included by the top-level
# CMakeLists.txt once the program is defined (web/web.cmake sets up the build
# before the modules): the program's link options and its place in the site,
# the service worker, the browser's frame benchmark and the browser tests.

set_target_properties(qirodemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QIRO_WEB_SITE})
# The assets module, in the program: the page calls qiro_generate_pictures
# and qiro_generate_sounds (web/generate.cpp) for gfx/ and snd/. The
# module's arithmetic is our own and uncontracted (qiro_assets is compiled
# with QIRO_ASSETS_FLAGS), so it writes the same bytes as on the desktop.
target_sources(qirodemo PRIVATE ${PROJECT_SOURCE_DIR}/web/generate.cpp)
target_link_libraries(qirodemo PRIVATE qiro_assets)
target_link_options(qirodemo PRIVATE
  # Every present waits for an animation frame (an EM_ASYNC_JS function in
  # display/web/display_wait.cpp); the frame loops are not rewritten. Calls
  # through function pointers never reach such a wait, which keeps the
  # instrumentation small.
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1
  -sALLOW_MEMORY_GROWTH=1
  # The page starts the program on the viewer's first click, tap, Enter or
  # Space (the browser allows sound only after one) through an asynchronous
  # call of main, whose promise tells the page that the demo has ended.
  -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=_main,_qiro_generate_pictures,_qiro_generate_sounds
  # FS: the browser test reads the generated files back.
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  -sENVIRONMENT=web
  # A small glue: optimised and minified (Debian has no closure compiler
  # for Emscripten), with no code for old browsers. The oldest browsers
  # that run the program under the page's content security policy: with
  # WebAssembly SIMD (Chrome 91, Firefox 89, Safari 16.4), which the program
  # uses (with bulk memory, which they all have), and 'wasm-unsafe-eval'
  # (Chrome 97, Firefox 102, Safari 16), without which the policy forbids
  # compiling it. support.js compiles and instantiates a probe under the
  # policy and names these versions.
  -O3
  -sMIN_CHROME_VERSION=97 -sMIN_FIREFOX_VERSION=102 -sMIN_SAFARI_VERSION=160400)
add_dependencies(qirodemo page)

# The service worker, named after the contents of every file it keeps,
# each listed with its hash: written again whenever the program or a page
# file changes. The page gets the absolute addresses of link previews from
# the home page (QIRO_HOMEPAGE; none when it is empty).
set(site_files index.html style.css support.js page.js manifest.webmanifest qirodemo.js qirodemo.wasm
    ${ICON_PATHS})
add_custom_command(OUTPUT ${QIRO_WEB_SITE}/sw.js ${QIRO_WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -DSITE=${QIRO_WEB_SITE} -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
          -DPAGE=${PROJECT_SOURCE_DIR}/web/index.html -DHOMEPAGE=${QIRO_HOMEPAGE}
          "-DFILES=${site_files}" -P ${PROJECT_SOURCE_DIR}/web/site_version.cmake
  VERBATIM
  DEPENDS qirodemo ${page_outputs} ${PROJECT_SOURCE_DIR}/web/sw.js.in ${PROJECT_SOURCE_DIR}/web/index.html
          ${PROJECT_SOURCE_DIR}/web/site_version.cmake
  COMMENT "Writing the service worker")
add_custom_target(service_worker ALL DEPENDS ${QIRO_WEB_SITE}/sw.js)

# The frame benchmark for the browser, in its own folder beside the site.
add_executable(frame_bench_web ${PROJECT_SOURCE_DIR}/web/bench/frame_bench.cpp)
target_link_libraries(frame_bench_web PRIVATE qiro_demo)
set_target_properties(frame_bench_web PROPERTIES
  OUTPUT_NAME frame_bench RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_options(frame_bench_web PRIVATE
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/gfx@/gfx"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/snd@/snd")
set_property(TARGET frame_bench_web APPEND PROPERTY LINK_DEPENDS ${web_gfx} ${web_snd})
add_dependencies(frame_bench_web assets)
add_custom_command(TARGET frame_bench_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/web/bench/bench.html
          ${CMAKE_BINARY_DIR}/bench/index.html)

if(QIRO_SHOTCHECK)
  add_test(NAME web_browser
    COMMAND ${PROJECT_SOURCE_DIR}/web/test/browser-test ${QIRO_WEB_SITE} ${QIRO_SHOTCHECK}
            ${CMAKE_BINARY_DIR}/gfx ${CMAKE_BINARY_DIR}/browser-shots
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(web_browser PROPERTIES TIMEOUT 400)
  add_test(NAME web_viewer
    COMMAND ${PROJECT_SOURCE_DIR}/web/test/browser-test --viewer ${QIRO_WEB_SITE} ${QIRO_SHOTCHECK}
            ${CMAKE_BINARY_DIR}/viewer-shots
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(web_viewer PROPERTIES TIMEOUT 400)
  # The service worker on a host: two builds at two paths of one origin,
  # a redirected index.html and a stale file, each played offline with
  # the origin closed.
  add_test(NAME web_offline
    COMMAND ${PROJECT_SOURCE_DIR}/web/test/browser-test --offline ${QIRO_WEB_SITE} ${QIRO_SHOTCHECK}
            ${CMAKE_BINARY_DIR}/offline-shots
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(web_offline PROPERTIES TIMEOUT 300)
  # The pictures and sounds made in the browser against the native
  # build's (beside its shotcheck unless named), and the load failures.
  set(QIRO_NATIVE_DATA "" CACHE PATH "A native build's folder holding gfx/ and snd/ (default: shotcheck's)")
  set(native_data ${QIRO_NATIVE_DATA})
  if(NOT native_data)
    get_filename_component(native_data ${QIRO_SHOTCHECK} DIRECTORY)
  endif()
  add_test(NAME web_load
    COMMAND ${PROJECT_SOURCE_DIR}/web/test/browser-test --load ${QIRO_WEB_SITE} ${native_data}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(web_load PROPERTIES TIMEOUT 300)
  add_test(NAME web_pace
    COMMAND ${PROJECT_SOURCE_DIR}/web/test/browser-test --pace ${QIRO_WEB_SITE}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(web_pace PROPERTIES TIMEOUT 300)
  # What differs between the engines, in each: Chromium, Firefox ESR and
  # WebKitGTK (the engine of Safari).
  foreach(engine chromium firefox webkit)
    add_test(NAME web_engine_${engine}
      COMMAND ${PROJECT_SOURCE_DIR}/web/test/browser-test --engine ${engine} ${QIRO_WEB_SITE} ${QIRO_SHOTCHECK}
              ${CMAKE_BINARY_DIR}/engine-shots
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(web_engine_${engine} PROPERTIES TIMEOUT 200)
  endforeach()
endif()
