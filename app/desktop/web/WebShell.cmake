# The web build of the desktop shell (included from app/desktop/CMakeLists.txt under
# Emscripten): jb_desktop over WebGL 2 and OpenGL ES 3.0, and the site in build/web/site:
# index.html, jawbreak.js/.wasm, and the content and fonts packed into jawbreak.data.
pkg_check_modules(JB_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
find_library(JB_IMGUI_LIB imgui REQUIRED)
find_path(JB_IMGUI_INCLUDE imgui.h PATH_SUFFIXES imgui REQUIRED)

jb_module(jb_desktop
  SOURCES
    AdOverlay.cpp Audio.cpp DesktopHost.cpp Fonts.cpp GlUtil.cpp InputBackend.cpp
    Inspector.cpp Meshes.cpp ModelLibrary.cpp RunDesktop.cpp SceneRenderer.cpp
    SceneRendererModels.cpp SceneRendererStill.cpp Textures.cpp UiPainter.cpp Window.cpp
  DEPS jb_game jb_game_bot jb_render jb_ui jb_input jb_audio jb_anim jb_services jb_image
    jb_app_common)
# Emscripten's own SDL 1 headers would shadow <SDL.h>; SDL 2's include/SDL2 comes first.
target_include_directories(jb_desktop SYSTEM BEFORE PUBLIC ${JB_SDL2_INCLUDE_DIRS}
  ${JB_IMGUI_INCLUDE} ${JB_IMGUI_INCLUDE}/backends)
target_link_libraries(jb_desktop PUBLIC ${JB_SDL2_LINK_LIBRARIES} ${JB_IMGUI_LIB})
target_compile_definitions(jb_desktop PUBLIC JB_HAS_DESKTOP=1)
if(TARGET jb_gltf)
  target_link_libraries(jb_desktop PUBLIC jb_gltf)
endif()

# The fonts the page needs: DejaVu Sans, and of the CJK font only the glyphs the string tables
# use (made by scripts/web.sh into build/web/fonts before this build).
set(JB_WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
set(JB_SITE ${CMAKE_BINARY_DIR}/site)
# What only a level needs (relative to content/): left out of the data the first frame waits for
# and packed by site.py as levels.data, which the page fetches once the game draws.
set(JB_WEB_LEVEL_PACK levels scenes/gameplay.json scenes/gameplay_test.json
  templates/gameplay.json templates/setpieces.json)
set(JB_WEB_LEVEL_EXCLUDES)
foreach(path ${JB_WEB_LEVEL_PACK})
  list(APPEND JB_WEB_LEVEL_EXCLUDES "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/content/${path}")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/site-link.rsp
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]\n")
add_executable(jawbreak_site ../main.cpp)
target_link_libraries(jawbreak_site PRIVATE jb_options jb_cli jb_headless jb_desktop jb_app_main)
set_target_properties(jawbreak_site PROPERTIES OUTPUT_NAME jawbreak RUNTIME_OUTPUT_DIRECTORY
  ${JB_SITE})
target_link_options(jawbreak_site PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sINITIAL_MEMORY=134217728 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','ccall']"
  # SDL 2.26's audio calls these, which this Emscripten release does not pull in itself; in a
  # response file, as the '$' in their names does not survive the build tool's shell quoting.
  @${CMAKE_BINARY_DIR}/site-link.rsp
  # The sounds and the models come after the first frame, each packed on its own by site.py.
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/content/sounds"
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/content/models"
  ${JB_WEB_LEVEL_EXCLUDES}
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  # The CJK font comes after the first frame, as a file of the site (copied below).
  "SHELL:--exclude-file ${JB_WEB_FONTS}/cjk-subset.ttf"
  "SHELL:--preload-file ${JB_WEB_FONTS}@/fonts")
set_property(TARGET jawbreak_site APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_CURRENT_SOURCE_DIR}/web/site.py)
# The page, its manifest and icons, the service worker, and brotli and gzip copies of it all.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET jawbreak_site POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${JB_WEB_FONTS}/cjk-subset.ttf ${JB_SITE}/cjk-subset.ttf
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/web/site.py --site ${JB_SITE}
    --web ${CMAKE_CURRENT_SOURCE_DIR}/web --content ${PROJECT_SOURCE_DIR}/content
    --level-pack ${JB_WEB_LEVEL_PACK})
