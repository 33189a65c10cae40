# The browser build, configured by scripts/web.sh with Emscripten: the game's library with the
# browser's platform floor (src/platform/web/) in place of the desktop's, the page, and the replay
# tool's info, verify and link for node.
set(CLIFFHOP_NATIVE_BUILD "" CACHE PATH "A desktop build folder: its game data and glyphs are packed in")
set(NATIVE_ICONS ${CLIFFHOP_NATIVE_BUILD}/dist/icons)
if(NOT EXISTS ${CLIFFHOP_NATIVE_BUILD}/game/.assets-stamp OR NOT EXISTS ${CLIFFHOP_NATIVE_BUILD}/web/Digirtu_.ttf.glyphs
   OR NOT EXISTS ${NATIVE_ICONS}/.icons-stamp)
  message(FATAL_ERROR "CLIFFHOP_NATIVE_BUILD must name a desktop build with its game data, glyphs and icons made")
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*.cpp)
list(FILTER GAME_SOURCES EXCLUDE REGEX "/src/platform/(sdl|sdl12|sdl2|net)/|/src/shell/world_link\\.cpp$")
add_library(cliffhop_game STATIC ${GAME_SOURCES})
target_include_directories(cliffhop_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/shell/paths.cpp PROPERTIES COMPILE_DEFINITIONS
  "CLIFFHOP_DATA_DIR=\"/data\";CLIFFHOP_DATA_FROM_PROGRAM=\"/data\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/shell/command_line.cpp PROPERTIES COMPILE_DEFINITIONS
  "CLIFFHOP_VERSION=\"${PROJECT_VERSION}\"")

# The data the page and the tool read: the desktop build's, with the glyphs in place of the font
# file (the browser sets text from them), the music in a package of its own that follows the rest.
set(WEB_DATA ${CMAKE_BINARY_DIR}/data)
set(WEB_MUSIC ${CMAKE_BINARY_DIR}/music-data)
add_custom_command(
  OUTPUT ${WEB_DATA}/.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DATA} ${WEB_MUSIC}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CLIFFHOP_NATIVE_BUILD}/game ${WEB_DATA}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${WEB_DATA}/font/Digirtu_.ttf ${WEB_DATA}/.assets-stamp
  COMMAND ${CMAKE_COMMAND} -E copy ${CLIFFHOP_NATIVE_BUILD}/web/Digirtu_.ttf.glyphs ${WEB_DATA}/font/
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_MUSIC}
  COMMAND ${CMAKE_COMMAND} -E rename ${WEB_DATA}/music ${WEB_MUSIC}/music
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DATA}/music
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_DATA}/.stamp
  DEPENDS ${CLIFFHOP_NATIVE_BUILD}/game/.assets-stamp ${CLIFFHOP_NATIVE_BUILD}/web/Digirtu_.ttf.glyphs
  COMMENT "Gathering the game data for the browser")
add_custom_target(web_data DEPENDS ${WEB_DATA}/.stamp)

set(WEB_LINK_FLAGS -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432)

# The page: index.html (ours), cliffhop.js, cliffhop.wasm, cliffhop.data, music.js/music.data, the
# game's icon as the page's, and each big file gzipped beside itself for a server that sends those.
add_executable(cliffhop ${CMAKE_SOURCE_DIR}/src/web_main.cpp)
target_link_libraries(cliffhop PRIVATE cliffhop_game idbfs.js)
target_link_options(cliffhop PRIVATE ${WEB_LINK_FLAGS} -sENVIRONMENT=web -sMODULARIZE=0 -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,UTF8ToString,stringToUTF8,lengthBytesUTF8,callMain]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  "SHELL:--preload-file ${WEB_DATA}@/data"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page_pre.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/world_pre.js")
set_target_properties(cliffhop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/page_pre.js;${CMAKE_SOURCE_DIR}/web/world_pre.js;${WEB_DATA}/.stamp")
add_dependencies(cliffhop web_data)

# The music, packed apart: the page starts without waiting for it.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/music.data ${CMAKE_BINARY_DIR}/music.js
  COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${CMAKE_BINARY_DIR}/music.data
          --preload ${WEB_MUSIC}/music@/data/music --js-output=${CMAKE_BINARY_DIR}/music.js --no-node
  DEPENDS ${WEB_DATA}/.stamp
  COMMENT "Packing the music for the page")
add_custom_target(web_music ALL DEPENDS ${CMAKE_BINARY_DIR}/music.data)
# After the data as a target: a rule of its own on the data's stamp would gather the data a second
# time beside web_data in a parallel build, both moving the same folders.
add_dependencies(web_music web_data)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web/index.html -DOUTPUT=${CMAKE_BINARY_DIR}/index.html
          -DDIR=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/web/index_page.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/index_page.cmake cliffhop
          ${CMAKE_BINARY_DIR}/music.data)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/favicon.svg ${CMAKE_BINARY_DIR}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${NATIVE_ICONS}/scalable/apps/cliffhop.svg ${CMAKE_BINARY_DIR}/favicon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${NATIVE_ICONS}/32x32/apps/cliffhop.png ${CMAKE_BINARY_DIR}/favicon.png
  DEPENDS ${NATIVE_ICONS}/.icons-stamp)
# gzip -9n: no name or time in the header, so the same build gives the same bytes. The music is
# Ogg already: gzip would not shrink it.
set(GZIPPED_PAGE)
foreach(name index.html cliffhop.js cliffhop.wasm cliffhop.data music.js favicon.svg)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/${name} > ${CMAKE_BINARY_DIR}/${name}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/${name} ${CMAKE_BINARY_DIR}/index.html)
  list(APPEND GZIPPED_PAGE ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/favicon.png ${GZIPPED_PAGE})
add_dependencies(web_page cliffhop web_music)

# The replay tool for node, the game data packed in: node build-web/cliffhop-replay.js verify FILE.
add_executable(cliffhop-replay ${CMAKE_SOURCE_DIR}/tools/replay/main.cpp ${CMAKE_SOURCE_DIR}/tools/replay/session.cpp
               ${CMAKE_SOURCE_DIR}/tools/replay/tool_options.cpp)
target_include_directories(cliffhop-replay PRIVATE ${CMAKE_SOURCE_DIR}/tools/replay)
target_compile_definitions(cliffhop-replay PRIVATE CLIFFHOP_REPLAY_NO_VIDEO)
target_link_libraries(cliffhop-replay PRIVATE cliffhop_game nodefs.js)
target_link_options(cliffhop-replay PRIVATE ${WEB_LINK_FLAGS} -sENVIRONMENT=node -sEXIT_RUNTIME=1
  "SHELL:--embed-file ${WEB_DATA}@/data"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/node_pre.js")
set_target_properties(cliffhop-replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/node_pre.js;${WEB_DATA}/.stamp")
add_dependencies(cliffhop-replay web_data)
