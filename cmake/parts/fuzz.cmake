# libFuzzer harnesses, one per input surface (fuzz/*_fuzzer.cpp), built only
# with -DTRELLIS_FUZZ=ON and clang. `make fuzz` runs each over its corpus.
if(NOT TRELLIS_FUZZ)
  return()
endif()
# `fuzzers` builds them all (the shared library is not needed for them).
# Each NAME below is the harness fuzz/NAME_fuzzer.cpp with its seed corpus
# fuzz/corpus/NAME.
add_custom_target(fuzzers)
foreach(name IN ITEMS
    ini
    linkdata
    login
    login_description
    online
    script
    seed)
  set(fuzzer_name ${name}_fuzzer)
  add_executable(${fuzzer_name} ${PROJECT_SOURCE_DIR}/fuzz/${fuzzer_name}.cpp)
  target_include_directories(${fuzzer_name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${fuzzer_name} PRIVATE trellis_core trellis_host_core trellis_options)
  target_link_options(${fuzzer_name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${fuzzer_name} PRIVATE TRELLIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${fuzzer_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${fuzzer_name})
endforeach()
