# Installing: `cmake --install build --prefix DIR` (default /usr/local) and the
# Debian package made by CPack from the same rules (`./run package`).
#   bin/qirodemo                            launcher (packaging/qirodemo.in)
#   libexec/qirodemo/qirodemo               the program, not meant to be called by name
#   share/qirodemo/gfx, share/qirodemo/snd  the generated data it reads by relative path
#   share/applications/qirodemo.desktop, share/icons/hicolor/NxN/apps/qirodemo.png
#   share/man/man6/qirodemo.6.gz, share/doc/qirodemo/{copyright,changelog.gz}
# The launcher finds the program and the data relative to its own place, so
# the tree can be installed under any prefix or staged with DESTDIR.
include(GNUInstallDirs)

set(QIRO_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/qirodemo)
set(QIRO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/qirodemo)
file(RELATIVE_PATH QIRO_BIN_TO_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QIRO_DATA_DIR})
file(RELATIVE_PATH QIRO_BIN_TO_PROGRAM /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QIRO_PROGRAM_DIR}/qirodemo)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(pkg ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qirodemo.in ${pkg}/qirodemo @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
configure_file(${PROJECT_SOURCE_DIR}/packaging/qirodemo.6.in ${pkg}/man/qirodemo.6 @ONLY)

# Manual page and changelog are installed compressed, as Debian wants them;
# -n keeps the name and time stamp out, so the bytes are reproducible.
add_custom_command(OUTPUT ${pkg}/qirodemo.6.gz ${pkg}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${pkg}/man/qirodemo.6 ${pkg}/qirodemo.6
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${pkg}/changelog
  COMMAND gzip -9nf ${pkg}/qirodemo.6 ${pkg}/changelog
  DEPENDS ${pkg}/man/qirodemo.6 ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(install_docs ALL DEPENDS ${pkg}/qirodemo.6.gz ${pkg}/changelog.gz)

if(TARGET qirodemo)
  install(TARGETS qirodemo RUNTIME DESTINATION ${QIRO_PROGRAM_DIR})
endif()
install(PROGRAMS ${pkg}/qirodemo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/gfx/ DESTINATION ${QIRO_DATA_DIR}/gfx
        FILES_MATCHING PATTERN "*.ppm" PATTERN "*.pbm")
install(DIRECTORY ${CMAKE_BINARY_DIR}/snd/ DESTINATION ${QIRO_DATA_DIR}/snd
        FILES_MATCHING PATTERN "*.wav")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qirodemo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 32 64 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/qirodemo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME qirodemo.png)
endforeach()
install(FILES ${pkg}/qirodemo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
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
Start it with the qirodemo command or from the menu; Escape quits.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the SDL 1.2 runtime (and the C and C++ libraries) as
# Debian resolves them from the program's linked libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
