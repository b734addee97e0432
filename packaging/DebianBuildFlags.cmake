# The build flags of Debian's own packages, from dpkg-buildflags with every hardening feature
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all, as the package build asks for): the stack protector,
# _FORTIFY_SOURCE, format checks, a read-only relocation table bound at start (relro, now).
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS; all four are given here, on top of
# whatever the environment gives. Optimised builds only: _FORTIFY_SOURCE needs the optimiser.
# Sets ROZ_DEBIAN_BUILD_FLAGS_USED when the flags were found.
find_program(ROZ_DPKG_BUILDFLAGS dpkg-buildflags)
set(ROZ_DEBIAN_BUILD_FLAGS_USED OFF)
if(ROZ_DPKG_BUILDFLAGS AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(variable CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${ROZ_DPKG_BUILDFLAGS} --get ${variable}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed")
    endif()
    separate_arguments(ROZ_DEBIAN_${variable} UNIX_COMMAND "${flags}")
  endforeach()
  # The optimisation and debug information stay the build type's.
  list(FILTER ROZ_DEBIAN_CFLAGS EXCLUDE REGEX "^-(O[0-9s]?|g)$")
  list(FILTER ROZ_DEBIAN_CXXFLAGS EXCLUDE REGEX "^-(O[0-9s]?|g)$")
  add_compile_options(${ROZ_DEBIAN_CPPFLAGS}
                      "$<$<COMPILE_LANGUAGE:C>:${ROZ_DEBIAN_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${ROZ_DEBIAN_CXXFLAGS}>")
  add_link_options(${ROZ_DEBIAN_LDFLAGS})
  set(ROZ_DEBIAN_BUILD_FLAGS_USED ON)
  message(STATUS "Debian's build flags: ${ROZ_DEBIAN_CPPFLAGS} ${ROZ_DEBIAN_CXXFLAGS} ${ROZ_DEBIAN_LDFLAGS}")
endif()
