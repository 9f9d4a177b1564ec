# Fuzz targets over the whole game: readers whose checks reach into the world, the
# display or the sound code (configuration files, fort templates, the crash-recovery
# state file, palettes, wave files, page mark-up and styled text). The game's folders and platform are compiled once
# more here, instrumented, with failed invariants only counted (game_support.cpp).
include(${ROOT}/cmake/SystemLibraries.cmake)

set(game_sources)
foreach(module core world display ui net pieces units ai platform)
  file(GLOB_RECURSE module_sources CONFIGURE_DEPENDS ${ROOT}/${module}/*.cpp)
  list(APPEND game_sources ${module_sources})
endforeach()
list(REMOVE_ITEM game_sources ${ROOT}/core/mxassert.cpp)
add_library(fuzz_game STATIC ${game_sources} game_support.cpp)
target_include_directories(fuzz_game PUBLIC ${ROOT})
target_compile_definitions(fuzz_game PRIVATE CIRROVEX_SOURCE_DIR="${ROOT}")
target_compile_options(fuzz_game PUBLIC -fsanitize=fuzzer-no-link,address -g -O1 -ffp-contract=off)
target_link_options(fuzz_game PUBLIC -fsanitize=address)
target_compile_options(fuzz_game PRIVATE -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_SOURCE_DIR}/coverage_ignore.txt)
target_link_libraries(fuzz_game PUBLIC ${CIRROVEX_SYSTEM_LIBRARIES} Threads::Threads ${CMAKE_DL_LIBS})

# Their seeds: files of the data set (the generated one of a build tree when it is
# given, else the sources in data/) and small files written by the game's own writers.
set(CIRROVEX_DATASET "" CACHE PATH "A generated data directory \"d\" to take seeds from")
add_executable(make_game_seeds game_seeds.cpp)
target_link_libraries(make_game_seeds PRIVATE fuzz_game)
add_test(NAME fuzz.game_seeds COMMAND make_game_seeds ${CMAKE_BINARY_DIR}/seeds ${ROOT}/data "${CIRROVEX_DATASET}")
set_tests_properties(fuzz.game_seeds PROPERTIES FIXTURES_SETUP fuzz_game_seeds)

# Inputs each target runs: the whole-game readers are slower per input than the
# pure ones, so that every run stays within a minute.
set(game_runs_config 4000)
set(game_runs_template 10000)
set(game_runs_state 100000)
set(game_runs_palette 12000)
set(game_runs_wave 12000)
set(game_runs_markup 100000)
foreach(kind config template state palette wave markup)
  add_fuzz_target(${kind} fuzz_game ${CMAKE_BINARY_DIR}/seeds/${kind} ${game_runs_${kind}})
  set_tests_properties(fuzz.${kind} PROPERTIES FIXTURES_REQUIRED fuzz_game_seeds)
endforeach()

# The battle's handlers (players, logins, the client's board) on the game's own squid
# table, from the dispatcher's seeds: a well-formed packet of every type from a peer
# that may send it.
add_fuzz_target(battle fuzz_game ${CMAKE_BINARY_DIR}/seeds/dispatch 100000)
set_tests_properties(fuzz.battle PROPERTIES FIXTURES_REQUIRED dispatch_seeds)

# The lobby's handlers over a lobby that holds a battle and its players, and the meta
# display over what they leave, from the dispatcher's seeds.
add_fuzz_target(lobby fuzz_game ${CMAKE_BINARY_DIR}/seeds/dispatch 3000)
set_tests_properties(fuzz.lobby PROPERTIES FIXTURES_REQUIRED dispatch_seeds)
