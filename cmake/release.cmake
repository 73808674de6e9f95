# The release's artefacts, named in this one place from the project's version,
# and written into every build folder as release.env, a shell file that
# ./run, tools/release, tests/release/check, the Windows tests and .ci/run
# read (`. build/package/release.env`) instead of working the names out for
# themselves. The Debian package (CPack) and the Windows zip are built under
# these names; tools/release packs the web zip, the video and the source
# archive under them.

# The Debian package is built for this machine's architecture, as dpkg names
# it (CPack asks dpkg the same for the package's own control file).
find_program(QIRO_DPKG dpkg)
mark_as_advanced(QIRO_DPKG)
set(QIRO_DEB_ARCHITECTURE amd64)
if(QIRO_DPKG)
  execute_process(COMMAND ${QIRO_DPKG} --print-architecture
                  OUTPUT_VARIABLE QIRO_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

set(QIRO_RELEASE_VERSION ${PROJECT_VERSION})
set(QIRO_RELEASE_DEB qirodemo_${PROJECT_VERSION}_${QIRO_DEB_ARCHITECTURE}.deb)
set(QIRO_RELEASE_WEB_FOLDER qirodemo-web-${PROJECT_VERSION})
set(QIRO_RELEASE_WEB_ZIP ${QIRO_RELEASE_WEB_FOLDER}.zip)
set(QIRO_RELEASE_VIDEO qirodemo-${PROJECT_VERSION}.webm)
set(QIRO_RELEASE_WINDOWS_ZIP qirodemo-windows-x64-${PROJECT_VERSION}.zip)
set(QIRO_RELEASE_SOURCE_FOLDER qirodemo-${PROJECT_VERSION})
set(QIRO_RELEASE_SOURCE ${QIRO_RELEASE_SOURCE_FOLDER}.tar.gz)
configure_file(${PROJECT_SOURCE_DIR}/packaging/release.env.in ${CMAKE_BINARY_DIR}/release.env @ONLY)
