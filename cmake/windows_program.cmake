# The Windows build's own side of the program, included by the top-level
# CMakeLists.txt once the program is defined (cmake/windows.cmake sets up the
# build before the modules): a window program with SDL.dll beside it, the
# release zip, and the tests under Wine.

set(windows_zip ${CMAKE_BINARY_DIR}/${QIRO_RELEASE_WINDOWS_ZIP})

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
  COMMENT "Packing ${QIRO_RELEASE_WINDOWS_ZIP}")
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
