# The browser build: the same engine and game as WebAssembly, with the web
# twins of the platform files (see PLATFORM_WEB). Configured by `make web`
# with emcmake; LUDO_WEB_DEPS is the prefix web/build-deps.sh printed.
set(LUDO_WEB_DEPS "" CACHE PATH "SDL2, SDL2_ttf, SDL2_image, SDL2_mixer, FreeType, HarfBuzz and utf8proc built for WebAssembly")
if(NOT EXISTS "${LUDO_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "LUDO_WEB_DEPS (${LUDO_WEB_DEPS}) holds no WebAssembly SDL2: run web/build-deps.sh")
endif()

# Exceptions on (the game catches its failures), no threads (plain static
# hosts send no cross-origin isolation headers), SIMD for the rasteriser's
# SSE2 paths. Every browser with SIMD also has WebAssembly's own exceptions
# and float to integer conversions that do not trap: emscripten's older
# exceptions route every call that may throw through JavaScript and back
# (a cost on each drawn node), and without the conversions each one is
# guarded by a compare and a branch (a cost in the rasteriser's per-pixel
# code).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(WEB_FLAGS -fwasm-exceptions -msimd128 -msse2 -mnontrapping-fptoint)
add_compile_options(${WEB_FLAGS})
add_link_options(-fwasm-exceptions)
# libc++ 13's gaps, bridged by headers of our own (web/compat).
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-include ${CMAKE_SOURCE_DIR}/web/compat/ludo_compat.h)
# nlohmann/json is header-only: its Debian headers serve as they are.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hdr)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/hdr/nlohmann SYMBOLIC)

add_library(webdeps INTERFACE)
target_include_directories(webdeps INTERFACE ${LUDO_WEB_DEPS}/include/SDL2 ${LUDO_WEB_DEPS}/include
                           ${CMAKE_BINARY_DIR}/hdr)
target_link_libraries(webdeps INTERFACE ${LUDO_WEB_DEPS}/lib/libSDL2_ttf.a ${LUDO_WEB_DEPS}/lib/libSDL2_image.a
                      ${LUDO_WEB_DEPS}/lib/libSDL2_mixer.a ${LUDO_WEB_DEPS}/lib/libSDL2.a
                      ${LUDO_WEB_DEPS}/lib/libharfbuzz.a ${LUDO_WEB_DEPS}/lib/libfreetype.a ${LUDO_WEB_DEPS}/lib/libutf8proc.a)
# web/ludo.js: the page services, and the two JS library functions our own
# SDL2 needs that emscripten's SDL2 would add.
target_link_options(webdeps INTERFACE
                    "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=64MB" "SHELL:-s TOTAL_STACK=1MB"
                    "--js-library=${CMAKE_SOURCE_DIR}/web/ludo.js")

