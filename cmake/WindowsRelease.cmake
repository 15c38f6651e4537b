# SPDX-License-Identifier: Zlib
# cmake/WindowsRelease.cmake - what makes the Windows programs a Windows release: each program's
# resources (the ball as its icon, its version from project(), its manifest), and the
# windows-package target: build-windows/brisk2d-<version>-win64.zip and its NSIS installer
# (packaging/windows/make_package.sh).
enable_language(RC)
set(windowsPackaging ${CMAKE_SOURCE_DIR}/packaging/windows)

# The program's .rc and manifest, configured into the build from the shared templates.
function(AddWindowsResources target programName programDescription)
  set(resourceDir ${CMAKE_BINARY_DIR}/resources/${programName})
  set(iconFile ${CMAKE_SOURCE_DIR}/desktop/icons/brisk2d.ico)
  set(manifestFile ${resourceDir}/${programName}.manifest)
  configure_file(${windowsPackaging}/brisk2d.manifest.in ${manifestFile} @ONLY)
  configure_file(${windowsPackaging}/program.rc.in ${resourceDir}/${programName}.rc @ONLY)
  # windres reads the icon and the manifest; CMake does not see those includes on its own.
  set_source_files_properties(${resourceDir}/${programName}.rc PROPERTIES OBJECT_DEPENDS "${iconFile};${manifestFile}")
  target_sources(${target} PRIVATE ${resourceDir}/${programName}.rc)
endfunction()

AddWindowsResources(brisk2d-game brisk2d "brisk2D")
AddWindowsResources(brisk2d-effects brisk2d-effects "brisk2D effect editor")

set(packageName ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
add_custom_target(windows-package
  COMMAND bash ${windowsPackaging}/make_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          $<TARGET_FILE:brisk2d-game> $<TARGET_FILE:brisk2d-effects> ${windowsDlls}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  BYPRODUCTS ${CMAKE_BINARY_DIR}/${packageName}.zip ${CMAKE_BINARY_DIR}/${packageName}-setup.exe
  VERBATIM)
add_dependencies(windows-package brisk2d-game brisk2d-effects windowsRuntime)
