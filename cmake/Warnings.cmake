# Project-wide compiler flags: warnings always on, optionally fatal; optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic)
if(TQ_WERROR)
  add_compile_options(-Werror)
endif()
if(TQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tq_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...]): one GoogleTest binary registered with
# CTest; LABELS go on each of its tests (e.g. "slow", for `ctest -LE slow`).
function(tq_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Discovered tests cannot carry a list-valued ENVIRONMENT property (the list is split into
  # separate properties), so every run of the binary goes through `cmake -E env` instead.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;LANG=C.UTF-8;QT_QPA_PLATFORM=offscreen;TQ_SHARED_DIR=${TQ_SHARED_DIR}")
  if(T_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tq_add_qtest(NAME SOURCES ... LIBS ...): one Qt Test binary registered with CTest.
function(tq_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "LANG=C.UTF-8;QT_QPA_PLATFORM=offscreen;TQ_SHARED_DIR=${TQ_SHARED_DIR}")
endfunction()

# Where the shared corpus and format data live; tests skip with a message when absent.
get_filename_component(_tq_shared_default "${CMAKE_SOURCE_DIR}/../shared" ABSOLUTE)
set(TQ_SHARED_DIR "${_tq_shared_default}" CACHE PATH "Folder holding corpus/ and format/")