file(GLOB ENGINE_SRC CONFIGURE_DEPENDS engine/*.cpp)
foreach(f ${PLATFORM_DESKTOP})
  list(REMOVE_ITEM ENGINE_SRC ${CMAKE_SOURCE_DIR}/${f})
endforeach()
add_library(engine STATIC ${ENGINE_SRC})
target_include_directories(engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(engine PUBLIC webdeps)
target_compile_definitions(engine PUBLIC LUDO_SOURCE_DATA_DIR="/data")

add_library(game STATIC ${GAME_SRC})
target_link_libraries(game PUBLIC engine)

# The data file: the game's catalogues and its two fonts, cut down to the
# characters the game and its players can write (web/subset-fonts.py), at
# the place the desktop finds them.
set(FONTS /usr/share/fonts/truetype/dejavu)
set(WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE FONT_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/* ${CMAKE_SOURCE_DIR}/ui/*)
add_custom_command(OUTPUT ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/DejaVuSans-Bold.ttf
                   COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/subset-fonts.py ${CMAKE_SOURCE_DIR} ${WEB_FONTS}
                           ${FONTS}/DejaVuSans.ttf ${FONTS}/DejaVuSans-Bold.ttf
                   DEPENDS ${CMAKE_SOURCE_DIR}/web/subset-fonts.py ${FONT_TEXTS} ${GAME_SRC}
                   COMMENT "Cutting the fonts down for the page")
add_custom_target(web_fonts DEPENDS ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/DejaVuSans-Bold.ttf)
set(WEB_DATA "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans.ttf@${FONTS}/DejaVuSans.ttf"
    "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans-Bold.ttf@${FONTS}/DejaVuSans-Bold.ttf")
add_executable(ludo app/mainWeb.cpp)
target_link_libraries(ludo PRIVATE game)
# The page has no use for the translators' template.
target_link_options(ludo PRIVATE "SHELL:--exclude-file *.pot")
target_link_options(ludo PRIVATE ${WEB_DATA} "SHELL:-s EXPORTED_FUNCTIONS=['_main','_ludo_fetched','_ludo_wake','_ludo_page_hidden','_ludo_back','_ludo_set_density','_ludo_text','_ludo_labels','_ludo_locate','_ludo_autoplay','_ludo_time_scale','_ludo_save_frame','_ludo_loop_stats','_ludo_logout_undone']"
                    "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']" "SHELL:-s ENVIRONMENT=web,worker")

# The unit tests, run under Node (web/run-node-tests.sh; `make test` builds
# them). Files of tests that cannot be built here at all:
#   PrefsTest.cpp - the desktop's SQLite file store (the page's store has
#                   its own tests, in the browser);
#   PictureDownloadTest.cpp - a socket server of its own in the test;
#   ResumeKillTest.cpp, MoneyKillTest.cpp, TableMoneyKillTest.cpp - kill a
#                   forked copy of the game (the page's kill test is web/e2e.js).
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
file(GLOB_RECURSE ENGINE_TEST_SRC CONFIGURE_DEPENDS tests/engine/*.cpp)
list(FILTER ENGINE_TEST_SRC EXCLUDE REGEX ".*/tests/engine/(PrefsTest|PictureDownloadTest)\\.cpp$")
file(GLOB_RECURSE GAME_TEST_SRC CONFIGURE_DEPENDS tests/*.cpp)
list(FILTER GAME_TEST_SRC EXCLUDE REGEX ".*/tests/engine/.*|.*/tests/(app/ResumeKill|economy/MoneyKill|table/TableMoneyKill)Test\\.cpp$")
add_custom_target(web_tests DEPENDS engine_tests game_tests)
add_executable(engine_tests EXCLUDE_FROM_ALL ${ENGINE_TEST_SRC})
target_link_libraries(engine_tests PRIVATE engine gtest gtest_main gmock)
add_executable(game_tests EXCLUDE_FROM_ALL ${GAME_TEST_SRC})
# Fixtures the game's tests read from the source tree, where they look.
target_link_options(game_tests PRIVATE
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/social/social.json@${CMAKE_SOURCE_DIR}/tests/social/social.json"
                    # and where a source path made relative (a compiler cache's base folder) leads from /
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/social/social.json@/tests/social/social.json"
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scripts/examples@/scripts/examples")  # beside /data
target_link_libraries(game_tests PRIVATE game gtest gtest_main gmock)
foreach(t engine_tests game_tests)
  target_compile_definitions(${t} PRIVATE LUDO_BUILD_DIR="/tmp")
  target_link_options(${t} PRIVATE ${WEB_DATA} "SHELL:-s EXPORTED_FUNCTIONS=['_main','_ludo_fetched']" "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1")
endforeach()

# The float conversions of web/compat/charconv against the desktop library's.
add_executable(charconv_table EXCLUDE_FROM_ALL tools/charconv_table.cpp)
target_link_options(charconv_table PRIVATE "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s NODERAWFS=1")
add_dependencies(web_tests charconv_table)

# web/figures.js: the frames' cost as WebAssembly beside the desktop's.
add_executable(frame_bench EXCLUDE_FROM_ALL tools/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE game)
target_link_options(frame_bench PRIVATE ${WEB_DATA} "SHELL:-s EXPORTED_FUNCTIONS=['_main','_ludo_fetched']"
                    "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1")

# Every program with the data file links after its fonts are cut, and
# again when the page services in web/ludo.js change.
foreach(t ludo engine_tests game_tests frame_bench)
  add_dependencies(${t} web_fonts)
  set_property(TARGET ${t} APPEND PROPERTY LINK_DEPENDS ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/DejaVuSans-Bold.ttf
                                                        ${CMAKE_SOURCE_DIR}/web/ludo.js)
endforeach()
