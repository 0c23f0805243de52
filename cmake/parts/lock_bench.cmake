# The module lock's cost on an uncontended call (bench/lock_bench.cpp),
# built with -DTRELLIS_BENCH=ON.
if(NOT TRELLIS_BENCH OR TARGET lock_bench)
  return()
endif()
find_package(benchmark REQUIRED)
add_executable(lock_bench ${PROJECT_SOURCE_DIR}/bench/lock_bench.cpp)
target_link_libraries(lock_bench PRIVATE trellis_core benchmark::benchmark)
set_target_properties(lock_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
