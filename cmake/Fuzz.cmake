# Fuzz targets for clang's libFuzzer, each behind its own option, all off by default.
option(TQ_SQL_FUZZ "Build the statement parser fuzz target (clang only)" OFF)
option(TQ_IMPORT_FUZZ "Build the text layer fuzz target (clang only)" OFF)
option(TQ_JET_FUZZ "Build the database reader fuzz target (clang only)" OFF)
option(TQ_EXPR_FUZZ "Build the expression language fuzz target (clang only)" OFF)

if(TQ_SQL_FUZZ OR TQ_IMPORT_FUZZ OR TQ_JET_FUZZ OR TQ_EXPR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Every library is instrumented for coverage, not only the entry points, or the fuzzer
  # would be blind to the code under test; the sanitizers stop at their first report so
  # the fuzzer keeps the input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# tq_add_fuzz_target(NAME OPTION opt SOURCES ... LIBS ... [INCLUDES dir...] INPUTS dir...)
# With the option on, NAME is the libFuzzer program. Whatever the option, NAME_inputs
# runs the same entry point once over every file under the INPUTS folders (the seeds and
# the inputs of past findings) and is registered with CTest.
function(tq_add_fuzz_target name)
  cmake_parse_arguments(F "" "OPTION" "SOURCES;LIBS;INCLUDES;INPUTS" ${ARGN})
  if(${F_OPTION})
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${F_INCLUDES})
  endif()
  if(TQ_BUILD_TESTS)
    add_executable(${name}_inputs ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_inputs_main.cc)
    target_link_libraries(${name}_inputs PRIVATE ${F_LIBS})
    target_include_directories(${name}_inputs PRIVATE ${F_INCLUDES})
    set_target_properties(${name}_inputs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name}_inputs COMMAND ${name}_inputs ${F_INPUTS})
  endif()
endfunction()
