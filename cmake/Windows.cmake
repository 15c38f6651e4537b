# SPDX-License-Identifier: Zlib
# cmake/Windows.cmake - the Windows build's libraries, from the prefix scripts/windows_deps.sh built
# out of Debian's sources (BRISK_WINDOWS_DEPS), and what the programs need beside them to run:
# the DLLs and the Japanese face used where the system has none.
if(NOT EXISTS "${BRISK_WINDOWS_DEPS}/.complete")
  message(FATAL_ERROR "BRISK_WINDOWS_DEPS must name the prefix scripts/windows_deps.sh printed")
endif()
set(windowsDeps ${BRISK_WINDOWS_DEPS})

# SDL's header would rename main() to SDL_main; the programs start at main() on every system.
add_library(systemLibraries INTERFACE)
target_include_directories(systemLibraries SYSTEM INTERFACE ${windowsDeps}/include/SDL2 ${windowsDeps}/include)
target_link_directories(systemLibraries INTERFACE ${windowsDeps}/lib)
target_compile_definitions(systemLibraries INTERFACE SDL_MAIN_HANDLED UNICODE _UNICODE)
target_link_libraries(systemLibraries INTERFACE SDL2_image SDL2_mixer SDL2_ttf SDL2 mpg123 png16
                      imm32 shlwapi shell32 dxgi ole32 uuid)

add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${windowsDeps}/include)

# Dear ImGui with its SDL2 and SDL_Renderer backends, from Debian's source of the version the
# Linux build links.
set(imguiSource ${windowsDeps}/src/imgui)
add_library(imgui STATIC ${imguiSource}/imgui.cpp ${imguiSource}/imgui_draw.cpp ${imguiSource}/imgui_tables.cpp
            ${imguiSource}/imgui_widgets.cpp ${imguiSource}/misc/cpp/imgui_stdlib.cpp
            ${imguiSource}/backends/imgui_impl_sdl.cpp ${imguiSource}/backends/imgui_impl_sdlrenderer.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${imguiSource} ${imguiSource}/misc/cpp)
target_compile_options(imgui PRIVATE -w)
target_link_libraries(imgui PUBLIC systemLibraries)

# The libraries' DLLs and MinGW's runtime go beside the programs, as they will in the package.
set(mingwRuntime /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
set(windowsDlls)
foreach(dll SDL2 SDL2_image SDL2_mixer SDL2_ttf libpng16-16 libmpg123-0 libfreetype-6)
  list(APPEND windowsDlls ${windowsDeps}/bin/${dll}.dll)
endforeach()
list(APPEND windowsDlls ${mingwRuntime}/libstdc++-6.dll ${mingwRuntime}/libgcc_s_seh-1.dll
     /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
# The face used where Windows has no Meiryo (Wine has none): the Noto Sans CJK the Linux build
# falls back to, with its licence.
set(fallbackFace /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
add_custom_target(windowsRuntime ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${windowsDlls} ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fallbackFace} ${CMAKE_BINARY_DIR}/fonts/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/doc/fonts-noto-cjk/copyright
          ${CMAKE_BINARY_DIR}/fonts/NotoSansCJK-LICENSE.txt
  VERBATIM)
