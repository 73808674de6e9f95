# Installing: `cmake --install build --prefix DIR` (default /usr/local) and the
# Debian package made by CPack from the same rules (`./run package`).
#   bin/qirodemo                            launcher (packaging/qirodemo.in)
#   bin/qirodemo-capture                    the capture's launcher (packaging/qirodemo-capture.in)
#   libexec/qirodemo/qirodemo               the program, not meant to be called by name
#   libexec/qirodemo/qirodemo-capture       the capture program, likewise
#   share/qirodemo/gfx, share/qirodemo/snd  the generated data they read by relative path
#   share/applications/<id>.desktop, share/icons/hicolor/NxN/apps/qirodemo.png
#   share/metainfo/<id>.metainfo.xml        the AppStream entry for software centres
#   share/man/man6/qirodemo.6.gz, share/man/man1/qirodemo-capture.1.gz
#   share/doc/qirodemo/{copyright,changelog.gz}
# The launchers find the programs and the data relative to their own place,
# so the tree can be installed under any prefix or staged with DESTDIR.
include(GNUInstallDirs)

set(QIRO_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/qirodemo)
set(QIRO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/qirodemo)
file(RELATIVE_PATH QIRO_BIN_TO_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QIRO_DATA_DIR})
file(RELATIVE_PATH QIRO_BIN_TO_PROGRAM /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QIRO_PROGRAM_DIR}/qirodemo)
file(RELATIVE_PATH QIRO_BIN_TO_CAPTURE /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QIRO_PROGRAM_DIR}/qirodemo-capture)

# The AppStream id, in reverse-DNS form after the maintainers' domain; the
# desktop entry is installed under the same name, as software centres expect.
set(QIRO_APP_ID example.qirodemo.qirodemo)
# The release date is the top changelog entry's, as YYYY-MM-DD.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in the top entry's trailer line")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(QIRO_RELEASE_DATE ${year}-${month}-${day})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(pkg ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qirodemo.in ${pkg}/qirodemo @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qirodemo-capture.in ${pkg}/qirodemo-capture @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qirodemo.6.in ${pkg}/man/qirodemo.6 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qirodemo-capture.1.in ${pkg}/man/qirodemo-capture.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qirodemo.metainfo.xml.in
               ${pkg}/${QIRO_APP_ID}.metainfo.xml @ONLY)

# Manual pages and changelog are installed compressed, as Debian wants them;
# -n keeps the name and time stamp out, so the bytes are reproducible.
add_custom_command(OUTPUT ${pkg}/qirodemo.6.gz ${pkg}/qirodemo-capture.1.gz ${pkg}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${pkg}/man/qirodemo.6 ${pkg}/qirodemo.6
  COMMAND ${CMAKE_COMMAND} -E copy ${pkg}/man/qirodemo-capture.1 ${pkg}/qirodemo-capture.1
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${pkg}/changelog
  COMMAND gzip -9nf ${pkg}/qirodemo.6 ${pkg}/qirodemo-capture.1 ${pkg}/changelog
  DEPENDS ${pkg}/man/qirodemo.6 ${pkg}/man/qirodemo-capture.1 ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the manual pages and the changelog")
add_custom_target(install_docs ALL DEPENDS ${pkg}/qirodemo.6.gz ${pkg}/qirodemo-capture.1.gz ${pkg}/changelog.gz)

install(TARGETS qirodemo RUNTIME DESTINATION ${QIRO_PROGRAM_DIR})
install(PROGRAMS ${pkg}/qirodemo ${pkg}/qirodemo-capture DESTINATION ${CMAKE_INSTALL_BINDIR})
# The data files of the list (cmake/assets.cmake), and the icon at each size.
install(FILES ${GFX_FILES} DESTINATION ${QIRO_DATA_DIR}/gfx)
install(FILES ${SND_FILES} DESTINATION ${QIRO_DATA_DIR}/snd)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qirodemo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${QIRO_APP_ID}.desktop)
install(FILES ${pkg}/${QIRO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size icon IN ZIP_LISTS ICON_SIZES ICON_FILES)
  install(FILES ${icon}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME qirodemo.png)
endforeach()
install(FILES ${pkg}/qirodemo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${pkg}/qirodemo-capture.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${pkg}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack -G DEB` in a build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qirodemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QIRODEMO maintainers <maintainers@qirodemo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual demo with bouncing balls and a ball scroller")
set(CPACK_PACKAGE_DESCRIPTION "QIRODEMO plays a demo in the demoscene sense in a window: sixteen shaded
balls bouncing over changing colour bars, a scroller whose letters are
drawn again as sine-wobbling balls, and a jittering, colour-cycling logo
with an oscilloscope trace of the sound, over an endless loop of music.
Start it with the qirodemo command or from the menu; Escape quits.
The qirodemo-capture command records the demo to a video file through
ffmpeg.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME ${QIRO_RELEASE_DEB})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the SDL 1.2 runtime (and the C and C++ libraries) as
# Debian resolves them from the program's linked libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The capture encodes through the ffmpeg program; the demo plays without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
