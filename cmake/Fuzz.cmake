# tarnwick_fuzz_target(NAME SOURCES files... LIBS libs... CORPUS dir)
#
# With TARNWICK_FUZZ (clang) the target is a libFuzzer binary. Otherwise it
# links fuzz/corpus_runner.cpp, which feeds every file of the seed corpus to
# the target once, and the run is registered as a test.
# Coverage feedback needs the libraries instrumented too, not just the target.
if(TARNWICK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(tarnwick_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(TARNWICK_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/corpus_runner.cpp)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()
