# libFuzzer harnesses, one per input surface (fuzz/*_fuzzer.cpp), built only
# with -DTRELLIS_FUZZ=ON and clang. `make fuzz` runs each over its corpus.
if(NOT TRELLIS_FUZZ)
  return()
endif()
# `fuzzers` builds them all (the shared library is not needed for them).
add_custom_target(fuzzers)
file(GLOB TRELLIS_FUZZERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzzer.cpp)
foreach(fuzzer_source IN LISTS TRELLIS_FUZZERS)
  get_filename_component(fuzzer_name ${fuzzer_source} NAME_WE)
  add_executable(${fuzzer_name} ${fuzzer_source})
  target_include_directories(${fuzzer_name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${fuzzer_name} PRIVATE trellis_core trellis_host_core)
  target_link_options(${fuzzer_name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${fuzzer_name} PRIVATE TRELLIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${fuzzer_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${fuzzer_name})
endforeach()
