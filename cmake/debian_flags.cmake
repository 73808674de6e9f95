# QIRO_DEBIAN_FLAGS: the build takes Debian's compiler and linker flags,
# with every hardening feature (dpkg-buildflags, hardening=+all), as Debian's
# own packages are built; the package preset sets it. They are asked for at
# every configure, so the build follows dpkg's defaults (and the DEB_*
# variables of the environment, as dpkg-buildflags reads them).
option(QIRO_DEBIAN_FLAGS "Build with Debian's hardening flags from dpkg-buildflags (hardening=+all)" OFF)
if(QIRO_DEBIAN_FLAGS)
  find_program(QIRO_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  mark_as_advanced(QIRO_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${QIRO_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
  endforeach()
  # dpkg maps the folder it is run from (-ffile-prefix-map=$PWD=.), as
  # dpkg-buildpackage runs from the source's top. Here the map is the source
  # folder's, from wherever CMake runs: the build's paths stay out of the
  # programs, so the package is the same bytes from any folder.
  foreach(kind CFLAGS CXXFLAGS)
    string(REGEX REPLACE "-ffile-prefix-map=[^ ]*" "" debian_${kind} "${debian_${kind}}")
    string(APPEND debian_${kind} " -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
  endforeach()
  string(STRIP "${CMAKE_C_FLAGS} ${debian_CPPFLAGS} ${debian_CFLAGS}" CMAKE_C_FLAGS)
  string(STRIP "${CMAKE_CXX_FLAGS} ${debian_CPPFLAGS} ${debian_CXXFLAGS}" CMAKE_CXX_FLAGS)
  string(STRIP "${CMAKE_EXE_LINKER_FLAGS} ${debian_LDFLAGS}" CMAKE_EXE_LINKER_FLAGS)
endif()
