# A room is a folder with one job. Each room that has a CMakeLists.txt is added; rooms are
# added in the order given so that a room can link the ones before it.
include(GoogleTest OPTIONAL)

function(ravlune_add_rooms)
  foreach(room IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/CMakeLists.txt)
      add_subdirectory(${room})
    endif()
  endforeach()
endfunction()

# RAVLUNE_SKIP_DIRS (a list of folders relative to the source root) leaves rooms out of a build,
# for working on one room while another is half-written.
# Adds every immediate sub-folder that has a CMakeLists.txt, in alphabetical order.
function(ravlune_add_all_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${child})
    if(rel IN_LIST RAVLUNE_SKIP_DIRS)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# ravlune_test(NAME name SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
function(ravlune_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    RAVLUNE_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    RAVLUNE_RESOURCE_DIR="${RAVLUNE_RESOURCE_DIR}"
    RAVLUNE_CONTENT_DIR="${RAVLUNE_CONTENT_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# ravlune_bench(NAME name SOURCES ... LIBS ...): one Google Benchmark executable.
function(ravlune_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${B_NAME} PRIVATE
    RAVLUNE_RESOURCE_DIR="${RAVLUNE_RESOURCE_DIR}"
    RAVLUNE_CONTENT_DIR="${RAVLUNE_CONTENT_DIR}")
endfunction()

# Links the game's rooms whole, bottom floor first: component types register themselves from static
# initialisers, which a plain static link would drop.
function(ravlune_link_game target)
  string(REPLACE ";" "," rooms "${RAVLUNE_GAME_ROOMS}")
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${rooms}>")
endfunction()
