# SPDX-License-Identifier: Zlib
# cmake/BuildFlags.cmake - the hardening flags Debian builds its own packages with, taken from
# dpkg-buildflags with every hardening feature on (bind-now included), for the normal build that
# `make package` packs. Sanitizer and fuzz builds go without: fortified calls check sizes
# themselves and hide overflows from AddressSanitizer.
option(BRISK_HARDEN "Compile and link with dpkg-buildflags' hardening flags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(BRISK_HARDEN AND DPKG_BUILDFLAGS AND NOT BRISK_SANITIZE AND NOT BRISK_FUZZ AND NOT WIN32)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE debian${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${debianCPPFLAGS} ${debianCXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debianLDFLAGS}")
endif()
